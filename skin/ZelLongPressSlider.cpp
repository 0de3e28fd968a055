#include "ZelLongPressSlider.h"

void ZelLongPressSlider::mouseDown (const juce::MouseEvent& e)
{
    juce::Slider::mouseDown (e);

    // The framework still delivers presses to a disabled component; a disabled slider must not
    // open anything on a long press.
    if (onLongPress && isEnabled())
        startTimer (longPressMs);
}

void ZelLongPressSlider::mouseDrag (const juce::MouseEvent& e)
{
    if (isEnabled())
        juce::Slider::mouseDrag (e);

    // Any movement at all means the user is dragging, not holding.
    stopTimer();
}

void ZelLongPressSlider::mouseUp (const juce::MouseEvent& e)
{
    juce::Slider::mouseUp (e);
    stopTimer();
}

void ZelLongPressSlider::timerCallback()
{
    // Stop first so the callback runs at most once per press, even if it opens something modal.
    stopTimer();

    if (onLongPress)
        onLongPress();
}
