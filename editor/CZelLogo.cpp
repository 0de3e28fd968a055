#include "CZelLogo.h"

#include <cmath>

CZelLogo::Geometry CZelLogo::Geometry::forWidth (float w)
{
    Geometry g;
    const float s = w / 3.0f - 4.0f;
    g.boxSize = s;
    g.boxes[0] = { 2.0f, 2.0f, s, s };
    g.boxes[1] = { s + 6.0f, 2.0f, s, s };
    g.boxes[2] = { 2.0f * s + 10.0f, 2.0f, s, s };
    // The lower right quarter of the last box, inset so the cog clears the box's outline.
    g.iconArea = { 2.0f * s + 10.0f + s / 2.0f, 2.0f + s / 2.0f, s / 2.0f - 2.0f, s / 2.0f - 2.0f };
    g.cornerSize = w / 40.0f;
    g.lineThickness = juce::jmax (1.0f, w / 200.0f);
    g.fontHeight = s / 1.85f;
    return g;
}

juce::Path CZelLogo::makeCogOutline()
{
    constexpr double toothPitch = 22.5;   // degrees between tooth centres
    constexpr double rootHalfWidth = 6.8; // half the tooth's width on the root circle
    constexpr double tipHalfWidth = 3.4;  // half the width of its flat tip
    const double rootR = cogRootRadius;
    const double outerR = cogOuterRadius;

    auto pointAt = [] (double radius, double degrees)
    {
        const double a = juce::degreesToRadians (degrees);
        return juce::Point<float> ((float) (radius * std::cos (a)), (float) (radius * std::sin (a)));
    };

    // A cubic that follows the root circle from a to b (degrees, b > a): the control points
    // lie on the tangents at the standard distance for a circular arc.
    auto rootArc = [&] (juce::Path& p, double a, double b)
    {
        const double span = juce::degreesToRadians (b - a);
        const double k = 4.0 / 3.0 * std::tan (span / 4.0) * rootR;
        const double ra = juce::degreesToRadians (a), rb = juce::degreesToRadians (b);
        const juce::Point<float> c1 ((float) (rootR * std::cos (ra) - k * std::sin (ra)),
                                     (float) (rootR * std::sin (ra) + k * std::cos (ra)));
        const juce::Point<float> c2 ((float) (rootR * std::cos (rb) + k * std::sin (rb)),
                                     (float) (rootR * std::sin (rb) - k * std::cos (rb)));
        p.cubicTo (c1, c2, pointAt (rootR, b));
    };

    // Start where the tooth at 90 degrees meets the root circle, run with increasing angle:
    // a root arc, then the next tooth's rising flank, flat tip and falling flank. The last
    // falling flank ends at the start, so the close draws it.
    juce::Path p;
    const double start = 90.0 + rootHalfWidth;
    p.startNewSubPath (pointAt (rootR, start));
    for (int i = 0; i < cogTeeth; ++i)
    {
        const double centre = 90.0 + toothPitch * (i + 1);
        rootArc (p, centre - toothPitch + rootHalfWidth, centre - rootHalfWidth);
        p.lineTo (pointAt (outerR, centre - tipHalfWidth));
        p.lineTo (pointAt (outerR, centre + tipHalfWidth));
        if (i + 1 < cogTeeth)
            p.lineTo (pointAt (rootR, centre + rootHalfWidth));
    }
    p.closeSubPath();
    p.setUsingNonZeroWinding (true);
    return p;
}

CZelLogo::CZelLogo()
    : icon (makeCogOutline())
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void CZelLogo::mouseUp (const juce::MouseEvent& event)
{
    if (onClick)
        onClick (event);
}

void CZelLogo::paint (juce::Graphics& g)
{
    const auto geometry = Geometry::forWidth ((float) getWidth());
    g.setColour (glowColour);

    static const char* const letters[3] = { "Z", "e", "l" };
    g.setFont (juce::Font (geometry.fontHeight, juce::Font::bold));
    for (int i = 0; i < 3; ++i)
    {
        letterBoxes[i] = geometry.boxes[i];
        const auto& box = letterBoxes[i];
        g.drawRoundedRectangle (box, geometry.cornerSize, geometry.lineThickness);
        const juce::Rectangle<float> textArea (box.getX() + 2.0f, box.getY(),
                                               juce::jmax (box.getWidth() - 4.0f, 0.0f), box.getHeight());
        g.drawText (letters[i], textArea, juce::Justification::topLeft, true);
    }

    iconArea = geometry.iconArea;
    const auto outline = icon.getBounds();
    if (! iconArea.isEmpty() && outline.getWidth() > 0.0f && outline.getHeight() > 0.0f)
        icon.applyTransform (juce::RectanglePlacement (juce::RectanglePlacement::centred)
                                 .getTransformToFit (outline, iconArea));

    if (rotationStep > 0.0f)
        icon.applyTransform (juce::AffineTransform::rotation (rotationStep, iconArea.getCentreX(), iconArea.getCentreY()));

    g.fillPath (icon);
}
