// The skin types built on the framework's own widgets: Group, Slider, ComboBox, ToggleButton,
// RadioButton, TextButton, Label and TextEditor.
#include "GuiTestSupport.h"
#include "PluginUITestSupport.h"

#include <gtest/gtest.h>

namespace
{
    // Looks up the id on the first panel and casts it to T. The result is null when the id is
    // missing or the widget is of another type, so each caller checks it.
    template <typename T>
    T* find (PluginUI& ui, const juce::String& id)
    {
        return dynamic_cast<T*> (skintest::onPage (*ui.panels[0], id));
    }

    // A host on the desktop with the given widgets, for clicks through the real event path.
    struct ShownSkin
    {
        // The skin is parsed first so the widgets exist when the host goes on the desktop.
        // resized() then lays them out, so clicks land on placed widgets.
        explicit ShownSkin (const juce::String& parameters)
        {
            ui.ParseXmlUI (skintest::skinWithParameters (parameters));
            onDesktop = std::make_unique<guitest::ScopedOnDesktop> (ui);
            ui.resized();
        }

        void click (const juce::String& id, juce::Point<float> at = { 5.0f, 5.0f })
        {
            auto* widget = skintest::onPage (*ui.panels[0], id);
            // An ASSERT inside a void helper returns from click() only, so the test goes on and
            // fails later on the report counts.
            ASSERT_NE (widget, nullptr) << id;
            guitest::peerClick (*widget, at);
        }

        // Members are built in declaration order, so ui exists before the recorder that takes it.
        // They are destroyed in reverse order, so the host leaves the desktop before the recorder
        // and ui go away.
        PluginUI ui;
        skintest::Recorder recorder { ui };
        std::unique_ptr<guitest::ScopedOnDesktop> onDesktop;
    };
}

TEST (PluginUIFrameworkTypes, GroupTakesItsIdAsNameAndADarkerOutline)
{
    PluginUI ui;
    // The skin gives the group a Shadow attribute, which the count check below proves is not read.
    ui.ParseXmlUI (skintest::skinWithParameters (
        "<Parameter ID=\"grp\" Label=\"Drums\" Type=\"Group\" PosX=\"5\" PosY=\"6\" Width=\"100\" Height=\"50\" Shadow=\"0xFF000000,3,1,1\"/>"));
    auto* group = find<juce::GroupComponent> (ui, "grp");
    ASSERT_NE (group, nullptr);
    EXPECT_EQ (group->getName(), "grp");
    EXPECT_EQ (group->getText(), "Drums");
    EXPECT_EQ (group->getBounds(), juce::Rectangle<int> (5, 6, 100, 50));
    EXPECT_EQ (group->findColour (juce::GroupComponent::textColourId), juce::Colour (0xffffffff));
    // The outline is expected in a fixed grey, not the white used for the text.
    EXPECT_EQ (group->findColour (juce::GroupComponent::outlineColourId), juce::Colour (0xff8d8d8d));
    EXPECT_EQ (ui.shadowers.size(), 0); // a group reads no shadow
    EXPECT_EQ (ui.labels.size(), 0);
}

