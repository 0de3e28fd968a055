/*
 * Tests drive the processor's render loop through the fixture's prepare and render helpers,
 * feeding raw MIDI bytes built by noteOn and controller. They then check what the engine's
 * drumSynth records in lastModule, along with module states, parameter values, output samples and
 * the triggeredNotes and triggeredModules queues. The cases cover the channel filter, octave
 * wrapping, velocity zero, controllers, trigger lists that depend on the editor, pads that are
 * held until the next block, zero-length blocks, a missing engine, bus layouts, the meter and
 * real-time safety. Real-time safety is checked inside rtcheck's guarded scope.
 */
#include "ProcessorFixture.h"

#include "support/RealtimeCheck.h"

#include <cmath>

namespace
{
    // The channel is 1-based, so channel 10 gives status 0x90 | 9 = 0x99; note and velocity go in
    // unchanged as the two data bytes.
    std::vector<uint8_t> noteOn (int channel, int note, int velocity)
    {
        return { (uint8_t) (0x90 | (channel - 1)), (uint8_t) note, (uint8_t) velocity };
    }

    // Same layout as noteOn with the controller status, so channel 1 gives 0xB0, followed by the
    // controller number and value.
    std::vector<uint8_t> controller (int channel, int number, int value)
    {
        return { (uint8_t) (0xB0 | (channel - 1)), (uint8_t) number, (uint8_t) value };
    }
}

TEST_F (ProcessorTest, ChannelFilterPassesOnlyTheChosenChannel)
{
    prepare();
    // Option 10 lets only channel 10 through, 17 lets every channel through (both channel 1 and
    // channel 16 play), and 0 lets none through.
    struct Case { int option; std::vector<uint8_t> event; bool plays; };
    const Case cases[] = {
        { 10, noteOn (10, 36, 100), true },
        { 10, noteOn (1, 36, 100), false },
        { 17, noteOn (1, 36, 100), true },
        { 17, noteOn (16, 36, 100), true },
        { 0, noteOn (1, 36, 100), false },
    };

    for (const auto& c : cases)
    {
        processor->midiChannel = c.option;
        // Resetting to -1 before each render makes a filtered event show as -1; without it, the
        // previous case's 0 would carry over.
        processor->drumSynth->lastModule = -1;
        render (0, { c.event });
        EXPECT_EQ (processor->drumSynth->lastModule, c.plays ? 0 : -1) << c.option;
    }

    // A filtered controller changes no parameter either.
    const float volume = processor->parameter (0)->getValue();
    // Controller 7 is the volume row, and here it arrives on channel 1 while only channel 10 is
    // let through.
    processor->midiChannel = 10;
    render (0, { controller (1, 7, 0) });
    EXPECT_EQ (processor->parameter (0)->getValue(), volume);

    // A clock passes only with every channel on, and does nothing then.
    processor->midiChannel = 17;
    // 0xF8 is a one-byte clock message with no channel, so it passes only under option 17.
    render (0, { { 0xF8 } });
    EXPECT_EQ (processor->parameter (0)->getValue(), volume);
}

TEST_F (ProcessorTest, OctaveShiftWrapsNotesIntoRange)
{
    prepare();
    struct Case { int shift; int note; int module; int listed; };
    // The shift is added and the note wraps into 0 to 127. For example, 120 + 12 = 132 becomes 4,
    // and 5 - 12 = -7 becomes 121; neither plays a module. The listed note is the shifted one, not
    // the note received.
    const Case cases[] = {
        { 12, 38, 2, 50 },     // the snare's note plays Tom 1
        { 12, 120, -1, 4 },
        { -12, 5, -1, 121 },
        { -12, 48, 0, 36 },
        { 0, 37, 5, 37 },
    };

    // The trigger lists are filled only while this is set, so the listed notes can be checked.
    processor->editorIsOpen = true;
    for (const auto& c : cases)
    {
        processor->octaveShift = c.shift;
        render (0, { noteOn (1, c.note, 100) });
        EXPECT_EQ (processor->drumSynth->lastModule, c.module) << c.note;

        std::vector<int> notes;
        processor->triggeredNotes.consume ([&] (int n) { notes.push_back (n); });
        EXPECT_EQ (notes, std::vector<int> { c.listed });
        // Clearing the modules queue keeps one case's modules from piling up into the next.
        processor->triggeredModules.clear();
    }
}

