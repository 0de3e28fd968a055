#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// A two-dimensional pad: a knob picture that the mouse moves over a background picture inside
// the margins. Every press, drag step and release reports the knob's position as two values
// 0..1 (x from the left end of the travel, y from the top).
class ZelPadXY : public juce::Component
{
public:
    ZelPadXY (const juce::Image& background = {}, const juce::Image& knob = {}, int marginX = 0, int marginY = 0);
    ~ZelPadXY() override = default;

    // Places the knob at the position for (x, y) without reporting.
    void setValue (float x, float y);

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

    std::function<void (float, float)> onValueChange;

    juce::Image backgroundImage, knobImage;
    int knobX = 0, knobY = 0;
    int knobWidth = 0, knobHeight = 0;
    float valueX = 0.0f, valueY = 0.0f;
    int marginX = 0, marginY = 0;

private:
    // The length of the knob's travel along one axis; 0 or less when the margins leave none.
    int travelX() const noexcept { return getWidth() - 3 * marginX - knobWidth / 2; }
    int travelY() const noexcept { return getHeight() - 3 * marginY - knobHeight / 2; }

    void moveKnobTo (const juce::MouseEvent& e);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZelPadXY)
};
