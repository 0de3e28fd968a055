// The segmented level meter: its segments by level (pixel probes), reversed and rounded drawing,
// the peak hold counted in paints, the level for a value on both scales, and the reader's
// vuMeter branch with the host's updates.
#include "GuiTestSupport.h"
#include "PluginUITestSupport.h"
#include "PluginUI_Widgets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
    struct DisplaysMeterFixture : ::testing::Test
    {
        ZelVuMeter2 meter { 30 };

        // With a height of 100 and ten segments, each segment owns a 10-pixel slot; segment i from
        // the bottom covers rows 90 - 10i to 99 - 10i, so segment 0 is rows 90..99.
        DisplaysMeterFixture() { meter.setSize (20, 100); } // ten segments of 10 pixels

        // Each probe renders the meter afresh, so every call to at or segmentFromBottom counts as
        // one paint; the peak-hold test below depends on this.
        juce::Colour at (int x, int y) { return guitest::pixelAt (meter, x, y); }
        // the centre of segment i counted from the bottom
        juce::Colour segmentFromBottom (int i) { return at (10, 100 - i * 10 - 5); }
    };

    TEST_F (DisplaysMeterFixture, ConstructionGivesSevenGreenTwoYellowOneRed)
    {
        // A meter built with 30 gets ten segment colours: indices 0..6 green, 7..8 yellow and 9
        // red, with index 0 at the bottom.
        ASSERT_EQ (meter.segmentColours.size(), 10);
        EXPECT_EQ (meter.segmentColours[0], juce::Colours::green.withBrightness (0.7f));
        EXPECT_EQ (meter.segmentColours[6], juce::Colours::green.withBrightness (0.7f));
        EXPECT_EQ (meter.segmentColours[7], juce::Colours::yellow.withBrightness (0.8f));
        EXPECT_EQ (meter.segmentColours[9], juce::Colours::red); // brightness limited to 1
        EXPECT_EQ (meter.dbMin, -60.0f);
        EXPECT_EQ (meter.dbMax, 0.0f);
        EXPECT_EQ (meter.holdTicks, 25);
    }

    TEST_F (DisplaysMeterFixture, PixelProbesAtLevelsZeroHalfAndFull)
    {
        const auto black = juce::Colours::black;
        const auto green = meter.segmentColours[0];

        // Probes start at 1 and stop at 18 by 98, so the one-pixel outline is left out; the
        // outline itself is checked separately in column 0.
        meter.level = 0.0f; // only the background and the outline
        EXPECT_EQ (guitest::countPixelsDifferentFrom (guitest::snapshot (meter), black, { 1, 1, 18, 98 }, 2), 0);
        EXPECT_TRUE (guitest::coloursClose (at (0, 50), black.brighter (0.4f), 3)) << at (0, 50).toString();

        // 0.55 of ten segments is 5.5, so segments 0..4 are fully lit and segment 5 carries the
        // 0.5 remainder as opacity over the black background.
        meter.level = 0.55f; // segments 0..4 lit, segment 5 at half opacity, the rest dark
        EXPECT_TRUE (guitest::coloursClose (segmentFromBottom (0), green));
        EXPECT_TRUE (guitest::coloursClose (segmentFromBottom (4), green));
        EXPECT_TRUE (guitest::coloursClose (segmentFromBottom (5), black.interpolatedWith (green, 0.5f), 3))
            << segmentFromBottom (5).toString();
        EXPECT_TRUE (guitest::coloursClose (segmentFromBottom (6), black));
        // the 2-pixel gap at the top edge of a lit segment
        EXPECT_TRUE (guitest::coloursClose (at (10, 60), black, 3)) << at (10, 60).toString();

        meter.level = 1.0f;
        EXPECT_TRUE (guitest::coloursClose (segmentFromBottom (9), juce::Colours::red));
        EXPECT_TRUE (guitest::coloursClose (segmentFromBottom (8), meter.segmentColours[8]));
    }

    // Not a check: it writes pictures for a look by eye and runs only with
    // --gtest_also_run_disabled_tests.
    TEST_F (DisplaysMeterFixture, DISABLED_WritePictures)
    {
        meter.level = 0.55f;
        guitest::savePng (guitest::snapshot (meter), juce::File ("/tmp/h29a/meter.png"));
        meter.roundedStyle = true;
        meter.holdPeak = true;
        meter.level = 1.0f;
        // This unsaved paint at full level sets the held peak, so the rounded picture taken at
        // 0.35 also shows the held top segment.
        guitest::snapshot (meter);
        meter.level = 0.35f;
        guitest::savePng (guitest::snapshot (meter), juce::File ("/tmp/h29a/meter-round.png"));
    }

    TEST_F (DisplaysMeterFixture, ReversedFillsFromTheTop)
    {
        meter.reversed = true;
        // With reversed set, 0.2 lights two segments counted from the top: segment 0 in rows 0..9
        // and segment 1 in rows 10..19, leaving the bottom rows dark.
        meter.level = 0.2f;
        EXPECT_TRUE (guitest::coloursClose (at (10, 5), meter.segmentColours[0]));
        EXPECT_TRUE (guitest::coloursClose (at (10, 15), meter.segmentColours[1]));
        EXPECT_TRUE (guitest::coloursClose (at (10, 95), juce::Colours::black));
    }

    TEST_F (DisplaysMeterFixture, RoundedSegmentIsAnEllipseInsideItsSlot)
    {
        meter.roundedStyle = true;
        // The ellipse spans x 1..19 and y 90..98 with its centre at (10, 94). The corner point (1,
        // 91) falls outside the curve, and row 98 lies on its lower edge.
        meter.level = 0.1f; // segment 0: ellipse (1, 90, 18, 8)
        EXPECT_TRUE (guitest::coloursClose (at (10, 94), meter.segmentColours[0], 4));
        EXPECT_TRUE (guitest::coloursClose (at (1, 91), juce::Colours::black, 4)) << "corner outside the ellipse";
        EXPECT_TRUE (guitest::coloursClose (at (10, 98), juce::Colours::black, 4)) << "below the ellipse";
    }

    // Paints, after one paint at full level and then at level 0, in which the held top segment
    // still shows.
    int paintsShowingPeak (ZelVuMeter2& meter)
    {
        meter.holdPeak = true;
        meter.level = 1.0f;
        int shown = 0;

        // The first probe paints at full level and the level is then dropped to 0. Each later
        // paint counts only while the top segment stays red. The 1000 cap ends the loop if the
        // peak is never released.
        for (int paint = 0; paint < 1000; ++paint)
        {
            const bool red = guitest::coloursClose (guitest::pixelAt (meter, 10, 5), juce::Colours::red);
            meter.level = 0.0f;

            if (! red)
                break;
            ++shown;
        }

        return shown;
    }

    // The count is holdTicks + 1 because it includes the first paint at full level itself; with
    // holdTicks 30 that is 31 red paints.
    TEST_F (DisplaysMeterFixture, PeakIsHeldForHoldTicksPlusOnePaints)
    {
        for (auto ticks : { 30, 90, 300 })
        {
            // Each hold length gets a fresh meter, so a peak held from an earlier loop cannot add
            // to the count.
            ZelVuMeter2 m (30);
            m.setSize (20, 100);
            m.holdTicks = ticks;
            EXPECT_EQ (paintsShowingPeak (m), ticks + 1) << ticks;
        }
    }

    TEST_F (DisplaysMeterFixture, ZeroSegmentsPaintOnlyBackgroundAndOutline)
    {
        // After setSpecs (0, 0, 0) the meter has no segments, so at every level, with or without
        // the peak hold, the inside must stay entirely background.
        meter.setSpecs (0, 0, 0);
        meter.holdPeak = true;
        meter.backgroundColour = juce::Colours::darkblue;

        for (auto level : { 0.0f, 0.5f, 1.0f })
        {
            meter.level = level;
            const auto image = guitest::snapshot (meter);
            EXPECT_EQ (guitest::countPixelsDifferentFrom (image, juce::Colours::darkblue, { 1, 1, 18, 98 }, 2), 0) << level;
            // The outline in column 0 is the background colour made brighter by 0.4, as in the
            // black case above.
            EXPECT_TRUE (guitest::coloursClose (image.getPixelAt (0, 50), juce::Colours::darkblue.brighter (0.4f), 3));
        }
    }

    TEST_F (DisplaysMeterFixture, LevelForValueOnBothScales)
    {
        const auto nan = std::numeric_limits<double>::quiet_NaN();
        struct Case { bool linear; float dbMin, dbMax; double value; float level; };

        // On the dB scale the level is (20·log10 value - dbMin) / (dbMax - dbMin), held to 0..1.
        // For example, 0.1 is -20 dB and gives 40 / 60 = 2/3, while 0.0316227766 is -30 dB and
        // gives 0.5. Zero, negative and NaN values have no logarithm and give 0. On the linear
        // scale the value is used as it is, still held to 0..1.
        for (auto c : { Case { false, -60, 0, 0.1, 2.0f / 3.0f },
                        Case { false, -60, 0, 0.0316227766, 0.5f },
                        Case { false, -60, 0, 0.001, 0.0f },
                        Case { false, -60, 0, 0.0, 0.0f },
                        Case { false, -60, 0, -1.0, 0.0f },
                        Case { false, -60, 0, 2.0, 1.0f },
                        Case { false, -60, 0, nan, 0.0f },
                        Case { false, 0, 0, 0.5, 0.0f },   // empty range: no division by zero
                        Case { false, 0, 0, 1.0, 0.0f },
                        Case { true, 0, 0, 0.3, 0.3f },
                        Case { true, -60, 0, 1.5, 1.0f } })
        {
            meter.linearScale = c.linear;
            meter.dbMin = c.dbMin;
            meter.dbMax = c.dbMax;
            const auto level = meter.levelForValue (c.value);
            // Every case, including NaN and the empty 0..0 range, must give a finite level.
            EXPECT_TRUE (std::isfinite (level));
            EXPECT_NEAR (level, c.level, 1.0e-4) << c.value << " on " << c.dbMin << ".." << c.dbMax;
        }
    }

    //==============================================================================
    struct DisplaysMeterReaderFixture : ::testing::Test
    {
        // Each read replaces the PluginUI, so the reference it returns is valid only until the
        // next read.
        std::unique_ptr<PluginUI> ui;

        ZelVuMeter2& read (const juce::String& attributes)
        {
            ui = std::make_unique<PluginUI>();
            // The skin sets Shadow, a Label and a position. The tests then check that the Label
            // becomes the component name, and that no caption label or shadower is created.
            ui->ParseXmlUI (skintest::skinWithParameters ("<Parameter ID=\"m\" Label=\"Out\" Type=\"vuMeter\" PosX=\"5\" PosY=\"6\" "
                                                          "Width=\"20\" Height=\"100\" Shadow=\"1\"><vuMeter " + attributes + "/></Parameter>"));
            EXPECT_EQ (ui->vuMeters.size(), 1);
            return *ui->vuMeters[0];
        }
    };

    TEST_F (DisplaysMeterReaderFixture, HoldTimeInPaintsAndSegments)
    {
        struct Case { const char* attributes; int holdTicks; int segments; };

        // The cases expect holdTicks to be HoldTime times 30, kept between 30 and 300: 0, 1 and -4
        // give 30, 3 gives 90, and 25 (750) gives 300. The number of segments is the sum of Green,
        // Yellow and Red.
        for (auto c : { Case { "", 30, 0 },
                        Case { "HoldTime=\"0\" Green=\"3\"", 30, 3 },
                        Case { "HoldTime=\"1\"", 30, 0 },
                        Case { "HoldTime=\"3\" Green=\"2\" Yellow=\"1\" Red=\"1\"", 90, 4 },
                        Case { "HoldTime=\"25\"", 300, 0 },
                        Case { "HoldTime=\"-4\"", 30, 0 } })
        {
            auto& meter = read (c.attributes);
            EXPECT_EQ (meter.holdTicks, c.holdTicks) << c.attributes;
            EXPECT_EQ (meter.segmentColours.size(), c.segments) << c.attributes;
        }
    }

    TEST_F (DisplaysMeterReaderFixture, AttributesAndCommonSetUp)
    {
        // The flags take "true", "1" and "yes" as true.
        auto& meter = read ("Color=\"0xFF102030\" Green=\"7\" Yellow=\"2\" Red=\"1\" dbMin=\"-48\" dbMax=\"6\" LinearScale=\"true\" "
                            "Reversed=\"1\" HoldPeak=\"yes\" RoundedStyle=\"true\"");
        EXPECT_EQ (meter.backgroundColour, juce::Colour (0xff102030));
        EXPECT_EQ (meter.dbMin, -48.0f);
        EXPECT_EQ (meter.dbMax, 6.0f);
        EXPECT_TRUE (meter.linearScale && meter.reversed && meter.holdPeak && meter.roundedStyle);
        EXPECT_EQ (meter.getComponentID(), "m");
        EXPECT_EQ (meter.getName(), "Out");
        EXPECT_EQ (meter.getBounds(), juce::Rectangle<int> (5, 6, 20, 100));
        EXPECT_EQ (ui->shadowers.size(), 0);
        EXPECT_EQ (ui->labels.size(), 0);

        // This second read destroys the first PluginUI, so meter must not be used after this line.
        auto& plain = read ("");
        EXPECT_EQ (plain.backgroundColour, juce::Colours::transparentBlack);
        // With no dbMin or dbMax in the skin, both are 0, giving the empty range that
        // levelForValue maps to 0.
        EXPECT_EQ (plain.dbMin, 0.0f);
        EXPECT_EQ (plain.dbMax, 0.0f);
        EXPECT_FALSE (plain.linearScale || plain.reversed || plain.holdPeak || plain.roundedStyle);
    }

    TEST_F (DisplaysMeterReaderFixture, UpdateSetsLevelWithoutReporting)
    {
        auto& meter = read ("Green=\"10\" dbMin=\"-60\" dbMax=\"0\"");
        skintest::Recorder recorder (*ui);

        // Update runs the value through levelForValue on the skin's -60..0 range, so 0.1 gives
        // 2/3. Out-of-range values are clamped, and an unknown ID leaves the level as it was.
        ui->Update ("m", 0.1);
        EXPECT_NEAR (meter.level, 2.0f / 3.0f, 1.0e-4);
        ui->Update ("m", -0.5);
        EXPECT_EQ (meter.level, 0.0f);
        ui->Update ("m", 2.0);
        EXPECT_EQ (meter.level, 1.0f);
        ui->Update ("other", 0.1);
        EXPECT_EQ (meter.level, 1.0f);
        // Nothing is recorded, so setting a meter's level from the host sends no report back to
        // the host.
        EXPECT_TRUE (recorder.reports.empty());

        // A skin without a decibel range: the level stays 0 rather than NaN.
        auto& bare = read ("Green=\"10\"");
        ui->Update ("m", 0.5);
        EXPECT_EQ (bare.level, 0.0f);
        guitest::snapshot (bare); // and paints
    }
}

