// The flat square button (fill, text colour, icon fit, texts, clicks) and the LED (geometry,
// glow radius, lit colour at its centre).
#include "GuiTestSupport.h"
#include "ZelRealisticLED.h"
#include "ZelSquareButton2.h"

#include <gtest/gtest.h>

namespace
{
    // A centre probe that no text covers: the button carries no text.
    juce::Colour centreOf (ZelSquareButton2& button)
    {
        // Integer halves pick the pixel (30, 15) on the 60 by 30 buttons below, a point inside the
        // fill however the corners are drawn.
        return guitest::pixelAt (button, button.getWidth() / 2, button.getHeight() / 2);
    }
}

TEST (ControlsSquareButton, ConstructionTextsAndCursor)
{
    // The second argument is the momentary flag: true gives the pointing-hand cursor, false leaves
    // the button with some other cursor.
    ZelSquareButton2 momentary ("Go", true), latching ("Hold", false);
    EXPECT_EQ (momentary.getName(), "Go");
    EXPECT_EQ (momentary.getButtonText(), "Go");
    EXPECT_EQ (momentary.textOn, "Go");
    EXPECT_EQ (momentary.textOff, "Go");
    EXPECT_FALSE (momentary.icon.isValid());
    EXPECT_EQ (momentary.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
    EXPECT_NE (latching.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));

    // An empty on text is filled from the off text, so both become OFF. The next call shows the
    // copy goes one way only: an empty off text stays empty.
    latching.setTexts ({}, "OFF");
    EXPECT_EQ (latching.textOn, "OFF");
    EXPECT_EQ (latching.textOff, "OFF");
    latching.setTexts ("ON", {});
    EXPECT_EQ (latching.textOn, "ON");
    EXPECT_TRUE (latching.textOff.isEmpty());
}

TEST (ControlsSquareButton, CentreColourOnOffAndDisabled)
{
    const juce::Colour colour (0xff3060a0);
    ZelSquareButton2 button ({}, false);
    button.setSize (60, 30);
    button.setColour (juce::TextButton::buttonColourId, colour);

    EXPECT_TRUE (guitest::coloursClose (centreOf (button), colour));

    button.setToggleState (true, juce::dontSendNotification);
    // A latching button that is on fills with its colour at lightness 0.75 and saturation 0.85.
    // The brightness check makes sure this derived shade reads as lighter than the colour that was
    // set.
    const auto lit = colour.withLightness (0.75f).withSaturation (0.85f);
    EXPECT_TRUE (guitest::coloursClose (centreOf (button), lit));
    EXPECT_GT (lit.getPerceivedBrightness(), colour.getPerceivedBrightness());

    button.setEnabled (false);
    // Disabled wins over both the set colour and the toggle state: the button is still on here,
    // yet the centre is the fixed grey.
    EXPECT_TRUE (guitest::coloursClose (centreOf (button), juce::Colour (0xff808080)));

    // A momentary button never shows its toggle state in its colour.
    ZelSquareButton2 momentary ({}, true);
    momentary.setSize (60, 30);
    momentary.setColour (juce::TextButton::buttonColourId, colour);
    momentary.setToggleState (true, juce::dontSendNotification);
    EXPECT_TRUE (guitest::coloursClose (centreOf (momentary), colour));

    // Without a colour the button is fully transparent.
    ZelSquareButton2 clear ({}, true);
    // An empty juce::Colour has alpha 0, so the fill leaves the centre pixel fully transparent.
    clear.setColour (juce::TextButton::buttonColourId, {});
    clear.setSize (60, 30);
    EXPECT_EQ (centreOf (clear).getAlpha(), 0);
}

TEST (ControlsSquareButton, TextIsWhiteOnDarkAndBlackOnLightOrGrey)
{
    // Only dark fills get white text. The mid grey 0xff808080 already counts as light and gets
    // black.
    EXPECT_EQ (ZelSquareButton2::textColourFor (juce::Colour (0xff202020)), juce::Colours::white);
    EXPECT_EQ (ZelSquareButton2::textColourFor (juce::Colour (0xffe0e0e0)), juce::Colours::black);
    EXPECT_EQ (ZelSquareButton2::textColourFor (juce::Colour (0xff808080)), juce::Colours::black);

    ZelSquareButton2 dark ("MMMM", true);
    dark.setSize (120, 40);
    dark.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff202020));
    const auto image = guitest::snapshot (dark);
    EXPECT_GT (guitest::countPixelsCloseTo (image, juce::Colours::white), 20);

    // Disabled, the fill becomes the mid grey checked above, so by the same rule the text turns
    // black and no white pixel is left.
    dark.setEnabled (false);
    const auto disabled = guitest::snapshot (dark);
    EXPECT_GT (guitest::countPixelsCloseTo (disabled, juce::Colours::black), 20);
    EXPECT_EQ (guitest::countPixelsCloseTo (disabled, juce::Colours::white), 0);
}

TEST (ControlsSquareButton, ShowsTheOnOrOffTextByItsToggleState)
{
    ZelSquareButton2 button ("Label", false);
    button.setSize (120, 40);
    button.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff202020));
    button.setTexts ("I", "WWWW");
    // Ink is counted against the fill the button has in each state. The on fill changes with the
    // toggle, so it is read back through getFillColour. The ratio only holds if the toggle
    // switches the shown text from WWWW to I.
    const auto offInk = guitest::countPixelsDifferentFrom (guitest::snapshot (button), juce::Colour (0xff202020));
    button.setToggleState (true, juce::dontSendNotification);
    const auto lit = button.getFillColour();
    const auto onInk = guitest::countPixelsDifferentFrom (guitest::snapshot (button), lit);
    EXPECT_GT (offInk, 3 * onInk) << "WWWW inks far more than I";
}

