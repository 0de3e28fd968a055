/*
 * Paints the page surfaces from the shared palette; hexagon only builds a path. Most painters fill
 * the area with a vertical gradient, then add a one-pixel shadow, lip or outline offset from it to
 * suggest depth. No state is kept between calls. Each painter leaves its last colour or gradient
 * set on the Graphics it was given, so a caller must set its own fill before drawing anything
 * else.
 */
#include "PanelPainting.h"

#include "ArtPalette.h"

namespace TamberArt
{
    void paintPageBase (juce::Graphics& g, juce::Rectangle<float> area)
    {
        g.setGradientFill (juce::ColourGradient::vertical (Palette::pageTop, area.getY(), Palette::pageBottom, area.getBottom()));
        g.fillRect (area);
    }

    void paintHeaderStrip (juce::Graphics& g, juce::Rectangle<float> area)
    {
        g.setGradientFill (juce::ColourGradient::vertical (Palette::headerTop, area.getY(), Palette::headerBottom, area.getBottom()));
        g.fillRect (area);
        g.setColour (Palette::edgeDark);
        // The dark line is the last pixel row inside the strip.
        g.fillRect (area.withTop (area.getBottom() - 1.0f));
        g.setColour (Palette::edgeLight.withAlpha (0.6f));
        // The light line lies just below the strip, outside the given area, so whatever is painted
        // under the header must start one pixel lower or it covers this line.
        g.fillRect (juce::Rectangle<float> (area.getX(), area.getBottom(), area.getWidth(), 1.0f));
    }

    void paintPlate (juce::Graphics& g, juce::Rectangle<float> area, float corner)
    {
        g.setColour (Palette::edgeDark.withAlpha (0.7f));
        // The shadow is painted first, 1.5 px lower and 0.5 px wider than the plate, so only its
        // lower rim stays visible once the plate is drawn on top.
        g.fillRoundedRectangle (area.translated (0.0f, 1.5f).expanded (0.5f), corner);

        g.setGradientFill (juce::ColourGradient::vertical (Palette::plateTop, area.getY(), Palette::plateBottom, area.getBottom()));
        g.fillRoundedRectangle (area, corner);

        // The highlight fades from edgeLight to transparent over the top 24 px, so the outline
        // drawn with it is bright along the upper edge and invisible lower down.
        g.setGradientFill (juce::ColourGradient::vertical (Palette::edgeLight, area.getY(),
                                                           Palette::edgeLight.withAlpha (0.0f), area.getY() + 24.0f));
        // Reducing by half a pixel keeps the 1 px stroke inside the area instead of straddling its
        // border.
        g.drawRoundedRectangle (area.reduced (0.5f), corner, 1.0f);
    }

    void paintBand (juce::Graphics& g, juce::Rectangle<float> area, float corner)
    {
        g.setGradientFill (juce::ColourGradient::vertical (Palette::bandTop, area.getY(), Palette::bandBottom, area.getBottom()));
        g.fillRoundedRectangle (area, corner);
        g.setColour (juce::Colours::white.withAlpha (0.025f));
        g.drawRoundedRectangle (area.reduced (0.5f), corner, 1.0f);
    }

    void paintRecess (juce::Graphics& g, juce::Rectangle<float> area, float corner)
    {
        g.setColour (Palette::edgeLight.withAlpha (0.5f));
        // A light copy one pixel lower shows only as a lip under the recess's bottom edge.
        g.fillRoundedRectangle (area.translated (0.0f, 1.0f), corner);
        g.setColour (Palette::recess);
        g.fillRoundedRectangle (area, corner);
        // The black fade covers only the top 8 px, as a shadow cast into the recess from its upper
        // rim.
        g.setGradientFill (juce::ColourGradient::vertical (juce::Colours::black.withAlpha (0.45f), area.getY(),
                                                           juce::Colours::black.withAlpha (0.0f), area.getY() + 8.0f));
        g.fillRoundedRectangle (area, corner);
    }

    void paintKnobSeat (juce::Graphics& g, juce::Point<float> centre, float discRadius)
    {
        // The well's radius is 3 px larger than the disc's, so a disc of radius 20 sits in a well
        // 46 px across.
        const float well = discRadius + 3.0f;
        const auto wellArea = juce::Rectangle<float> (well * 2.0f, well * 2.0f).withCentre (centre);

        g.setColour (Palette::edgeLight.withAlpha (0.55f));
        g.fillEllipse (wellArea.translated (0.0f, 1.0f));
        g.setGradientFill (juce::ColourGradient::vertical (Palette::edgeDark, wellArea.getY(), Palette::recess, wellArea.getBottom()));
        g.fillEllipse (wellArea);

        constexpr int steps = 11;
        // On the framework's circle, angle 0 points up and angles grow clockwise; 1.2 pi to 2.8 pi
        // is 1.6 pi of sweep, split into 10 gaps of 0.16 pi.
        const float start = juce::MathConstants<float>::pi * 1.2f;
        const float end = juce::MathConstants<float>::pi * 2.8f;
        // The dots sit outside the well by at least 3.5 px: for a disc of radius 20 the gap is 3.5
        // and the scale radius 26.5; for radius 50 it is 6, giving 59.
        const float scaleRadius = well + juce::jmax (3.5f, discRadius * 0.12f);
        for (int i = 0; i < steps; ++i)
        {
            const float angle = start + (end - start) * (float) i / (float) (steps - 1);
            const auto at = centre.getPointOnCircumference (scaleRadius, angle);
            // The two end dots are larger and in the heading colour, marking the knob's limits.
            const bool endPoint = i == 0 || i == steps - 1;
            const float size = endPoint ? 3.0f : 1.6f;
            g.setColour (endPoint ? Palette::heading.withAlpha (0.8f) : Palette::scaleDot);
            g.fillEllipse (juce::Rectangle<float> (size, size).withCentre (at));
        }
    }

    void paintEngravedLine (juce::Graphics& g, juce::Line<float> line)
    {
        // A line counts as vertical only when its ends differ by under half a pixel in x. Every
        // other line, diagonals included, gets its highlight one pixel below instead of to the
        // right.
        const bool vertical = std::abs (line.getEndX() - line.getStartX()) < 0.5f;
        const auto offset = vertical ? juce::Point<float> (1.0f, 0.0f) : juce::Point<float> (0.0f, 1.0f);
        g.setColour (Palette::edgeDark);
        g.drawLine (line, 1.0f);
        g.setColour (Palette::edgeLight.withAlpha (0.5f));
        g.drawLine ({ line.getStart() + offset, line.getEnd() + offset }, 1.0f);
    }

    juce::Path hexagon (juce::Point<float> centre, float radius)
    {
        juce::Path p;
        for (int i = 0; i < 6; ++i)
        {
            // Angle 0 is straight up, so the first vertex is at the top, and steps of pi/3 give
            // the other five.
            const auto corner = centre.getPointOnCircumference (radius, juce::MathConstants<float>::pi / 3.0f * (float) i);
            if (i == 0)
                p.startNewSubPath (corner);
            else
                p.lineTo (corner);
        }
        p.closeSubPath();
        return p;
    }
}
