#pragma once

#include "ZelLongPressSlider.h"

// A flat horizontal bar slider: a dark track with a thumb and an outline in barColour. In touch
// style a press first decides whether the gesture is a slider drag (sideways) or belongs to an
// enclosing scrolling view (vertical), so the slider can sit inside a scrolling page.
class ZelCustomSlider : public ZelLongPressSlider
{
public:
    enum GestureState { undecided = 0, scrolling = 1, dragging = 2 };

    ZelCustomSlider (int width, int height, bool mobileStyle);
    ~ZelCustomSlider() override = default;

    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

    // Both halves of every channel of barColour, twice: the track is a quarter as bright.
    static juce::Colour trackColourFor (juce::Colour bar);

    // The thumb's left edge for the current value; a range of zero width keeps it at the start.
    float getThumbX() const;

    int getGestureState() const noexcept { return gestureState; }

    const int dragThreshold = 2;
    const bool mobileStyle;
    juce::Colour barColour { 0xffa0a0a0 };
    const int barWidth;
    const int thumbWidth;

private:
    int gestureState = undecided;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZelCustomSlider)
};
