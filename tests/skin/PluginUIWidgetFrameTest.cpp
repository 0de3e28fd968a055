// The steps every skin widget shares: attribute forms, captions, shadows and the slider set-up.
#include "GuiTestSupport.h"
#include "PluginUITestSupport.h"
#include "PluginUI_Reader.h"

#include <gtest/gtest.h>

namespace
{
    // Wraps the attributes in a one-off element named E so the SkinReader helpers work on a real
    // XmlElement; the result is null when the text does not parse, which the test asserts against.
    std::unique_ptr<juce::XmlElement> element (const juce::String& attributes)
    {
        return juce::parseXML ("<E " + attributes + "/>");
    }

    // Finds a caption by the name the host gives captions, "label_for_" plus the widget's
    // identifier, scanning ui.labels in order and returning the first match or null.
    juce::Label* captionOf (PluginUI& ui, const juce::String& id)
    {
        for (auto* label : ui.labels)
            if (label->getComponentID() == "label_for_" + id)
                return label;
        return nullptr;
    }
}

// Pins the lenient number forms: leading digits count and the rest is dropped, so "12.7" gives 12,
// "  -3x" gives -3 and "10px" gives 10, while "abc" and a missing attribute both give zero.
TEST (PluginUIWidgetFrame, AttributeForms)
{
    auto e = element ("I1=\"12.7\" I2=\"  -3x\" I3=\"abc\" I4=\"10px\" D1=\" 2.5e1\" D2=\"x\" "
                      "B1=\" yes\" B2=\"True\" B3=\"on\" B4=\"\" B5=\"1\" "
                      "C1=\"0xFF000000\" C2=\"\" C3=\"#80ff0000\" C4=\"0x123456789\" Dup=\"first\"");
    ASSERT_NE (e, nullptr);
    const auto* x = e.get();

    EXPECT_EQ (SkinReader::integer (x, "I1"), 12);
    EXPECT_EQ (SkinReader::integer (x, "I2"), -3);
    EXPECT_EQ (SkinReader::integer (x, "I3"), 0);
    EXPECT_EQ (SkinReader::integer (x, "I4"), 10);
    EXPECT_EQ (SkinReader::integer (x, "absent"), 0);
    EXPECT_EQ (SkinReader::decimal (x, "D1"), 25.0);
    EXPECT_EQ (SkinReader::decimal (x, "D2"), 0.0);
    EXPECT_EQ (SkinReader::decimal (x, "absent", "15"), 15.0);

    // Only some spellings count as true: " yes" with its leading space, "True" and "1" do, "on"
    // does not; the default is used only when the attribute is missing.
    EXPECT_TRUE (SkinReader::boolean (x, "B1", false));
    EXPECT_TRUE (SkinReader::boolean (x, "B2", false));
    EXPECT_FALSE (SkinReader::boolean (x, "B3", true));
    EXPECT_FALSE (SkinReader::boolean (x, "B4", true)); // present but empty: not the default
    EXPECT_TRUE (SkinReader::boolean (x, "B5", false));
    EXPECT_TRUE (SkinReader::boolean (x, "absent", true));

    // Colours accept both the "0x" and "#" prefixes; C4 has nine hex digits and only the lower
    // eight are expected to be kept, so 0x123456789 reads as 0x23456789.
    EXPECT_EQ (SkinReader::colour (x, "C1"), juce::Colour (0xff000000));
    EXPECT_EQ (SkinReader::colour (x, "C2", "0xFFFFFFFF"), juce::Colour (0x00000000)); // empty: transparent
    EXPECT_EQ (SkinReader::colour (x, "C3"), juce::Colour (0x80ff0000));
    EXPECT_EQ (SkinReader::colour (x, "C4"), juce::Colour (0x23456789)); // the last eight digits
    EXPECT_EQ (SkinReader::colour (x, "absent", "0xFFFFFFFF"), juce::Colour (0xffffffff));

    EXPECT_EQ (SkinReader::text (x, "Dup"), "first");
    EXPECT_EQ (SkinReader::text (nullptr, "any", "fallback"), "fallback"); // no type element: defaults
}

