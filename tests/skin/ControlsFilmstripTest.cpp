// The filmstrip widgets: frame choice of the knob (also reversed and for other ranges), the
// fader's handle travel and double-click, the image button's frames while held and after
// release, the animation's clamping and the needle meter; a strip without a frame count.
#include "GuiTestSupport.h"
#include "ImgAnimation.h"
#include "ImgRotaryKnob.h"
#include "ImgToggleButton.h"
#include "ImgVerticalSlider.h"
#include "NeedleVuMeter.h"

#include <gtest/gtest.h>

namespace
{
    // One colour per frame, all distinct (the harness's own table repeats after 16).
    std::vector<juce::Colour> rampColours (int frames)
    {
        // Red rises and green falls by 4 per frame; up to 64 frames the last red is 63 × 4 = 252,
        // which fits in a byte, and no two frames share a colour.
        std::vector<juce::Colour> colours;
        for (int f = 0; f < frames; ++f)
            colours.push_back (juce::Colour ((juce::uint8) (f * 4), (juce::uint8) (255 - f * 4), (juce::uint8) 0x40));
        return colours;
    }

    // The frame a widget shows, found by the colour of a probe pixel.
    int shownFrame (juce::Component& c, const std::vector<juce::Colour>& colours, juce::Point<int> probe = { 2, 2 })
    {
        // Samples the painted pixel at the probe, which defaults to (2, 2) near the top-left
        // corner.
        const auto colour = guitest::pixelAt (c, probe.x, probe.y);
        for (size_t f = 0; f < colours.size(); ++f)
            if (guitest::coloursClose (colour, colours[f]))
                return (int) f;
        // Returns -1 when the pixel matches no frame, as in a transparent area.
        return -1;
    }

    // Uses the harness's per-frame colours, which match strips made without a colour list.
    int shownFrame (juce::Component& c, int frames)
    {
        std::vector<juce::Colour> colours;
        for (int f = 0; f < frames; ++f)
            colours.push_back (guitest::frameColour (f));
        return shownFrame (c, colours);
    }

    // reversed flips the knob's direction; frame is the index expected for value on a 64-frame
    // strip.
    struct KnobCase { bool reversed; double value; int frame; };
}

class ControlsImgKnobFrames : public ::testing::TestWithParam<KnobCase> {};

TEST_P (ControlsImgKnobFrames, ShowsTheFrameItsValueSelects)
{
    const auto c = GetParam();
    const auto colours = rampColours (64);
    // Each frame is 50 by 50 and gets a ramp colour, so all 64 frames can be told apart.
    ImgRotaryKnob knob (guitest::makePictureStrip (64, 50, 50, true, colours), 64, c.reversed);
    knob.setSize (50, 50);
    knob.setValue (c.value, juce::dontSendNotification);
    EXPECT_EQ (knob.frameForCurrentValue(), c.frame);
    // The centre pixel is checked as well as the computed frame, so drawing and computation must
    // agree.
    EXPECT_EQ (shownFrame (knob, colours, { 25, 25 }), c.frame);
}

// 0.5 gives 31, not 32, in both directions: the midpoint of 0 to 63 is 31.5, and the frame is cut
// down to 31.
INSTANTIATE_TEST_SUITE_P (Strip64, ControlsImgKnobFrames,
                          ::testing::Values (KnobCase { false, 0.0, 0 }, KnobCase { false, 0.5, 31 },
                                             KnobCase { false, 1.0, 63 }, KnobCase { true, 0.0, 63 },
                                             KnobCase { true, 1.0, 0 }, KnobCase { true, 0.5, 31 }));

