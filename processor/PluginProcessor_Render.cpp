// The render call: every MIDI event of a block acts at the block's start, then the block is
// rendered sample by sample through the fixed chain of the engine.
#include "PluginProcessor.h"


namespace
{
    // Set while this thread runs a render call, so that a parameter change knows it arrived from
    // the audio thread (a MIDI controller) and may touch the engine at once.
    thread_local bool renderingOnThisThread = false;

    struct RenderingScope
    {
        RenderingScope() { renderingOnThisThread = true; }
        ~RenderingScope() { renderingOnThisThread = false; }
    };

    constexpr int maxMappedChannels = 64;
}

bool TamberAudioProcessor::isRenderingOnThisThread() noexcept
{
    return renderingOnThisThread;
}

void TamberAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;

    if (drumSynth == nullptr)
        return;

    RenderingScope rendering;

    buffer.clear();

    // A program change of an earlier block may have been recalled by now: its values come first,
    // then the events that waited behind it.
    const bool recallPending = programChanges.isHolding();
    applyPendingChanges();
    if (! recallPending)
        programChanges.releaseHeld ([this] (const uint8_t* data, int size) { handleMidiEvent (data, size); });

    // While a recall is pending every event waits behind it, in order.
    auto handleOrHold = [this] (const uint8_t* data, int size)
    {
        if (programChanges.isHolding() || programChanges.hasHeldEvents())
            (void) programChanges.hold (data, size);
        else
            handleMidiEvent (data, size);
    };

    // Events at position 0 come first, then the pad board's notes (queued "at position 0, behind
    // the events already there"), then the rest of the block.
    bool padBoardDone = false;
    auto handlePadBoard = [this, &padBoardDone, &handleOrHold]
    {
        padBoardDone = true;
        PadBoardEvent e;
        while (uiMidiBuffer.pop (e))
            handleOrHold (e.bytes, 3);
    };

    for (const auto metadata : midi)
    {
        if (! padBoardDone && metadata.samplePosition > 0)
            handlePadBoard();

        handleOrHold (metadata.data, metadata.numBytes);
    }

    if (! padBoardDone)
        handlePadBoard();

    midi.clear();

    int busMap[maxMappedChannels];
    const int mapped = buildBusMap (busMap, maxMappedChannels);
    RenderSamples (buffer, busMap, mapped);
    programChanges.noteRendered (buffer.getNumSamples());

    // The editor reads the meter from here: the chain it came from is replaced by a rebuild.
    publishedMeterLevel.store (masterChain->masterLevel->meterLevel.load (std::memory_order_relaxed),
                               std::memory_order_relaxed);

    // An editor whose animation has stopped learns of a sound or a hit now.
    if (editorIsOpen.load (std::memory_order_relaxed))
        WakeEditorAnimationIfAtRest();
}

void TamberAudioProcessor::applyPendingChanges() noexcept
{
    // The phase-reset option reaches the synthesizer here, on the render thread: the editor's
    // switch sets the processor's flag, and a rebuilt synthesizer takes the same flag, so the
    // three never disagree after a device restart.
    drumSynth->resetAllPhases = resetAllPhases.load (std::memory_order_relaxed);

    parameterInbox.drain ([this] (int index, float value) { applyParameter (index, value); });

    PadHit hit;
    while (padHits.pop (hit))
        drumSynth->NoteOn (hit.note, hit.velocity);

    masterChain->ApplyPendingRequests();
}

void TamberAudioProcessor::handleMidiEvent (const uint8_t* data, int size)
{
    if (size <= 0)
        return;

    const int status = data[0];

    // Channel filter: system messages count as channel 0.
    const int channel = status >= 0xF0 ? 0 : (status & 0x0F) + 1;
    if (! Tamber::MidiChannel::receives (midiChannel.load (std::memory_order_relaxed), channel))
        return;

    int data1 = size > 1 ? data[1] : 0;
    const int data2 = size > 2 ? data[2] : 0;

    // Octave shift, on note-ons and note-offs only; a non-negative modulo keeps the note a note.
    if ((status & 0xE0) == 0x80 && size > 1)
        data1 = ((data1 + octaveShift.load (std::memory_order_relaxed)) % 128 + 128) % 128;

    const int type = status & 0xF0;

    if (type == 0x90 && data2 > 0)
    {
        drumSynth->NoteOn (data1, data2);

        if (editorIsOpen.load (std::memory_order_relaxed))
        {
            triggeredNotes.add (data1);
            if (drumSynth->lastModule != -1)
                triggeredModules.add (drumSynth->lastModule);
        }
    }

    if (size <= 3)
        HandleSamplerEvent (status, data1, data2);

    if (type == 0xB0)
    {
        const float v = (float) data2 / 127.0f;
        for (int i = 0; i < Tamber::NumParameters; ++i)
            if (Tamber::Parameters[i].MidiCC == data1)
                setParameterFromAudioThread (i, v);
    }

    if (type == 0xC0 && receiveMidiPC.load (std::memory_order_relaxed))
        HandleProgramChange (data1);
}

void TamberAudioProcessor::HandleSamplerEvent (int status, int data1, int data2) noexcept
{
    // Notes, sustain, expression, modulation, pressure and bend; nothing while no data is loaded.
    if (sampler->IsPlayable())
        sampler->HandleMidiMessage (status, data1, data2);
}

void TamberAudioProcessor::HandleProgramChange (int program) noexcept
{
    // Numbers beyond the list are ignored; the list itself stays on the message thread.
    if (program < programManager->ProgramCount.load (std::memory_order_acquire))
        programChanges.request (program);
}

void TamberAudioProcessor::setParameterFromAudioThread (int index, float value)
{
    // The framework's listener notification takes a lock, so the processor, the parameters' one
    // listener, is told directly: the parameter holds the snapped value, the dispatch gets v.
    parameter (index)->setValue (value);
    parameterValueChanged (index, value);
}

int TamberAudioProcessor::buildBusMap (int* map, int capacity) const noexcept
{
    int count = 0;
    const int numBuses = getBusCount (false);

    for (int b = 1; b < numBuses; ++b)
    {
        if (getChannelCountOfBus (false, b) != 2)
            continue;

        const int first = b <= 6 ? b - 1 : 6;
        const int second = b <= 6 ? b - 1 : 7;
        if (b > 7 || count + 2 > capacity)
            continue;

        map[count++] = first;
        map[count++] = second;
    }

    return count;
}
