#pragma once

#include "CMasterChain.h"
#include "CTamber.h"
#include "DataFileVerdict.h"
#include "SafePropertiesFile.h"
#include "MessageThreadWaker.h"
#include "MidiChannel.h"
#include "Nyx_Player.h"
#include "ParameterInbox.h"
#include "ParameterMessageForwarder.h"
#include "ProgramChangeHandOver.h"
#include "SpscQueue.h"
#include "TamberParameters.h"
#include "TriggerList.h"
#include "ZelProgramManager.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>


// The instrument: one audio processor that owns the sound engine, the 78 parameters and the
// global options, and talks to its editor through action messages.
//
// Threads: the message thread builds, prepares and releases the processor and changes
// parameters and options; the audio thread runs processBlock. Everything the two share crosses
// through a lock-free mechanism: parameter values through `parameterInbox` (applied at the start
// of the next block), pad notes through fixed-size queues, the option fields and flags as
// atomics, the trigger lists through single-producer queues, and the "UpdateParameter=" messages
// of audio-thread changes through `parameterMessages`.
//
// Where each group of methods lives (every file carries the class's name):
//   PluginProcessor.cpp                 construction, buses, editor, pads, data-file check
//   PluginProcessor_Render.cpp          processBlock: MIDI at block start, hand-overs
//   PluginProcessor_RenderChain.cpp     rendering a block through the engine, separate outputs
//   PluginProcessor_EngineReset.cpp     ResetDSP, releasing the engine, offline serving
//   PluginProcessor_Parameters.cpp      parameterValueChanged and the dispatch to the laws
//   PluginProcessor_Programs.cpp        host programs and the plug-in state
//   PluginProcessor_GlobalOptions.cpp   the options file and its application
class TamberAudioProcessor : public juce::AudioProcessor,
                             public juce::ActionBroadcaster,
                             public juce::AudioProcessorParameter::Listener,
                             public juce::MidiKeyboardState::Listener
{
public:
    // `streaming` chooses who serves the sample engine's chunk requests: its own thread (the
    // application), or the caller after each block (offline rendering, which runs faster than
    // real time; see ServeHandOvers).
    explicit TamberAudioProcessor (Nyx_Player::StreamingThread streaming = Nyx_Player::StreamingThread::run);
    ~TamberAudioProcessor() override;

    //== The framework's processor ==================================================================
    const juce::String getName() const override { return "Tamber"; }
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    void parameterValueChanged (int parameterIndex, float newValue) override;
    void parameterGestureChanged (int, bool) override {}

    //== What the editor and the shell use ==========================================================
    // Everything here runs on the message thread unless it says otherwise.
    //
    // The editor. The processor knows no GUI code: whoever builds the application (or a test)
    // installs a factory, and createEditor asks it for a new editor on this processor. Without
    // a factory there is no editor.
    using EditorFactory = std::function<juce::AudioProcessorEditor* (TamberAudioProcessor&)>;
    void SetEditorFactory (EditorFactory factory) { editorFactory = std::move (factory); }
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return editorFactory != nullptr; }

    // The editor calls EditorOpened at the end of its construction: it becomes the only action
    // listener ("UpdateParameter=", "ProgramChanged") and the render call starts filling the
    // trigger lists. EditorClosed, first thing in its destruction, undoes both and empties the
    // lists (modules first), so a later editor starts from nothing.
    void EditorOpened (juce::ActionListener& editor, std::function<void()> resumeAnimation = {});
    void EditorClosed (juce::ActionListener& editor);

    // The editor's animation timer stops while nothing on it moves. EditorAnimationAtRest
    // (message thread) says it is about to stop: false when something arrived meanwhile (it
    // then goes on). Once at rest, the first render call that has something to show (a level
    // above zero, a hit module or note) wakes the message thread, which clears the rest state
    // and runs the editor's resumeAnimation. EditorAnimationRunning clears it directly.
    bool EditorAnimationAtRest();
    void EditorAnimationRunning() noexcept { editorAnimationAtRest.store (false); }
    // The render call's wake, at the end of each block; real-time safe. Whoever else fills the
    // trigger lists calls it afterwards too.
    void WakeEditorAnimationIfAtRest() noexcept;

    // Pad notes. The six small pads play a drum module directly: PlayPadNote sounds `note` at
    // the start of the next block, bypassing the channel filter, the octave shift, the cymbals
    // and the trigger lists. The pad board's keyboard state calls handleNoteOn, whose note-on
    // joins the next block's MIDI like a played note (channel filter, octave shift, cymbals,
    // trigger lists); its note-off does nothing. Each path has its own fixed-size queue.
    void PlayPadNote (int note, int velocity);
    void handleNoteOn (juce::MidiKeyboardState*, int midiChannel, int midiNoteNumber, float velocity) override;
    void handleNoteOff (juce::MidiKeyboardState*, int, int, float) override {}

    // What the render call hit since the editor's timer last looked: module indices 0..5 and
    // note numbers after the octave shift. Filled only between EditorOpened and EditorClosed;
    // the timer takes them with consume().
    TriggerList triggeredModules;
    TriggerList triggeredNotes;

    // The output peak meter (0 and up), for the logo's glow. Any thread; never waits.
    float GetMeterLevel() const noexcept;

    // Options: GetGlobalOption / SetGlobalOption below. Programs: getCurrentProgram,
    // setCurrentProgram, and `programManager` for the list, save, initialise and factory reload.
    // Data file: CheckDataFile, `dataFilePath`; after a download, prepareToPlay again.
    //===============================================================================================

    // Rebuilds every engine object for a sample rate. Message thread, never while the render
    // call runs (the player's lock or suspended processing guarantees it).
    void ResetDSP (float sampleRate);

    // True when the data file exists, is a file, has the size of the published data file and
    // the sample engine accepts its contents. The contents are judged by the engine's last load
    // of the file when it is unchanged since; otherwise read once as a load would. Message thread.
    bool CheckDataFile();

    juce::String GetGlobalOption (const juce::String& key, const juce::String& defaultValue);
    void SetGlobalOption (const juce::String& key, const juce::String& value);

    // Offline rendering runs no message loop and no streaming thread: the caller serves, after
    // every block, what those would (the sample engine's chunk requests, a MIDI program change's
    // recall), so the next block finds them done. Only with StreamingThread::servedByCaller.
    void ServeHandOvers();

    //==============================================================================================
    bool isMobileStandalone = false;
    std::atomic<bool> editorIsOpen { false };
    std::unique_ptr<ZelProgramManager> programManager;

    // Pad-board note-ons (three bytes each) on their way to the next render call.
    struct PadBoardEvent { uint8_t bytes[3]; };
    SpscQueue<PadBoardEvent, 256> uiMidiBuffer;

    juce::String dataFilePath;
    std::atomic<bool> samplerAvailable { false };
    // What the engine made of the data file the last time it loaded or checked it.
    DataFileVerdict dataFileVerdict;

    std::unique_ptr<CTamber> drumSynth;
    std::unique_ptr<Nyx_Player> sampler;
    std::unique_ptr<CMasterChain> masterChain;

    // The per-user data folder, ending in "/"; empty when the user has none (no HOME), and then
    // `dataFilePath` is empty too, the options and programs live in memory only and nothing is
    // written.
    juce::String dataFolder;
    std::unique_ptr<SafePropertiesFile> globalOptions;

    std::atomic<bool> receiveMidiPC { true };
    std::atomic<bool> resetAllPhases { false };
    std::atomic<int> midiChannel { Tamber::MidiChannel::omni };
    std::atomic<int> octaveShift { 0 };

    // The framework parameter of a row, in row order.
    juce::RangedAudioParameter* parameter (int index) const;

    // True while the calling thread is inside processBlock.
    static bool isRenderingOnThisThread() noexcept;

    // True from a MIDI program change until its recall is done and the events held behind it
    // have been played. For tests and tools; read it while the render call is not running.
    bool IsProgramChangePending() const noexcept
    {
        return programChanges.isWaiting() || programChanges.hasHeldEvents();
    }

