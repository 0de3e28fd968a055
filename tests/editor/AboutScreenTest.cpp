/*
 * Checks the animated about screen, which sizing fills with 24 random hexagon sprites and painting
 * moves, bounces and draws, with a text box shown only while tick is below 750. Each paint moves
 * every sprite by its velocity and reverses any velocity that has carried it past an edge, so the
 * tests drive the animation by calling paint directly and reading sprites, phase and tick back. A
 * mouse press hides the screen at once. makeAboutText, buildDate and formatCompilerDate are pure
 * functions and are tested on their own.
 */
#include "ZelAnimatedAboutScreen.h"
#include "GuiTestSupport.h"

#include <gtest/gtest.h>

#include <regex>

namespace
{
    using Sprite = ZelAnimatedAboutScreen::HexagonSprite;

    // Draws into the caller's image, so repeated paints of one sprite list advance the same
    // animation state.
    void paintOnce (ZelAnimatedAboutScreen& screen, juce::Image& image)
    {
        juce::Graphics g (image);
        screen.paint (g);
    }

    // A sprite with a unit-square outline at a given place and colour; callers that need motion or
    // spin set it after this returns.
    Sprite stillSprite (float x, float y, juce::Colour colour)
    {
        Sprite s;
        s.outline.addRectangle (0.0f, 0.0f, 1.0f, 1.0f);
        s.x = x;
        s.y = y;
        s.colour = colour;
        return s;
    }
}

TEST (AboutScreen, SizingCreates24RandomHexagonsInsideTheScreen)
{
    ZelAnimatedAboutScreen screen;
    EXPECT_TRUE (screen.isOpaque());
    EXPECT_EQ (screen.tick, 0);
    EXPECT_EQ (screen.phase, 0.0f);
    EXPECT_TRUE (screen.sprites.isEmpty());

    // The bounds hold an 80 pixel margin from the right and bottom: 1024 - 80 = 944 and 512 - 80 =
    // 432; at 800 by 600 the y limit becomes 520.
    screen.setSize (1024, 512);
    ASSERT_EQ (screen.sprites.size(), 24);
    for (const auto& s : screen.sprites)
    {
        EXPECT_GE (s.x, 0.0f);  EXPECT_LE (s.x, 944.0f);
        EXPECT_GE (s.y, 0.0f);  EXPECT_LE (s.y, 432.0f);
        EXPECT_GE (s.vx, -5.0f); EXPECT_LT (s.vx, 5.0f);
        EXPECT_GE (s.vy, -5.0f); EXPECT_LT (s.vy, 5.0f);
        EXPECT_GE (s.spin, 0.0f); EXPECT_LT (s.spin, 0.1f);
        // Every sprite shares alpha 0xb2, saturation 0.5 and brightness 0.5, so only the hue
        // varies, and the outline is a unit-radius hexagon 2 * 0.866 wide and 2 tall.
        EXPECT_EQ (s.colour.getAlpha(), 0xb2);
        EXPECT_NEAR (s.colour.getSaturation(), 0.5f, 0.01f);
        EXPECT_NEAR (s.colour.getBrightness(), 0.5f, 0.01f);
        EXPECT_EQ (s.outline.getBounds(), juce::Rectangle<float> (-0.8660254f, -1.0f, 2 * 0.8660254f, 2.0f));
    }

    // The sprites differ from each other, and a new sizing replaces them with new ones.
    const auto first = screen.sprites;
    EXPECT_NE (first[0].x, first[1].x);
    screen.setSize (800, 600);
    ASSERT_EQ (screen.sprites.size(), 24);
    int same = 0;
    for (int i = 0; i < 24; ++i)
        same += (screen.sprites[i].x == first[i].x && screen.sprites[i].vx == first[i].vx) ? 1 : 0;
    // None of the 24 keeps both its x and vx, which shows that a resize rebuilds the sprites from
    // new random values instead of keeping the old ones.
    EXPECT_EQ (same, 0);
    for (const auto& s : screen.sprites)
        EXPECT_LE (s.y, 520.0f);
}