TEST_F (ProcessorTest, VelocityZeroTriggersNoDrum)
{
    prepare();
    // A note-on with velocity 0 counts as a note-off, so module 0's state stays 0.
    render (0, { noteOn (1, 36, 0) });
    EXPECT_EQ (moduleState (0), 0);
    EXPECT_EQ (processor->drumSynth->lastModule, -1);
}

TEST_F (ProcessorTest, ControllersSetTheirParametersOnTheAudioThread)
{
    prepare();
    // Draining pending messages first means the log sees only the messages that the renders below
    // post.
    pumpMessages();
    MessageLog log;
    processor->addActionListener (&log);

    render (0, { controller (1, 7, 127) });
    EXPECT_EQ (processor->parameter (0)->getValue(), 1.0f);
    EXPECT_EQ (processor->masterChain->masterLevel->target, 1.0f);

    // Controller 20 with value 0 sets the ping-pong delay time to 0. Value 64 gives 64/127 ≈
    // 0.50394 for the engine, while the parameter holds 0.504.
    render (0, { controller (1, 7, 64), controller (1, 20, 0) });
    EXPECT_NEAR (processor->parameter (0)->getValue(), 0.504f, 1e-6);   // snapped to the grid
    EXPECT_EQ (processor->masterChain->masterLevel->target, 64.0f / 127.0f);         // the engine gets v itself
    EXPECT_EQ (processor->masterChain->pingPongDelay->time, 0.0f);

    // Controller 1 names no row.
    render (0, { controller (1, 1, 100) });

    // Both controller 7 events post row 0 and controller 20 posts row 71. Controller 1 posts
    // nothing, so waiting for three messages is enough.
    pumpUntil ([&] { return log.messages.size() >= 3; });
    // A further pump lets any unexpected fourth message reach the log before the joined string is
    // compared.
    pumpMessages();
    processor->removeActionListener (&log);
    EXPECT_EQ (log.messages.joinIntoString (","), "UpdateParameter=0,UpdateParameter=0,UpdateParameter=71");
}

TEST_F (ProcessorTest, TriggerListsFillOnlyWhileAnEditorIsOpen)
{
    prepare();
    render (0, { noteOn (1, 36, 100) });
    EXPECT_TRUE (processor->triggeredNotes.isEmpty());
    EXPECT_TRUE (processor->triggeredModules.isEmpty());

    processor->editorIsOpen = true;
    // Note 60 plays no module but is still listed, so the notes list holds both notes and the
    // modules list holds only module 1, the one note 38 plays.
    render (0, { noteOn (1, 60, 100), noteOn (1, 38, 100) });

    std::vector<int> notes, modules;
    processor->triggeredNotes.consume ([&] (int n) { notes.push_back (n); });
    processor->triggeredModules.consume ([&] (int m) { modules.push_back (m); });
    EXPECT_EQ (notes, (std::vector<int> { 60, 38 }));
    EXPECT_EQ (modules, std::vector<int> { 1 });
}

TEST_F (ProcessorTest, SmallPadsPlayTheDrumOnlyAtTheNextBlock)
{
    prepare();
    processor->editorIsOpen = true;
    processor->octaveShift = 12;
    processor->midiChannel = 3;

    // The pad is only queued: module 0 stays idle until a block is rendered. The octave shift and
    // channel filter set above do not apply to pads.
    processor->PlayPadNote (36, 127);
    EXPECT_EQ (moduleState (0), 0);

    // Even a block of zero samples plays the queued pad. Pads add nothing to the trigger lists
    // even with the editor open.
    render (0);
    EXPECT_EQ (moduleState (0), 1);
    EXPECT_EQ (processor->drumSynth->lastModule, 0);
    EXPECT_TRUE (processor->triggeredNotes.isEmpty());
    EXPECT_TRUE (processor->triggeredModules.isEmpty());
}