// There are three sliders: a horizontal one with a side caption, a vertical one whose LabelWidth
// and ShowLabel="Left" have no effect, and an IncDec one.
TEST (PluginUIFrameworkTypes, SliderStylesValueBoxAndCaption)
{
    PluginUI ui;
    ui.ParseXmlUI (skintest::skinWithParameters (
        "<Parameter ID=\"h\" Label=\"Gain\" Type=\"Slider\" PosX=\"100\" PosY=\"10\" Width=\"200\" Height=\"24\" Max=\"1\">"
        "  <Slider LabelWidth=\"60\"/></Parameter>"
        "<Parameter ID=\"v\" Label=\"Tone\" Type=\"Slider\" PosX=\"100\" PosY=\"100\" Width=\"30\" Height=\"150\" Max=\"1\" Step=\"0.1\">"
        "  <Slider Orientation=\"Vertical\" LabelWidth=\"60\" ShowLabel=\"Left\"/></Parameter>"
        "<Parameter ID=\"i\" Type=\"Slider\" PosX=\"400\" PosY=\"100\" Width=\"100\" Height=\"30\" Max=\"10\" Step=\"1\">"
        "  <Slider Orientation=\"IncDec\" ShowLabel=\"Top\"/></Parameter>"));

    auto* h = find<juce::Slider> (ui, "h");
    auto* v = find<juce::Slider> (ui, "v");
    auto* i = find<juce::Slider> (ui, "i");
    ASSERT_TRUE (h && v && i);

    EXPECT_EQ (h->getSliderStyle(), juce::Slider::LinearHorizontal);
    // The caption takes LabelWidth 60 from the left. The slider starts at 100 + 60 = 160 and keeps
    // 200 - 60 = 140 of the width, and the caption's right edge meets x 160.
    EXPECT_EQ (h->getBounds(), juce::Rectangle<int> (160, 10, 140, 24));
    EXPECT_EQ (h->getTextBoxPosition(), juce::Slider::TextBoxRight);
    EXPECT_EQ (h->getTextBoxWidth(), 40);
    EXPECT_TRUE (h->isTextBoxEditable());
    // With Max 1 and no Step, two decimals are shown. Step 0.1 on the vertical slider gives one.
    EXPECT_EQ (h->getNumDecimalPlacesToDisplay(), 2);
    EXPECT_EQ (h->getName(), "Gain");
    EXPECT_EQ (&h->getLookAndFeel(), &ui.lookAndFeel);
    EXPECT_EQ (h->findColour (juce::Slider::thumbColourId), juce::Colour (juce::Colours::white));

    EXPECT_EQ (v->getSliderStyle(), juce::Slider::LinearVertical);
    // The caption sits above this slider even though ShowLabel says Left; the check on labels[1]
    // confirms it.
    EXPECT_EQ (v->getBounds(), juce::Rectangle<int> (100, 100, 30, 150)); // LabelWidth ignored
    EXPECT_EQ (v->getTextBoxPosition(), juce::Slider::NoTextBox);
    EXPECT_EQ (v->getNumDecimalPlacesToDisplay(), 1);

    EXPECT_EQ (i->getSliderStyle(), juce::Slider::IncDecButtons);

    // every slider has a caption, even with an empty Label; a vertical one above it
    ASSERT_EQ (ui.labels.size(), 3);
    // Captions are stored in parse order: h, v, i.
    EXPECT_EQ (ui.labels[0]->getRight(), h->getX());
    EXPECT_EQ (ui.labels[1]->getBottom(), v->getY());
    EXPECT_EQ (ui.labels[2]->getBottom(), i->getY());
    EXPECT_EQ (ui.labels[2]->getText(), juce::String());
}

TEST (PluginUIFrameworkTypes, SliderDoubleClickReportsTheDefaultOnce)
{
    ShownSkin shown ("<Parameter ID=\"s\" Type=\"Slider\" PosX=\"100\" PosY=\"10\" Width=\"200\" Height=\"24\" Max=\"1\" Default=\"0.25\">"
                     "<Slider Orientation=\"Vertical\"/></Parameter>");
    auto* slider = find<juce::Slider> (shown.ui, "s");
    ASSERT_NE (slider, nullptr);
    // dontSendNotification moves the value without reporting, so the list stays empty before the
    // double click.
    slider->setValue (0.9, juce::dontSendNotification);
    EXPECT_TRUE (shown.recorder.reports.empty());

    guitest::peerDoubleClick (*slider, { 10.0f, 5.0f });
    // Pumping messages lets any asynchronous value change be delivered before the reports are
    // checked.
    guitest::pumpMessages (50);

    // the first click may move the value where it lands; the double click returns to Default
    ASSERT_FALSE (shown.recorder.reports.empty());
    EXPECT_EQ (shown.recorder.reports.back().value, 0.25);
    EXPECT_EQ (shown.recorder.reports.back().id, "s");
    // The default must be reported exactly once, even though a double click runs through two
    // presses.
    EXPECT_EQ (std::count_if (shown.recorder.reports.begin(), shown.recorder.reports.end(),
                              [] (auto& r) { return r.value == 0.25; }), 1);
}

