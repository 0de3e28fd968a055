/*
 * Converts mouse positions into a knob position clamped inside the pad's margins, and converts
 * that position into two values 0..1. It also paints the background and the knob. Press, drag and
 * release all go through moveKnobTo, which moves the knob, repaints and reports. setValue goes the
 * other way and does not report. Both directions use travelX and travelY.
 */
#include "ZelPadXY.h"

ZelPadXY::ZelPadXY (const juce::Image& background, const juce::Image& knob, int mx, int my)
    : backgroundImage (background), knobImage (knob), knobX (mx), knobY (my), marginX (mx), marginY (my)
{
    if (knobImage.isValid())
    {
        knobWidth = knobImage.getWidth();
        knobHeight = knobImage.getHeight();
    }

    repaint();
}

void ZelPadXY::setValue (float x, float y)
{
    valueX = x;
    valueY = y;
    // Nothing is clamped here, so a value outside 0..1 puts the knob outside its travel.
    knobX = (int) ((float) marginX + x * (float) travelX());
    knobY = (int) ((float) marginY + y * (float) travelY());
    repaint();
}

namespace
{
    // A travel of zero or less (margins too large for the pad) has no position on it: 0, where a
    // division would give infinity or NaN.
    float proportionOfTravel (int offset, int travel) noexcept
    {
        return travel > 0 ? (float) offset / (float) travel : 0.0f;
    }
}

void ZelPadXY::moveKnobTo (const juce::MouseEvent& e)
{
    const auto at = e.getPosition();

    // The knob's centre goes under the mouse.
    const int px = at.x - knobWidth / 2;
    const int py = at.y - knobHeight / 2;

    // The upper limit keeps knobX - marginX at most travelX(). For a 200-wide pad with a 20-wide
    // knob and margin 10, knobX stops at 170, and 170 - 10 = 160 is the whole travel, so valueX
    // reaches exactly 1.
    knobX = px < marginX ? marginX : juce::jmin (px, getWidth() - knobWidth / 2 - 2 * marginX);
    knobY = py < marginY ? marginY : juce::jmin (py, getHeight() - knobHeight / 2 - 2 * marginY);
    repaint();

    valueX = proportionOfTravel (knobX - marginX, travelX());
    valueY = proportionOfTravel (knobY - marginY, travelY());

    if (onValueChange)
        onValueChange (valueX, valueY);
}

void ZelPadXY::mouseDown (const juce::MouseEvent& e) { moveKnobTo (e); }
void ZelPadXY::mouseDrag (const juce::MouseEvent& e) { moveKnobTo (e); }
void ZelPadXY::mouseUp (const juce::MouseEvent& e)   { moveKnobTo (e); }

void ZelPadXY::paint (juce::Graphics& g)
{
    if (backgroundImage.isValid())
        g.drawImageAt (backgroundImage, 0, 0);

    if (knobImage.isValid())
        g.drawImageAt (knobImage, knobX, knobY);
}
