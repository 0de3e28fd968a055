#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// A hexagonal drum pad: a point-up hexagon filled in the pad colour (the component colour
// under juce::TextButton::buttonColourId) at a brightness that a hit raises to 1.0 and the
// editor's timer lowers back to the rest value, with the pad's name drawn on it when it has one.
class CHexagonPad : public juce::Component
{
public:
    static constexpr float restBrightness = 0.4f;
    static constexpr float hitBrightness = 1.0f;

    CHexagonPad();

    // The MIDI note the pad sends on the pad board; -1 on the small pads, which play through
    // onClick instead.
    int note = -1;

    // Called by a press after the pad lit up; empty on the board's pads.
    std::function<void()> onClick;

    // Called by a press as soon as the pad is lit, before onClick: whoever fades the flash
    // back to rest (the editor's animation timer, which stops while nothing moves) starts
    // moving. A pad pressed while no sound is rendered would otherwise stay lit, unpainted.
    std::function<void()> onLit;

    // The unit hexagon, refitted to the bounds by every resize.
    juce::Path hexagon;

    float brightness = restBrightness;

    void mouseDown (const juce::MouseEvent& event) override;
    void resized() override;
    void paint (juce::Graphics& g) override;

    // The unit hexagon with a corner at the top and one at the bottom.
    static juce::Path makeUnitHexagon();

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CHexagonPad)
};