TEST (PluginUIFrameworkTypes, ComboBoxItemsSelectionEditableAndReports)
{
    // The list is built to test item filtering. Only IDs 1, 2 and 17 are kept, while the ID 0
    // item, the "-" entry, the item without Text and the lowercase item element are dropped.
    // Default 2.9 selects ID 2, and the unusual Editable value still counts as editable.
    ShownSkin shown ("<Parameter ID=\"c\" Type=\"ComboBox\" PosX=\"100\" PosY=\"50\" Width=\"120\" Height=\"24\" Default=\"2.9\">"
                     "  <ComboBox Editable=\"isTRUEish\">"
                     "    <Item ID=\"1\" Text=\"One\"/><Item ID=\"0\" Text=\"Zero\"/><Item Text=\"-\"/>"
                     "    <Item ID=\"2\" Text=\"Two\"/><Item ID=\"3\"/><Item ID=\"17\" Text=\"Seventeen\"/><item ID=\"4\" Text=\"lower\"/>"
                     "  </ComboBox></Parameter>"
                     "<Parameter ID=\"d\" Type=\"ComboBox\" Default=\"5\" PosX=\"300\" PosY=\"50\" Width=\"50\" Height=\"20\"/>");
    auto* box = find<juce::ComboBox> (shown.ui, "c");
    auto* plain = find<juce::ComboBox> (shown.ui, "d");
    ASSERT_TRUE (box && plain);

    EXPECT_EQ (box->getNumItems(), 3);
    EXPECT_EQ (box->getItemId (0), 1);
    EXPECT_EQ (box->getItemId (1), 2);
    EXPECT_EQ (box->getItemId (2), 17);
    EXPECT_EQ (box->getSelectedId(), 2);
    EXPECT_TRUE (box->isTextEditable());
    EXPECT_FALSE (plain->isTextEditable());
    // Box "d" has Default 5 but no items, so nothing is selected and the ID is 0.
    EXPECT_EQ (plain->getSelectedId(), 0);
    EXPECT_EQ (&box->getLookAndFeel(), &shown.ui.lookAndFeel);
    // Selecting the Default while parsing reports nothing.
    EXPECT_TRUE (shown.recorder.reports.empty());

    // a caption even with an empty Label, above the box by default
    ASSERT_EQ (shown.ui.labels.size(), 2);
    EXPECT_EQ (shown.ui.labels[0]->getBottom(), box->getY());

    // A synchronous notification records the report before the next line checks it.
    box->setSelectedId (17, juce::sendNotificationSync); // as a pick from the list does
    ASSERT_EQ (shown.recorder.reports.size(), 1u);
    EXPECT_EQ (shown.recorder.reports[0].value, 17.0);
    EXPECT_EQ (shown.recorder.reports[0].id, "c");
}

