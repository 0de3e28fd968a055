#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A flat rounded button showing a centred text (its on or off text) or a fitted icon. It keeps
// the framework toggle button's mouse handling, so every click inverts its toggle state; only a
// latching button shows the state, in a lighter, less saturated shade of its colour.
class ZelSquareButton2 : public juce::ToggleButton
{
public:
    ZelSquareButton2 (const juce::String& text, bool momentary);
    ~ZelSquareButton2() override = default;

    void paint (juce::Graphics& g) override;

    // An empty on text means the off text in both states.
    void setTexts (const juce::String& onText, const juce::String& offText);
    // An invalid picture removes the icon.
    void setIcon (const juce::Image& picture);

    // The fill colour for the current state (the framework's text-button colour, id 0x1000100).
    juce::Colour getFillColour() const;
    static juce::Colour textColourFor (juce::Colour fill);
    juce::Rectangle<float> getIconArea() const;

    const int momentary;
    juce::Image icon;
    juce::String textOn;
    juce::String textOff;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZelSquareButton2)
};
