// The dialog's flat square button: which releases count, latching, and how it paints.
#include "SquareButton.h"

#include "GuiTestSupport.h"

#include <gtest/gtest.h>

namespace
{
    // The colours the paint tests expect: offFill while off, onFill while latched, white text
    // while off, black text while on and grey text while disabled.
    const juce::Colour offFill { 0xff404244 };
    const juce::Colour onFill { 0xfffffafa };
    const juce::Colour white { 0xffffffff };
    const juce::Colour black { 0xff000000 };
    const juce::Colour grey { 0xff808080 };

    // Inside the rounded corners, above and left of any centred text.
    juce::Colour fillOf (SquareButton& button) { return guitest::pixelAt (button, 4, 4); }

    // Text pixels of a colour, away from the antialiased corners.
    int textPixels (SquareButton& button, juce::Colour colour)
    {
        // The tolerance of 40 lets antialiased text edges count toward the colour; callers compare
        // the count with a small threshold, not an exact number, because fonts differ between
        // machines.
        return guitest::countPixelsCloseTo (guitest::snapshot (button), colour,
                                            button.getLocalBounds().reduced (3), 40);
    }

    // A button in a parent on the desktop, so that the framework delivers real input to it.
    struct ShownButton
    {
        // momentary is passed on as the button's int flag: 1 makes it spring back, and 0 makes
        // each accepted release toggle isOn, as the cases below expect.
        explicit ShownButton (int momentary, juce::String text = "OK", int width = 120, int height = 30)
            : button (text, momentary)
        {
            parent.setSize (200, 100);
            parent.addAndMakeVisible (button);
            button.setBounds (10, 10, width, height);
            // onMouseUp and onClick are counted separately so that the tests can show that the
            // button's own callback fires and the framework's click never does.
            button.onMouseUp = [this] (const juce::MouseEvent&) { ++mouseUps; };
            button.onClick = [this] { ++frameworkClicks; };
        }

        // Declared first because members are constructed in declaration order, so X errors are
        // already ignored when the parent and button are created; the comma expression makes the
        // call and stores true.
        const bool xErrorsIgnored = (guitest::ignoreXErrors(), true);
        juce::Component parent;
        SquareButton button;
        // Constructed before the constructor body adds and sizes the button, and destroyed before
        // button and parent, so the parent leaves the desktop while both still exist.
        guitest::ScopedOnDesktop shown { parent };
        int mouseUps = 0;
        int frameworkClicks = 0;
    };
}

TEST (SquareButton, ConstructionTakesTextAndFlag)
{
    SquareButton button ("Cancel", 0);
    EXPECT_EQ (button.getName(), "Cancel");
    EXPECT_EQ (button.getButtonText(), "Cancel");
    EXPECT_EQ (button.textOn, "Cancel");
    EXPECT_EQ (button.textOff, "Cancel");
    EXPECT_EQ (button.momentary, 0);
    EXPECT_EQ (button.isOn, 0);
    EXPECT_FALSE (button.icon.isValid());
    EXPECT_FALSE (button.onMouseUp);
    EXPECT_TRUE (button.getMouseCursor() == juce::MouseCursor (juce::MouseCursor::PointingHandCursor));

    EXPECT_EQ (SquareButton ("OK", 1).momentary, 1);
}

