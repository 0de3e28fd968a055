/*
 * Paints a horizontal bar slider and, in touch style, holds back drags until they show a
 * direction. mouseDrag moves the per-press gesture state from undecided to scrolling or dragging,
 * mouseUp resets it, and paint places the thumb at getThumbX over a track darkened by
 * trackColourFor.
 */
#include "ZelCustomSlider.h"

ZelCustomSlider::ZelCustomSlider (int width, int height, bool mobile)
    : mobileStyle (mobile), barWidth (width), thumbWidth (height - 4)
{
    setBounds (getX(), getY(), width, height);
    repaint();

    setSliderStyle (juce::Slider::LinearHorizontal);
    // A click does not jump the value; a drag moves it relative to where the press began.
    setSliderSnapsToMousePosition (false);
    setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    setScrollWheelEnabled (false);
    setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
    setColour (juce::Slider::textBoxBackgroundColourId, juce::Colours::transparentBlack);
}

void ZelCustomSlider::mouseDrag (const juce::MouseEvent& e)
{
    if (! mobileStyle || gestureState == dragging)
    {
        ZelLongPressSlider::mouseDrag (e);
        return;
    }

    if (gestureState == scrolling || ! isEnabled())
        return;

    const auto dx = juce::roundToInt (e.position.x - e.mouseDownPosition.x);
    const auto dy = juce::roundToInt (e.position.y - e.mouseDownPosition.y);

    // Vertical movement is tested first, so a press that has moved 3 pixels both ways counts as
    // scrolling; a move of 2 pixels or less decides nothing.
    if (std::abs (dy) > dragThreshold)
    {
        // Vertical first: the rest of this press belongs to the enclosing scrolling view.
        gestureState = scrolling;
        return;
    }

    if (std::abs (dx) <= dragThreshold)
        return;

    gestureState = dragging;
    // Tells an enclosing viewport not to scroll on this drag until mouseUp clears the flag.
    setViewportIgnoreDragFlag (true);
    ZelLongPressSlider::mouseDrag (e);
}

void ZelCustomSlider::mouseUp (const juce::MouseEvent& e)
{
    if (mobileStyle)
    {
        gestureState = undecided;
        setViewportIgnoreDragFlag (false);
    }

    ZelLongPressSlider::mouseUp (e);
}

juce::Colour ZelCustomSlider::trackColourFor (juce::Colour bar)
{
    const auto quarter = [] (juce::uint8 channel)
    {
        // Two halvings, each truncated: channel 160 gives 80, then 40.
        const auto half = (int) (channel * 0.5);
        return (juce::uint8) (int) (half * 0.5);
    };

    return juce::Colour (quarter (bar.getRed()), quarter (bar.getGreen()), quarter (bar.getBlue()), bar.getAlpha());
}

float ZelCustomSlider::getThumbX() const
{
    const auto span = getMaximum() - getMinimum();

    if (! (span > 0.0))
        return 2.0f;

    // The thumb travels barWidth - thumbWidth - 4 pixels. A 100 x 20 bar has a 16-pixel thumb and
    // 80 pixels of travel, and the maximum puts its left edge at 82, leaving 2 pixels on the
    // right.
    return 2.0f + (float) (getValue() - getMinimum()) * (float) (barWidth - thumbWidth - 4) / (float) span;
}

void ZelCustomSlider::paint (juce::Graphics& g)
{
    const auto height = (float) getHeight();

    g.setColour (trackColourFor (barColour));
    g.fillRoundedRectangle (0.0f, 0.0f, (float) barWidth, height, 5.0f);

    g.setColour (barColour);
    g.fillRoundedRectangle (getThumbX(), 2.0f, (float) thumbWidth, height - 4.0f, 5.0f);
    g.drawRoundedRectangle (0.0f, 0.0f, (float) barWidth, height, 5.0f, 1.0f);
}