namespace
{
    //==============================================================================
    // The picture displays and the lamp from the skin: frame 0 whatever Default holds, a
    // missing needle strip or animation picture drops the widget, Frames 0 counts as one frame.
    struct DisplaysMeterPictureReaderFixture : ::testing::Test
    {
        skintest::ScopedSkinResources resources;
        std::unique_ptr<PluginUI> ui;

        // Pictures are registered under names like back_png, which the skin refers to as back.png.
        // The trailing LED with ID after shows whether reading continued past a dropped widget.
        void read (const juce::String& parameters)
        {
            resources.add ("back_png", guitest::encodePng (guitest::makeSolidPicture (40, 40, juce::Colours::white)));
            resources.add ("needle_png", guitest::encodePng (guitest::makePictureStrip (5, 40, 40)));
            resources.add ("strip_png", guitest::encodePng (guitest::makePictureStrip (4, 30, 30)));
            ui = std::make_unique<PluginUI>();
            ui->ParseXmlUI (skintest::skinWithParameters (parameters + "<Parameter ID=\"after\" Type=\"LED\"/>"));
        }
    };

    TEST_F (DisplaysMeterPictureReaderFixture, NeedleMeterAndAnimationStartAtFrameZero)
    {
        // Default is 1, yet both widgets must start at frame 0.
        read ("<Parameter ID=\"n\" Label=\"Needle\" Type=\"NeedleVuMeter\" Default=\"1\" PosX=\"1\" PosY=\"2\" Width=\"40\" Height=\"40\">"
              "<NeedleVuMeter BackgroundImage=\"back.png\" NeedleImage=\"needle.png\" Frames=\"5\"/></Parameter>"
              "<Parameter ID=\"a\" Label=\"Anim\" Type=\"ImgAnimation\" Default=\"1\" Width=\"30\" Height=\"30\">"
              "<ImgAnimation AnimationImage=\"strip.png\" Frames=\"4\"/></Parameter>");

        ASSERT_EQ (ui->needleVuMeters.size(), 1);
        auto& needle = *ui->needleVuMeters[0];
        EXPECT_EQ (needle.currentFrame, 0);
        EXPECT_EQ (needle.frames, 5);
        EXPECT_EQ (needle.getName(), "Needle");
        EXPECT_EQ (needle.getBounds(), juce::Rectangle<int> (1, 2, 40, 40));

        ASSERT_EQ (ui->animations.size(), 1);
        auto& animation = *ui->animations[0];
        EXPECT_EQ (animation.currentFrame, 0);
        EXPECT_EQ (animation.frames, 4);
        EXPECT_TRUE (guitest::coloursClose (guitest::pixelAt (animation, 15, 15), guitest::frameColour (0)));

        // The frame is the value times (frames - 1): 1.0 on four frames gives frame 3, and 0.5 on
        // five frames gives frame 2.
        ui->Update ("a", 1.0);
        EXPECT_EQ (animation.currentFrame, 3);
        ui->Update ("n", 0.5);
        EXPECT_EQ (needle.currentFrame, 2);
        EXPECT_EQ (ui->labels.size(), 0);
    }

