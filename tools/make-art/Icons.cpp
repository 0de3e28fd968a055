/*
 * Draws each application icon as vector shapes in a unit square and turns it into a square image.
 * allIcons keeps one entry per output file, pairing its file name and pixel size with a painting
 * function. renderIcon makes a transparent image of that size, scales the Graphics so unit
 * coordinates cover the whole image, sets the light icon colour and calls the painter. Every
 * painter except the application icon draws only in that current colour; the application icon sets
 * its own colours and gradients. Coordinates and stroke widths are fractions of the side, so one
 * shape serves every size.
 */
#include "Icons.h"

#include "ArtPalette.h"
#include "PanelPainting.h"

namespace TamberArt
{
    namespace
    {
        using P = juce::Point<float>;

        // Joins the points into one polyline: the first point starts the subpath and each later
        // one extends it. The stroke uses curved joints and rounded caps, so bare line ends come
        // out round. An empty list gives an empty path.
        void strokeLines (juce::Graphics& g, std::initializer_list<P> points, float width)
        {
            juce::Path p;
            bool first = true;
            for (auto point : points)
            {
                if (first)
                    p.startNewSubPath (point);
                else
                    p.lineTo (point);
                first = false;
            }
            g.strokePath (p, juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        }

        void ring (juce::Graphics& g, P centre, float radius, float width)
        {
            g.drawEllipse (juce::Rectangle<float> (radius * 2.0f, radius * 2.0f).withCentre (centre), width);
        }

        void paintAdd (juce::Graphics& g)
        {
            // A ring of radius 0.4 spans 0.1 to 0.9, so the plus bars from 0.3 to 0.7 stay well
            // inside it.
            ring (g, { 0.5f, 0.5f }, 0.4f, 0.075f);
            strokeLines (g, { { 0.5f, 0.3f }, { 0.5f, 0.7f } }, 0.09f);
            strokeLines (g, { { 0.3f, 0.5f }, { 0.7f, 0.5f } }, 0.09f);
        }

        void paintChevron (juce::Graphics& g, bool left)
        {
            // The two directions mirror each other about x 0.5. The left chevron has its tip at
            // 0.33 and its arms at 0.61; the right one has 0.67 and 0.39, which sum to 1 in both
            // pairs.
            const float tip = left ? 0.33f : 0.67f;
            const float back = left ? 0.61f : 0.39f;
            strokeLines (g, { { back, 0.2f }, { tip, 0.5f }, { back, 0.8f } }, 0.11f);
        }

        void paintCancel (juce::Graphics& g)
        {
            ring (g, { 0.5f, 0.5f }, 0.4f, 0.07f);
            // The diagonal ends lie 0.145 from the centre on each axis, about 0.205 along the
            // diagonal, so the cross stays inside the ring of radius 0.4.
            strokeLines (g, { { 0.355f, 0.355f }, { 0.645f, 0.645f } }, 0.085f);
            strokeLines (g, { { 0.645f, 0.355f }, { 0.355f, 0.645f } }, 0.085f);
        }

        // A gear wheel: trapezoid teeth on a root circle, with a round hole.
        juce::Path gear (P centre, float tipRadius, float rootRadius, float holeRadius, int teeth, float phase)
        {
            juce::Path p;
            // pitch is the angle given to one tooth. Each tooth is 54 % of the pitch wide at the
            // root and 34 % at the tip, which leaves 46 % for the root arc. With 10 teeth the
            // pitch is about 0.628 rad, the root half-width 0.170 and the tip half-width 0.107.
            const float pitch = juce::MathConstants<float>::twoPi / (float) teeth;
            const float rootHalf = pitch * 0.27f;
            const float tipHalf = pitch * 0.17f;
            for (int i = 0; i < teeth; ++i)
            {
                const float a = phase + pitch * (float) i;
                const P points[] = { centre.getPointOnCircumference (rootRadius, a - rootHalf),
                                     centre.getPointOnCircumference (tipRadius, a - tipHalf),
                                     centre.getPointOnCircumference (tipRadius, a + tipHalf),
                                     centre.getPointOnCircumference (rootRadius, a + rootHalf) };
                // Only the first tooth starts the subpath; each later tooth joins from the
                // previous arc's end, so the whole rim is one outline.
                if (i == 0)
                    p.startNewSubPath (points[0]);
                else
                    p.lineTo (points[0]);
                for (int k = 1; k < 4; ++k)
                    p.lineTo (points[k]);
                // Along the root circle to the next tooth.
                p.addCentredArc (centre.x, centre.y, rootRadius, rootRadius, 0.0f, a + rootHalf, a + pitch - rootHalf);
            }
            p.closeSubPath();
            p.addEllipse (juce::Rectangle<float> (holeRadius * 2.0f, holeRadius * 2.0f).withCentre (centre));
            // Even-odd filling leaves the hole, which lies inside the rim, unfilled whatever
            // direction the ellipse is wound in.
            p.setUsingNonZeroWinding (false);
            return p;
        }

        void paintGears (juce::Graphics& g)
        {
            g.fillPath (gear ({ 0.4f, 0.6f }, 0.31f, 0.245f, 0.1f, 10, 0.0f));
            // The small 8-tooth gear is rotated by pi / 8, half of its own tooth pitch of 2 pi /
            // 8.
            g.fillPath (gear ({ 0.765f, 0.245f }, 0.175f, 0.13f, 0.055f, 8, juce::MathConstants<float>::pi / 8.0f));
        }

        void paintMenu (juce::Graphics& g)
        {
            // Three bars, evenly spaced 0.22 apart.
            for (float y : { 0.28f, 0.5f, 0.72f })
                strokeLines (g, { { 0.2f, y }, { 0.8f, y } }, 0.1f);
        }

        void paintSearch (juce::Graphics& g)
        {
            const P centre (0.43f, 0.43f);
            const float radius = 0.23f;
            ring (g, centre, radius, 0.075f);
            // The handle starts 0.03 outside the ring, at 0.75 pi, which is the lower right in
            // JUCE's clockwise-from-top angles. The start point is about (0.614, 0.614), so the
            // handle runs along the diagonal to (0.8, 0.8).
            const auto from = centre.getPointOnCircumference (radius + 0.03f, juce::MathConstants<float>::pi * 0.75f);
            strokeLines (g, { from, { 0.8f, 0.8f } }, 0.11f);
        }

        void paintText (juce::Graphics& g)
        {
            const float ends[] = { 0.8f, 0.8f, 0.8f, 0.56f };
            for (int i = 0; i < 4; ++i)
                strokeLines (g, { { 0.2f, 0.26f + 0.16f * (float) i }, { ends[i], 0.26f + 0.16f * (float) i } }, 0.07f);
        }

        void paintDocument (juce::Graphics& g)
        {
            // The outline cuts the top-right corner diagonally by fold. The separate corner path
            // draws the folded flap's two inner edges.
            const float left = 0.24f, right = 0.76f, top = 0.13f, bottom = 0.87f, fold = 0.17f;
            juce::Path page;
            page.startNewSubPath (left, top);
            page.lineTo (right - fold, top);
            page.lineTo (right, top + fold);
            page.lineTo (right, bottom);
            page.lineTo (left, bottom);
            page.closeSubPath();
            juce::Path corner;
            corner.startNewSubPath (right - fold, top);
            corner.lineTo (right - fold, top + fold);
            corner.lineTo (right, top + fold);
            const juce::PathStrokeType stroke (0.055f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
            g.strokePath (page, stroke);
            g.strokePath (corner, stroke);
            for (int i = 0; i < 3; ++i)
            {
                const float y = 0.48f + 0.13f * (float) i;
                // Three text lines at y 0.48, 0.61 and 0.74, indented 0.1 from the page sides. The
                // third one stops short at 0.56.
                strokeLines (g, { { left + 0.1f, y }, { i == 2 ? 0.56f : right - 0.1f, y } }, 0.045f);
            }
        }

        void paintBin (juce::Graphics& g)
        {
            // The lid goes first, then the handle above it. The body path is left open at the top,
            // under the lid.
            strokeLines (g, { { 0.2f, 0.27f }, { 0.8f, 0.27f } }, 0.075f);
            strokeLines (g, { { 0.4f, 0.26f }, { 0.42f, 0.16f }, { 0.58f, 0.16f }, { 0.6f, 0.26f } }, 0.065f);
            juce::Path body;
            body.startNewSubPath (0.28f, 0.36f);
            body.lineTo (0.32f, 0.85f);
            body.lineTo (0.68f, 0.85f);
            body.lineTo (0.72f, 0.36f);
            g.strokePath (body, juce::PathStrokeType (0.07f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
            for (float x : { 0.43f, 0.57f })
                strokeLines (g, { { x, 0.45f }, { x, 0.75f } }, 0.055f);
        }

        // The application icon: a dark tile holding a drum pad.
        void paintApplicationIcon (juce::Graphics& g)
        {
            // The tile is inset by 0.06 on every side. A copy shifted down by 0.012 in 35 % black
            // acts as a shadow and is painted before the tile's own gradient.
            const auto tile = juce::Rectangle<float> (0.06f, 0.06f, 0.88f, 0.88f);
            g.setColour (juce::Colours::black.withAlpha (0.35f));
            g.fillRoundedRectangle (tile.translated (0.0f, 0.012f), 0.19f);
            g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xFF2A3034), tile.getY(), juce::Colour (0xFF0E1012), tile.getBottom()));
            g.fillRoundedRectangle (tile, 0.19f);
            // The rim's gradient runs from faint white at the top to transparent at the centre
            // line and stays transparent below it, so only the upper half of the rim shows.
            g.setGradientFill (juce::ColourGradient::vertical (juce::Colours::white.withAlpha (0.16f), tile.getY(),
                                                               juce::Colours::white.withAlpha (0.0f), tile.getCentreY()));
            g.drawRoundedRectangle (tile.reduced (0.003f), 0.19f, 0.006f);

            const P centre (0.5f, 0.5f);
            g.setColour (Palette::accent.withAlpha (0.22f));
            // The pad is built in layers, back to front: a faint accent outline at 0.36, a dark
            // copy 0.015 lower, the accent-to-deep gradient fill, and a thin white line just
            // inside the fill's edge.
            g.strokePath (hexagon (centre, 0.36f), juce::PathStrokeType (0.012f, juce::PathStrokeType::curved));
            g.setColour (juce::Colours::black.withAlpha (0.5f));
            g.fillPath (hexagon (centre.translated (0.0f, 0.015f), 0.285f));
            g.setGradientFill (juce::ColourGradient (Palette::accent, 0.5f, 0.22f, Palette::accentDeep, 0.5f, 0.78f, false));
            g.fillPath (hexagon (centre, 0.285f));
            g.setColour (juce::Colours::white.withAlpha (0.25f));
            g.strokePath (hexagon (centre, 0.28f), juce::PathStrokeType (0.006f, juce::PathStrokeType::curved));

            // A "T" of the name's strokes on the pad.
            g.setColour (juce::Colour (0xFF0D1A1C));
            juce::Path t;
            t.startNewSubPath (0.39f, 0.41f);
            t.lineTo (0.61f, 0.41f);
            t.startNewSubPath (0.5f, 0.41f);
            t.lineTo (0.5f, 0.65f);
            // Mitered joins and butt caps keep the bar flat at x 0.39 and 0.61 and end the stem
            // square at y 0.65.
            g.strokePath (t, juce::PathStrokeType (0.05f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
        }
    }

    const std::vector<IconSpec>& allIcons()
    {
        // The static local is built once, on the first call, and the returned reference stays
        // valid for the program's life. The chevron entries wrap paintChevron in lambdas to fix
        // its direction.
        static const std::vector<IconSpec> icons {
            { "add_w64.png", 64, paintAdd },
            { "arrow_left_w128.png", 128, [] (juce::Graphics& g) { paintChevron (g, true); } },
            { "arrow_right_w128.png", 128, [] (juce::Graphics& g) { paintChevron (g, false); } },
            { "cancel_w128.png", 128, paintCancel },
            { "gears_w128.png", 128, paintGears },
            { "menu.png", 128, paintMenu },
            { "search_w256.png", 256, paintSearch },
            { "text_w256.png", 256, paintText },
            { "del_w64.png", 64, paintBin },
            { "document_w256.png", 256, paintDocument },
            { "Tamber_Icon1024.png", 1024, paintApplicationIcon },
        };
        return icons;
    }

    juce::Image renderIcon (const IconSpec& icon)
    {
        // The final true clears the image to transparent, so only the painted shapes are visible.
        juce::Image image (juce::Image::ARGB, icon.size, icon.size, true);
        juce::Graphics g (image);
        // After this scale, (1, 1) is the image's far corner. For a 64 px icon, a 0.09 stroke
        // becomes 5.76 px wide.
        g.addTransform (juce::AffineTransform::scale ((float) icon.size));
        g.setColour (Palette::icon);
        icon.paintUnit (g);
        return image;
    }
}
