#pragma once

#include "ZelLongPressSlider.h"

// A rotary knob drawn from a filmstrip: the value picks one frame, drawn unscaled at the top
// left. A reversed knob runs the strip (and the drag direction) the other way.
class ImgRotaryKnob : public ZelLongPressSlider
{
public:
    ImgRotaryKnob (juce::Image strip, int frames, bool reversed);
    ~ImgRotaryKnob() override = default;

    void paint (juce::Graphics& g) override;
    juce::String getTextFromValue (double value) override;
    double proportionOfLengthToValue (double proportion) override;
    double valueToProportionOfLength (double value) override;

    // The frame the current value selects (what paint draws).
    int frameForCurrentValue() const;

    juce::Image knobImage;
    const int frames;
    int currentFrame = 0;
    int frameWidth = 0;
    int frameHeight = 0;
    const bool reversed;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ImgRotaryKnob)
};
