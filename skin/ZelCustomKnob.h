#pragma once

#include "ZelLongPressSlider.h"

// A flat vector knob: a filled disc with a thin outline, an optional text in its middle and a
// notch that turns with the value. The knob is its own look-and-feel, so the skin sets its
// colours on that look-and-feel (slider background = disc, text box outline = outline,
// thumb = notch) and colours set on the component itself have no effect on the drawing.
class ZelCustomKnob : public ZelLongPressSlider, public juce::LookAndFeel_V4
{
public:
    // The identifier is accepted for the skin reader's convenience and not used.
    explicit ZelCustomKnob (juce::String componentIdentifier);
    ~ZelCustomKnob() override;

    void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider) override;

    // The disc in the knob's own coordinates, for its drop shadow. Centred on the integer
    // halves of the size, so an odd width puts it half a pixel left of the painted disc.
    juce::Path getKnobShape() const;

    // Both bases have colour setters; these make clear which one the skin means.
    void setKnobColour (int colourId, juce::Colour colour) { juce::LookAndFeel_V4::setColour (colourId, colour); }
    juce::Colour findKnobColour (int colourId) const { return juce::LookAndFeel_V4::findColour (colourId); }

    juce::String innerLabel;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZelCustomKnob)
};