    TEST_F (DisplaysMeterPictureReaderFixture, MissingRequiredPicturesDropTheWidget)
    {
        // none.png is not among the resources, and the animation has no AnimationImage at all.
        read ("<Parameter ID=\"n\" Type=\"NeedleVuMeter\"><NeedleVuMeter BackgroundImage=\"back.png\" NeedleImage=\"none.png\" Frames=\"5\"/></Parameter>"
              "<Parameter ID=\"a\" Type=\"ImgAnimation\"><ImgAnimation Frames=\"4\"/></Parameter>");
        EXPECT_EQ (ui->needleVuMeters.size(), 0);
        EXPECT_EQ (ui->animations.size(), 0);
        EXPECT_EQ (ui->leds.size(), 1); // reading went on
        // The panel holds only the LED, so neither dropped widget was added as a child.
        EXPECT_EQ (ui->panels[0]->getNumChildComponents(), 1);
    }

    TEST_F (DisplaysMeterPictureReaderFixture, FramesZeroCountsAsOne)
    {
        // No Frames attribute is given, so the count falls back to one frame.
        read ("<Parameter ID=\"n\" Type=\"NeedleVuMeter\" Width=\"40\" Height=\"40\"><NeedleVuMeter NeedleImage=\"needle.png\"/></Parameter>"
              "<Parameter ID=\"a\" Type=\"ImgAnimation\" Width=\"30\" Height=\"30\"><ImgAnimation AnimationImage=\"strip.png\"/></Parameter>");
        ASSERT_EQ (ui->needleVuMeters.size(), 1);
        ASSERT_EQ (ui->animations.size(), 1);
        EXPECT_EQ (ui->needleVuMeters[0]->frames, 1);
        EXPECT_EQ (ui->animations[0]->frames, 1);
        // With one frame, any value maps to frame 0 (0.7 × 0 = 0); the snapshots then check that
        // single-frame widgets paint.
        ui->Update ("n", 0.7);
        ui->Update ("a", 0.7);
        EXPECT_EQ (ui->animations[0]->currentFrame, 0);
        guitest::snapshot (*ui->needleVuMeters[0]);
        guitest::snapshot (*ui->animations[0]);
    }