TEST_F (ProcessorTest, AZeroLengthBlockStillConsumesItsMidi)
{
    prepare();
    juce::MidiBuffer midi;
    const uint8_t note[] = { 0x90, 36, 100 };
    midi.addEvent (note, 3, 0);
    render (0, midi);
    // The render clears the MIDI buffer it was given, even when the block has no samples.
    EXPECT_TRUE (midi.isEmpty());
    EXPECT_EQ (moduleState (0), 1);
}

TEST_F (ProcessorTest, DoesNothingBeforeTheEngineExists)
{
    auto empty = std::make_unique<TamberAudioProcessor>();
    empty->drumSynth.reset();   // as before the first rebuild
    juce::AudioBuffer<float> buffer (2, 16);
    buffer.getWritePointer (0)[3] = 0.5f;
    juce::MidiBuffer midi;
    const uint8_t note[] = { 0x90, 36, 100 };
    midi.addEvent (note, 3, 0);

    // With no engine, processBlock leaves both the audio and the MIDI untouched, so the 0.5 sample
    // and the note survive.
    empty->processBlock (buffer, midi);
    EXPECT_EQ (buffer.getSample (0, 3), 0.5f);
    EXPECT_FALSE (midi.isEmpty());
}

// The three bus layouts of the render loop: the standalone's main pair only, every bus, and
// the main bus with the snare and the cymbals.
TEST_F (ProcessorTest, SeparateOutputsFollowTheBusMap)
{
    // Each enabled entry is a bus index. sourceModules lists, for each output channel from 2
    // onward, the module expected on it, with -1 for a channel that must stay silent.
    struct Case { std::vector<int> enabled; std::vector<int> sourceModules; };
    const Case cases[] = {
        { { 0 }, {} },
        { { 0, 1, 2, 3, 4, 5, 6, 7 }, { 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, -1, -1 } },
        { { 0, 2, 7 }, { 1, 1, -1, -1 } },
    };

    for (const auto& c : cases)
    {
        // Bus 0, the main pair, is never switched; buses 1 to 7 are enabled only when listed for
        // the case.
        for (int b = 1; b < 8; ++b)
            processor->getBus (false, b)->enable (std::find (c.enabled.begin(), c.enabled.end(), b) != c.enabled.end());
        prepare (44100.0, 512, false);
        // Every enabled bus is a stereo pair, so three buses give 6 channels.
        ASSERT_EQ (processor->getTotalNumOutputChannels(), 2 * (int) c.enabled.size());

        // Every module sounds, each alone on its own channel pair.
        render (0);
        // Six note-ons, with the intent that each of the six non-cymbal modules sounds in the same
        // block.
        auto out = render (2048, { noteOn (1, 36, 127), noteOn (1, 38, 127), noteOn (1, 48, 127),
                                   noteOn (1, 45, 127), noteOn (1, 41, 127), noteOn (1, 37, 127) });

        for (size_t k = 0; k < c.sourceModules.size(); ++k)
        {
            // Channels 0 and 1 are the main mix and are skipped, so k = 0 is channel 2, the first
            // separate output.
            const int channel = (int) k + 2;
            const float peak = out.getMagnitude (channel, 0, out.getNumSamples());
            if (c.sourceModules[k] < 0)
                EXPECT_EQ (peak, 0.0f) << "cymbal channel " << channel;   // no sample data loaded
            else
                EXPECT_GT (peak, 0.0f) << "channel " << channel;

            // An odd k is the second channel of its pair, and it must match channel - 1 sample for
            // sample.
            if (k % 2 == 1)   // both channels of a module's pair carry its mono send
                for (int i = 0; i < out.getNumSamples(); ++i)
                    ASSERT_EQ (out.getSample (channel, i), out.getSample (channel - 1, i));
        }
    }
}

TEST_F (ProcessorTest, NotesBecomeSound)
{
    prepare();
    render (4410);   // let the output level and the muting fade settle
    render (44100);
    // After settling, a block with no notes must be exactly zero, not merely quiet.
    auto silent = render (512);
    EXPECT_EQ (silent.getMagnitude (0, 0, 512), 0.0f);

    auto hit = render (4410, { noteOn (1, 36, 127) });
    EXPECT_GT (hit.getMagnitude (0, 0, 4410), 0.05f);
    // Every sample of both channels must be finite.
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < hit.getNumSamples(); ++i)
            ASSERT_TRUE (std::isfinite (hit.getSample (c, i)));
}