TEST (AboutScreen, ASpritePassesAnEdgeByLessThanAStepThenComesBackReversed)
{
    ZelAnimatedAboutScreen screen;
    // At 400 by 300 a sprite may travel from 0 to 320 across and from 0 to 220 down.
    screen.setSize (400, 300);
    juce::Image image (juce::Image::ARGB, 400, 300, true);

    struct Case { float x, y, vx, vy; bool flipX, flipY; };
    const Case cases[] = {
        { 318.0f, 100.0f, 4.0f, 0.0f, true, false },     // past the right edge (x > 320)
        { 1.0f, 100.0f, -3.0f, 1.0f, true, false },      // past the left edge
        { 100.0f, 218.0f, 0.0f, 4.5f, false, true },     // past the bottom (y > 220)
        { 1.0f, 1.0f, -2.0f, -2.0f, true, true },        // a corner: spin flips twice
        { 100.0f, 100.0f, 3.0f, 3.0f, false, false },
    };
    for (const auto& c : cases)
    {
        screen.sprites.clearQuick();
        auto s = stillSprite (c.x, c.y, juce::Colours::red);
        s.vx = c.vx; s.vy = c.vy; s.spin = 0.05f;
        screen.sprites.add (s);

        paintOnce (screen, image);
        const auto& after = screen.sprites.getReference (0);
        // The step is applied before the check and nothing is clamped: 318 + 4 = 322 stays past
        // 320 for one frame, vx becomes -4, and the next paint brings it back to 318.
        EXPECT_FLOAT_EQ (after.x, c.x + c.vx) << c.x << "," << c.y;   // no clamping
        EXPECT_FLOAT_EQ (after.y, c.y + c.vy) << c.x << "," << c.y;
        EXPECT_FLOAT_EQ (after.vx, c.flipX ? -c.vx : c.vx);
        EXPECT_FLOAT_EQ (after.vy, c.flipY ? -c.vy : c.vy);
        // Spin is negated once for each flipped axis, so a corner, which flips both axes, leaves
        // the spin as it was.
        EXPECT_FLOAT_EQ (after.spin, (c.flipX != c.flipY) ? -0.05f : 0.05f);

        paintOnce (screen, image);
        const auto& back = screen.sprites.getReference (0);
        EXPECT_TRUE (back.x >= 0.0f && back.x <= 320.0f && back.y >= 0.0f && back.y <= 220.0f)
            << back.x << "," << back.y;
    }
}

TEST (AboutScreen, FillsEachSpriteInItsColourWithTheHueAdvancedByThePhase)
{
    ZelAnimatedAboutScreen screen;
    screen.setSize (400, 300);
    // The text box is shown only for ticks below 750, so at 750 nothing but sprites covers the
    // background.
    screen.tick = 750;   // no text box
    juce::Image image (juce::Image::ARGB, 400, 300, true);
    const juce::Colour background (0xff242428);

    struct Case { float hue, phase, expectedHue; };
    // The expected hue is the sprite's hue plus the phase, wrapped into 0 to 1: 0.75 + 0.5 = 1.25
    // becomes 0.25, and 0.3 + 0.6 gives 0.9.
    const Case cases[] = { { 0.2f, 0.0f, 0.2f }, { 0.75f, 0.5f, 0.25f }, { 0.3f, 0.6f, 0.9f } };
    for (const auto& c : cases)
    {
        screen.sprites.clearQuick();
        const auto colour = juce::Colour::fromHSV (c.hue, 0.5f, 0.5f, 1.0f).withAlpha ((juce::uint8) 0xb2);
        screen.sprites.add (stillSprite (100.0f, 100.0f, colour));
        screen.phase = c.phase;
        paintOnce (screen, image);

        const auto expected = background.overlaidWith (colour.withHue (c.expectedHue));
        EXPECT_TRUE (guitest::coloursClose (image.getPixelAt (140, 140), expected, 3))
            << c.hue << "+" << c.phase << ": " << image.getPixelAt (140, 140).toDisplayString (true);
        // Pixel (20, 20) lies outside the sprite, so it must be the opaque background 0xff242428.
        EXPECT_EQ (image.getPixelAt (20, 20), background);
    }
}

