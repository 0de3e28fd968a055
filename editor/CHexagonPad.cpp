/*
 * Draws a hexagonal pad that fills its bounds and lights to full brightness when pressed. The unit
 * path is built once in the constructor and rescaled in place on each resize. Paint fills it at
 * the current brightness and writes the name over it.
 */
#include "CHexagonPad.h"

juce::Path CHexagonPad::makeUnitHexagon()
{
    // This is cos 30 degrees, so all six corners lie on the unit circle and the shape is a regular
    // hexagon two units tall.
    constexpr float c = 0.8660254f;
    juce::Path p;
    p.startNewSubPath (0.0f, -1.0f);
    p.lineTo (c, -0.5f);
    p.lineTo (c, 0.5f);
    p.lineTo (0.0f, 1.0f);
    p.lineTo (-c, 0.5f);
    p.lineTo (-c, -0.5f);
    p.closeSubPath();
    return p;
}

CHexagonPad::CHexagonPad()
    : hexagon (makeUnitHexagon())
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void CHexagonPad::mouseDown (const juce::MouseEvent&)
{
    // No repaint here: the timer's next decay step paints the flash, so a burst of clicks
    // costs one repaint per tick at most.
    brightness = hitBrightness;
    if (onLit)
        onLit();
    if (onClick)
        onClick();
}

void CHexagonPad::resized()
{
    const auto area = getLocalBounds().toFloat();
    const auto current = hexagon.getBounds();
    // Fitting to an empty area would shrink the path to nothing, and an empty path could never be
    // fitted again.
    if (area.isEmpty() || current.isEmpty())
        return;
    // The fit starts from the path's current bounds, so successive resizes compose. In a 100 by
    // 100 pad, the 1.732 by 2 hexagon is scaled by 50 to 86.6 by 100, with its width centred.
    hexagon.applyTransform (juce::RectanglePlacement (juce::RectanglePlacement::centred)
                                .getTransformToFit (current, area));
}

void CHexagonPad::paint (juce::Graphics& g)
{
    const auto colour = findColour (juce::TextButton::buttonColourId);
    // The brightness replaces the colour's own, so 0.4 dims the pad at rest and 1.0 shows it fully
    // lit.
    g.setColour (colour.withBrightness (brightness));
    g.fillPath (hexagon);

    const auto name = getName();
    if (name.isNotEmpty())
    {
        g.setColour (colour.contrasting (0.75f));
        g.drawText (name, getLocalBounds(), juce::Justification::centred, true);
    }
}
