// The long-press slider base, the flat knob and the flat bar slider: the one-second hold, the
// knob's disc and notch geometry, the bar's thumb and track, and the touch-style gesture split.
#include "GuiTestSupport.h"
#include "ZelCustomKnob.h"
#include "ZelCustomSlider.h"
#include "ZelLongPressSlider.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
    struct CountedSlider
    {
        ZelLongPressSlider slider;
        int longPresses = 0;

        CountedSlider()
        {
            slider.setSize (60, 60);
            slider.setRange (0.0, 1.0);
            slider.onLongPress = [this] { ++longPresses; };
        }
    };

    juce::Image paintKnob (ZelCustomKnob& knob, float sliderPos, float start, float end)
    {
        juce::Image image (juce::Image::ARGB, knob.getWidth(), knob.getHeight(), true);
        juce::Graphics g (image);
        knob.drawRotarySlider (g, 0, 0, knob.getWidth(), knob.getHeight(), sliderPos, start, end, knob);
        return image;
    }
}

TEST (ControlsLongPress, FiresOnceAfterASecondStillAndNeverAfterReleaseMoveOrWhileDisabled)
{
    // One timeline for all cases, so the test waits for the second only once.
    //
    // A loaded machine runs timers late, and the framework's timers may also fire up to about
    // a tenth of a second early, so the wall clock cannot tell "not before the second"
    // reliably. Timers keep their order, though: a delayed call of 999 ms started just before
    // the presses runs before a 1000 ms long press however late both come, and after a long
    // press on a clearly shorter timer. It notes whether the held slider has fired yet, and
    // lets go of the released slider a millisecond before its second is up.
    CountedSlider held, released, moved, disabled;
    disabled.slider.setEnabled (false);
    const juce::Point<float> at { 30.0f, 30.0f };

    // shared with the delayed call, which may outlive a failed test
    struct Timeline { bool heldFired = false; bool probed = false; bool heldFiredBeforeProbe = false; };
    auto timeline = std::make_shared<Timeline>();
    held.slider.onLongPress = [&held, timeline] { ++held.longPresses; timeline->heldFired = true; };

    juce::Component::SafePointer<juce::Component> letGo (&released.slider);
    juce::Timer::callAfterDelay (ZelLongPressSlider::longPressMs - 1, [timeline, letGo, at]
    {
        timeline->probed = true;
        timeline->heldFiredBeforeProbe = timeline->heldFired;
        if (auto* slider = letGo.getComponent())
            guitest::releaseMouse (*slider, at);
    });

    for (auto* s : { &held, &released, &moved, &disabled })
        guitest::pressMouse (s->slider, at);

    guitest::dragMouse (moved.slider, at, at + juce::Point<float> (1.0f, 0.0f));

    ASSERT_TRUE (guitest::pumpUntil ([&] { return held.longPresses > 0; }));

    // Still held: a second call would come a second after the first; the other sliders' calls
    // would have come with the held one's.
    ASSERT_TRUE (guitest::pumpPastDelay (ZelLongPressSlider::longPressMs));
    guitest::releaseMouse (held.slider, at);

    ASSERT_TRUE (timeline->probed);
    EXPECT_FALSE (timeline->heldFiredBeforeProbe) << "fired before the second was up";
    EXPECT_EQ (held.longPresses, 1);
    EXPECT_EQ (released.longPresses, 0);
    EXPECT_EQ (moved.longPresses, 0);
    EXPECT_EQ (disabled.longPresses, 0);
}

TEST (ControlsLongPress, ACallbackRemovedDuringThePressIsNotCalled)
{
    CountedSlider removed;
    guitest::pressMouse (removed.slider, { 30.0f, 30.0f });
    removed.slider.onLongPress = nullptr;

    ASSERT_TRUE (guitest::pumpPastDelay (ZelLongPressSlider::longPressMs)) << "the press's timer has fired by then";
    EXPECT_EQ (removed.longPresses, 0);
}

TEST (ControlsCustomKnob, ConstructionDefaultsAndItsOwnLookAndFeel)
{
    ZelCustomKnob knob ("sld_Volume");
    EXPECT_EQ (knob.getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);
    EXPECT_EQ (knob.getTextBoxPosition(), juce::Slider::NoTextBox);
    EXPECT_EQ (knob.getMouseDragSensitivity(), 256);
    EXPECT_EQ (&knob.getLookAndFeel(), static_cast<juce::LookAndFeel*> (&knob));
    EXPECT_EQ (knob.findKnobColour (juce::Slider::backgroundColourId), juce::Colour (0xff404040));
    EXPECT_EQ (knob.findKnobColour (juce::Slider::textBoxOutlineColourId), juce::Colour (0xff606060));
    EXPECT_EQ (knob.findKnobColour (juce::Slider::thumbColourId), juce::Colour (0xffabab2a));
    EXPECT_TRUE (knob.innerLabel.isEmpty());
}