TEST (AboutScreen, ShowsTheTextBoxOnlyDuringTheFirst750Ticks)
{
    ZelAnimatedAboutScreen screen;
    screen.setSize (1024, 512);
    screen.sprites.clearQuick();
    screen.aboutText = ZelAnimatedAboutScreen::makeAboutText ("www.example.com", "1.1.0", "4 Aug 2023");
    juce::Image image (juce::Image::ARGB, 1024, 512, true);
    const juce::Colour background (0xff242428);
    const auto boxColour = background.overlaidWith (juce::Colour (0xe0606666));
    // A 400 by 200 box centred on the 1024 by 512 screen: (1024 - 400) / 2 = 312 and (512 - 200) /
    // 2 = 156.
    const juce::Rectangle<int> box (312, 156, 400, 200);

    for (int tick : { 0, 749, 750, 1000 })
    {
        screen.tick = tick;
        image.clear (image.getBounds());
        paintOnce (screen, image);
        const bool shown = tick < 750;
        EXPECT_TRUE (guitest::coloursClose (image.getPixelAt (box.getX() + 5, box.getY() + 5), shown ? boxColour : background)) << tick;
        EXPECT_EQ (image.getPixelAt (box.getX() - 2, box.getY() + 50), background) << tick;
        // The text is counted as near-white pixels within tolerance 24 inside the box; over 50
        // means text was drawn, and 0 means the box and its text are gone.
        const int textPixels = guitest::countPixelsCloseTo (image, juce::Colour (0xfff0f0fa), box, 24);
        if (shown)
            EXPECT_GT (textPixels, 50) << tick;
        else
            EXPECT_EQ (textPixels, 0) << tick;
    }
}

TEST (AboutScreen, AClickFadesTheScreenOutAndLeavesItHidden)
{
    juce::Component parent;
    parent.setSize (400, 300);
    ZelAnimatedAboutScreen screen;
    screen.setBounds (parent.getLocalBounds());
    parent.addAndMakeVisible (screen);

    guitest::pressMouse (screen, { 10.0f, 10.0f });
    // The press hides the screen itself at once, and the fade is drawn by another component, so
    // pumping messages never makes it visible again.
    EXPECT_FALSE (screen.isVisible());   // hidden at once, a proxy fades
    guitest::pumpMessages (400);
    EXPECT_FALSE (screen.isVisible());
    // The screen stays a child of its parent after the fade, ready to be shown again.
    EXPECT_EQ (screen.getParentComponent(), &parent);
}

TEST (AboutScreen, TextNamesTheProductAddressVersionAndBuildDate)
{
    EXPECT_EQ (ZelAnimatedAboutScreen::makeAboutText ("www.maker.example", "1.1.0", "14 Aug 2023"),
               "\nZel Tamber\n\nwww.maker.example\n\nVersion: 1.1.0 - build date: 14 Aug 2023");
}

TEST (AboutScreen, BuildDateIsDayMonthYearWithoutLeadingZero)
{
    const std::regex form ("^[1-9][0-9]? [A-Z][a-z]{2} [0-9]{4}$");
    EXPECT_TRUE (std::regex_match (ZelAnimatedAboutScreen::buildDate().toStdString(), form))
        << ZelAnimatedAboutScreen::buildDate();

    struct Case { const char* compiler; const char* shown; };
    const Case cases[] = {
        { "Aug  4 2023", "4 Aug 2023" },
        { "Dec 14 2026", "14 Dec 2026" },
        { "Jan 01 2024", "1 Jan 2024" },
        { "??? ?? ????", "??? ?? ????" },   // a compiler without a date: shown as it stands
        { "", "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (ZelAnimatedAboutScreen::formatCompilerDate (c.compiler), c.shown) << c.compiler;
}