TEST (PluginUIFrameworkTypes, ToggleAndTextButtonsReportTheirStateOnClick)
{
    ShownSkin shown ("<Parameter ID=\"t\" Label=\"Limiter\" Type=\"ToggleButton\" PosX=\"10\" PosY=\"10\" Width=\"100\" Height=\"24\" Default=\"0.5\"/>"
                     "<Parameter ID=\"b\" Label=\"Go\" Type=\"TextButton\" PosX=\"10\" PosY=\"50\" Width=\"100\" Height=\"24\" Default=\"1\"/>"
                     "<Parameter ID=\"c\" Label=\"Red\" Type=\"TextButton\" PosX=\"10\" PosY=\"90\" Width=\"100\" Height=\"24\">"
                     "  <TextButton Color=\"0xFFFF0000\"/></Parameter>");
    auto* toggle = find<juce::ToggleButton> (shown.ui, "t");
    auto* button = find<juce::TextButton> (shown.ui, "b");
    auto* red = find<juce::TextButton> (shown.ui, "c");
    ASSERT_TRUE (toggle && button && red);

    // Default 0.5 counts as on.
    EXPECT_TRUE (toggle->getToggleState()); // Default 0.5 starts on, without a report
    EXPECT_EQ (toggle->getButtonText(), "Limiter");
    EXPECT_EQ (toggle->getName(), "Limiter");
    EXPECT_FALSE (button->getToggleState());
    // Without a Color the text button body is fully transparent.
    EXPECT_EQ (button->findColour (juce::TextButton::buttonColourId), juce::Colour (0x00000000));
    EXPECT_EQ (red->findColour (juce::TextButton::buttonColourId), juce::Colour (0xffff0000));
    EXPECT_TRUE (shown.recorder.reports.empty());

    shown.click ("t");
    shown.click ("t");
    shown.click ("b");
    shown.click ("b");
    ASSERT_EQ (shown.recorder.reports.size(), 4u);
    // The toggle starts on, so the first click reports 0 and the second reports 1. The text button
    // does not stay on, so both of its clicks report 0 with the code "TMB".
    EXPECT_EQ (shown.recorder.reports[0].value, 0.0);
    EXPECT_EQ (shown.recorder.reports[1].value, 1.0);
    EXPECT_EQ (shown.recorder.reports[2].value, 0.0);
    EXPECT_EQ (shown.recorder.reports[3].value, 0.0);
    EXPECT_EQ (shown.recorder.reports[2].id, "b");
    EXPECT_EQ (shown.recorder.reports[2].code, "TMB");

    // the transparent body lets the page show through; the red one draws red
    EXPECT_GT (guitest::countPixelsCloseTo (guitest::snapshot (*red), juce::Colours::red, {}, 40), 100);
}

TEST (PluginUIFrameworkTypes, RadioButtonsGroupEdgesColoursAndReports)
{
    ShownSkin shown ("<Parameter ID=\"r1\" Label=\"A\" Type=\"RadioButton\" PosX=\"10\" PosY=\"10\" Width=\"50\" Height=\"24\" Default=\"1\">"
                     "  <RadioButton GroupID=\"7\" Edge=\"leftmost\" OffColor=\"0xFFFFFF00\" OnColor=\"0xFF000080\"/></Parameter>"
                     "<Parameter ID=\"r2\" Label=\"B\" Type=\"RadioButton\" PosX=\"60\" PosY=\"10\" Width=\"50\" Height=\"24\" Default=\"1\">"
                     "  <RadioButton GroupID=\"7\" Edge=\"Middle\"/></Parameter>"
                     "<Parameter ID=\"r3\" Label=\"C\" Type=\"RadioButton\" PosX=\"110\" PosY=\"10\" Width=\"50\" Height=\"24\">"
                     "  <RadioButton GroupID=\"7\" Edge=\"RIGHT\"/></Parameter>");
    auto* r1 = find<juce::TextButton> (shown.ui, "r1");
    auto* r2 = find<juce::TextButton> (shown.ui, "r2");
    auto* r3 = find<juce::TextButton> (shown.ui, "r3");
    ASSERT_TRUE (r1 && r2 && r3);

    // of two buttons of one group with Default > 0, the later stays on; nothing reported
    EXPECT_FALSE (r1->getToggleState());
    EXPECT_TRUE (r2->getToggleState());
    EXPECT_TRUE (shown.recorder.reports.empty());

    // Edge matching ignores case and accepts "leftmost". Left is joined on the right only, Middle
    // on both sides, and Right on the left only.
    EXPECT_FALSE (r1->isConnectedOnLeft());
    EXPECT_TRUE (r1->isConnectedOnRight());
    EXPECT_TRUE (r2->isConnectedOnLeft());
    EXPECT_TRUE (r2->isConnectedOnRight());
    EXPECT_TRUE (r3->isConnectedOnLeft());
    EXPECT_FALSE (r3->isConnectedOnRight());

    // OffColor becomes the body colour with black text, and OnColor becomes the body colour when
    // on, with white text.
    EXPECT_EQ (r1->findColour (juce::TextButton::buttonColourId), juce::Colour (0xffffff00));
    EXPECT_EQ (r1->findColour (juce::TextButton::textColourOffId), juce::Colour (0xff000000));
    EXPECT_EQ (r1->findColour (juce::TextButton::buttonOnColourId), juce::Colour (0xff000080));
    EXPECT_EQ (r1->findColour (juce::TextButton::textColourOnId), juce::Colour (0xffffffff));

    // Clicking r3 reports the button that goes off (r2, value 0) before the one that comes on (r3,
    // value 1).
    shown.click ("r3");
    ASSERT_EQ (shown.recorder.reports.size(), 2u);
    EXPECT_EQ (shown.recorder.reports[0].id, "r2");
    EXPECT_EQ (shown.recorder.reports[0].value, 0.0);
    EXPECT_EQ (shown.recorder.reports[1].id, "r3");
    EXPECT_EQ (shown.recorder.reports[1].value, 1.0);

    shown.click ("r3"); // already on: stays on and reports 1 again
    ASSERT_EQ (shown.recorder.reports.size(), 3u);
    EXPECT_EQ (shown.recorder.reports[2].value, 1.0);
    EXPECT_TRUE (r3->getToggleState());
}