TEST (ControlsImgKnob, ConstructionAndTheDrawnFrameIsUnscaledAtTheTopLeft)
{
    // A strip of four frames, each 20 by 10, stacked top to bottom.
    ImgRotaryKnob knob (guitest::makePictureStrip (4, 20, 10), 4, false);
    EXPECT_EQ (knob.frameWidth, 20);
    EXPECT_EQ (knob.frameHeight, 10);
    EXPECT_EQ (knob.getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);
    EXPECT_EQ (knob.getMouseDragSensitivity(), 128);
    EXPECT_EQ (knob.getMinimum(), 0.0);
    EXPECT_EQ (knob.getMaximum(), 1.0);
    // The knob shows no value text.
    EXPECT_TRUE (knob.getTextFromValue (0.7).isEmpty());

    knob.setSize (40, 40);
    knob.setValue (1.0, juce::dontSendNotification);
    // At 1.0 the last frame, 3, is drawn; (19, 9) is its bottom-right pixel, so the frame is drawn
    // at its own 20 by 10 size from the origin.
    EXPECT_TRUE (guitest::coloursClose (guitest::pixelAt (knob, 19, 9), guitest::frameColour (3)));
    // (30, 30) lies outside the unscaled frame, so nothing is drawn there.
    EXPECT_EQ (guitest::pixelAt (knob, 30, 30).getAlpha(), 0);
}

TEST (ControlsImgKnob, AReversedKnobDragsTheOtherWayAndMirrorsRangesOtherThanZeroToOne)
{
    ImgRotaryKnob knob (guitest::makePictureStrip (8, 20, 20), 8, true);
    knob.setSize (20, 20);
    knob.setValue (0.5, juce::dontSendNotification);
    // A reversed knob mirrors proportions in both directions: 0.25 maps to 1 - 0.25 = 0.75.
    EXPECT_DOUBLE_EQ (knob.valueToProportionOfLength (0.25), 0.75);
    EXPECT_DOUBLE_EQ (knob.proportionOfLengthToValue (0.25), 0.75);

    guitest::pressMouse (knob, { 10.0f, 10.0f });
    // Drags 10 pixels upwards.
    guitest::dragMouse (knob, { 10.0f, 10.0f }, { 10.0f, 0.0f });
    EXPECT_LT (knob.getValue(), 0.5) << "dragging upwards lowers a reversed knob";
    // Releases at the end of the drag to finish the gesture.
    guitest::releaseMouse (knob, { 10.0f, 0.0f }, juce::ModifierKeys::leftButtonModifier, true, { 10.0f, 10.0f });

    // On a range of 10 to 20, the minimum shows the last frame, 7 of 8, and the maximum shows
    // frame 0.
    knob.setRange (10.0, 20.0);
    knob.setValue (10.0, juce::dontSendNotification);
    EXPECT_EQ (knob.frameForCurrentValue(), 7);
    knob.setValue (20.0, juce::dontSendNotification);
    EXPECT_EQ (knob.frameForCurrentValue(), 0);
}

TEST (ControlsImgKnob, ADisabledKnobIsDrawnAtAFifthOfItsOpacity)
{
    ImgRotaryKnob knob (guitest::makeSolidPicture (20, 20, juce::Colours::red), 1, false);
    knob.setSize (20, 20);
    knob.setEnabled (false);
    // 255 / 5 = 51, with 2 of slack for blending.
    EXPECT_NEAR (guitest::pixelAt (knob, 10, 10).getAlpha(), 51, 2);
}

TEST (ControlsFilmstrip, AFrameCountBelowOneCountsAsOneFrame)
{
    // Four 10-by-10 frames make a strip 40 high.
    const auto strip = guitest::makePictureStrip (4, 10, 10);

    ImgRotaryKnob knob (strip, 0, false);
    ImgToggleButton latching (strip, true, false, -3);
    ImgAnimation animation (strip, 0);
    NeedleVuMeter meter ({}, strip, 0);

    // With a single frame, the whole 40-pixel strip becomes the frame height.
    EXPECT_EQ (knob.frames, 1);
    EXPECT_EQ (knob.frameHeight, 40);
    EXPECT_EQ (latching.frames, 1);
    EXPECT_EQ (latching.frameHeight, 40);
    EXPECT_EQ (animation.frames, 1);
    EXPECT_EQ (animation.frameHeight, 40);
    EXPECT_EQ (meter.frames, 1);
    EXPECT_EQ (meter.frameHeight, 40);

    knob.setSize (10, 40);
    knob.setValue (1.0, juce::dontSendNotification);
    // Only frame 0 exists, so even the maximum value shows it.
    EXPECT_EQ (knob.frameForCurrentValue(), 0);
    animation.setValue (1.0f);
    EXPECT_EQ (animation.currentFrame, 0);
}