// Captions follow the same attribute rules: a missing LabelColor gives white and a missing
// LabelSize gives 15, while an empty or zero LabelSize ends at a height of 0.1 instead of a
// zero-height font.
TEST (PluginUIWidgetFrame, CaptionColourAndSizeFollowTheAttributeForms)
{
    PluginUI ui;
    ui.ParseXmlUI (skintest::skinWithParameters (
        "<Parameter ID=\"absent\" Label=\"A\" Type=\"ComboBox\"/>"
        "<Parameter ID=\"empty\" Label=\"B\" LabelColor=\"\" LabelSize=\"\" Type=\"ComboBox\"/>"
        "<Parameter ID=\"sized\" Label=\"C\" LabelColor=\"0xFF00FF00\" LabelSize=\"12.5\" Type=\"ComboBox\"/>"
        "<Parameter ID=\"zero\" Label=\"D\" LabelSize=\"0\" Type=\"ComboBox\"/>"
        "<Parameter ID=\"px\" Label=\"E\" LabelSize=\"10px\" PosX=\"10px\" PosY=\"40\" Width=\"100\" Height=\"20\" Type=\"ComboBox\"/>"));

    auto* absent = captionOf (ui, "absent");
    auto* empty = captionOf (ui, "empty");
    auto* sized = captionOf (ui, "sized");
    auto* zero = captionOf (ui, "zero");
    auto* px = captionOf (ui, "px");
    ASSERT_TRUE (absent && empty && sized && zero && px);

    EXPECT_EQ (absent->findColour (juce::Label::textColourId), juce::Colour (0xffffffff));
    EXPECT_EQ (absent->getFont().getHeight(), 15.0f);
    EXPECT_EQ (empty->findColour (juce::Label::textColourId), juce::Colour (0x00000000));
    EXPECT_FLOAT_EQ (empty->getFont().getHeight(), 0.1f);
    EXPECT_EQ (sized->findColour (juce::Label::textColourId), juce::Colour (0xff00ff00));
    EXPECT_EQ (sized->getFont().getHeight(), 12.5f);
    EXPECT_FLOAT_EQ (zero->getFont().getHeight(), 0.1f);
    // "10px" reads as 10 for both the font size and PosX; the caption shows the Label text, and
    // its component name stays empty.
    EXPECT_EQ (px->getFont().getHeight(), 10.0f);
    EXPECT_EQ (px->getText(), "E");
    EXPECT_EQ (px->getName(), juce::String());

    // ui.panels[0] is the single page that skinWithParameters builds; onPage searches only that
    // page's direct children.
    auto* box = skintest::onPage (*ui.panels[0], "px");
    ASSERT_NE (box, nullptr);
    EXPECT_EQ (box->getPosition(), juce::Point<int> (10, 40)); // relative to the page
}

TEST (PluginUIWidgetFrame, CaptionGeometryLeftAndAbove)
{
    PluginUI ui;
    ui.ParseXmlUI (skintest::skinWithParameters (
        "<Parameter ID=\"left\" Label=\"Volume\" Type=\"ComboBox\" PosX=\"300\" PosY=\"50\" Width=\"120\" Height=\"24\">"
        "  <ComboBox LabelPosition=\"Left\"/></Parameter>"
        "<Parameter ID=\"narrow\" Label=\"A long caption text\" Type=\"ComboBox\" PosX=\"20\" PosY=\"90\" Width=\"120\" Height=\"24\">"
        "  <ComboBox LabelPosition=\"top\"/></Parameter>"
        "<Parameter ID=\"top\" Label=\"Pan\" LabelSize=\"20\" Type=\"ComboBox\" PosX=\"300\" PosY=\"200\" Width=\"120\" Height=\"24\"/>"));

    auto& page = *ui.panels[0];
    auto* leftBox = skintest::onPage (page, "left");
    auto* narrowBox = skintest::onPage (page, "narrow");
    auto* topBox = skintest::onPage (page, "top");
    auto* left = captionOf (ui, "left");
    auto* narrow = captionOf (ui, "narrow");
    auto* top = captionOf (ui, "top");
    ASSERT_TRUE (leftBox && narrowBox && topBox && left && narrow && top);

    // to the left: same top and height, ends at the widget's left edge, text plus borders wide
    EXPECT_EQ (left->getRight(), leftBox->getX());
    // The left caption shares the widget's top and height and ends exactly where the widget
    // starts.
    EXPECT_EQ (left->getY(), leftBox->getY());
    EXPECT_EQ (left->getHeight(), leftBox->getHeight());
    // The expected width is the font's measured text width plus 0.5, rounded, plus 10 for the
    // borders; a measured 40.2 gives roundToInt (40.7) = 41 and a caption 51 wide.
    const int textWidth = juce::roundToInt (left->getFont().getStringWidthFloat ("Volume") + 0.5f);
    EXPECT_EQ (left->getWidth(), textWidth + 10);

    // "top" in lower case is not "Top": to the left, and no wider than the widget's x
    EXPECT_EQ (narrow->getRight(), narrowBox->getX());
    // The widget sits at x 20, which leaves less room than the long caption needs, so the caption
    // starts at 0 and is cut to 20 wide instead of running off the page.
    EXPECT_EQ (narrow->getX(), 0);

    // above: the widget's left edge and width, font height + 2 + 6, ends at the widget's top
    EXPECT_EQ (top->getX(), topBox->getX());
    EXPECT_EQ (top->getWidth(), topBox->getWidth());
    EXPECT_EQ (top->getBottom(), topBox->getY());
    EXPECT_EQ (top->getHeight(), 2 + 6 + juce::roundToInt (20.0f + 0.5f));

    // the attachment follows the widget
    topBox->setTopLeftPosition (400, 300);
    // Moving the widget after parsing also moves its caption, so the caption stays attached and is
    // not placed only once: its bottom follows the new top of 300 and its x the new left of 400.
    EXPECT_EQ (top->getBottom(), 300);
    EXPECT_EQ (top->getX(), 400);
}