TEST (PluginUIFrameworkTypes, LabelsTextIdsFontsAndClicks)
{
    // The first two labels have no ID. The first takes its text from a Caption holding spaces and
    // a tab, and the last two use the Mouse attribute to switch on clicks or not.
    ShownSkin shown ("<Parameter Type=\"Label\" PosX=\"10\" PosY=\"10\" Width=\"200\" Height=\"34\"><Label Color=\"0xFFFFFFFF\" Style=\"bold italic\"/>"
                     "  <Caption>  Vol\tume  </Caption></Parameter>"
                     "<Parameter Type=\"Label\" PosX=\"10\" PosY=\"50\" Width=\"200\" Height=\"10\">x</Parameter>"
                     "<Parameter ID=\"link\" Label=\"ignored\" Type=\"Label\" PosX=\"10\" PosY=\"100\" Width=\"200\" Height=\"24\">"
                     "  <Label Mouse=\"yes\" Color=\"0xFFFFFFFF\" Justify=\"isCenteredText\"/>Site</Parameter>"
                     "<Parameter ID=\"onword\" Type=\"Label\" PosX=\"10\" PosY=\"150\" Width=\"200\" Height=\"24\"><Label Mouse=\"on\"/>On</Parameter>");

    auto& labels = shown.ui.labels;
    ASSERT_EQ (labels.size(), 4);
    // Labels without an ID are named "_unnamed_label_N", counted only among unnamed labels. That
    // is why "link" and "onword" do not move the numbering.
    EXPECT_EQ (labels[0]->getComponentID(), "_unnamed_label_0");
    EXPECT_EQ (labels[1]->getComponentID(), "_unnamed_label_1");
    EXPECT_EQ (labels[0]->getName(), "_unnamed_label_0");
    // All whitespace in the caption is removed, including the tab inside the word.
    EXPECT_EQ (labels[0]->getText(), "Volume");
    // The font heights are fixed expectations: Height 34 gives 22.5 and Height 10 gives 6.
    EXPECT_EQ (labels[0]->getFont().getHeight(), 22.5f);
    EXPECT_TRUE (labels[0]->getFont().isBold());
    EXPECT_TRUE (labels[0]->getFont().isItalic());
    EXPECT_EQ (labels[1]->getFont().getHeight(), 6.0f);
    // With no Color the text colour is fully transparent.
    EXPECT_EQ (labels[1]->findColour (juce::Label::textColourId), juce::Colour (0x00000000)); // no Color: invisible
    // The element's content gives the text "Site", not the Label attribute.
    EXPECT_EQ (labels[2]->getText(), "Site");
    EXPECT_EQ (labels[2]->getJustificationType(), juce::Justification::centred);
    EXPECT_EQ (labels[0]->getJustificationType(), juce::Justification::centredLeft);

    // Mouse="yes" makes a ClickableLabel. Mouse="on" gives a plain label that passes all clicks
    // through, for itself and its children.
    EXPECT_NE (dynamic_cast<PluginUI::ClickableLabel*> (labels[2]), nullptr);
    EXPECT_EQ (dynamic_cast<PluginUI::ClickableLabel*> (labels[3]), nullptr);
    bool takesClicks = true, childrenTakeClicks = true;
    labels[3]->getInterceptsMouseClicks (takesClicks, childrenTakeClicks);
    EXPECT_FALSE (takesClicks);
    EXPECT_FALSE (childrenTakeClicks);

    // the text is drawn
    EXPECT_GT (guitest::countPixelsDifferentFrom (guitest::snapshot (*labels[0]), juce::Colour (0x00000000), {}, 8), 30);

    // a press on the link released outside it still reports once
    guitest::peerPress (*labels[2], { 5.0f, 5.0f });
    guitest::peerDrag (*labels[2], { 5.0f, 300.0f });
    guitest::peerRelease (*labels[2], { 5.0f, 300.0f });
    shown.click ("onword"); // not clickable: nothing
    ASSERT_EQ (shown.recorder.reports.size(), 1u);
    EXPECT_EQ (shown.recorder.reports[0].id, "link");
    EXPECT_EQ (shown.recorder.reports[0].value, 0.0);
}