TEST (ControlsCustomKnob, DiscAndNotchGeometry)
{
    ZelCustomKnob knob ({});
    knob.setSize (50, 50);
    const juce::Colour disc (0xff404040), notch (0xffabab2a);

    // r = 21: the disc is the square (4, 4, 42, 42); at angle 0 the notch stands straight up,
    // 1.5 pixels either side of the centre line, from y = 4 to y = 10.3.
    auto up = paintKnob (knob, 0.0f, 0.0f, juce::MathConstants<float>::halfPi);
    EXPECT_EQ (up.getPixelAt (2, 25).getAlpha(), 0) << "outside the disc";
    EXPECT_TRUE (guitest::coloursClose (up.getPixelAt (25, 30), disc));
    EXPECT_TRUE (guitest::coloursClose (up.getPixelAt (25, 7), notch));
    EXPECT_TRUE (guitest::coloursClose (up.getPixelAt (21, 7), disc)) << "left of the notch";
    EXPECT_TRUE (guitest::coloursClose (up.getPixelAt (29, 7), disc)) << "right of the notch";
    EXPECT_TRUE (guitest::coloursClose (up.getPixelAt (25, 12), disc)) << "below the notch's 30 %";

    // At the end of the range the angle is pi/2: the notch points to the right.
    auto right = paintKnob (knob, 1.0f, 0.0f, juce::MathConstants<float>::halfPi);
    EXPECT_TRUE (guitest::coloursClose (right.getPixelAt (43, 25), notch));
    EXPECT_TRUE (guitest::coloursClose (right.getPixelAt (25, 7), disc));

    // The shadow shape is the same disc.
    EXPECT_EQ (knob.getKnobShape().getBounds(), juce::Rectangle<float> (4.0f, 4.0f, 42.0f, 42.0f));

    // An odd width centres the shape on the integer half, the painted disc on the exact half.
    knob.setSize (51, 50);
    EXPECT_EQ (knob.getKnobShape().getBounds(), juce::Rectangle<float> (4.0f, 4.0f, 42.0f, 42.0f));
    auto odd = paintKnob (knob, 0.0f, 0.0f, 1.0f);
    EXPECT_GT (odd.getPixelAt (46, 25).getAlpha(), 0) << "the painted disc reaches x = 46.5";
}

TEST (ControlsCustomKnob, ColoursComeFromItsOwnLookAndFeelAndTheInnerLabelDrawsOnlyWhenSet)
{
    ZelCustomKnob knob ({});
    knob.setSize (60, 60);
    knob.setRange (0.0, 1.0);

    // A colour set on the component itself does not reach the drawing.
    static_cast<juce::Component&> (knob).setColour (juce::Slider::backgroundColourId, juce::Colours::green);
    EXPECT_TRUE (guitest::coloursClose (guitest::pixelAt (knob, 30, 45), juce::Colour (0xff404040)));

    knob.setKnobColour (juce::Slider::backgroundColourId, juce::Colour (0xff2040c0));
    EXPECT_TRUE (guitest::coloursClose (guitest::pixelAt (knob, 30, 45), juce::Colour (0xff2040c0)));

    const auto centre = juce::Rectangle<int> (18, 24, 24, 12);
    const auto bare = guitest::countPixelsDifferentFrom (guitest::snapshot (knob), juce::Colour (0xff2040c0), centre);
    knob.innerLabel = "HP";
    knob.repaint();
    const auto labelled = guitest::countPixelsDifferentFrom (guitest::snapshot (knob), juce::Colour (0xff2040c0), centre);
    EXPECT_EQ (bare, 0);
    EXPECT_GT (labelled, 5);
}

TEST (ControlsCustomSlider, ConstructionSizesItselfAndTurnsOffJumpsWheelAndTextBox)
{
    ZelCustomSlider slider (150, 30, false);
    EXPECT_EQ (slider.getBounds(), juce::Rectangle<int> (0, 0, 150, 30));
    EXPECT_EQ (slider.barWidth, 150);
    EXPECT_EQ (slider.thumbWidth, 26);
    EXPECT_EQ (slider.barColour, juce::Colour (0xffa0a0a0));
    EXPECT_EQ (slider.getSliderStyle(), juce::Slider::LinearHorizontal);
    EXPECT_FALSE (slider.getSliderSnapsToMousePosition());
    EXPECT_FALSE (slider.isScrollWheelEnabled());
    EXPECT_EQ (slider.getTextBoxPosition(), juce::Slider::NoTextBox);
}

TEST (ControlsCustomSlider, TrackIsAQuarterOfTheBarColourTruncatedTwice)
{
    EXPECT_EQ (ZelCustomSlider::trackColourFor (juce::Colour (0xffa0a0a0)), juce::Colour (0xff282828));
    EXPECT_EQ (ZelCustomSlider::trackColourFor (juce::Colour (0xff88938d)), juce::Colour (0xff222423));
    EXPECT_EQ (ZelCustomSlider::trackColourFor (juce::Colour (0x80ffffff)), juce::Colour (0x803f3f3f));
}

