// The rocker switch, the single-image button and the drop shadow: reports, animation, ignored
// clicks, the stale-state mend, painted fields and the shadower's placement.
#include "GuiTestSupport.h"
#include "SingleFrameImgButton.h"
#include "ZelDropShadower.h"
#include "ZelRockerSwitch.h"

#include <gtest/gtest.h>

namespace
{
    // Stores the toggle state seen inside each click callback, showing whether the state had
    // already changed when listeners were told.
    struct ClickRecorder : juce::Button::Listener
    {
        std::vector<bool> states;
        void buttonClicked (juce::Button* b) override { states.push_back (b->getToggleState()); }
    };

    struct ControlsRocker : ::testing::Test
    {
        // The caption "Limiter" is only passed to the constructor. The labels checked below are
        // OFF and ON.
        ZelRockerSwitch rocker { "Limiter" };
        ClickRecorder recorder;

        void SetUp() override
        {
            rocker.setSize (100, 30);
            rocker.setVisible (true); // the framework button only goes "down" while visible
            rocker.addListener (&recorder);
        }
        // recorder is destroyed before rocker, so the listener is removed before the switch could
        // still hold a pointer to it.
        void TearDown() override { rocker.removeListener (&recorder); }

        void click (juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
        {
            // The point 20,15 falls in the left field of the switch.
            guitest::clickMouse (rocker, { 20.0f, 15.0f }, mods);
        }
    };
}

TEST_F (ControlsRocker, AClickReportsTheNewStateAtOnceAndTheBlockSlidesInFiveTicks)
{
    EXPECT_EQ (rocker.offLabel, "OFF");
    EXPECT_EQ (rocker.onLabel, "ON");
    EXPECT_FLOAT_EQ (rocker.getBlockX(), 0.0f) << "off: the block covers the left (on) field";

    click();
    // The listener already sees the new state, true, when it is called.
    ASSERT_EQ (recorder.states, std::vector<bool> { true });
    EXPECT_FLOAT_EQ (rocker.getBlockX(), 0.0f) << "the block starts from its old place";
    EXPECT_TRUE (rocker.isTimerRunning());
    // The block animates on a 33 ms timer.
    EXPECT_EQ (rocker.getTimerInterval(), 33);

    // Ticks are driven by hand, without a message loop, so the number of steps can be counted.
    for (int tick = 1; tick <= 4; ++tick)
    {
        rocker.timerCallback();
        EXPECT_TRUE (rocker.isTimerRunning()) << "tick " << tick;
    }
    EXPECT_LT (rocker.getBlockX(), 40.0f);

    // The fifth tick lands the block exactly at 40 and stops the timer.
    rocker.timerCallback();
    EXPECT_FALSE (rocker.isTimerRunning());
    EXPECT_FLOAT_EQ (rocker.getBlockX(), 40.0f) << "on: the block covers the right (off) field";
}

TEST_F (ControlsRocker, RightClicksControlClicksAndClicksWhileDisabledChangeNothing)
{
    // A right click, a control-click and a click on a disabled switch must each leave the state,
    // the listeners and the timer untouched.
    click (juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier));
    click (juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier));
    rocker.setEnabled (false);
    click();

    EXPECT_TRUE (recorder.states.empty());
    EXPECT_FALSE (rocker.getToggleState());
    EXPECT_FALSE (rocker.isTimerRunning());
}

TEST_F (ControlsRocker, AStateSetFromOutsideJumpsAndStillDoesSoAfterAClick)
{
    // A state set without notification moves the block at once, with no animation and no listener
    // call.
    rocker.setToggleState (true, juce::dontSendNotification);
    EXPECT_FLOAT_EQ (rocker.getBlockX(), 40.0f);
    EXPECT_TRUE (recorder.states.empty());

    // After a click the button must not stay "down", or the recall below would be ignored while
    // the pointer rests on the switch.
    click();
    EXPECT_NE (rocker.getState(), juce::Button::buttonDown);
    // Runs the animation to its end so the block rests at 0.
    while (rocker.isTimerRunning())
        rocker.timerCallback();
    EXPECT_FLOAT_EQ (rocker.getBlockX(), 0.0f);

    rocker.setToggleState (true, juce::dontSendNotification);
    EXPECT_FLOAT_EQ (rocker.getBlockX(), 40.0f);

    // A right click leaves the button "down" in the framework's eyes too unless it is reset.
    click (juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier));
    // After a right click a new state from outside must still move the block at once.
    rocker.setToggleState (false, juce::dontSendNotification);
    EXPECT_FLOAT_EQ (rocker.getBlockX(), 0.0f);
}

