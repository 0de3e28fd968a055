#include "PluginProcessor.h"

#include "CrashHandler.h"
#include "PublishedDataFile.h"

#include <cstdlib>

juce::AudioProcessor::BusesProperties TamberAudioProcessor::makeBuses()
{
    BusesProperties buses;
    for (auto* name : { "Stereo Mix", "Kick", "Snare", "Tom 1", "Tom 2", "Tom 3", "Perc/FX", "Cymbals" })
        buses = buses.withOutput (name, juce::AudioChannelSet::stereo(), true);
    return buses;
}

TamberAudioProcessor::TamberAudioProcessor (Nyx_Player::StreamingThread streaming)
    : juce::AudioProcessor (makeBuses())
{
    // Inside the application the crash log is ours to write; a plug-in host keeps its own
    // handling of fatal signals. (The touch layout is for a mobile system; never true here.)
    if (juce::JUCEApplicationBase::isStandaloneApp())
    {
        isMobileStandalone = juce::SystemStats::getOperatingSystemType() == juce::SystemStats::iOS;
        Tamber::InstallCrashHandler();
    }

    dataFolder = UserDataFolder();
    if (dataFolder.isNotEmpty())
        dataFilePath = dataFolder + "Cymbals.bin";

    OpenGlobalOptions();

    for (int i = 0; i < Tamber::NumParameters; ++i)
    {
        auto p = Tamber::CreateParameter (i);
        p->addListener (this);
        addParameter (p.release());
    }

    for (int i = 0; i < Tamber::NumParameters; ++i)
        parameterEffects[(size_t) i] = effectFor (Tamber::Parameters[i].ID);

    ApplyStoredGlobalOptions();

    // The sample engine and its streaming thread live as long as the processor; every rebuild
    // renews its inside.
    sampler = std::make_unique<Nyx_Player> (streaming);

    ResetDSP (44100.0f);

    programManager = std::make_unique<ZelProgramManager> (dataFolder, juce::String ("Tamber").replaceCharacter (' ', '-'),
                                                          getParameters(),
                                                          dataFolder.isNotEmpty() ? dataFolder + "Tamber.programs" : juce::String(), -1);
    if (! programManager->LoadProgramBankFromFile())
        programManager->ReloadFactoryBank();
    programManager->RecallProgramAtIndex (0);
}

TamberAudioProcessor::~TamberAudioProcessor()
{
    for (auto* p : getParameters())
        p->removeListener (this);

    // A pending options change is written (or named on standard error) as globalOptions goes.
}

juce::String TamberAudioProcessor::UserDataFolder()
{
    // The folder belongs to the user HOME names. Without an absolute HOME there is none: the
    // framework would take the account's home from the user database (or a path relative to
    // wherever the process runs), which whoever started it without HOME did not choose.
    const auto* home = std::getenv ("HOME");
    if (home == nullptr || home[0] != '/')
        return {};

    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getFullPathName() + "/Corvane/Tamber/";
}

juce::RangedAudioParameter* TamberAudioProcessor::parameter (int index) const
{
    return static_cast<juce::RangedAudioParameter*> (getParameters()[index]);
}

void TamberAudioProcessor::prepareToPlay (double sampleRate, int)
{
    ResetDSP ((float) sampleRate);

    // Every value reaches the new engine again (and the editor hears of each one).
    for (int i = 0; i < Tamber::NumParameters; ++i)
    {
        auto* p = parameter (i);
        p->setValueNotifyingHost (p->getValue());
    }
}

void TamberAudioProcessor::releaseResources()
{
    if (drumSynth == nullptr)
        return;

    ReleaseEngineResources();
}

bool TamberAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    if (layouts.outputBuses.isEmpty())
        return false;

    const auto mainChannels = layouts.outputBuses.getReference (0).size();
    return mainChannels == 2 || mainChannels == 16;
}

juce::AudioProcessorEditor* TamberAudioProcessor::createEditor()
{
    return editorFactory != nullptr ? editorFactory (*this) : nullptr;
}

void TamberAudioProcessor::EditorOpened (juce::ActionListener& editor, std::function<void()> resumeAnimation)
{
    removeAllActionListeners();
    addActionListener (&editor);
    animatedEditor = &editor;
    resumeEditorAnimation = std::move (resumeAnimation);
    editorAnimationAtRest = false;
    editorIsOpen = true;
}

void TamberAudioProcessor::EditorClosed (juce::ActionListener& editor)
{
    // Cleared first: the render call stops filling the lists before they are emptied.
    editorIsOpen = false;
    removeActionListener (&editor);
    triggeredModules.clear();
    triggeredNotes.clear();

    if (animatedEditor == &editor)
    {
        animatedEditor = nullptr;
        resumeEditorAnimation = nullptr;
        editorAnimationAtRest = false;
    }
}

bool TamberAudioProcessor::HasSomethingToAnimate() const noexcept
{
    return publishedMeterLevel.load (std::memory_order_relaxed) != 0.0f
        || ! triggeredModules.isEmpty() || ! triggeredNotes.isEmpty();
}

bool TamberAudioProcessor::EditorAnimationAtRest()
{
    // The flag goes up before the last look, and the render call looks at the flag after what
    // it published (both with a full fence between): either that look sees the render call's
    // news, or the render call sees the flag and wakes the editor. Nothing is left unshown.
    editorAnimationAtRest.store (true, std::memory_order_relaxed);
    std::atomic_thread_fence (std::memory_order_seq_cst);
    if (HasSomethingToAnimate())
    {
        editorAnimationAtRest.store (false, std::memory_order_relaxed);
        return false;
    }
    return true;
}

void TamberAudioProcessor::WakeEditorAnimationIfAtRest() noexcept
{
    std::atomic_thread_fence (std::memory_order_seq_cst);
    if (editorAnimationAtRest.load (std::memory_order_relaxed) && HasSomethingToAnimate())
        editorAnimationWaker.wake();
}

float TamberAudioProcessor::GetMeterLevel() const noexcept
{
    return publishedMeterLevel.load (std::memory_order_relaxed);
}

void TamberAudioProcessor::handleNoteOn (juce::MidiKeyboardState*, int channel, int note, float velocity)
{
    const int configured = midiChannel.load();
    const int c = Tamber::MidiChannel::isSingleChannel (configured) ? configured : channel;

    PadBoardEvent e;
    e.bytes[0] = (uint8_t) (0x90 | ((c - 1) & 0x0F));
    e.bytes[1] = (uint8_t) (note - octaveShift.load());
    e.bytes[2] = (uint8_t) (int) (velocity * 127.0f);
    (void) uiMidiBuffer.push (e);
}

void TamberAudioProcessor::PlayPadNote (int note, int velocity)
{
    (void) padHits.push ({ note, velocity });
}

bool TamberAudioProcessor::DataFileHasPublishedSize() const
{
    const juce::File file (dataFilePath);
    return file.existsAsFile() && (uint64_t) file.getSize() == Nyx::PublishedDataFile::byteSize;
}

bool TamberAudioProcessor::CheckDataFile()
{
    // A file of the right size may still be damaged: the engine's verdict decides, so a file
    // the engine refuses is offered for download again like a missing one.
    const bool ok = DataFileHasPublishedSize() && dataFileVerdict.Accepts (dataFilePath, *sampler);
    samplerAvailable = ok;
    return ok;
}