TEST (ControlsCustomSlider, ThumbAtBothEndsAndAtTheStartForAZeroWidthRange)
{
    ZelCustomSlider slider (150, 30, false);
    slider.barColour = juce::Colour (0xff88938d);
    slider.setRange (0.0, 1.0);
    const juce::Colour track (0xff222423);

    slider.setValue (0.0, juce::dontSendNotification);
    EXPECT_FLOAT_EQ (slider.getThumbX(), 2.0f);
    EXPECT_TRUE (guitest::coloursClose (guitest::pixelAt (slider, 15, 15), slider.barColour));
    EXPECT_TRUE (guitest::coloursClose (guitest::pixelAt (slider, 60, 15), track));
    EXPECT_FALSE (guitest::coloursClose (guitest::pixelAt (slider, 60, 0), track)) << "the outline lies over the track";

    slider.setValue (1.0, juce::dontSendNotification);
    EXPECT_FLOAT_EQ (slider.getThumbX(), 122.0f);
    EXPECT_TRUE (guitest::coloursClose (guitest::pixelAt (slider, 135, 15), slider.barColour));
    EXPECT_TRUE (guitest::coloursClose (guitest::pixelAt (slider, 60, 15), track));

    slider.setRange (5.0, 5.0);
    EXPECT_FLOAT_EQ (slider.getThumbX(), 2.0f);
    EXPECT_TRUE (guitest::coloursClose (guitest::pixelAt (slider, 15, 15), slider.barColour));
}

TEST (ControlsCustomSlider, TouchStyleDecidesOnceBetweenScrollingAndDragging)
{
    ZelCustomSlider slider (150, 30, true);
    slider.setRange (0.0, 1.0);
    slider.setMouseDragSensitivity (150);
    const juce::Point<float> down { 75.0f, 15.0f };

    // A first movement of 3 pixels downwards gives the gesture away for the rest of the press.
    slider.setValue (0.5, juce::dontSendNotification);
    guitest::pressMouse (slider, down);
    guitest::dragMouse (slider, down, { 75.0f, 18.0f });
    EXPECT_EQ (slider.getGestureState(), ZelCustomSlider::scrolling);
    guitest::dragMouse (slider, down, { 135.0f, 18.0f });
    EXPECT_DOUBLE_EQ (slider.getValue(), 0.5);
    EXPECT_FALSE (slider.getViewportIgnoreDragFlag());
    guitest::releaseMouse (slider, { 135.0f, 18.0f }, juce::ModifierKeys::leftButtonModifier, true, down);
    EXPECT_EQ (slider.getGestureState(), ZelCustomSlider::undecided);

    // Two pixels either way decide nothing; three sideways keep the gesture in the slider, even
    // when it then moves vertically.
    guitest::pressMouse (slider, down);
    guitest::dragMouse (slider, down, { 77.0f, 17.0f });
    EXPECT_EQ (slider.getGestureState(), ZelCustomSlider::undecided);
    guitest::dragMouse (slider, down, { 78.0f, 15.0f });
    EXPECT_EQ (slider.getGestureState(), ZelCustomSlider::dragging);
    EXPECT_TRUE (slider.getViewportIgnoreDragFlag());
    EXPECT_NEAR (slider.getValue(), 0.52, 1e-9);
    guitest::dragMouse (slider, down, { 90.0f, 60.0f });
    EXPECT_NEAR (slider.getValue(), 0.6, 1e-9);
    guitest::releaseMouse (slider, { 90.0f, 60.0f }, juce::ModifierKeys::leftButtonModifier, true, down);
    EXPECT_EQ (slider.getGestureState(), ZelCustomSlider::undecided);
    EXPECT_FALSE (slider.getViewportIgnoreDragFlag());
}

TEST (ControlsCustomSlider, WithoutTouchStyleEveryDragMovesTheValueUnlessDisabled)
{
    ZelCustomSlider slider (150, 30, false);
    slider.setRange (0.0, 1.0);
    slider.setMouseDragSensitivity (150);
    slider.setValue (0.5, juce::dontSendNotification);
    const juce::Point<float> down { 75.0f, 15.0f };

    guitest::pressMouse (slider, down);
    guitest::dragMouse (slider, down, { 90.0f, 25.0f });
    guitest::releaseMouse (slider, { 90.0f, 25.0f }, juce::ModifierKeys::leftButtonModifier, true, down);
    EXPECT_NEAR (slider.getValue(), 0.6, 1e-9);

    slider.setEnabled (false);
    guitest::pressMouse (slider, down);
    guitest::dragMouse (slider, down, { 120.0f, 15.0f });
    guitest::releaseMouse (slider, { 120.0f, 15.0f }, juce::ModifierKeys::leftButtonModifier, true, down);
    EXPECT_NEAR (slider.getValue(), 0.6, 1e-9);
}