// The meter the editor's logo follows belongs to the processor: it shows the last rendered block
// and survives a rebuild of the engine, which replaces the chain that measured it.
TEST_F (ProcessorTest, TheMeterShowsTheLastBlockAndOutlivesARebuild)
{
    prepare();
    // The meter reads 0 before anything has been rendered.
    EXPECT_EQ (processor->GetMeterLevel(), 0.0f);

    render (4410, { noteOn (1, 36, 127) });
    const float level = processor->GetMeterLevel();
    EXPECT_GT (level, 0.05f);

    // Rebuilding the DSP at another rate must leave the meter at its last value.
    processor->ResetDSP (48000.0f);
    EXPECT_EQ (processor->GetMeterLevel(), level);

    // Three seconds of silence must bring the meter below the level of the hit.
    render (44100 * 3);
    EXPECT_LT (processor->GetMeterLevel(), level);
}

// The render call never allocates, frees or locks, whatever the block holds.
TEST_F (ProcessorTest, RenderingIsRealTimeSafe)
{
    if (! rtcheck::available())
        GTEST_SKIP() << "the real-time check is compiled out in sanitizer builds";

    prepare();
    juce::MidiBuffer midi;
    midi.ensureSize (8192);
    juce::AudioBuffer<float> buffer (2, 256);
    // The fixed seed makes each run send the same events.
    juce::Random random (7);

    rtcheck::reset();
    for (int block = 0; block < 400; ++block)
    {
        midi.clear();
        for (int e = 0; e < 20; ++e)
        {
            // Status bytes 0x80 to 0xEF span every channel-voice message on every channel. The
            // data bytes are 0 to 127 and the offsets fall inside the 256-sample block.
            const uint8_t msg[] = { (uint8_t) (0x80 + random.nextInt (0x70)), (uint8_t) random.nextInt (128),
                                    (uint8_t) random.nextInt (128) };
            midi.addEvent (msg, 3, random.nextInt (256));
        }
        // Each block alternates controller 7 with controller 25 at offset 0.
        const uint8_t cc[] = { 0xB0, (uint8_t) (block % 2 == 0 ? 7 : 25), (uint8_t) random.nextInt (128) };
        midi.addEvent (cc, 3, 0);

        // Pads, direct note-ons and limiter toggles come at periods of 50, 60 and 70 blocks, so
        // all three first fire in block 0. The limiter is switched on at multiples of 140 and off
        // at the odd multiples of 70.
        if (block % 50 == 0)
            processor->PlayPadNote (38, 127);
        if (block % 60 == 0)
            processor->handleNoteOn (nullptr, 1, 41, 1.0f);
        if (block % 70 == 0)
            processor->parameter (Tamber::ParamIndex::LimiterOnOff)->setValueNotifyingHost (block % 140 == 0 ? 1.0f : 0.0f);

        // The guard covers only processBlock; building the events above it is not checked.
        rtcheck::ScopedRealtime realtime;
        processor->processBlock (buffer, midi);
    }

    EXPECT_EQ (rtcheck::violations(), 0) << rtcheck::firstViolation();
}

TEST (RealtimeCheck, CatchesAnAllocationOnAGuardedThread)
{
    if (! rtcheck::available())
        GTEST_SKIP();

    rtcheck::reset();
    {
        rtcheck::ScopedRealtime realtime;
        auto* leak = new std::vector<int> (100);
        delete leak;
        std::mutex m;
        std::lock_guard<std::mutex> lock (m);
    }
    // The allocation, the free and the lock should each count as at least one violation.
    EXPECT_GE (rtcheck::violations(), 3);

    rtcheck::reset();
    // After reset, an allocation outside any guarded scope must count as nothing.
    auto* unguarded = new int (3);
    delete unguarded;
    EXPECT_EQ (rtcheck::violations(), 0);
}
