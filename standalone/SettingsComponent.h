#pragma once

#include "StandalonePluginHolder.h"

namespace ZelStandalone
{
    // The audio and MIDI settings panel: the framework's device selector on the holder's device
    // manager, in a dark look-and-feel of its own, and for a processor with audio input and
    // output the toggle that mutes the input. Shown on the skin's device settings page and in the
    // holder's settings dialog. It refers to the holder, so it must never outlive it.
    class StandalonePluginHolder::SettingsComponent : public juce::Component
    {
    public:
        SettingsComponent (StandalonePluginHolder& pluginHolder,
                           juce::AudioDeviceManager& deviceManagerToUse,
                           int maxAudioInputChannels,
                           int maxAudioOutputChannels);
        ~SettingsComponent() override;

        void paint (juce::Graphics& g) override;
        void resized() override;

        const juce::ToggleButton& getMuteButton() const noexcept { return shouldMuteButton; }
        const juce::AudioDeviceSelectorComponent& getDeviceSelector() const noexcept { return deviceSelector; }

    private:
        // First, so that it outlives every child that draws with it.
        juce::LookAndFeel_V4 darkLookAndFeel;
        StandalonePluginHolder& owner;
        juce::AudioDeviceSelectorComponent deviceSelector;
        juce::Label shouldMuteLabel;
        juce::ToggleButton shouldMuteButton;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsComponent)
    };
}