TEST_F (ControlsRocker, PaintsAnEightyPixelBodyUnlessFullSize)
{
    rocker.onLabel = "YES";
    rocker.offLabel = "NO";
    rocker.switchColour = juce::Colour (0xff20c020);
    rocker.setToggleState (true, juce::dontSendNotification);

    auto image = guitest::snapshot (rocker);
    // Pixel 60 lies in the right field, from 40 to 80, which the block covers when the switch is
    // on.
    EXPECT_TRUE (guitest::coloursClose (image.getPixelAt (60, 15), rocker.switchColour)) << "block over the right field";
    // The body is 80 pixels wide, so the strip from 82 to the component's edge at 100 stays fully
    // transparent.
    EXPECT_EQ (guitest::countPixelsDifferentFrom (image, juce::Colours::transparentBlack, { 82, 0, 18, 30 }), 0);
    // The on text is drawn in the switch colour in the left field.
    EXPECT_GT (guitest::countPixelsCloseTo (image, rocker.switchColour, { 2, 2, 36, 26 }), 5) << "the YES text";
    // The shape a shadow would follow is the 80 by 30 body.
    EXPECT_EQ (rocker.getShape().getBounds(), juce::Rectangle<float> (0.0f, 0.0f, 80.0f, 30.0f));

    rocker.fullSize = true;
    rocker.repaint();
    // Full size splits the 100-pixel width into two 50-pixel fields, so pixel 75 lies under the
    // block.
    EXPECT_FLOAT_EQ (rocker.getFieldWidth(), 50.0f);
    image = guitest::snapshot (rocker);
    EXPECT_TRUE (guitest::coloursClose (image.getPixelAt (75, 15), rocker.switchColour));
    EXPECT_EQ (rocker.getShape().getBounds(), juce::Rectangle<float> (0.0f, 0.0f, 80.0f, 30.0f));
}

TEST_F (ControlsRocker, ADisabledSwitchIsDrawnDimmed)
{
    rocker.switchColour = juce::Colour (0xff20c020);
    rocker.setToggleState (true, juce::dontSendNotification);
    rocker.setEnabled (false);
    const auto block = guitest::pixelAt (rocker, 60, 15);
    // Half opacity makes an opaque block show alpha near 128.
    EXPECT_NEAR (block.getAlpha(), 128, 2);
}

