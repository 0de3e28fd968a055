/*
 * Rebuilds the lamp's body and highlight paths when its size changes, and paints them in layers
 * whose colour and glow scale with level.
 */
#include "ZelRealisticLED.h"

void ZelRealisticLED::resized()
{
    const auto w = (float) getWidth();

    bodyPath.clear();
    bodyPath.addEllipse (0.2f * w, 0.2f * w, 0.6f * w, 0.6f * w);

    // For a 50-wide lamp the body is a 30-pixel circle at (10, 10). The highlight scales that
    // circle by 0.4 and moves it by 12.5, giving a 12-pixel disc at (16.5, 16.5).
    highlightPath = bodyPath;
    highlightPath.applyTransform (juce::AffineTransform::scale (0.4f).translated (0.25f * w, 0.25f * w));
}

juce::Colour ZelRealisticLED::getLitColour() const
{
    return colour.withBrightness (level);
}

int ZelRealisticLED::getGlowRadius() const
{
    return (int) (0.25f * (float) getWidth() * level);
}

void ZelRealisticLED::paint (juce::Graphics& g)
{
    const auto lit = getLitColour();

    juce::DropShadow (lit, getGlowRadius(), {}).drawForPath (g, bodyPath);

    g.setColour (lit);
    g.fillPath (bodyPath);

    // The highlight is only the soft shadow of its disc; the disc itself stays unfilled.
    juce::DropShadow (lit.brighter (0.75f), 1, {}).drawForPath (g, highlightPath);

    g.setColour (lit.darker (0.9f));
    g.strokePath (bodyPath, juce::PathStrokeType (2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}
