// The image slide selector: its size from the strip, arrow steps and double clicks, a drag that
// reports once and snaps, the host's update, a strip without frames, the arrows, and the
// reader's ImgSlideSelector branch with its report.
#include "GuiTestSupport.h"
#include "PluginUITestSupport.h"
#include "PluginUI_Widgets.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace
{
    // A 300 ms wait and a 500 ms glide; the limit only ends a hang, as a loaded machine runs
    // both late.
    constexpr int snapWaitMs = guitest::hangLimitMilliseconds;

    struct DisplaysSlideFixture : ::testing::Test
    {
        // 5 frames of 100 x 60 side by side
        ZelImageSlideSelector selector { guitest::makePictureStrip (5, 100, 60, false), 5 };
        std::vector<int> reports;

        DisplaysSlideFixture()
        {
            selector.onFrameChanged = [this] (int frame) { reports.push_back (frame); };
        }

        bool settledOn (int frame)
        {
            return guitest::pumpUntil ([&] { return selector.getViewPositionX() == frame * 100 && ! selector.animator.isAnimating()
                                                    && ! selector.isSnapTimerRunning(); },
                                       snapWaitMs);
        }

        // A drag through the peer at a hand's pace that rests before the release, so the
        // framework's drag scrolling gives the strip no momentum of its own.
        void slowDrag (juce::Point<float> from, juce::Point<float> to)
        {
            // The last pixel is moved after the rest: the framework takes the speed of the last
            // movement as the speed of the release.
            const auto lastPixel = to.x > from.x ? to.translated (-1.0f, 0.0f) : to.translated (1.0f, 0.0f);
            guitest::peerPress (selector, from);

            for (int i = 1; i <= 6; ++i)
            {
                guitest::pumpMessages (20);
                guitest::peerDrag (selector, from + (lastPixel - from) * ((float) i / 6.0f));
            }

            guitest::pumpMessages (200);
            guitest::peerDrag (selector, to);
            guitest::peerRelease (selector, to);
        }

        void showFrame (int frame)
        {
            selector.reportPending = false;
            selector.setViewPosition (frame * 100, 0);
            selector.reportPending = true;
            guitest::pumpMessages (0);
            reports.clear();
        }
    };

    TEST_F (DisplaysSlideFixture, OneFrameIsTheSelectorsSize)
    {
        EXPECT_EQ (selector.getWidth(), 100);
        EXPECT_EQ (selector.getHeight(), 60);
        EXPECT_EQ (selector.frameWidth, 100);
        EXPECT_EQ (selector.stripComponent.getWidth(), 500);
        EXPECT_TRUE (guitest::coloursClose (guitest::pixelAt (selector, 50, 30), guitest::frameColour (0)));
    }

    TEST_F (DisplaysSlideFixture, ArrowStepsMoveWithoutReporting)
    {
        struct Case { int from; float x; bool doubleClick; int to; };

        for (auto c : { Case { 2, 95, false, 3 },
                        Case { 2, 5, false, 1 },
                        Case { 2, 5, true, 0 },
                        Case { 1, 95, true, 4 },
                        Case { 4, 95, false, 4 },  // no step past the last frame
                        Case { 0, 5, false, 0 },
                        Case { 2, 50, false, 2 } }) // the middle is no arrow zone
        {
            showFrame (c.from);
            ASSERT_EQ (selector.currentFrame, c.from);

            if (c.doubleClick) // the release of the second click
                selector.mouseUp (guitest::makeMouseEvent (selector, { c.x, 30 }, {}, 2));
            else
                guitest::clickMouse (selector, { c.x, 30 });

            EXPECT_TRUE (settledOn (c.to)) << c.from << " -> " << c.to << " at " << selector.getViewPositionX();
            EXPECT_EQ (selector.currentFrame, c.to);
            EXPECT_TRUE (reports.empty()) << c.from << " -> " << c.to;
        }
    }

    TEST_F (DisplaysSlideFixture, DragOfMoreThanHalfAFrameReportsOnceAndSnaps)
    {
        guitest::ignoreXErrors();
        guitest::ScopedOnDesktop onDesktop (selector);

        slowDrag ({ 90, 30 }, { 20, 30 }); // 70 pixels towards frame 1
        ASSERT_EQ (reports.size(), 1u);
        EXPECT_EQ (reports[0], 1);
        EXPECT_TRUE (settledOn (1)) << selector.getViewPositionX();

        // less than half a frame back: no report, and the strip returns to frame 1
        slowDrag ({ 20, 30 }, { 50, 30 });
        EXPECT_TRUE (settledOn (1)) << selector.getViewPositionX();
        EXPECT_EQ (reports.size(), 1u);
    }

    TEST_F (DisplaysSlideFixture, HostUpdateMovesWithoutReporting)
    {
        PluginUI ui;
        auto& s = *ui.slideSelectors.add (new ZelImageSlideSelector (guitest::makePictureStrip (5, 100, 60, false), 5));
        s.setComponentID ("sel");
        int reported = 0;
        s.onFrameChanged = [&] (int) { ++reported; };

        ui.Update ("sel", 0.5);
        EXPECT_EQ (s.currentFrame, 2);
        EXPECT_EQ (s.scrollTarget, 200);
        EXPECT_FALSE (s.reportPending);
        EXPECT_TRUE (s.isSnapTimerRunning());
        EXPECT_TRUE (guitest::pumpUntil ([&] { return s.getViewPositionX() == 200 && ! s.animator.isAnimating(); }, snapWaitMs));

        guitest::pumpUntil ([&] { return ! s.isSnapTimerRunning(); }, snapWaitMs);
        ui.Update ("sel", 0.5); // the same index again: nothing happens
        EXPECT_FALSE (s.isSnapTimerRunning());
        EXPECT_EQ (reported, 0);

        // values off the 0..1 scale stay on the strip
        for (const auto& [value, frame] : { std::pair { 1.0e9, 4 }, std::pair { -3.0, 0 }, std::pair { 1.5, 4 } })
        {
            ui.Update ("sel", value);
            EXPECT_EQ (s.currentFrame, frame) << value;
            EXPECT_EQ (s.scrollTarget, frame * 100) << value;
        }
        EXPECT_EQ (reported, 0);
    }

    TEST_F (DisplaysSlideFixture, StripWithoutFramesCountsAsOneFrame)
    {
        ZelImageSlideSelector single (guitest::makePictureStrip (1, 100, 60, false), 0);
        EXPECT_EQ (single.frames, 1);
        EXPECT_EQ (single.getWidth(), 100);
        guitest::clickMouse (single, { 95, 30 });
        EXPECT_EQ (single.currentFrame, 0);

        ZelImageSlideSelector empty ({}, 5); // no picture: an empty selector, still usable
        EXPECT_EQ (empty.getWidth(), 0);
        guitest::snapshot (empty);
    }

    TEST_F (DisplaysSlideFixture, ArrowsShowOnlyWhereAStepIsPossible)
    {
        selector.showArrows = true;
        selector.arrowColour = juce::Colours::white;
        const auto white = juce::Colours::white;

        auto arrowPixels = [&] (juce::Rectangle<int> area)
        {
            return guitest::countPixelsCloseTo (guitest::snapshot (selector), white, area, 40);
        };

        showFrame (0);
        EXPECT_EQ (arrowPixels ({ 0, 0, 20, 60 }), 0);
        EXPECT_GT (arrowPixels ({ 80, 0, 20, 60 }), 20);

        showFrame (4);
        EXPECT_GT (arrowPixels ({ 0, 0, 20, 60 }), 20);
        EXPECT_EQ (arrowPixels ({ 80, 0, 20, 60 }), 0);
    }

    //==============================================================================
    struct DisplaysSlideReaderFixture : ::testing::Test
    {
        skintest::ScopedSkinResources resources;
        std::unique_ptr<PluginUI> ui;

        ZelImageSlideSelector* read (const juce::String& attributes)
        {
            resources.add ("strip_png", guitest::encodePng (guitest::makePictureStrip (5, 100, 60, false)));
            ui = std::make_unique<PluginUI>();
            ui->productCode = "TMB";
            ui->ParseXmlUI (skintest::skinWithParameters ("<Parameter ID=\"sel\" Label=\"Kit\" Type=\"ImgSlideSelector\" PosX=\"10\" "
                                                          "PosY=\"20\" Width=\"100\" Height=\"60\" Shadow=\"1\"><ImgSlideSelector "
                                                          + attributes + "/></Parameter>"));
            return ui->slideSelectors.isEmpty() ? nullptr : ui->slideSelectors[0];
        }
    };

    TEST_F (DisplaysSlideReaderFixture, ReportsFrameOverLastFrame)
    {
        auto* selector = read ("SlideImage=\"strip.png\" Frames=\"5\" ShowArrows=\"1\" ArrowColor=\"0xFF00FF00\"");
        ASSERT_NE (selector, nullptr);
        EXPECT_EQ (selector->getComponentID(), "sel");
        EXPECT_EQ (selector->getName(), "Kit");
        EXPECT_EQ (selector->getBounds(), juce::Rectangle<int> (10, 20, 100, 60));
        EXPECT_TRUE (selector->showArrows);
        EXPECT_EQ (selector->arrowColour, juce::Colour (0xff00ff00));
        EXPECT_EQ (ui->shadowers.size(), 0);
        EXPECT_EQ (ui->labels.size(), 0);

        skintest::Recorder recorder (*ui);
        for (auto frame : { 2, 3, 4, 0 })
        {
            selector->reportPending = true;
            selector->setViewPosition (frame * 100, 0);
        }

        ASSERT_EQ (recorder.reports.size(), 4u);
        EXPECT_EQ (recorder.reports[0].code, "TMB");
        EXPECT_EQ (recorder.reports[0].id, "sel");
        EXPECT_DOUBLE_EQ (recorder.reports[0].value, 0.5);
        EXPECT_DOUBLE_EQ (recorder.reports[1].value, 0.75);
        EXPECT_DOUBLE_EQ (recorder.reports[2].value, 1.0);
        EXPECT_DOUBLE_EQ (recorder.reports[3].value, 0.0);
    }

    TEST_F (DisplaysSlideReaderFixture, OneFrameReportsZeroAndMouseFalseLetsClicksThrough)
    {
        auto* selector = read ("SlideImage=\"strip.png\" Frames=\"1\" Mouse=\"false\"");
        ASSERT_NE (selector, nullptr);
        EXPECT_FALSE (selector->showArrows);
        bool self = true, children = true;
        selector->getInterceptsMouseClicks (self, children);
        EXPECT_FALSE (self || children);

        skintest::Recorder recorder (*ui);
        // The whole 500 pixels wide picture is one frame, so the 100 pixels wide view can still
        // be moved onto another "frame" position: it reports 0, not 0 / 0.
        selector->reportPending = true;
        selector->setViewPosition (100, 0);
        ASSERT_EQ (recorder.reports.size(), 1u);
        EXPECT_EQ (recorder.reports[0].value, 0.0);
    }

    TEST_F (DisplaysSlideReaderFixture, MissingPictureStillMakesASelector)
    {
        auto* selector = read ("SlideImage=\"none.png\"");
        ASSERT_NE (selector, nullptr);
        EXPECT_EQ (selector->frames, 1);
        EXPECT_EQ (selector->getBounds(), juce::Rectangle<int> (10, 20, 100, 60));
    }
}
