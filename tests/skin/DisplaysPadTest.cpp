// The XY pad: knob placement by value and by mouse, the reports of a press, drag and release, a
// pad without travel, its painting, and the reader's PadXY branch with its two reports.
#include "GuiTestSupport.h"
#include "PluginUITestSupport.h"
#include "PluginUI_Widgets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

namespace
{
    struct DisplaysPadFixture : ::testing::Test
    {
        // 200 x 200, margins 10, a 20 x 20 knob: the travel is 160 pixels on each axis
        ZelPadXY pad { guitest::makeSolidPicture (200, 200, juce::Colours::darkgrey),
                       guitest::makeSolidPicture (20, 20, juce::Colours::orange), 10, 10 };
        std::vector<std::pair<float, float>> reports;

        DisplaysPadFixture()
        {
            // The pad's travel follows its component size, so this setSize gives 200 - 2 * 10 - 20
            // = 160 pixels on each axis.
            pad.setSize (200, 200);
            // Every report lands in reports as an (x, y) pair in call order, which the tests then
            // count and index.
            pad.onValueChange = [this] (float x, float y) { reports.emplace_back (x, y); };
        }
    };

    TEST_F (DisplaysPadFixture, ConstructionPutsTheKnobAtTheMargins)
    {
        EXPECT_EQ (pad.knobX, 10);
        EXPECT_EQ (pad.knobY, 10);
        EXPECT_EQ (pad.knobWidth, 20);
        EXPECT_EQ (pad.knobHeight, 20);
        EXPECT_EQ (pad.valueX, 0.0f);
    }

    TEST_F (DisplaysPadFixture, KnobPositionsAndReports)
    {
        struct Case { juce::Point<float> click; int knobX, knobY; float x, y; };

        // The click centres the knob. (100, 60) puts knobX at 100 - 10 = 90, so valueX is (90 -
        // 10) / 160 = 0.5, and knobY at 50, so valueY is 40 / 160 = 0.25. Clicks off the pad, such
        // as (500, -40), clamp the knob to 10..170.
        for (auto c : { Case { { 0, 0 }, 10, 10, 0.0f, 0.0f },
                        Case { { 199, 199 }, 170, 170, 1.0f, 1.0f },
                        Case { { 100, 60 }, 90, 50, 0.5f, 0.25f },
                        Case { { 500, -40 }, 170, 10, 1.0f, 0.0f } })
        {
            // Cleared for each case so that exactly one report per press can be checked.
            reports.clear();
            guitest::pressMouse (pad, c.click);
            EXPECT_EQ (pad.knobX, c.knobX) << c.click.toString();
            EXPECT_EQ (pad.knobY, c.knobY) << c.click.toString();
            ASSERT_EQ (reports.size(), 1u);
            EXPECT_FLOAT_EQ (reports[0].first, c.x);
            EXPECT_FLOAT_EQ (reports[0].second, c.y);
        }
    }

    TEST_F (DisplaysPadFixture, SetValuePlacesTheKnobWithoutReporting)
    {
        // 0.5 of the 160-pixel travel puts the knob 80 pixels past the margin, at 90.
        pad.setValue (0.5f, 0.5f);
        EXPECT_EQ (pad.knobX, 90);
        EXPECT_EQ (pad.knobY, 90);
        pad.setValue (1.0f, 0.25f);
        EXPECT_EQ (pad.knobX, 170);
        EXPECT_EQ (pad.knobY, 50);
        EXPECT_FLOAT_EQ (pad.valueY, 0.25f);
        EXPECT_TRUE (reports.empty());
    }

    TEST_F (DisplaysPadFixture, EveryMouseEventOfADragReports)
    {
        // The press puts the knob at the margin and reports 0, the first of four reports.
        guitest::pressMouse (pad, { 20, 20 });
        // Each drag passes the press point and the current point. (60, 20) centres the knob at 50,
        // so x reports (50 - 10) / 160.
        guitest::dragMouse (pad, { 20, 20 }, { 60, 20 });
        guitest::dragMouse (pad, { 20, 20 }, { 100, 20 });
        // The release reports too. Its y of 100 centres the knob at 90, which gives 0.5 on the y
        // axis.
        guitest::releaseMouse (pad, { 100, 100 }, juce::ModifierKeys::leftButtonModifier, true, { 20, 20 });

        ASSERT_EQ (reports.size(), 4u);
        EXPECT_FLOAT_EQ (reports[1].first, 40.0f / 160.0f);
        EXPECT_FLOAT_EQ (reports[2].first, 0.5f);
        EXPECT_FLOAT_EQ (reports[3].second, 0.5f);
    }

    TEST_F (DisplaysPadFixture, NoTravelGivesZero)
    {
        // 20 x 20 leaves negative travel, 40 x 40 exactly none and 0 x 0 no size at all. In each
        // case a press must report 0, never a negative value.
        for (auto size : { juce::Point<int> (20, 20), juce::Point<int> (40, 40), juce::Point<int> (0, 0) })
        {
            pad.setSize (size.x, size.y); // 3 * 10 + 20 / 2 = 40 pixels leave no travel
            reports.clear();
            guitest::pressMouse (pad, { 30, 30 });
            ASSERT_EQ (reports.size(), 1u);
            EXPECT_EQ (reports[0].first, 0.0f) << size.toString();
            EXPECT_EQ (reports[0].second, 0.0f) << size.toString();
        }
    }