private:
    static BusesProperties makeBuses();

    struct PadHit { int note; int velocity; };

    // What a parameter row controls, worked out once from its identifier.
    struct ParameterEffect
    {
        enum Kind
        {
            None, MasterVolume, ModuleVolume, ModulePan, ModuleSetting, CymbalUserParameter,
            CymbalsHiPass, CymbalsMidFreq, CymbalsMidGain, CymbalsVolume,
            LimiterSwitch, LimiterIn, LimiterOut, LimiterAttack, LimiterRelease,
            DelayLevel, DelayTime, DelayFeedback, DelaySpread,
            ReverbLevel, ReverbDecay, ReverbDamp, ReverbSize
        };

        Kind kind = None;
        int module = 0;   // module index 0..5, or the sampler's user-parameter slot
        int setting = 0;  // DrumModule::Parameters for ModuleSetting
    };

    static ParameterEffect effectFor (const juce::String& id);

    static juce::String UserDataFolder();

    // The quick part of the data-file check: a regular file of the published size.
    bool DataFileHasPublishedSize() const;

    void OpenGlobalOptions();
    void ApplyStoredGlobalOptions();
    void ReleaseEngineResources();
    void RenderSamples (juce::AudioBuffer<float>& buffer, const int* busMap, int mappedChannels) noexcept;
    void RenderStretch (float* left, float* right, int numSamples, bool separateOutputs) noexcept;

    void applyPendingChanges() noexcept;
    void applyParameter (int index, float value) noexcept;
    void handleMidiEvent (const uint8_t* data, int size);
    void HandleProgramChange (int program) noexcept;
    void HandleSamplerEvent (int status, int data1, int data2) noexcept;
    void SelectProgram (int index);
    void setParameterFromAudioThread (int index, float value);
    int buildBusMap (int* map, int capacity) const noexcept;

    float currentSampleRate = 44100.0f;

    // The render call works through a block in stretches of this length, each stage over the
    // whole stretch, so every stage keeps its state in registers and its data in cache. A
    // common host block is one stretch, so each stage's set-up runs once per block.
    static constexpr int renderStretch = 512;

    // Render sources of the current stretch: 0-4 the drum modules' mono sends, 5 the percussion
    // module's, 6 and 7 the cymbal pair. Members, so the render call needs no stack of note.
    float renderSources[8][renderStretch] {};

    std::array<ParameterEffect, Tamber::NumParameters> parameterEffects;
    ParameterInbox<Tamber::NumParameters> parameterInbox;
    ParameterMessageForwarder parameterMessages { *this };
    SpscQueue<PadHit, 64> padHits;
    ProgramChangeHandOver programChanges { [this] (int program) { SelectProgram (program); } };
    EditorFactory editorFactory;

    // The output meter as of the last render call, owned here so that it outlives every chain.
    std::atomic<float> publishedMeterLevel { 0.0f };

    // The editor's animation at rest, and how the render call wakes it (see EditorAnimationAtRest).
    bool HasSomethingToAnimate() const noexcept;
    std::atomic<bool> editorAnimationAtRest { false };
    juce::ActionListener* animatedEditor = nullptr;   // message thread
    std::function<void()> resumeEditorAnimation;      // message thread
    MessageThreadWaker editorAnimationWaker { [this]
    {
        if (editorAnimationAtRest.exchange (false) && resumeEditorAnimation)
            resumeEditorAnimation();
    } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TamberAudioProcessor)
};