// The Shadow attribute is read as colour, radius and x and y offsets; fields that are left out are
// expected to be zero, and a widget with no Shadow gets no shadower, so three buttons give two.
TEST (PluginUIWidgetFrame, ShadowIsPlacedBehindItsWidget)
{
    PluginUI ui;
    ui.ParseXmlUI (skintest::skinWithParameters (
        "<Parameter ID=\"soft\" Type=\"TextButton\" PosX=\"100\" PosY=\"100\" Width=\"80\" Height=\"30\" Shadow=\"0x80000000,10,2,2\"/>"
        "<Parameter ID=\"hard\" Type=\"TextButton\" PosX=\"300\" PosY=\"100\" Width=\"80\" Height=\"30\" Shadow=\"0xFF000000\"/>"
        "<Parameter ID=\"none\" Type=\"TextButton\" PosX=\"500\" PosY=\"100\" Width=\"80\" Height=\"30\"/>"));

    ASSERT_EQ (ui.shadowers.size(), 2);
    auto& page = *ui.panels[0];
    auto* soft = ui.shadowers[0];
    auto* hard = ui.shadowers[1];

    // The shadower covers the widget shifted by the offset and grown by the radius on every side:
    // x = 100 + 2 - 10 = 92, and width = 80 + 2 * 10 = 100.
    EXPECT_EQ (soft->getBounds(), juce::Rectangle<int> (100 + 2 - 10, 100 + 2 - 10, 80 + 20, 30 + 20));
    EXPECT_EQ (soft->getShadow().radius, 10);
    EXPECT_EQ (soft->getShadow().colour, juce::Colour (0x80000000));
    EXPECT_EQ (soft->getShadow().offset, juce::Point<int> (2, 2));
    EXPECT_EQ (hard->getShadow().radius, 0);
    EXPECT_EQ (hard->getShadow().colour, juce::Colour (0xff000000));
    EXPECT_EQ (hard->getShadow().offset, juce::Point<int> (0, 0));

    // directly behind its widget
    EXPECT_EQ (page.getIndexOfChildComponent (soft) + 1, page.getIndexOfChildComponent (skintest::onPage (page, "soft")));
}

TEST (PluginUIWidgetFrame, SliderSetUpAndDegenerateRanges)
{
    PluginUI ui;
    ui.ParseXmlUI (skintest::skinWithParameters (
        "<Parameter ID=\"small\" Type=\"Slider\" Min=\"0\" Max=\"10\" Step=\"0.5\" Default=\"3.3\" Width=\"40\" Height=\"40\"/>"
        "<Parameter ID=\"wide\" Type=\"Slider\" Min=\"-1\" Max=\"1\" Default=\"5\" Width=\"200\" Height=\"60\"/>"
        "<Parameter ID=\"empty\" Type=\"Slider\" Width=\"100\" Height=\"20\"/>"
        "<Parameter ID=\"reversed\" Type=\"Slider\" Min=\"10\" Max=\"0\" Default=\"4\" Width=\"100\" Height=\"20\"/>"));

    ASSERT_EQ (ui.sliders.size(), 4);
    auto* small = ui.sliders[0];
    auto* wide = ui.sliders[1];
    auto* empty = ui.sliders[2];
    auto* reversed = ui.sliders[3];

    // Default 3.3 with Step 0.5 is expected to snap to 3.5, while the double-click value keeps the
    // unsnapped 3.3.
    EXPECT_EQ (small->getValue(), 3.5); // snapped to the interval
    // The drag sensitivity is expected to be 128 for a 40 by 40 slider and 200 for a 200 by 60
    // one.
    EXPECT_EQ (small->getMouseDragSensitivity(), 128);
    EXPECT_EQ (small->getDoubleClickReturnValue(), 3.3);
    // A Default of 5 above Max 1 is limited to 1 instead of leaving the slider outside its range.
    EXPECT_EQ (wide->getValue(), 1.0); // limited to the range
    EXPECT_EQ (wide->getMouseDragSensitivity(), 200);

    // Min = Max (both absent) would divide by zero: the slider gets a range of length 1
    EXPECT_EQ (empty->getMinimum(), 0.0);
    EXPECT_EQ (empty->getMaximum(), 1.0);
    EXPECT_TRUE (std::isfinite (empty->valueToProportionOfLength (empty->getValue())));
    // Min 10 with Max 0 is expected to become the range 0 to 10, and the Default of 4, which lies
    // inside it, is kept.
    EXPECT_EQ (reversed->getMinimum(), 0.0);
    EXPECT_EQ (reversed->getMaximum(), 10.0);
    EXPECT_EQ (reversed->getValue(), 4.0);
}