TEST (ControlsImgSlider, HandleTravelPlacementAndDragLength)
{
    ImgVerticalSlider fader;
    // A new fader has no travel and no shadow until it gets a handle picture.
    EXPECT_EQ (fader.getSliderStyle(), juce::Slider::LinearVertical);
    EXPECT_EQ (fader.travel, 0);
    EXPECT_FALSE (fader.shadowOn);
    EXPECT_EQ (fader.handleShadow.colour, juce::Colour (0x90000000));
    EXPECT_EQ (fader.handleShadow.radius, 4);

    fader.setSize (30, 100);
    fader.setBackgroundImage (guitest::makeSolidPicture (30, 100, juce::Colours::blue));
    fader.setHandleImage (guitest::makeSolidPicture (30, 20, juce::Colours::yellow));
    // The travel is the track height minus the handle height, 100 - 20 = 80, and the drag
    // sensitivity is set to the same 80.
    EXPECT_EQ (fader.travel, 80);
    EXPECT_EQ (fader.getMouseDragSensitivity(), 80);

    // The handle top is (1 - value) × 80: 0.5 gives 40, 1.0 gives 0 and 0.0 gives 80.
    const struct { double value; int top; } cases[] = { { 0.5, 40 }, { 1.0, 0 }, { 0.0, 80 } };
    for (auto c : cases)
    {
        fader.setValue (c.value, juce::dontSendNotification);
        EXPECT_EQ (fader.getHandleY(), c.top) << c.value;
        const auto image = guitest::snapshot (fader);
        // One pixel below the handle's top is yellow and two above it is the blue background; at
        // top 0 the second check moves to y 30, below the 20-pixel handle.
        EXPECT_TRUE (guitest::coloursClose (image.getPixelAt (15, c.top + 1), juce::Colours::yellow)) << c.value;
        EXPECT_TRUE (guitest::coloursClose (image.getPixelAt (15, c.top == 0 ? 30 : c.top - 2), juce::Colours::blue)) << c.value;
    }

    // A later resize keeps the travel; an invalid picture changes nothing.
    fader.setSize (30, 200);
    fader.setHandleImage ({});
    EXPECT_EQ (fader.travel, 80);

    // A range other than 0 to 1 still keeps the handle on the track.
    fader.setRange (0.0, 10.0);
    fader.setValue (5.0, juce::dontSendNotification);
    // 5 on a range of 0 to 10 is a proportion of 0.5, so the top is again 40.
    EXPECT_EQ (fader.getHandleY(), 40);
}

TEST (ControlsImgSlider, DoubleClickReturnsToTheDefaultAsynchronouslyUnlessDisabled)
{
    ImgVerticalSlider fader;
    fader.setSize (30, 100);
    fader.setHandleImage (guitest::makeSolidPicture (30, 20, juce::Colours::yellow));
    fader.setDoubleClickReturnValue (true, 0.25);
    fader.setValue (0.9, juce::dontSendNotification);

    int reports = 0;
    fader.onValueChange = [&] { ++reports; };
    // The event goes straight to mouseDoubleClick with a click count of 2.
    fader.mouseDoubleClick (guitest::makeMouseEvent (fader, { 15.0f, 50.0f }, {}, 2));
    // The new value arrives on a later turn, so the test waits for the report before reading it.
    EXPECT_TRUE (guitest::pumpUntil ([&] { return reports > 0; }));
    EXPECT_DOUBLE_EQ (fader.getValue(), 0.25);

    fader.setValue (0.9, juce::dontSendNotification);
    fader.setEnabled (false);
    fader.mouseDoubleClick (guitest::makeMouseEvent (fader, { 15.0f, 50.0f }, {}, 2));
    // Even with time for a posted change, a disabled fader keeps 0.9.
    guitest::pumpMessages (50);
    EXPECT_DOUBLE_EQ (fader.getValue(), 0.9);
}