TEST (PluginUIFrameworkTypes, TextEditorColourLinesAndReadOnly)
{
    PluginUI ui;
    // The first editor sets a Color, and the second sets ReadOnly="1" and gives no Color.
    ui.ParseXmlUI (skintest::skinWithParameters (
        "<Parameter ID=\"notes\" Label=\"N\" Type=\"TextEditor\" PosX=\"1\" PosY=\"2\" Width=\"300\" Height=\"100\">"
        "  <TextEditor Color=\"0xFF112233\"/></Parameter>"
        "<Parameter ID=\"fixed\" Type=\"TextEditor\" PosX=\"1\" PosY=\"200\" Width=\"300\" Height=\"100\"><TextEditor ReadOnly=\"1\"/></Parameter>"));
    ASSERT_EQ (ui.textEditors.size(), 2);
    auto* notes = ui.textEditors[0];
    auto* fixed = ui.textEditors[1];

    EXPECT_EQ (notes->getName(), "notes");
    EXPECT_EQ (notes->getComponentID(), "notes");
    EXPECT_EQ (notes->getBounds(), juce::Rectangle<int> (1, 2, 300, 100));
    EXPECT_EQ (notes->findColour (juce::TextEditor::backgroundColourId), juce::Colour (0xff112233));
    EXPECT_TRUE (notes->isMultiLine());
    EXPECT_TRUE (notes->getReturnKeyStartsNewLine());
    EXPECT_FALSE (notes->isReadOnly());
    // Without a Color the background is transparent. A read-only editor also does not start new
    // lines on Return.
    EXPECT_EQ (fixed->findColour (juce::TextEditor::backgroundColourId), juce::Colour (0x00000000));
    EXPECT_FALSE (fixed->getReturnKeyStartsNewLine());
    EXPECT_TRUE (fixed->isReadOnly());
    // Text editors get no caption, not even when they have a Label.
    EXPECT_EQ (ui.labels.size(), 0);
}
