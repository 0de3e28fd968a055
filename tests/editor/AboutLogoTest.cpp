/*
 * Checks the three-box logo component: its layout as a pure function of width, the cog path it
 * builds, how painting records the boxes and turns the cog, the one colour it draws in, and the
 * click it reports on mouse release. Geometry::forWidth and makeCogOutline are tested without
 * painting. The other tests size a component to 150 by 50 and call paint straight into an
 * offscreen image, then read letterBoxes, iconArea and icon, which each test fills by painting
 * first.
 */
#include "CZelLogo.h"
#include "GuiTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace
{
    // Compares each edge of a rectangle within 0.01, and tags every failure with the label so a
    // failing box can be told apart.
    void expectRect (juce::Rectangle<float> actual, juce::Rectangle<float> expected, const char* what)
    {
        EXPECT_NEAR (actual.getX(), expected.getX(), 0.01f) << what;
        EXPECT_NEAR (actual.getY(), expected.getY(), 0.01f) << what;
        EXPECT_NEAR (actual.getWidth(), expected.getWidth(), 0.01f) << what;
        EXPECT_NEAR (actual.getHeight(), expected.getHeight(), 0.01f) << what;
    }

    // Paints into a transparent ARGB image the size of the component, without putting it on
    // screen; this is what advances the cog's turn in the rotation test.
    void paintOnce (CZelLogo& logo)
    {
        juce::Image image (juce::Image::ARGB, logo.getWidth(), logo.getHeight(), true);
        juce::Graphics g (image);
        logo.paint (g);
    }

    // The first element of a path is its startNewSubPath point, so following this one point across
    // paints shows whether the outline turned.
    juce::Point<float> firstPoint (const juce::Path& path)
    {
        juce::Path::Iterator it (path);
        it.next();
        return { it.x1, it.y1 };
    }
}

TEST (Logo, GeometryAtWidth150)
{
    const auto g = CZelLogo::Geometry::forWidth (150.0f);
    EXPECT_FLOAT_EQ (g.boxSize, 46.0f);
    expectRect (g.boxes[0], { 2, 2, 46, 46 }, "box 1");
    expectRect (g.boxes[1], { 52, 2, 46, 46 }, "box 2");
    expectRect (g.boxes[2], { 102, 2, 46, 46 }, "box 3");
    // The cog area is the 21 by 21 bottom-right corner of the third box, whose right and bottom
    // edges lie at 148 and 48.
    expectRect (g.iconArea, { 125, 25, 21, 21 }, "cog area");
    EXPECT_FLOAT_EQ (g.cornerSize, 3.75f);
    EXPECT_FLOAT_EQ (g.lineThickness, 1.0f);   // 0.75 raised to the minimum
    EXPECT_NEAR (g.fontHeight, 24.86f, 0.01f);

    // Wider logos get thicker lines.
    EXPECT_FLOAT_EQ (CZelLogo::Geometry::forWidth (400.0f).lineThickness, 2.0f);
}

TEST (Logo, PaintRecordsItsBoxesAndFitsTheCogIntoItsArea)
{
    CZelLogo logo;
    logo.setSize (150, 50);
    paintOnce (logo);

    expectRect (logo.letterBoxes[2], { 102, 2, 46, 46 }, "box 3");
    expectRect (logo.iconArea, { 125, 25, 21, 21 }, "cog area");
    const auto cog = logo.icon.getBounds();
    EXPECT_NEAR (cog.getWidth(), 21.0f, 0.05f);
    EXPECT_NEAR (cog.getHeight(), 21.0f, 0.05f);
    // The cog is fitted to the whole area, so its centre is the area's centre: 125 + 10.5 = 135.5
    // and 25 + 10.5 = 35.5.
    EXPECT_NEAR (cog.getCentreX(), 135.5f, 0.05f);
    EXPECT_NEAR (cog.getCentreY(), 35.5f, 0.05f);
}

