#include "CHexagonPad.h"
#include "GuiTestSupport.h"

#include <gtest/gtest.h>

TEST (HexagonPad, EveryResizeRefitsTheHexagonCentredWithItsProportions)
{
    CHexagonPad pad;
    struct Case { int w, h; juce::Rectangle<float> expected; };
    const float c = 0.8660254f;
    const Case cases[] = {
        { 30, 30, { 15.0f - 15.0f * c, 0.0f, 30.0f * c, 30.0f } },
        { 100, 40, { 50.0f - 20.0f * c, 0.0f, 40.0f * c, 40.0f } },   // height limits
        { 20, 100, { 0.0f, 50.0f - 10.0f / c, 20.0f, 20.0f / c } },   // width limits
        { 30, 30, { 15.0f - 15.0f * c, 0.0f, 30.0f * c, 30.0f } },    // back again
    };
    for (const auto& k : cases)
    {
        pad.setSize (k.w, k.h);
        const auto b = pad.hexagon.getBounds();
        EXPECT_NEAR (b.getX(), k.expected.getX(), 0.01f) << k.w << "x" << k.h;
        EXPECT_NEAR (b.getY(), k.expected.getY(), 0.01f) << k.w << "x" << k.h;
        EXPECT_NEAR (b.getWidth(), k.expected.getWidth(), 0.01f) << k.w << "x" << k.h;
        EXPECT_NEAR (b.getHeight(), k.expected.getHeight(), 0.01f) << k.w << "x" << k.h;
    }
    // A corner at the top: the topmost point lies on the vertical centre line.
    juce::Path::Iterator it (pad.hexagon);
    ASSERT_TRUE (it.next());
    EXPECT_NEAR (it.x1, 15.0f, 0.01f);
    EXPECT_NEAR (it.y1, 0.0f, 0.01f);
}

TEST (HexagonPad, PressLightsThePadThenCallsOnClick)
{
    CHexagonPad pad;
    pad.setSize (30, 30);
    float brightnessSeenByClick = -1.0f;
    int clicks = 0;
    pad.onClick = [&] { ++clicks; brightnessSeenByClick = pad.brightness; };

    EXPECT_FLOAT_EQ (pad.brightness, 0.4f);
    guitest::pressMouse (pad, { 15.0f, 15.0f });
    EXPECT_EQ (clicks, 1);
    EXPECT_FLOAT_EQ (brightnessSeenByClick, 1.0f);

    // Without a callback a press only lights the pad.
    CHexagonPad board;
    board.setSize (30, 30);
    guitest::pressMouse (board, { 15.0f, 15.0f });
    EXPECT_FLOAT_EQ (board.brightness, 1.0f);
}

TEST (HexagonPad, PaintsThePadColourAtItsBrightnessAndTheNameInTheContrastingColour)
{
    const auto colour = juce::Colours::darkred;
    CHexagonPad pad;
    pad.setColour (juce::TextButton::buttonColourId, colour);
    pad.setSize (60, 60);

    for (float b : { 0.4f, 1.0f, 0.7f })
    {
        pad.brightness = b;
        EXPECT_TRUE (guitest::coloursClose (guitest::pixelAt (pad, 30, 30), colour.withBrightness (b)))
            << b << ": " << guitest::pixelAt (pad, 30, 30).toDisplayString (true);
    }
    // Outside the hexagon (a corner of the square) nothing is drawn.
    EXPECT_EQ (guitest::pixelAt (pad, 1, 1).getAlpha(), 0);

    // A name is drawn in the contrasting colour; an unnamed pad has none of it.
    const auto textColour = colour.contrasting (0.75f);
    EXPECT_EQ (guitest::countPixelsCloseTo (guitest::snapshot (pad), textColour, {}, 24), 0);
    pad.setName ("Snare");
    EXPECT_GT (guitest::countPixelsCloseTo (guitest::snapshot (pad), textColour, {}, 24), 5);
}
