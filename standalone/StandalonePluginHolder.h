#pragma once

#include "FileLock.h"

#include <juce_audio_utils/juce_audio_utils.h>

#include <atomic>
#include <functional>
#include <memory>

namespace ZelStandalone
{
    // A channel configuration: audio inputs and outputs.
    struct PluginInOuts { short numIns, numOuts; };

    // Owns the processor in the application, with the device manager that opens the audio
    // device and the MIDI inputs, and the player that hands every block to the processor.
    // Restores and stores three keys of the settings file: "audioSetup", "shouldMuteInput" and
    // "filterState".
    class StandalonePluginHolder : private juce::AudioIODeviceCallback,
                                   private juce::Timer,
                                   private juce::Value::Listener
    {
    public:
        // Builds the processor. A factory rather than a virtual call, because the constructor
        // creates the processor and a virtual call from a constructor never reaches an override.
        using ProcessorFactory = std::function<std::unique_ptr<juce::AudioProcessor>()>;

        StandalonePluginHolder (ProcessorFactory processorFactory,
                                juce::PropertySet* settingsToUse,
                                bool takeOwnershipOfSettings,
                                const juce::String& preferredDefaultDeviceName,
                                const juce::AudioDeviceManager::AudioDeviceSetup* preferredSetupOptions,
                                const juce::Array<PluginInOuts>& channels,
                                bool shouldAutoOpenMidiDevices);

        ~StandalonePluginHolder() override;

        virtual void createPlugin();
        virtual void deletePlugin();

        // Opens the device, restores the state, then hands the processor to the player.
        void init (bool enableAudioInput, const juce::String& preferredDefaultDeviceName);

        // Stores the processor's state under "filterState".
        void savePluginState();

        // Stores the device setup and the mute choice under "audioSetup" and "shouldMuteInput".
        void saveDeviceSetup();

        // Opens the settings panel in a dialog of its own; returns at once.
        void showAudioSettingsDialog();

        // The channel limits the settings panel offers, by the dialog's rule.
        int getMaxSettingsInputChannels() const;
        int getMaxSettingsOutputChannels() const;

        class SettingsComponent;

        //==========================================================================================
        juce::OptionalScopedPointer<juce::PropertySet> settings;
        std::unique_ptr<juce::AudioProcessor> processor;
        juce::AudioDeviceManager deviceManager;
        juce::AudioProcessorPlayer player;
        juce::Array<PluginInOuts> channelConfiguration;
        bool processorHasPotentialFeedbackLoop = true;
        std::atomic<bool> muteInput { true };
        juce::Value shouldMuteInput;
        juce::AudioBuffer<float> emptyBuffer;
        bool autoOpenMidiDevices = false;
        std::unique_ptr<juce::AudioDeviceManager::AudioDeviceSetup> preferredSetup;
        juce::Array<juce::MidiDeviceInfo> lastMidiDevices;

    private:
        void audioDeviceIOCallbackWithContext (const float* const* inputChannelData, int numInputChannels,
                                               float* const* outputChannelData, int numOutputChannels,
                                               int numSamples,
                                               const juce::AudioIODeviceCallbackContext& context) override;
        void audioDeviceAboutToStart (juce::AudioIODevice* device) override;
        void audioDeviceStopped() override;
        void valueChanged (juce::Value& value) override;
        void timerCallback() override;

        int mainInputChannels() const;
        int mainOutputChannels() const;
        void preferRunningJackServer();
        std::unique_ptr<FileLock> takeTurnAtTheDevices() const;

        ProcessorFactory makeProcessor;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StandalonePluginHolder)
    };
}