TEST (Logo, TheCogHasSixteenTrapezoidTeethOnTheAxesAndBetween)
{
    const auto cog = CZelLogo::makeCogOutline();
    int lines = 0, cubics = 0, starts = 0, closes = 0;
    std::vector<juce::Point<float>> tips;
    juce::Point<float> start;
    for (juce::Path::Iterator it (cog); it.next();)
    {
        switch (it.elementType)
        {
            case juce::Path::Iterator::startNewSubPath: ++starts; start = { it.x1, it.y1 }; break;
            case juce::Path::Iterator::lineTo:
                ++lines;
                // Only line ends at radius 8.96 count as tooth tips; 32 of them means two per
                // tooth, and the outline's width of 17.92 is twice that radius.
                if (std::abs (juce::Point<float> (it.x1, it.y1).getDistanceFromOrigin() - 8.96f) < 0.01f)
                    tips.push_back ({ it.x1, it.y1 });
                break;
            case juce::Path::Iterator::cubicTo:
                ++cubics;
                // Every cubic ends on the 7.80 root circle, one arc between each pair of teeth,
                // which gives 16 cubics.
                EXPECT_NEAR (juce::Point<float> (it.x3, it.y3).getDistanceFromOrigin(), 7.80f, 0.01f);
                break;
            case juce::Path::Iterator::closePath: ++closes; break;
            default: ADD_FAILURE() << "unexpected element"; break;
        }
    }
    EXPECT_EQ (starts, 1);
    EXPECT_EQ (closes, 1);
    EXPECT_EQ (lines, 47);
    EXPECT_EQ (cubics, 16);
    EXPECT_TRUE (cog.isUsingNonZeroWinding());
    EXPECT_NEAR (start.getDistanceFromOrigin(), 7.80f, 0.01f);
    EXPECT_NEAR (juce::radiansToDegrees (std::atan2 (start.y, start.x)), 96.8f, 0.01f);

    // The tips come in pairs 6.8 degrees apart, centred on the multiples of 22.5 degrees.
    ASSERT_EQ (tips.size(), 32u);
    std::set<int> centres;
    for (size_t i = 0; i < tips.size(); i += 2)
    {
        const double a = juce::radiansToDegrees (std::atan2 (tips[i].y, tips[i].x));
        double b = juce::radiansToDegrees (std::atan2 (tips[i + 1].y, tips[i + 1].x));
        // atan2 returns values in -180 to 180, so a pair that straddles 180 degrees needs b moved
        // up by a turn before the gap is taken.
        if (b < a) b += 360.0;
        EXPECT_NEAR (b - a, 6.8, 0.01);
        // Adding 720 keeps the value positive, so fmod returns 0 to 360 even when a is negative.
        const double centre = std::fmod (a + 3.4 + 720.0, 360.0);
        // The 0.5 shift keeps a centre just below a multiple from wrapping round: 22.49 gives
        // fmod(22.99, 22.5) - 0.5 = -0.01, where plain fmod would give 22.49.
        EXPECT_NEAR (std::fmod (centre + 0.5, 22.5) - 0.5, 0.0, 0.01) << centre;
        // The modulo 16 folds 360 degrees onto 0, so sixteen distinct entries mean one tooth on
        // each axis and one on each diagonal between them.
        centres.insert ((int) std::lround (centre / 22.5) % 16);
    }
    EXPECT_EQ (centres.size(), 16u);
    EXPECT_NEAR (cog.getBounds().getWidth(), 17.92f, 0.05f);
}

TEST (Logo, TheCogTurnsAtEveryPaintOnlyWhileTheStepIsPositive)
{
    CZelLogo logo;
    logo.setSize (150, 50);
    paintOnce (logo);
    const auto rest = firstPoint (logo.icon);

    // A step of zero or below must leave the outline just as the first paint left it.
    for (float step : { 0.0f, -0.1f })
    {
        logo.rotationStep = step;
        paintOnce (logo);
        EXPECT_LT (firstPoint (logo.icon).getDistanceFrom (rest), 0.001f) << step;
    }

    logo.rotationStep = 0.05f;
    auto previous = rest;
    for (int i = 0; i < 3; ++i)
    {
        paintOnce (logo);
        const auto now = firstPoint (logo.icon);
        EXPECT_GT (now.getDistanceFrom (previous), 0.1f) << i;
        // turning about the area's centre: the point keeps (nearly) its distance from it
        EXPECT_NEAR (now.getDistanceFrom ({ 135.5f, 35.5f }), rest.getDistanceFrom ({ 135.5f, 35.5f }), 0.25f);
        previous = now;
    }
    // The drawn cog stays in its area, give or take the refit of a turned outline.
    EXPECT_TRUE (logo.iconArea.expanded (0.3f).contains (logo.icon.getBounds()));
}

TEST (Logo, DrawsInTheGlowColourAndClicksOnRelease)
{
    CZelLogo logo;
    logo.setSize (150, 50);
    EXPECT_EQ (logo.glowColour, juce::Colours::white);
    EXPECT_EQ (logo.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));

    logo.glowColour = juce::Colour (0xff595959);
    const auto image = guitest::snapshot (logo);
    // the left edge of the first box, halfway down
    const auto edge = image.getPixelAt (2, 25);
    EXPECT_GT (edge.getAlpha(), 60);
    EXPECT_TRUE (guitest::coloursClose (edge.withAlpha ((juce::uint8) 255), logo.glowColour, 4)) << edge.toDisplayString (true);
    // the middle of the cog
    EXPECT_TRUE (guitest::coloursClose (image.getPixelAt (135, 35), logo.glowColour, 4));
    // nothing but the glow colour, at any coverage
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 150; ++x)
        {
            const auto p = image.getPixelAt (x, y);
            // Only pixels above 250 alpha are compared, because edge pixels blend the colour with
            // the transparent background.
            if (p.getAlpha() > 250)
                ASSERT_TRUE (guitest::coloursClose (p, logo.glowColour, 4)) << x << "," << y;
        }

    int clicks = 0;
    logo.onClick = [&] (const juce::MouseEvent&) { ++clicks; };
    guitest::pressMouse (logo, { 20.0f, 20.0f });
    EXPECT_EQ (clicks, 0);
    guitest::releaseMouse (logo, { 20.0f, 20.0f });
    EXPECT_EQ (clicks, 1);
    // The trailing flag marks the release as the end of a drag, and that still counts as a click.
    guitest::releaseMouse (logo, { 90.0f, 20.0f }, juce::ModifierKeys::leftButtonModifier, true);   // dragged: still a click
    EXPECT_EQ (clicks, 2);
}
