#include "SettingsComponent.h"

namespace ZelStandalone
{
    StandalonePluginHolder::SettingsComponent::SettingsComponent (StandalonePluginHolder& pluginHolder,
                                                                  juce::AudioDeviceManager& deviceManagerToUse,
                                                                  int maxAudioInputChannels,
                                                                  int maxAudioOutputChannels)
        : owner (pluginHolder),
          deviceManager (deviceManagerToUse),
          deviceSelector (deviceManagerToUse,
                          0, maxAudioInputChannels,
                          0, maxAudioOutputChannels,
                          true,
                          pluginHolder.processor != nullptr && pluginHolder.processor->producesMidi(),
                          true,
                          false),
          shouldMuteLabel ("Feedback Loop:", "Feedback Loop:"),
          shouldMuteButton ("Mute audio input"),
          noDeviceLabel ("noDevice", noDeviceText)
    {
        setOpaque (true);

        darkLookAndFeel.setColour (juce::ResizableWindow::backgroundColourId, juce::Colours::black);
        darkLookAndFeel.setColour (juce::ComboBox::backgroundColourId, juce::Colours::black);
        darkLookAndFeel.setColour (juce::PopupMenu::backgroundColourId, juce::Colours::black);
        darkLookAndFeel.setColour (juce::ListBox::backgroundColourId, juce::Colours::black);
        darkLookAndFeel.setColour (juce::TextButton::buttonColourId, juce::Colours::black);
        darkLookAndFeel.setColour (juce::ScrollBar::thumbColourId, juce::Colours::grey);
        setLookAndFeel (&darkLookAndFeel);

        shouldMuteButton.setClickingTogglesState (true);
        shouldMuteButton.getToggleStateValue().referTo (owner.shouldMuteInput);

        addAndMakeVisible (deviceSelector);

        if (owner.processorHasPotentialFeedbackLoop)
        {
            addAndMakeVisible (shouldMuteButton);
            addAndMakeVisible (shouldMuteLabel);
            shouldMuteLabel.attachToComponent (&shouldMuteButton, true);
        }

        noDeviceLabel.setJustificationType (juce::Justification::centred);
        addChildComponent (noDeviceLabel);
        deviceManager.addChangeListener (this);
        showDeviceState();
    }

    StandalonePluginHolder::SettingsComponent::~SettingsComponent()
    {
        deviceManager.removeChangeListener (this);
        setLookAndFeel (nullptr);
    }

    void StandalonePluginHolder::SettingsComponent::paint (juce::Graphics& g)
    {
        g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
    }

    void StandalonePluginHolder::SettingsComponent::resized()
    {
        auto area = getLocalBounds();
        const int itemHeight = deviceSelector.getItemHeight();

        // With no device open the selector has nothing to show; say so above it, in the
        // selector's own row height, so the user knows why the lists are empty.
        if (noDeviceLabel.isVisible())
            noDeviceLabel.setBounds (area.removeFromTop (itemHeight));

        if (owner.processorHasPotentialFeedbackLoop)
        {
            const auto strip = area.removeFromTop (itemHeight);
            const int separator = itemHeight / 2;
            shouldMuteButton.setBounds (strip.getX() + strip.proportionOfWidth (0.35f), strip.getY() + separator,
                                        strip.proportionOfWidth (0.60f), itemHeight);
            area.removeFromTop (separator);
        }

        deviceSelector.setBounds (area);
    }

    void StandalonePluginHolder::SettingsComponent::changeListenerCallback (juce::ChangeBroadcaster*)
    {
        showDeviceState();
    }

    void StandalonePluginHolder::SettingsComponent::showDeviceState()
    {
        const bool noDevice = deviceManager.getCurrentAudioDevice() == nullptr;
        if (noDevice == noDeviceLabel.isVisible())
            return;

        noDeviceLabel.setVisible (noDevice);
        resized();
    }
}