TEST (ControlsSingleImgButton, AClickCallsOnClickButAReleaseAfterADragDoesNot)
{
    SingleFrameImgButton button (guitest::makeSolidPicture (4, 4, juce::Colours::red), 1.0f);
    button.setSize (40, 20);
    int clicks = 0;

    // The first click, made before onClick is set, must count nothing.
    guitest::clickMouse (button, { 10.0f, 10.0f });
    button.onClick = [&] { ++clicks; };
    guitest::clickMouse (button, { 10.0f, 10.0f });
    EXPECT_EQ (clicks, 1);

    guitest::pressMouse (button, { 10.0f, 10.0f });
    guitest::dragMouse (button, { 10.0f, 10.0f }, { 30.0f, 10.0f });
    // A 20-pixel drag before release means the release is no click, so the count stays 1.
    guitest::releaseMouse (button, { 30.0f, 10.0f }, juce::ModifierKeys::leftButtonModifier, true, { 10.0f, 10.0f });
    EXPECT_EQ (clicks, 1);
    EXPECT_EQ (button.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
}

TEST (ControlsSingleImgButton, ThePictureIsStretchedOverTheButtonAtItsOpacity)
{
    // A 2×2 red picture is stretched over 40 by 20 at half opacity. Corners and centre should be
    // red with alpha near 128.
    SingleFrameImgButton button (guitest::makeSolidPicture (2, 2, juce::Colours::red), 0.5f);
    button.setSize (40, 20);
    const auto image = guitest::snapshot (button);
    for (auto p : { juce::Point<int> (0, 0), juce::Point<int> (39, 19), juce::Point<int> (20, 10) })
    {
        EXPECT_EQ (image.getPixelAt (p.x, p.y).getRed(), 255);
        EXPECT_NEAR (image.getPixelAt (p.x, p.y).getAlpha(), 128, 2) << p.toString();
    }

    // A button with an empty picture paints nothing.
    SingleFrameImgButton empty ({}, 1.0f);
    empty.setSize (40, 20);
    EXPECT_EQ (guitest::countPixelsDifferentFrom (guitest::snapshot (empty), juce::Colours::transparentBlack), 0);
}

TEST (ControlsDropShadower, PlacesItselfBehindTheTargetGrownByTheRadiusAndMovedByTheOffset)
{
    juce::Component page, target;
    page.setSize (300, 300);
    page.setVisible (true);
    page.addAndMakeVisible (target);
    target.setBounds (60, 100, 50, 50);

    // The arguments are target, colour, radius, offset and shape. An empty path makes the shape
    // the target's rectangle.
    ZelDropShadower rectangle (target, juce::Colour (0x80000000), 10, { 2, 2 }, {});
    // The 60,100,50,50 target is grown by 10 on each side to 50,90,70,70, then moved by 2,2.
    EXPECT_EQ (rectangle.getBounds(), juce::Rectangle<int> (52, 92, 70, 70));
    // The shadower puts itself into the target's parent, below the target.
    EXPECT_EQ (rectangle.getParentComponent(), &page);
    EXPECT_TRUE (rectangle.isVisible());
    EXPECT_GT (page.getIndexOfChildComponent (&target), page.getIndexOfChildComponent (&rectangle));
    EXPECT_EQ (rectangle.getShape().getBounds(), juce::Rectangle<float> (8.0f, 8.0f, 50.0f, 50.0f));
    EXPECT_EQ (rectangle.getShadow().radius, 10);
    EXPECT_EQ (rectangle.getShadow().offset, juce::Point<int> (2, 2));

    juce::Path disc;
    disc.addEllipse (4.0f, 4.0f, 42.0f, 42.0f);
    // The disc at 4,4 is moved by the target's 8-pixel place inside the shadower, giving 12,12.
    ZelDropShadower shaped (target, juce::Colours::black, 10, { 2, 2 }, disc);
    EXPECT_EQ (shaped.getShape().getBounds(), juce::Rectangle<float> (12.0f, 12.0f, 42.0f, 42.0f));

    // The margin round the target does not swallow clicks meant for what lies beneath.
    EXPECT_EQ (page.getComponentAt (55, 95), &page);
    EXPECT_EQ (page.getComponentAt (70, 110), &target);

    // A negative radius cannot give a negative size.
    ZelDropShadower odd (target, juce::Colours::black, -40, {}, {});
    EXPECT_EQ (odd.getWidth(), 0);
}

TEST (ControlsDropShadower, PaintsTheShadowOnlyWhileTheTargetIsVisible)
{
    juce::Component page, target;
    page.setSize (300, 300);
    page.addAndMakeVisible (target);
    target.setBounds (60, 100, 50, 50);
    // The page is never made visible here. The snapshot below paints the shadower directly.
    ZelDropShadower shadower (target, juce::Colour (0xff000000), 10, { 2, 2 }, {});

    auto image = guitest::snapshot (shadower);
    // Point 35,35 lies within the target's area, 8 to 58 in the shadower's coordinates.
    EXPECT_GT (image.getPixelAt (35, 35).getAlpha(), 200) << "under the target";
    // Point 61 is past the target's right edge at 58, where only the blur reaches.
    EXPECT_GT (image.getPixelAt (61, 35).getAlpha(), 0) << "the blur beyond the target's edge";

    target.setVisible (false);
    EXPECT_TRUE (shadower.isVisible());
    // A hidden target leaves the shadower visible but painting nothing.
    EXPECT_EQ (guitest::countPixelsDifferentFrom (guitest::snapshot (shadower), juce::Colours::transparentBlack), 0);
}

TEST (ControlsRockerSwitch, AListenerMayDeleteTheSwitchWhileItReportsAClick)
{
    struct Deleter : juce::Button::Listener
    {
        std::unique_ptr<ZelRockerSwitch> owned;
        // Deleting here destroys the switch in the middle of its own click handling.
        void buttonClicked (juce::Button*) override { owned.reset(); }
    } deleter;

    deleter.owned = std::make_unique<ZelRockerSwitch> ("x");
    auto* rocker = deleter.owned.get();
    rocker->setSize (80, 30);
    rocker->setVisible (true);
    rocker->addListener (&deleter);

    guitest::pressMouse (*rocker, { 10.0f, 10.0f });
    guitest::releaseMouse (*rocker, { 10.0f, 10.0f });
    // The test passes when the release finishes without touching the switch after the listener
    // deleted it.
    EXPECT_EQ (deleter.owned, nullptr);
}
