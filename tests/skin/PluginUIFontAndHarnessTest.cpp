// The fallback font (text in families the system lacks still draws) and the GUI test harness
// itself: peer dispatch reaches real handlers, double clicks are counted, pixel probes and
// generated strips agree with each other.
#include "GuiTestSupport.h"
#include "SkinFonts.h"

#include <gtest/gtest.h>

namespace
{
    // Draws "Volume 123" in white on a black 160x30 label at 20 pt and counts the snapshot pixels
    // that are not black. A family that drew no glyphs would leave this near zero, so the count
    // shows whether any text was rendered.
    int inkedPixelsOfLabel (const juce::String& family)
    {
        juce::Label label ({}, "Volume 123");
        label.setFont (juce::Font (family, 20.0f, juce::Font::plain));
        label.setColour (juce::Label::backgroundColourId, juce::Colours::black);
        label.setColour (juce::Label::textColourId, juce::Colours::white);
        label.setSize (160, 30);
        return guitest::countPixelsDifferentFrom (guitest::snapshot (label), juce::Colours::black);
    }
}

TEST (SkinFonts, TextInMissingAndDefaultFamiliesDraws)
{
    // This is a precondition: the assertions below rely on unknown families falling back to the
    // skin's own family.
    ASSERT_EQ (juce::Font::getFallbackFontName(), Tamber::fallbackFontFamily);

    // The families include one that surely does not exist and the platform default, and each must
    // still ink more than 50 pixels. The family is streamed into the failure message so the
    // failing one is named.
    for (auto family : { juce::String ("Verdana"), juce::String ("Arial"), juce::String ("NoSuchFamilyAnywhere"),
                         juce::Font::getDefaultSansSerifFontName() })
        EXPECT_GT (inkedPixelsOfLabel (family), 50) << family;
}

TEST (GuiHarness, PeerClickReachesTheButtonAndDirectDoubleClickCounts)
{
    juce::TextButton button ("b");
    button.setClickingTogglesState (true);
    button.setSize (80, 30);
    guitest::ScopedOnDesktop onDesktop (button);
    ASSERT_NE (onDesktop.getPeer(), nullptr);

    // This click goes through the desktop peer, so it reaches the button's real handler. Two
    // clicks toggle on and then off again.
    guitest::peerClick (button, { 10.0f, 10.0f });
    EXPECT_TRUE (button.getToggleState());
    guitest::peerClick (button, { 10.0f, 10.0f });
    EXPECT_FALSE (button.getToggleState());

    // Counter keeps three things: the click count of the latest mouseDown, how many double-click
    // callbacks arrived, and the x distance of the last drag.
    struct Counter : juce::Component
    {
        int clicks = 0, doubles = 0, lastDrag = 0;
        void mouseDown (const juce::MouseEvent& e) override { clicks = e.getNumberOfClicks(); }
        void mouseDrag (const juce::MouseEvent& e) override { lastDrag = e.getDistanceFromDragStartX(); }
        void mouseDoubleClick (const juce::MouseEvent&) override { ++doubles; }
    } counter;
    counter.setSize (50, 50);
    // The counter is not on the desktop yet, so these are direct events. The second press of a
    // double click has a click count of 2, and exactly one mouseDoubleClick is expected.
    guitest::doubleClickMouse (counter, { 5.0f, 5.0f });
    EXPECT_EQ (counter.clicks, 2);
    EXPECT_EQ (counter.doubles, 1);
    // Dragging from x 5 to x 25 gives a drag distance of 20.
    guitest::dragMouse (counter, { 5.0f, 5.0f }, { 25.0f, 5.0f });
    EXPECT_EQ (counter.lastDrag, 20);

    guitest::ScopedOnDesktop counterOnDesktop (counter);
    // The double-click count is reset so that only the peer path's double click is counted below.
    counter.doubles = 0;
    guitest::peerDoubleClick (counter, { 5.0f, 5.0f });
    EXPECT_EQ (counter.doubles, 1);
}

TEST (GuiHarness, StripFramesHaveTheirColoursAndSnapshotsShowThem)
{
    // Three frames of 10x8 stack to a height of 24. Each probe at y = frame * 8 + 4 hits the
    // middle row of its frame.
    const auto strip = guitest::makePictureStrip (3, 10, 8);
    ASSERT_EQ (strip.getHeight(), 24);
    for (int frame = 0; frame < 3; ++frame)
        EXPECT_EQ (strip.getPixelAt (5, frame * 8 + 4), guitest::frameColour (frame));
    EXPECT_NE (guitest::frameColour (0), guitest::frameColour (1));

    juce::ImageComponent view;
    // With the extra false argument the test expects the two 10x5 frames side by side in a 20x5
    // image. That is why x 2 falls in frame 0 and x 15 in frame 1.
    view.setImage (guitest::makePictureStrip (2, 10, 5, false), juce::RectanglePlacement::doNotResize);
    view.setSize (20, 5);
    EXPECT_TRUE (guitest::coloursClose (guitest::pixelAt (view, 2, 2), guitest::frameColour (0)));
    EXPECT_TRUE (guitest::coloursClose (guitest::pixelAt (view, 15, 2), guitest::frameColour (1)));
    // One whole 10x5 frame is 50 pixels.
    EXPECT_EQ (guitest::countPixelsCloseTo (guitest::snapshot (view), guitest::frameColour (1)), 50);
}