    TEST_F (DisplaysPadFixture, PaintsBackgroundThenKnobUnscaled)
    {
        // At 0.5 the knob covers pixels 90 to 109, so the probes at 90 and 109 fall on its
        // corners, 111 lies just past it and (5, 5) inside the margin.
        pad.setValue (0.5f, 0.5f);
        EXPECT_TRUE (guitest::coloursClose (guitest::pixelAt (pad, 5, 5), juce::Colours::darkgrey));
        EXPECT_TRUE (guitest::coloursClose (guitest::pixelAt (pad, 90, 90), juce::Colours::orange));
        EXPECT_TRUE (guitest::coloursClose (guitest::pixelAt (pad, 109, 109), juce::Colours::orange));
        // Darkgrey at 111 shows the knob is drawn at its 20 x 20 picture size and not stretched.
        EXPECT_TRUE (guitest::coloursClose (guitest::pixelAt (pad, 111, 111), juce::Colours::darkgrey));
    }

    //==============================================================================
    struct DisplaysPadReaderFixture : ::testing::Test
    {
        skintest::ScopedSkinResources resources;
        std::unique_ptr<PluginUI> ui;

        // Each call registers both pictures, builds a new PluginUI and parses the pad Parameter
        // followed by an LED Parameter, so a test can see whether parsing goes on past the pad.
        void read (const juce::String& padAttributes)
        {
            resources.add ("back_png", guitest::encodePng (guitest::makeSolidPicture (200, 200, juce::Colours::darkgrey)));
            resources.add ("knob_png", guitest::encodePng (guitest::makeSolidPicture (20, 20, juce::Colours::orange)));
            ui = std::make_unique<PluginUI>();
            // Each host report carries this product code as its code.
            ui->productCode = "TMB";
            ui->ParseXmlUI (skintest::skinWithParameters ("<Parameter ID=\"pad\" Label=\"Pad\" Type=\"PadXY\" PosX=\"10\" PosY=\"10\" "
                                                          "Width=\"200\" Height=\"200\" Shadow=\"1\"><PadXY " + padAttributes
                                                          + "/></Parameter><Parameter ID=\"after\" Type=\"LED\" PosX=\"0\" PosY=\"0\" "
                                                            "Width=\"10\" Height=\"10\"/>"));
        }
    };

    TEST_F (DisplaysPadReaderFixture, ReportsXThenYUnderTheirIdentifiers)
    {
        read ("BackgroundImage=\"back.png\" KnobImage=\"knob.png\" MarginX=\"10\" MarginY=\"10\" "
              "ParameterID_X=\"cutoff\" ParameterID_Y=\"reso\"");
        ASSERT_EQ (ui->padsXY.size(), 1);
        auto& pad = *ui->padsXY[0];
        // The recorder collects what the UI reports to the host, with product code, identifier and
        // value for each report.
        skintest::Recorder recorder (*ui);

        EXPECT_EQ (pad.getComponentID(), "pad");
        EXPECT_EQ (pad.getName(), "Pad");
        EXPECT_EQ (pad.knobX, 90); // centred, and nothing reported
        EXPECT_EQ (pad.knobY, 90);
        EXPECT_TRUE (recorder.reports.empty());
        // The Parameter's Label and Shadow attributes give the pad no label and no shadower.
        EXPECT_EQ (ui->labels.size(), 0);
        EXPECT_EQ (ui->shadowers.size(), 0);

        // One press gives two reports: X under ParameterID_X first, then Y under ParameterID_Y.
        guitest::pressMouse (pad, { 0, 0 });
        ASSERT_EQ (recorder.reports.size(), 2u);
        EXPECT_EQ (recorder.reports[0].code, "TMB");
        EXPECT_EQ (recorder.reports[0].id, "cutoff");
        EXPECT_EQ (recorder.reports[0].value, 0.0);
        EXPECT_EQ (recorder.reports[1].id, "reso");
        EXPECT_EQ (recorder.reports[1].value, 0.0);

        guitest::pressMouse (pad, { 60, 140 }); // knob at (50, 130): 0.25, 0.75
        ASSERT_EQ (recorder.reports.size(), 4u);
        // The values follow from the knob position: (50 - 10) / 160 = 0.25 and (130 - 10) / 160 =
        // 0.75.
        EXPECT_DOUBLE_EQ (recorder.reports[2].value, 0.25);
        EXPECT_DOUBLE_EQ (recorder.reports[3].value, 0.75);

        ui->Update ("pad", 1.0); // pads are not updated by the host
        EXPECT_EQ (pad.knobX, 50);
    }

    TEST_F (DisplaysPadReaderFixture, MissingKnobLeavesNoTraceButMissingBackgroundDoesNot)
    {
        // A knob picture that does not load drops the pad entirely, leaving nothing in padsXY and
        // no component on the first panel.
        read ("BackgroundImage=\"back.png\" KnobImage=\"none.png\"");
        EXPECT_EQ (ui->padsXY.size(), 0);
        EXPECT_EQ (skintest::onPage (*ui->panels[0], "pad"), nullptr);
        EXPECT_EQ (ui->leds.size(), 1); // the next Parameter is read

        // The second read replaces ui. Without a background picture the pad is still built, but
        // its background image is invalid.
        read ("KnobImage=\"knob.png\"");
        ASSERT_EQ (ui->padsXY.size(), 1);
        EXPECT_FALSE (ui->padsXY[0]->backgroundImage.isValid());
    }
}