TEST (ControlsImgSlider, TheHandleCastsItsOwnShadowWhenSwitchedOn)
{
    ImgVerticalSlider fader;
    fader.setSize (40, 100);
    fader.setHandleImage (guitest::makeSolidPicture (20, 20, juce::Colours::yellow));
    fader.setValue (0.5, juce::dontSendNotification);
    // At 0.5 the handle top is (100 - 20) × 0.5 = 40; this box lies to the right of the handle,
    // shifted down, where an offset shadow falls.
    const juce::Rectangle<int> belowRight (22, 42, 10, 20);

    // The shadow is off by default, so the box stays empty.
    EXPECT_EQ (guitest::countPixelsDifferentFrom (guitest::snapshot (fader), juce::Colours::transparentBlack, belowRight), 0);

    fader.shadowOn = true;
    // The offset is given with y 0; shadowOffsetY supplies the vertical part.
    fader.handleShadow = juce::DropShadow (juce::Colours::black, 4, { 4, 0 });
    fader.shadowOffsetY = 4;
    const auto image = guitest::snapshot (fader);
    EXPECT_GT (guitest::countPixelsDifferentFrom (image, juce::Colours::transparentBlack, belowRight), 20);
    // After painting, the offset's y reads 4, taken from shadowOffsetY.
    EXPECT_EQ (fader.handleShadow.offset, juce::Point<int> (4, 4));
    // (10, 50) lies inside the handle, which is drawn over its own shadow there.
    EXPECT_TRUE (guitest::coloursClose (image.getPixelAt (10, 50), juce::Colours::yellow)) << "the handle lies above its shadow";
}

TEST (ControlsImgButton, LatchingFramesWhileHeldAndAfterRelease)
{
    // Two frames: no pressed frame, off and on only.
    ImgToggleButton two (guitest::makePictureStrip (2, 20, 20), true, false, 2);
    // The button takes the size of one frame at construction.
    EXPECT_EQ (two.getBounds(), juce::Rectangle<int> (0, 0, 20, 20)) << "sized to one frame";
    guitest::pressMouse (two, { 5.0f, 5.0f });
    // With only off and on frames, the held button still shows off.
    EXPECT_EQ (shownFrame (two, 2), 0);
    guitest::releaseMouse (two, { 5.0f, 5.0f });
    // The release latches the button on.
    EXPECT_EQ (shownFrame (two, 2), 1);
    EXPECT_TRUE (two.getToggleState());

    // Four frames: frame 1 while held, frame 3 when on, frame 0 when off again.
    ImgToggleButton four (guitest::makePictureStrip (4, 20, 20), true, false, 4);
    guitest::pressMouse (four, { 5.0f, 5.0f });
    EXPECT_EQ (shownFrame (four, 4), 1);
    guitest::releaseMouse (four, { 5.0f, 5.0f });
    EXPECT_EQ (shownFrame (four, 4), 3);
    // A second click turns it off, back to frame 0.
    guitest::clickMouse (four, { 5.0f, 5.0f });
    EXPECT_EQ (shownFrame (four, 4), 0);

    // A state set from outside shows at the next paint.
    four.setToggleState (true, juce::dontSendNotification);
    // shownFrame paints a fresh snapshot, so the new state shows without a click.
    EXPECT_EQ (shownFrame (four, 4), 3);
}

TEST (ControlsImgButton, AReversedMomentaryButtonShowsFrameOneAtRestAndFrameZeroWhileHeld)
{
    // A strip of four frames still counts as two for a momentary button.
    ImgToggleButton button (guitest::makePictureStrip (4, 20, 20), false, true, 4);
    EXPECT_EQ (button.frames, 2);
    // The 80-pixel strip split into two frames gives 80 / 2 = 40.
    EXPECT_EQ (button.frameHeight, 40);
    button.setSize (20, 20);

    // frame 1 of a two-frame reading of the strip starts at y = 40: the colour of generated frame 2.
    const auto restColour = guitest::frameColour (2), heldColour = guitest::frameColour (0);
    // Three paints in a row must all show the rest frame.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE (guitest::coloursClose (guitest::pixelAt (button, 10, 2), restColour));

    guitest::pressMouse (button, { 5.0f, 5.0f });
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE (guitest::coloursClose (guitest::pixelAt (button, 10, 2), heldColour));
    guitest::releaseMouse (button, { 5.0f, 5.0f });
    EXPECT_TRUE (guitest::coloursClose (guitest::pixelAt (button, 10, 2), restColour));
}