    TEST_F (DisplaysMeterPictureReaderFixture, LedTakesItsColour)
    {
        read ("<Parameter ID=\"led\" Label=\"Lamp\" Type=\"LED\" PosX=\"3\" PosY=\"4\" Width=\"16\" Height=\"16\" Shadow=\"1\"><LED Color=\"0xFF00FF00\"/></Parameter>");
        // The second LED is the trailing after, which has no LED element and so keeps a
        // transparent colour.
        ASSERT_EQ (ui->leds.size(), 2);
        EXPECT_EQ (ui->leds[0]->colour, juce::Colour (0xff00ff00));
        EXPECT_EQ (ui->leds[0]->getName(), "Lamp");
        EXPECT_EQ (ui->leds[0]->getBounds(), juce::Rectangle<int> (3, 4, 16, 16));
        EXPECT_EQ (ui->leds[1]->colour, juce::Colours::transparentBlack); // no Color
        EXPECT_EQ (ui->shadowers.size(), 0);
    }

    // A skin with every display, pad and list type, read, painted and destroyed: under
    // AddressSanitizer any use of a deleted widget shows here.
    TEST_F (DisplaysMeterPictureReaderFixture, SkinWithEveryDisplayTypeReadsPaintsAndDestroys)
    {
        // These extra pictures are for the pad's knob and the slide selector's strip, on top of
        // those read adds.
        resources.add ("knob_png", guitest::encodePng (guitest::makeSolidPicture (10, 10, juce::Colours::orange)));
        resources.add ("slide_png", guitest::encodePng (guitest::makePictureStrip (3, 30, 20, false)));
        read ("<Parameter ID=\"t\" Type=\"TableList\" Width=\"100\" Height=\"60\"><TableList HeaderHeight=\"20\" RowHeight=\"18\">"
              "<Column Title=\"A\" Width=\"50\"/></TableList></Parameter>"
              "<Parameter ID=\"p\" Type=\"PadXY\" Width=\"60\" Height=\"60\"><PadXY BackgroundImage=\"back.png\" KnobImage=\"knob.png\" "
              "ParameterID_X=\"x\" ParameterID_Y=\"y\"/></Parameter>"
              "<Parameter ID=\"s\" Type=\"ImgSlideSelector\" Width=\"30\" Height=\"20\"><ImgSlideSelector SlideImage=\"slide.png\" Frames=\"3\" ShowArrows=\"1\"/></Parameter>"
              "<Parameter ID=\"n\" Type=\"NeedleVuMeter\" Width=\"40\" Height=\"40\"><NeedleVuMeter NeedleImage=\"needle.png\" Frames=\"5\"/></Parameter>"
              "<Parameter ID=\"v\" Type=\"vuMeter\" Width=\"10\" Height=\"50\"><vuMeter Green=\"3\" HoldPeak=\"1\"/></Parameter>"
              "<Parameter ID=\"a\" Type=\"ImgAnimation\" Width=\"30\" Height=\"30\"><ImgAnimation AnimationImage=\"strip.png\" Frames=\"4\"/></Parameter>"
              "<Parameter ID=\"k\" Type=\"Keyboard\" Width=\"300\" Height=\"60\"><Keyboard StartNote=\"48\" EndNote=\"72\"/></Parameter>");

        EXPECT_EQ (ui->tableLists.size(), 1);
        EXPECT_EQ (ui->padsXY.size(), 1);
        EXPECT_EQ (ui->slideSelectors.size(), 1);
        EXPECT_EQ (ui->needleVuMeters.size(), 1);
        EXPECT_EQ (ui->vuMeters.size(), 1);
        EXPECT_EQ (ui->animations.size(), 1);
        EXPECT_EQ (ui->keyboards.size(), 1);
        EXPECT_EQ (ui->leds.size(), 1);

        ui->setSize (400, 300);
        // Every updatable display gets a value, including the LED and the picture widgets, before
        // they are painted.
        for (auto id : { "p", "s", "n", "v", "a", "after" })
            ui->Update (id, 0.5);

        guitest::ignoreXErrors();
        {
            // The block removes the host from the desktop before the PluginUI is destroyed.
            guitest::ScopedOnDesktop onDesktop (*ui);
            guitest::snapshot (*ui);
            guitest::pumpMessages (100); // the selector's snap timer and glide run
        }

        // Destroying the PluginUI deletes every widget while timers such as the selector's may
        // still be pending.
        ui.reset();
        guitest::pumpMessages (400); // nothing fires into the deleted widgets
    }
}
