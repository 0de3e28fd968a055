/*
 * Builds the settings panel on the holder's device manager. The selector offers up to the given
 * input and output channels in stereo pairs, with MIDI inputs. It adds a MIDI output choice only
 * for a processor that produces MIDI. The mute toggle and its label appear only for a processor
 * with a possible feedback loop, and only then take a strip above the selector.
 */
#include "SettingsComponent.h"

namespace ZelStandalone
{
    StandalonePluginHolder::SettingsComponent::SettingsComponent (StandalonePluginHolder& pluginHolder,
                                                                  juce::AudioDeviceManager& deviceManagerToUse,
                                                                  int maxAudioInputChannels,
                                                                  int maxAudioOutputChannels)
        : owner (pluginHolder),
          deviceSelector (deviceManagerToUse,
                          0, maxAudioInputChannels,
                          0, maxAudioOutputChannels,
                          true,
                          pluginHolder.processor != nullptr && pluginHolder.processor->producesMidi(),
                          true,
                          false),
          shouldMuteLabel ("Feedback Loop:", "Feedback Loop:"),
          shouldMuteButton ("Mute audio input")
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
        // referTo shares the holder's Value, so a click changes shouldMuteInput and its other
        // listeners, such as the window's notice strip, follow.
        shouldMuteButton.getToggleStateValue().referTo (owner.shouldMuteInput);

        addAndMakeVisible (deviceSelector);

        if (owner.processorHasPotentialFeedbackLoop)
        {
            addAndMakeVisible (shouldMuteButton);
            addAndMakeVisible (shouldMuteLabel);
            shouldMuteLabel.attachToComponent (&shouldMuteButton, true);
        }
    }

    StandalonePluginHolder::SettingsComponent::~SettingsComponent()
    {
        // The base Component is destroyed after darkLookAndFeel, so it must not still point at it.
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

        if (owner.processorHasPotentialFeedbackLoop)
        {
            const auto strip = area.removeFromTop (itemHeight);
            // With an item height of 24, the button sits 12 px down in a 24 px strip and 12 more
            // px are taken, so the selector starts at 36. The button begins at 35% of the width
            // and spans 60%, and the label fills the space to its left.
            const int separator = itemHeight / 2;
            shouldMuteButton.setBounds (strip.getX() + strip.proportionOfWidth (0.35f), strip.getY() + separator,
                                        strip.proportionOfWidth (0.60f), itemHeight);
            area.removeFromTop (separator);
        }

        deviceSelector.setBounds (area);
    }
}