TEST (ControlsSquareButton, AnIconIsFittedCentredAndReplacesTheText)
{
    ZelSquareButton2 button ("TEXT", true);
    button.setSize (100, 100);
    button.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff202020));
    button.setIcon (guitest::makeSolidPicture (64, 32, juce::Colours::orange));
    // A 64 by 32 picture keeps its 2:1 ratio in the 100 by 100 button: full width 100, height 50,
    // centred from y = 25 to y = 75.
    EXPECT_EQ (button.getIconArea(), juce::Rectangle<float> (0.0f, 25.0f, 100.0f, 50.0f));

    const auto image = guitest::snapshot (button);
    // The probes at y = 10 and y = 90 fall outside the 25 to 75 band, so they show the fill, while
    // the centre shows the icon.
    EXPECT_TRUE (guitest::coloursClose (image.getPixelAt (50, 50), juce::Colours::orange));
    EXPECT_TRUE (guitest::coloursClose (image.getPixelAt (50, 10), juce::Colour (0xff202020)));
    EXPECT_TRUE (guitest::coloursClose (image.getPixelAt (50, 90), juce::Colour (0xff202020)));
    EXPECT_EQ (guitest::countPixelsCloseTo (image, juce::Colours::white), 0) << "no text";

    // Passing an empty drawable clears the icon instead of keeping the previous one.
    button.setIcon ({});
    EXPECT_FALSE (button.icon.isValid());
}

TEST (ControlsSquareButton, EveryClickInvertsTheStateThroughTheFrameworkHandling)
{
    ZelSquareButton2 button ("Go", true);
    button.setSize (60, 30);
    button.setVisible (true); // the framework button only goes "down" while visible
    int clicks = 0;
    button.onClick = [&] { ++clicks; };

    // Each click calls onClick and inverts the toggle state, so two clicks bring the momentary
    // button back to off.
    guitest::clickMouse (button, { 30.0f, 15.0f });
    EXPECT_EQ (clicks, 1);
    EXPECT_TRUE (button.getToggleState());
    guitest::clickMouse (button, { 30.0f, 15.0f });
    EXPECT_EQ (clicks, 2);
    EXPECT_FALSE (button.getToggleState());

    // A disabled button takes no click: onClick is not called and the count stays at 2.
    button.setEnabled (false);
    guitest::clickMouse (button, { 30.0f, 15.0f });
    EXPECT_EQ (clicks, 2);
}

TEST (ControlsLed, GeometryFollowsTheWidthAndTheGlowTheLevel)
{
    ZelRealisticLED led;
    // Built with level 0.4 and opaque pure red.
    EXPECT_FLOAT_EQ (led.level, 0.4f);
    EXPECT_EQ (led.colour, juce::Colour (0xffff0000));

    led.setSize (20, 50);
    // At width 20 the body is a 12-pixel circle inset 4 on each side, (20 − 12) / 2 = 4. It is not
    // centred in the 50-pixel height.
    EXPECT_EQ (led.bodyPath.getBounds(), juce::Rectangle<float> (4.0f, 4.0f, 12.0f, 12.0f));
    const auto highlight = led.highlightPath.getBounds();
    // The highlight is a smaller shape inside the body: 4.8 wide, starting 2.6 pixels in from the
    // body's left edge.
    EXPECT_NEAR (highlight.getX(), 6.6f, 1e-4f);
    EXPECT_NEAR (highlight.getWidth(), 4.8f, 1e-4f);

    // The glow radius grows with the level: 2 at the default 0.4 and 5 at full level.
    EXPECT_EQ (led.getGlowRadius(), 2);
    led.level = 1.0f;
    EXPECT_EQ (led.getGlowRadius(), 5);
}

TEST (ControlsLed, TheBodyShowsTheColourAtTheLevelsBrightnessWithABrighterHighlight)
{
    ZelRealisticLED led;
    led.setSize (100, 100);
    led.colour = juce::Colour (0xff00ff00);

    // (50, 68): inside the body, clear of the highlight and the rim.
    led.level = 1.0f;
    // At full level the body point shows the set colour, within 4 steps per channel.
    EXPECT_TRUE (guitest::coloursClose (guitest::pixelAt (led, 50, 68), juce::Colour (0xff00ff00), 4));
    // At level 0.4 the green channel drops to 0x66 = 102, which is 0.4 × 255. The repaint makes
    // the next probe draw the new level.
    led.level = 0.4f;
    led.repaint();
    const auto dim = guitest::pixelAt (led, 50, 68);
    EXPECT_TRUE (guitest::coloursClose (dim, juce::Colour (0xff006600), 4)) << dim.toString();

    // The body's red is 0 here, so a highlight more than 20 steps higher in both red and green is
    // mixed toward white, not only a brighter green.
    const auto highlight = guitest::pixelAt (led, 45, 45);
    EXPECT_GT (highlight.getRed(), dim.getRed() + 20);
    EXPECT_GT (highlight.getGreen(), dim.getGreen() + 20);

    // Near the top edge the rim is darker than the body point measured above.
    const auto rim = guitest::pixelAt (led, 50, 20);
    EXPECT_LT (rim.getGreen(), dim.getGreen());

    EXPECT_EQ (guitest::pixelAt (led, 2, 2).getAlpha(), 0) << "beyond the glow";
}
