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

        DisplaysMeterFixture() { meter.setSize (20, 100); } // ten segments of 10 pixels

        juce::Colour at (int x, int y) { return guitest::pixelAt (meter, x, y); }
        // the centre of segment i counted from the bottom
        juce::Colour segmentFromBottom (int i) { return at (10, 100 - i * 10 - 5); }
    };

    TEST_F (DisplaysMeterFixture, ConstructionGivesSevenGreenTwoYellowOneRed)
    {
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

        meter.level = 0.0f; // only the background and the outline
        EXPECT_EQ (guitest::countPixelsDifferentFrom (guitest::snapshot (meter), black, { 1, 1, 18, 98 }, 2), 0);
        EXPECT_TRUE (guitest::coloursClose (at (0, 50), black.brighter (0.4f), 3)) << at (0, 50).toString();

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

    TEST_F (DisplaysMeterFixture, ReversedFillsFromTheTop)
    {
        meter.reversed = true;
        meter.level = 0.2f;
        EXPECT_TRUE (guitest::coloursClose (at (10, 5), meter.segmentColours[0]));
        EXPECT_TRUE (guitest::coloursClose (at (10, 15), meter.segmentColours[1]));
        EXPECT_TRUE (guitest::coloursClose (at (10, 95), juce::Colours::black));
    }

    TEST_F (DisplaysMeterFixture, RoundedSegmentIsAnEllipseInsideItsSlot)
    {
        meter.roundedStyle = true;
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

    TEST_F (DisplaysMeterFixture, PeakIsHeldForHoldTicksPlusOnePaints)
    {
        for (auto ticks : { 30, 90, 300 })
        {
            ZelVuMeter2 m (30);
            m.setSize (20, 100);
            m.holdTicks = ticks;
            EXPECT_EQ (paintsShowingPeak (m), ticks + 1) << ticks;
        }
    }

    TEST_F (DisplaysMeterFixture, ZeroSegmentsPaintOnlyBackgroundAndOutline)
    {
        meter.setSpecs (0, 0, 0);
        meter.holdPeak = true;
        meter.backgroundColour = juce::Colours::darkblue;

        for (auto level : { 0.0f, 0.5f, 1.0f })
        {
            meter.level = level;
            const auto image = guitest::snapshot (meter);
            EXPECT_EQ (guitest::countPixelsDifferentFrom (image, juce::Colours::darkblue, { 1, 1, 18, 98 }, 2), 0) << level;
            EXPECT_TRUE (guitest::coloursClose (image.getPixelAt (0, 50), juce::Colours::darkblue.brighter (0.4f), 3));
        }
    }

    TEST_F (DisplaysMeterFixture, LevelForValueOnBothScales)
    {
        const auto nan = std::numeric_limits<double>::quiet_NaN();
        struct Case { bool linear; float dbMin, dbMax; double value; float level; };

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
            EXPECT_TRUE (std::isfinite (level));
            EXPECT_NEAR (level, c.level, 1.0e-4) << c.value << " on " << c.dbMin << ".." << c.dbMax;
        }
    }

    //==============================================================================
    struct DisplaysMeterReaderFixture : ::testing::Test
    {
        std::unique_ptr<PluginUI> ui;

        ZelVuMeter2& read (const juce::String& attributes)
        {
            ui = std::make_unique<PluginUI>();
            ui->ParseXmlUI (skintest::skinWithParameters ("<Parameter ID=\"m\" Label=\"Out\" Type=\"vuMeter\" PosX=\"5\" PosY=\"6\" "
                                                          "Width=\"20\" Height=\"100\" Shadow=\"1\"><vuMeter " + attributes + "/></Parameter>"));
            EXPECT_EQ (ui->vuMeters.size(), 1);
            return *ui->vuMeters[0];
        }
    };

    TEST_F (DisplaysMeterReaderFixture, HoldTimeInPaintsAndSegments)
    {
        struct Case { const char* attributes; int holdTicks; int segments; };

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

        auto& plain = read ("");
        EXPECT_EQ (plain.backgroundColour, juce::Colours::transparentBlack);
        EXPECT_EQ (plain.dbMin, 0.0f);
        EXPECT_EQ (plain.dbMax, 0.0f);
        EXPECT_FALSE (plain.linearScale || plain.reversed || plain.holdPeak || plain.roundedStyle);
    }

    TEST_F (DisplaysMeterReaderFixture, UpdateSetsLevelWithoutReporting)
    {
        auto& meter = read ("Green=\"10\" dbMin=\"-60\" dbMax=\"0\"");
        skintest::Recorder recorder (*ui);

        ui->Update ("m", 0.1);
        EXPECT_NEAR (meter.level, 2.0f / 3.0f, 1.0e-4);
        ui->Update ("m", -0.5);
        EXPECT_EQ (meter.level, 0.0f);
        ui->Update ("m", 2.0);
        EXPECT_EQ (meter.level, 1.0f);
        ui->Update ("other", 0.1);
        EXPECT_EQ (meter.level, 1.0f);
        EXPECT_TRUE (recorder.reports.empty());

        // A skin without a decibel range: the level stays 0 rather than NaN.
        auto& bare = read ("Green=\"10\"");
        ui->Update ("m", 0.5);
        EXPECT_EQ (bare.level, 0.0f);
        guitest::snapshot (bare); // and paints
    }
}