// Each case runs twice, once as real events through the window peer and once with the handlers
// called directly, and both paths must give the same calls and latch state.
TEST (SquareButton, OnlyAcceptedReleasesCallBackAndLatch)
{
    struct Case
    {
        const char* name;
        int momentary;
        bool ownDisabled;
        bool parentDisabled;
        float moveBy;          // pointer travel between press and release
        int expectedCalls;
        int expectedIsOn;
    };

    const Case cases[] = {
        { "momentary click", 1, false, false, 0.0f, 1, 0 },
        { "latching click", 0, false, false, 0.0f, 1, 1 },
        { "small wobble within the drag threshold", 0, false, false, 2.0f, 1, 1 },
        { "dragged beyond the threshold", 0, false, false, 20.0f, 0, 0 },
        { "dragged momentary", 1, false, false, 20.0f, 0, 0 },
        { "disabled", 0, true, false, 0.0f, 0, 0 },
        { "inside a disabled parent", 0, false, true, 0.0f, 0, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        for (const bool throughPeer : { true, false })
        {
            SCOPED_TRACE (throughPeer ? "through the peer" : "handler called directly");
            ShownButton shown (c.momentary);
            shown.button.setEnabled (! c.ownDisabled);
            shown.parent.setEnabled (! c.parentDisabled);

            const auto from = juce::Point<float> (30.0f, 15.0f);
            const auto to = from + juce::Point<float> (c.moveBy, 0.0f);

            if (throughPeer)
            {
                guitest::peerDragPath (shown.button, from, to);
            }
            else
            {
                guitest::pressMouse (shown.button, from);
                // The fourth argument marks the release as a drag when the pointer has travelled 4
                // pixels or more, so the 2-pixel wobble still counts as a click and the 20-pixel
                // drags do not.
                guitest::releaseMouse (shown.button, to, juce::ModifierKeys::leftButtonModifier,
                                       from.getDistanceFrom (to) >= 4.0f, from);
            }

            EXPECT_EQ (shown.mouseUps, c.expectedCalls);
            EXPECT_EQ (shown.button.isOn, c.expectedIsOn);
            EXPECT_EQ (shown.frameworkClicks, 0);   // the framework's click never fires
            // The button keeps its state in isOn alone; the framework's toggle state stays false
            // even after a latching click.
            EXPECT_FALSE (shown.button.getToggleState());
        }
    }
}

// Latching does not depend on onMouseUp: with the callback cleared, a click still sets isOn.
TEST (SquareButton, ReleaseWithoutCallbackStillLatches)
{
    ShownButton shown (0);
    shown.button.onMouseUp = nullptr;
    guitest::peerClick (shown.button, guitest::centreOf (shown.button));
    EXPECT_EQ (shown.button.isOn, 1);
}

TEST (SquareButton, LatchingButtonTurnsLightWithBlackTextAndBack)
{
    ShownButton shown (0, "Latch");
    shown.button.textOn = "On";
    shown.button.textOff = "Off";

    EXPECT_TRUE (guitest::coloursClose (fillOf (shown.button), offFill));
    EXPECT_GT (textPixels (shown.button, white), 5);
    EXPECT_EQ (textPixels (shown.button, black), 0);

    guitest::peerClick (shown.button, guitest::centreOf (shown.button));
    ASSERT_EQ (shown.button.isOn, 1);
    EXPECT_TRUE (guitest::coloursClose (fillOf (shown.button), onFill));
    EXPECT_GT (textPixels (shown.button, black), 5);

    guitest::peerClick (shown.button, guitest::centreOf (shown.button));
    ASSERT_EQ (shown.button.isOn, 0);
    EXPECT_TRUE (guitest::coloursClose (fillOf (shown.button), offFill));
    EXPECT_EQ (textPixels (shown.button, black), 0);
    EXPECT_GT (textPixels (shown.button, white), 5);
}

TEST (SquareButton, ShowsTheTextOfItsState)
{
    // Only the one text is drawn: a blank text leaves the fill untouched.
    SquareButton button ("x", 0);
    button.setSize (120, 30);
    button.textOn = "";
    button.textOff = "Off";
    EXPECT_GT (textPixels (button, white), 5);
    button.isOn = 1;
    // With isOn set, the empty textOn is the text drawn, so every inner pixel is expected to be
    // exactly onFill.
    EXPECT_EQ (guitest::countPixelsDifferentFrom (guitest::snapshot (button), onFill, button.getLocalBounds().reduced (3)), 0);
}

TEST (SquareButton, DisabledButtonDrawsGreyText)
{
    for (const bool parentOnly : { false, true })
    {
        SCOPED_TRACE (parentOnly ? "parent disabled" : "button disabled");
        ShownButton shown (0);
        shown.button.isOn = 1;   // grey wins over the on-state's black
        (parentOnly ? static_cast<juce::Component&> (shown.parent) : shown.button).setEnabled (false);

        EXPECT_GT (textPixels (shown.button, grey), 5);
        EXPECT_EQ (textPixels (shown.button, black), 0);
    }
}

// The 8 by 8 icon is stretched over a square at the button's left that is expected to reach at
// least pixel 27 and stop before 33 in width at 120 by 30, and before 45 in height at 30 by 60.
TEST (SquareButton, IconFillsTheLeftSquare)
{
    struct Case { int width; int height; };
    for (const auto& c : { Case { 120, 30 }, Case { 30, 60 } })
    {
        SCOPED_TRACE (juce::String (c.width) + "x" + juce::String (c.height));
        SquareButton button ("", 1);
        button.setSize (c.width, c.height);
        button.icon = guitest::makeSolidPicture (8, 8, juce::Colours::red);   // stretched to the square

        EXPECT_TRUE (guitest::coloursClose (guitest::pixelAt (button, 15, 15), juce::Colours::red));
        EXPECT_TRUE (guitest::coloursClose (guitest::pixelAt (button, 27, 27), juce::Colours::red));
        if (c.width > 40)
            EXPECT_TRUE (guitest::coloursClose (guitest::pixelAt (button, 33, 15), offFill));
        if (c.height > 40)
            EXPECT_TRUE (guitest::coloursClose (guitest::pixelAt (button, 15, 45), offFill));
    }
}

TEST (SquareButton, TextHeightFollowsTheButtonUpToFourteen)
{
    // Ink height of one capital letter; fonts differ between machines, so only compare.
    auto inkHeight = [] (int height)
    {
        SquareButton button ("H", 1);
        button.setSize (120, height);
        const auto inner = button.getLocalBounds().reduced (3);
        const auto picture = guitest::snapshot (button, inner);
        // Measures the span of rows whose pixels differ from offFill by more than 60, so that only
        // the letter's ink counts and the background does not.
        return guitest::boundsOfPixelsDifferentFrom (picture, offFill, 60).getHeight();
    };

    const int at20 = inkHeight (20), at30 = inkHeight (30), at60 = inkHeight (60);
    EXPECT_GT (at20, 3);
    EXPECT_LT (at20, at30);    // 12 against 14
    EXPECT_EQ (at30, at60);    // both capped at 14
}