TEST (ControlsImgButton, ReportsAndIgnoredClicks)
{
    ImgToggleButton latching (guitest::makePictureStrip (2, 20, 20), true, false, 2);
    ImgToggleButton momentary (guitest::makePictureStrip (2, 20, 20), false, false, 2);
    int latchingClicks = 0, momentaryClicks = 0;
    latching.onClick = [&] { ++latchingClicks; };
    momentary.onClick = [&] { ++momentaryClicks; };

    // A right-button click neither toggles nor reports.
    guitest::clickMouse (latching, { 5.0f, 5.0f }, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier));
    EXPECT_FALSE (latching.getToggleState());
    EXPECT_EQ (latchingClicks, 0);

    guitest::clickMouse (latching, { 5.0f, 5.0f });
    EXPECT_TRUE (latching.getToggleState());
    EXPECT_EQ (latchingClicks, 1);

    guitest::clickMouse (momentary, { 5.0f, 5.0f });
    EXPECT_EQ (momentaryClicks, 1);
    // After the release, the momentary button is back at frame 0.
    EXPECT_EQ (momentary.currentFrame, 0);

    latching.setEnabled (false);
    momentary.setEnabled (false);
    // Disabled buttons ignore left clicks, so state and counts stay as they were.
    guitest::clickMouse (latching, { 5.0f, 5.0f });
    guitest::clickMouse (momentary, { 5.0f, 5.0f });
    EXPECT_TRUE (latching.getToggleState());
    EXPECT_EQ (latchingClicks, 1);
    EXPECT_EQ (momentaryClicks, 1);
}

TEST (ControlsImgAnimation, SetValueChoosesAndClampsTheFrame)
{
    ImgAnimation animation (guitest::makePictureStrip (10, 20, 20), 10);
    animation.setSize (20, 20);

    // The frame is value × 9, cut down to a whole number and clamped to 0..9: 0.5 gives 4.5, so 4;
    // 2.0 gives 9; -1.0 gives 0.
    const struct { float value; int frame; } cases[] = { { 0.0f, 0 }, { 0.5f, 4 }, { 1.0f, 9 }, { 2.0f, 9 }, { -1.0f, 0 } };
    for (auto c : cases)
    {
        animation.setValue (c.value);
        EXPECT_EQ (animation.currentFrame, c.frame) << c.value;
        // The stored value keeps the number as given, even outside 0 to 1.
        EXPECT_FLOAT_EQ (animation.value, c.value);
        EXPECT_EQ (shownFrame (animation, 10), c.frame) << c.value;
    }

    // With no picture the animation still paints, filling with black.
    ImgAnimation blank ({}, 3);
    blank.setSize (10, 10);
    EXPECT_EQ (guitest::pixelAt (blank, 5, 5), juce::Colours::black);
}

TEST (ControlsNeedleVuMeter, DrawsTheNeedleFrameOverTheBackground)
{
    // A white 40-by-40 background under a strip of five 20-by-10 needle frames.
    NeedleVuMeter meter (guitest::makeSolidPicture (40, 40, juce::Colours::white), guitest::makePictureStrip (5, 20, 10), 5);
    meter.setSize (40, 40);
    EXPECT_EQ (meter.frameWidth, 20);
    EXPECT_EQ (meter.frameHeight, 10);

    // The frame is set directly, without going through a value.
    meter.currentFrame = 3;
    const auto image = guitest::snapshot (meter);
    // (5, 5) lies inside the needle frame drawn at the origin.
    EXPECT_TRUE (guitest::coloursClose (image.getPixelAt (5, 5), guitest::frameColour (3)));
    EXPECT_TRUE (guitest::coloursClose (image.getPixelAt (30, 30), juce::Colours::white));
    EXPECT_TRUE (guitest::coloursClose (image.getPixelAt (5, 15), juce::Colours::white)) << "only one frame, unscaled";

    // An empty strip gives frame sizes of zero.
    NeedleVuMeter noNeedle (guitest::makeSolidPicture (40, 40, juce::Colours::white), {}, 5);
    EXPECT_EQ (noNeedle.frameWidth, 0);
    EXPECT_EQ (noNeedle.frameHeight, 0);
}
