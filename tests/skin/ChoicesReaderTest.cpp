// The skin reader's choice, button and text types built on the toolkit's own widgets:
// CustomComboBox, SlideMenu, RockerSwitch, TextField and HtmlView, plus the edge cases of the
// choices family as one table, and what the built widgets report.
#include "GuiTestSupport.h"
#include "PluginUITestSupport.h"
#include "PluginUI_Widgets.h"
#include "ZelRockerSwitch.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
    // Looks the ID up only on the first panel and downcasts it, so the result is null both when
    // nothing has that ID and when the component found is not a T.
    template <typename T>
    T* find (PluginUI& ui, const juce::String& id)
    {
        return dynamic_cast<T*> (skintest::onPage (*ui.panels[0], id));
    }

    // A widget's caption is a separate Label whose ID is "label_for_" followed by the widget's ID;
    // null means no caption was built for that widget.
    juce::Label* captionOf (PluginUI& ui, const juce::String& id)
    {
        return dynamic_cast<juce::Label*> (skintest::onPage (*ui.panels[0], "label_for_" + id));
    }

    // Every edge case of the family in one skin; the checks below read it back.
    const char* edgeSkin =
        "<Parameter ID=\"cmb10\" Type=\"CustomComboBox\" PosX=\"300\" PosY=\"0\" Width=\"100\" Height=\"10\"><CustomComboBox/></Parameter>"
        "<Parameter ID=\"cmb34\" Label=\"Program\" Type=\"CustomComboBox\" PosX=\"300\" PosY=\"20\" Width=\"100\" Height=\"34\"><CustomComboBox/></Parameter>"
        "<Parameter ID=\"cmbDefault\" Type=\"CustomComboBox\" Default=\"2.9\" PosX=\"300\" PosY=\"60\" Width=\"100\" Height=\"30\">"
        "  <CustomComboBox><Item ID=\"1\" Text=\"one\"/><Item ID=\"2\" Text=\"two\"/><Item ID=\"3\" Text=\"three\"/></CustomComboBox></Parameter>"
        "<Parameter ID=\"cmbZero\" Type=\"CustomComboBox\" PosX=\"300\" PosY=\"100\" Width=\"100\" Height=\"30\">"
        "  <CustomComboBox><Item ID=\"0\" Text=\"none\"/><Item ID=\"1\" Text=\"one\"/></CustomComboBox></Parameter>"
        "<Parameter ID=\"cmbDashes\" Label=\"Top?\" Type=\"CustomComboBox\" PosX=\"300\" PosY=\"140\" Width=\"100\" Height=\"30\">"
        "  <CustomComboBox LabelPosition=\"top\"><Item Text=\"-\"/><Item ID=\"4\" Text=\"--\"/></CustomComboBox></Parameter>"
        "<Parameter ID=\"frameworkDashes\" Type=\"ComboBox\" PosX=\"300\" PosY=\"180\" Width=\"100\" Height=\"30\">"
        "  <ComboBox><Item Text=\"-\"/><Item ID=\"4\" Text=\"four\"/></ComboBox></Parameter>"
        "<Parameter ID=\"radio\" Label=\"A\" Type=\"RadioButton\" Default=\"1\" PosX=\"10\" PosY=\"0\" Width=\"40\" Height=\"20\"><RadioButton GroupID=\"7\"/></Parameter>"
        "<Parameter ID=\"radio\" Label=\"B\" Type=\"RadioButton\" Default=\"1\" PosX=\"50\" PosY=\"0\" Width=\"40\" Height=\"20\"><RadioButton GroupID=\"7\"/></Parameter>"
        "<Parameter Type=\"Label\" PosX=\"10\" PosY=\"30\" Width=\"100\" Height=\"20\"><Label/>first</Parameter>"
        "<Parameter Type=\"Label\" PosX=\"10\" PosY=\"50\" Width=\"100\" Height=\"20\"><Label Mouse=\"yes\"/>second</Parameter>"
        "<Parameter ID=\"txt\" Label=\"Name\" Type=\"TextField\" PosX=\"10\" PosY=\"80\" Width=\"100\" Height=\"30\"><TextField LabelWidth=\"80\"/></Parameter>"
        "<Parameter ID=\"menu10\" Label=\"Menu\" Type=\"SlideMenu\" Width=\"200\" Height=\"300\">"
        "  <SlideMenu ItemSpacing=\"10\"><Item Text=\"--\"/><Item ID=\"3\" Text=\"Open\"/></SlideMenu></Parameter>"
        "<Parameter ID=\"menu80\" Type=\"SlideMenu\" Width=\"200\" Height=\"300\"><SlideMenu ItemHeight=\"30\" ItemSpacing=\"80\"/></Parameter>"
        "<Parameter ID=\"rockTop\" Label=\"Limiter\" Type=\"RockerSwitch\" PosX=\"10\" PosY=\"150\" Width=\"100\" Height=\"30\"><RockerSwitch Style=\"rounded\"/></Parameter>"
        "<Parameter ID=\"rockOval\" Label=\"Phase\" Type=\"RockerSwitch\" PosX=\"10\" PosY=\"220\" Width=\"100\" Height=\"30\">"
        "  <RockerSwitch Style=\"Oval\" LabelPosition=\"Left\" OnLabel=\"Yes\"/></Parameter>";
}

// The whole edge skin is parsed once with a Recorder attached, every widget is looked up, and then
// one table of named checks is run. A failing row prints its own description instead of stopping
// the test.
TEST (ChoicesReader, EdgeCasesOfTheFamily)
{
    PluginUI ui;
    // The recorder is attached before parsing so that any report sent while the widgets are built
    // would be caught by the final check.
    skintest::Recorder recorder (ui);
    ui.ParseXmlUI (skintest::skinWithParameters (edgeSkin));
    // One panel is required because find and captionOf only search panels[0].
    ASSERT_EQ (ui.panels.size(), 1);

    auto* cmb10 = find<ZelCustomComboBox> (ui, "cmb10");
    auto* cmb34 = find<ZelCustomComboBox> (ui, "cmb34");
    auto* cmbDefault = find<ZelCustomComboBox> (ui, "cmbDefault");
    auto* cmbZero = find<ZelCustomComboBox> (ui, "cmbZero");
    auto* cmbDashes = find<ZelCustomComboBox> (ui, "cmbDashes");
    auto* frameworkDashes = find<juce::ComboBox> (ui, "frameworkDashes");
    auto* textField = find<TextFieldWithLabel> (ui, "txt");
    auto* menu10 = find<ZelSlideMenu> (ui, "menu10");
    auto* menu80 = find<ZelSlideMenu> (ui, "menu80");
    auto* rockTop = find<ZelRockerSwitch> (ui, "rockTop");
    auto* rockOval = find<ZelRockerSwitch> (ui, "rockOval");
    // Every pointer must be non-null here, because the rows below dereference all of them while
    // the table is built.
    for (auto* c : std::initializer_list<juce::Component*> { cmb10, cmb34, cmbDefault, cmbZero, cmbDashes, frameworkDashes,
                                                             textField, menu10, menu80, rockTop, rockOval })
        ASSERT_NE (c, nullptr);

    // Both radio parameters share the ID "radio", so they are collected from ui.textButtons by
    // component ID instead of through find. The row below expects list order to be skin order:
    // radios[1] is B.
    juce::Array<juce::TextButton*> radios;
    for (auto* b : ui.textButtons)
        if (b->getComponentID() == "radio")
            radios.add (b);
    ASSERT_EQ (radios.size(), 2);

    // Labels: both unnamed ones count every label made before them, captions included (the
    // captions of cmb34, cmbDashes and frameworkDashes come first).
    juce::Label* first = nullptr;
    juce::Label* second = nullptr;
    // The two unnamed labels have no ID in the skin, so they are found by the text each one shows.
    for (auto* l : ui.labels)
    {
        if (l->getText() == "first") first = l;
        if (l->getText() == "second") second = l;
    }
    ASSERT_NE (first, nullptr);
    ASSERT_NE (second, nullptr);

    // Each row holds a description and a result that has already been computed; the description is
    // printed only when the result is false.
    struct Row { const char* what; bool holds; };
    // Every holds expression is evaluated as this array is built, before any EXPECT runs. For
    // example, the 34-high box gives max(34 - 4, 8) = 30, and 30 * 0.75 = 22.5. The TextField's
    // width is Width plus LabelWidth, 100 + 80 = 180. ItemSpacing 10 percent of the default item
    // height 30 gives 3.
    const Row rows[] = {
        { "a box 10 high gets a font of (max(10 - 4, 8)) * 0.75 = 6", cmb10->font.getHeight() == 6.0f },
        { "a box 34 high gets a font of 22.5", cmb34->font.getHeight() == 22.5f },
        { "Default 2.9 selects item 2", cmbDefault->selectedId == 2 && cmbDefault->shownText == "two" },
        { "Default 0 selects an item of ID 0", cmbZero->selectedId == 0 && cmbZero->shownText == "none" },
        { "a custom \"-\" without ID is a separator", cmbDashes->items.size() == 2 && cmbDashes->items[0]->isSeparator
                                                       && cmbDashes->items[0]->itemID == 0 },
        { "a custom \"--\" is an ordinary item", ! cmbDashes->items[1]->isSeparator && cmbDashes->items[1]->getText() == "--" },
        { "the framework box drops \"-\"", frameworkDashes->getNumItems() == 1 && frameworkDashes->getItemId (0) == 4 },
        { "a custom box without Label has no caption", captionOf (ui, "cmb10") == nullptr },
        { "a custom box's caption is on the left by default",
          captionOf (ui, "cmb34") != nullptr && captionOf (ui, "cmb34")->getBounds().getRight() == cmb34->getX()
              && captionOf (ui, "cmb34")->getY() == cmb34->getY() },
        { "LabelPosition \"top\" in lower case is on the left",
          captionOf (ui, "cmbDashes") != nullptr && captionOf (ui, "cmbDashes")->getBounds().getRight() == cmbDashes->getX() },
        { "of two radio defaults only the later is on", ! radios[0]->getToggleState() && radios[1]->getToggleState() },
        { "unnamed labels count all labels so far", first->getComponentID() == "_unnamed_label_3"
                                                     && second->getComponentID() == "_unnamed_label_4" },
        { "Mouse \"yes\" makes a clickable label", dynamic_cast<PluginUI::ClickableLabel*> (second) != nullptr
                                                   && dynamic_cast<PluginUI::ClickableLabel*> (first) == nullptr },
        { "a TextField of Width 100 and LabelWidth 80 is 180 wide at its place",
          textField->getBounds() == juce::Rectangle<int> (10, 80, 180, 30) },
        { "ItemSpacing 10 of 30 leaves 3 pixels", menu10->itemSpacing == 3 },
        { "ItemSpacing 80 is limited to 50 percent: 15 pixels", menu80->itemSpacing == 15 },
        { "a slide-menu \"--\" is a separator", dynamic_cast<ZelSlideMenu::MenuSeparator*> (menu10->items[0]) != nullptr },
        { "a rocker's caption stands above it by default",
          captionOf (ui, "rockTop") != nullptr && captionOf (ui, "rockTop")->getBottom() == rockTop->getY() },
        { "any other LabelPosition puts it on the left",
          captionOf (ui, "rockOval") != nullptr && captionOf (ui, "rockOval")->getRight() == rockOval->getX() },
        { "Style \"rounded\" gives radius 0, \"Oval\" 15", rockTop->cornerRadius == 0.0f && rockOval->cornerRadius == 15.0f },
        { "a rocker without texts shows ON and OFF", rockTop->onLabel == "ON" && rockTop->offLabel == "OFF"
                                                      && rockOval->onLabel == "Yes" },
    };

    // EXPECT rather than ASSERT, so the loop goes on and every failing row is listed in one run.
    for (const auto& row : rows)
        EXPECT_TRUE (row.holds) << row.what;

    // Radio defaults and a combo Default are applied while the widgets are built, yet none of this
    // may reach the host.
    EXPECT_TRUE (recorder.reports.empty()) << "building reports nothing";
}

// The same children go into a CustomComboBox and a SlideMenu. Only elements spelled exactly "Item"
// become items. Other spellings and other tags are skipped, and document order is kept.
TEST (ChoicesReader, OnlyChildrenNamedExactlyItemAreItemsOfACustomBoxAndASlideMenu)
{
    struct Case { const char* name; const char* children; std::vector<int> ids; };
    const Case cases[] = {
        { "three spellings, one of them exact",
          "<item ID=\"1\" Text=\"a\"/><Item ID=\"2\" Text=\"b\"/><ITEM ID=\"3\" Text=\"c\"/>", { 2 } },
        { "no exact spelling", "<item ID=\"1\" Text=\"a\"/><iTem ID=\"2\" Text=\"b\"/>", {} },
        { "exact items around other children, in document order",
          "<Item ID=\"4\" Text=\"d\"/><Items ID=\"5\" Text=\"e\"/><item ID=\"6\" Text=\"f\"/><Item ID=\"7\" Text=\"g\"/>", { 4, 7 } },
    };

    for (const auto& c : cases)
    {
        // The cases run inside one test, so each failure is tagged with its case name.
        SCOPED_TRACE (c.name);
        // A new PluginUI for each case keeps the widget lists from earlier cases out of the
        // counts.
        PluginUI ui;
        // The first literal is wrapped in juce::String so that each + appends text instead of
        // adding pointers. The literals that follow each other directly are joined by the
        // compiler.
        ui.ParseXmlUI (skintest::skinWithParameters (
            juce::String ("<Parameter ID=\"cmb\" Type=\"CustomComboBox\" PosX=\"0\" PosY=\"0\" Width=\"100\" Height=\"30\">"
                          "<CustomComboBox>") + c.children + "</CustomComboBox></Parameter>"
            "<Parameter ID=\"menu\" Type=\"SlideMenu\" Width=\"200\" Height=\"300\"><SlideMenu>" + c.children + "</SlideMenu></Parameter>"));
        ASSERT_EQ (ui.customComboBoxes.size(), 1);
        ASSERT_EQ (ui.slideMenus.size(), 1);

        std::vector<int> boxIds, menuIds;
        // Box items keep their ID in itemID. Slide-menu items carry it as their component ID
        // string, which getIntValue turns back into a number.
        for (auto* item : ui.customComboBoxes[0]->items)
            boxIds.push_back (item->itemID);
        for (auto* item : ui.slideMenus[0]->items)
            menuIds.push_back (item->getComponentID().getIntValue());

        EXPECT_EQ (boxIds, c.ids);
        EXPECT_EQ (menuIds, c.ids);
    }
}

// Each CustomComboBox attribute must reach the matching widget field or colour. The second box has
// no CustomComboBox child at all, and the test checks what such a box starts with.
TEST (ChoicesReader, CustomComboBoxAttributesReachTheWidget)
{
    PluginUI ui;
    ui.ParseXmlUI (skintest::skinWithParameters (
        "<Parameter ID=\"cmb\" Label=\"Prog\" Type=\"CustomComboBox\" Shadow=\"0x80000000,10,2,2\" PosX=\"200\" PosY=\"40\" Width=\"150\" Height=\"30\">"
        "  <CustomComboBox BackgroundColor=\"0xFF111111\" LabelBackgroundColor=\"0xFF222222\" TextColor=\"0xFFEEEEEE\""
        "     OutlineColor=\"\" AnimationTime=\"120ms\" DrawArrow=\"no\" ItemWidth=\"220\" ItemHeight=\"0\" ForceOpenBelow=\"yes\" MenuMode=\"true\">"
        "    <Item ID=\"1\" Text=\"a\"/><Item ID=\"2\" Text=\"b\"/></CustomComboBox></Parameter>"
        "<Parameter ID=\"plain\" Type=\"CustomComboBox\" PosX=\"0\" PosY=\"0\" Width=\"100\" Height=\"30\"/>"));

    ASSERT_EQ (ui.customComboBoxes.size(), 2);
    auto& box = *ui.customComboBoxes[0];
    EXPECT_EQ (box.getComponentID(), "cmb");
    EXPECT_EQ (box.getName(), "Prog");
    EXPECT_EQ (box.getBounds(), juce::Rectangle<int> (200, 40, 150, 30));
    // The text "120ms" comes out as 120, so a trailing unit does not stop the number being read.
    EXPECT_EQ (box.animationTime, 120);
    EXPECT_FALSE (box.drawArrow);
    EXPECT_TRUE (box.menuMode);
    EXPECT_TRUE (box.forceOpenBelow);
    EXPECT_EQ (box.itemWidth, 220);
    // ItemHeight 0 is stored as 0 rather than replaced by a default.
    EXPECT_EQ (box.itemHeight, 0);
    EXPECT_EQ (box.findColour (juce::ComboBox::backgroundColourId), juce::Colour (0xff111111));
    EXPECT_EQ (box.findColour (juce::Label::backgroundColourId), juce::Colour (0xff222222));
    EXPECT_EQ (box.findColour (juce::ComboBox::textColourId), juce::Colour (0xffeeeeee));
    // An empty OutlineColor sets no colour, so isColourSpecified stays false.
    EXPECT_FALSE (box.isColourSpecified (juce::ComboBox::outlineColourId)) << "an empty colour leaves the box's own";
    EXPECT_EQ (box.items[1]->findColour (juce::Label::textColourId), juce::Colour (0xffeeeeee)) << "items take TextColor";
    ASSERT_EQ (ui.shadowers.size(), 1);
    // The shadower is the box grown by the radius and moved by the offset. Shadow
    // "0x80000000,10,2,2" on (200, 40, 150, 30) gives x 200 - 10 + 2 = 192, y 40 - 10 + 2 = 32,
    // width 150 + 20 = 170 and height 30 + 20 = 50.
    EXPECT_EQ (ui.shadowers[0]->getBounds(), juce::Rectangle<int> (192, 32, 170, 50));

    auto& plain = *ui.customComboBoxes[1];
    // These are the values the parser leaves on a box that has no CustomComboBox element.
    EXPECT_EQ (plain.animationTime, 0);
    EXPECT_TRUE (plain.drawArrow);
    EXPECT_FALSE (plain.menuMode);
    EXPECT_EQ (plain.items.size(), 0);
}

// A value set through Update changes what the box shows without reporting. A pick made with the
// mouse reports once, with code "TMB", the parameter ID and the picked item's ID as its value.
TEST (ChoicesReader, CustomComboBoxReportsUserPicksButNeverUpdates)
{
    PluginUI ui;
    skintest::Recorder recorder (ui);
    ui.ParseXmlUI (skintest::skinWithParameters (
        "<Parameter ID=\"cmb_SelectProgram\" Type=\"CustomComboBox\" Default=\"1\" PosX=\"20\" PosY=\"20\" Width=\"200\" Height=\"30\">"
        "  <CustomComboBox AnimationTime=\"30\"><Item ID=\"1\" Text=\"one\"/><Item ID=\"5\" Text=\"five\"/></CustomComboBox></Parameter>"));
    // The UI is on the desktop for the rest of the test so the clicks below can reach it, and
    // resized lays the panels out first.
    guitest::ScopedOnDesktop onDesktop (ui);
    ui.resized();
    auto& box = *ui.customComboBoxes[0];

    ui.Update ("cmb_SelectProgram", 5.0, juce::sendNotification);
    EXPECT_EQ (box.shownText, "five");
    // Messages are pumped so that a report sent later, not at once, would still show up before the
    // check.
    guitest::pumpMessages (20);
    EXPECT_TRUE (recorder.reports.empty());

    guitest::peerClick (box, guitest::centreOf (box));
    // The item is clicked only once the drop-down is open and no animation is running, so its
    // position is final.
    ASSERT_TRUE (guitest::pumpUntil ([&] { return box.isOpen && ! juce::Desktop::getInstance().getAnimator().isAnimating(); }));
    guitest::peerClick (*box.items[0], guitest::centreOf (*box.items[0]));
    // The box's closing runs through the message loop, and the report is checked only after that
    // has been pumped.
    guitest::pumpMessages (80);

    ASSERT_EQ (recorder.reports.size(), 1u);
    EXPECT_EQ (recorder.reports[0].code, "TMB");
    EXPECT_EQ (recorder.reports[0].id, "cmb_SelectProgram");
    // The value is the item's ID 1 from items[0]. In this skin the ID and the position cannot be
    // told apart for that item, but items[1] has ID 5.
    EXPECT_EQ (recorder.reports[0].value, 1.0);

    ui.onValueChanged = nullptr; // a pick without a callback reports nowhere and does not crash
    guitest::peerClick (box, guitest::centreOf (box));
    ASSERT_TRUE (guitest::pumpUntil ([&] { return box.isOpen && ! juce::Desktop::getInstance().getAnimator().isAnimating(); }));
    guitest::peerClick (*box.items[1], guitest::centreOf (*box.items[1]));
    // The selection changes when the item is clicked, even though no callback is set.
    EXPECT_EQ (box.selectedId, 5);
    guitest::pumpMessages (80);
}

// The parsed SlideMenu starts hidden and is not wired to the host: its onItemClicked stays empty.
// Its own size and colour settings go to the inner panel.
TEST (ChoicesReader, SlideMenuIsBuiltHiddenOverTheWholeSurfaceAndTakesNoClicks)
{
    PluginUI ui;
    skintest::Recorder recorder (ui);
    ui.ParseXmlUI (skintest::skinWithParameters (
        "<Parameter ID=\"btn\" Label=\"Go\" Type=\"TextButton\" PosX=\"20\" PosY=\"20\" Width=\"80\" Height=\"30\"><TextButton Color=\"0xFF404040\"/></Parameter>"
        "<Parameter ID=\"menu\" Label=\"Actions\" Type=\"SlideMenu\" PosX=\"300\" PosY=\"300\" Width=\"250\" Height=\"400\">"
        "  <SlideMenu Color=\"0xFF336699\" ItemHeight=\"40\" AnimationTime=\"20\">"
        "    <Item ID=\"1\" Text=\"Open\" Shortcut=\"O\"/><Item Text=\"-\"/><Item Text=\"Save\"/></SlideMenu></Parameter>"));
    guitest::ScopedOnDesktop onDesktop (ui);
    ui.resized();

    ASSERT_EQ (ui.slideMenus.size(), 1);
    auto& menu = *ui.slideMenus[0];
    EXPECT_FALSE (menu.isVisible());
    EXPECT_EQ (menu.getParentComponent(), ui.panels[0]);
    EXPECT_EQ (menu.getComponentID(), "menu");
    EXPECT_EQ (menu.getName(), "Actions");
    // The menu itself covers the whole 1024 by 512 panel whatever PosX and PosY say. Width and
    // Height size the inner panel, which waits at x = -250, one panel width to the left and out of
    // sight.
    EXPECT_EQ (menu.getBounds(), juce::Rectangle<int> (0, 0, 1024, 512));
    EXPECT_EQ (menu.panel.title, "Actions");
    EXPECT_EQ (menu.menuColour, juce::Colour (0xff336699));
    EXPECT_EQ (menu.panel.colour, juce::Colour (0xff336699));
    EXPECT_EQ (menu.itemHeight, 40);
    EXPECT_EQ (menu.animationTime, 20);
    // The hidden panel sits at the panel's top edge (y 0), although the skin gives PosY 300.
    EXPECT_EQ (menu.panel.getBounds(), juce::Rectangle<int> (-250, 0, 250, 400));
    ASSERT_EQ (menu.items.size(), 3);
    // "Save" has no ID and gets "0". It is items[2] because the "-" separator counts as an item.
    EXPECT_EQ (menu.items[2]->getComponentID(), "0");
    // The cast is dereferenced directly; the first item must be a MenuLabel for the shortcut to be
    // read.
    EXPECT_EQ (dynamic_cast<ZelSlideMenu::MenuLabel*> (menu.items[0])->shortcut, "O");
    EXPECT_EQ (menu.onItemClicked, nullptr);

    auto* button = find<juce::TextButton> (ui, "btn");
    ASSERT_NE (button, nullptr);
    guitest::peerClick (*button, guitest::centreOf (*button));
    // The hidden menu does not catch the click, so the button underneath reports as usual.
    ASSERT_EQ (recorder.reports.size(), 1u) << "the closed menu lets the click through";
    EXPECT_EQ (recorder.reports[0].id, "btn");

    // Opened by its owner, it works and still reports nothing through the host.
    int picked = -1;
    // Only a callback set by the owner hears a pick; the host's recorder must stay at the button's
    // single report.
    menu.onItemClicked = [&picked] (int id) { picked = id; };
    menu.Show();
    ASSERT_TRUE (guitest::pumpUntil ([&] { return menu.panel.getBounds() == menu.shownBounds
                                                  && ! juce::Desktop::getInstance().getAnimator().isAnimating(); }));
    guitest::peerClick (*menu.items[0], guitest::centreOf (*menu.items[0]));
    // The callback receives the item's ID 1, and the menu hides itself after the pick.
    ASSERT_TRUE (guitest::pumpUntil ([&] { return picked == 1 && ! menu.isVisible(); }));
    EXPECT_EQ (recorder.reports.size(), 1u);
}

// Rocker attributes must reach the switch. The attribute BackTextColorgroundColor is the one that
// sets the text colour. A second rocker with no child element shows the defaults, and two clicks
// report off and then on.
TEST (ChoicesReader, RockerSwitchIsSetUpAndReportsItsState)
{
    PluginUI ui;
    skintest::Recorder recorder (ui);
    ui.ParseXmlUI (skintest::skinWithParameters (
        "<Parameter ID=\"btn_Limiter_OnOff\" Label=\"Limiter\" Type=\"RockerSwitch\" Default=\"1\" Shadow=\"0xFF000000,4,0,2\" PosX=\"100\" PosY=\"100\" Width=\"120\" Height=\"30\">"
        "  <RockerSwitch OnLabel=\"I\" OffLabel=\"O\" BackgroundColor=\"0xFF101010\" SwitchColor=\"0xFF00FF00\""
        "     BackTextColorgroundColor=\"0xFFFF0000\" Style=\"Rounded\" FullSize=\"true\"/></Parameter>"
        "<Parameter ID=\"plain\" Type=\"RockerSwitch\" PosX=\"100\" PosY=\"200\" Width=\"120\" Height=\"30\"/>"));
    guitest::ScopedOnDesktop onDesktop (ui);
    ui.resized();

    ASSERT_EQ (ui.toggleButtons.size(), 2);
    // Rockers are kept in ui.toggleButtons, so they are reached through a cast instead of a list
    // of their own.
    auto* rocker = dynamic_cast<ZelRockerSwitch*> (ui.toggleButtons[0]);
    ASSERT_NE (rocker, nullptr);
    EXPECT_TRUE (rocker->getToggleState());
    EXPECT_EQ (rocker->getName(), "Limiter");
    EXPECT_EQ (rocker->getBounds(), juce::Rectangle<int> (100, 100, 120, 30));
    EXPECT_EQ (rocker->onLabel, "I");
    EXPECT_EQ (rocker->offLabel, "O");
    EXPECT_EQ (rocker->backgroundColour, juce::Colour (0xff101010));
    EXPECT_EQ (rocker->switchColour, juce::Colour (0xff00ff00));
    EXPECT_EQ (rocker->findColour (juce::ToggleButton::textColourId), juce::Colour (0xffff0000));
    // Style "Rounded" with a capital R gives radius 7 on this 30-high switch, while lower-case
    // "rounded" gave 0 in the edge table.
    EXPECT_EQ (rocker->cornerRadius, 7.0f);
    EXPECT_TRUE (rocker->fullSize);
    ASSERT_EQ (ui.shadowers.size(), 1);
    // Same shadow rule as the combo box: (100, 100, 120, 30) with radius 4 and offset (0, 2) gives
    // x 96, y 98, width 128 and height 38.
    EXPECT_EQ (ui.shadowers[0]->getBounds(), juce::Rectangle<int> (96, 98, 128, 38));
    EXPECT_EQ (captionOf (ui, "plain"), nullptr) << "no Label, no caption";

    auto* plain = dynamic_cast<ZelRockerSwitch*> (ui.toggleButtons[1]);
    ASSERT_NE (plain, nullptr);
    EXPECT_FALSE (plain->getToggleState());
    EXPECT_EQ (plain->backgroundColour, juce::Colour (0x00000000));
    EXPECT_EQ (plain->switchColour, juce::Colour (0xffa0a0a0));
    EXPECT_EQ (plain->findColour (juce::ToggleButton::textColourId), juce::Colour (0xff000000));
    EXPECT_FALSE (plain->fullSize);

    EXPECT_TRUE (recorder.reports.empty());
    // Both clicks land at the same point, so the Default-on switch goes off and then back on. Each
    // change reports with the parameter ID: first 0, then 1.
    guitest::peerClick (*rocker, { 20.0f, 15.0f });
    guitest::peerClick (*rocker, { 20.0f, 15.0f });
    ASSERT_EQ (recorder.reports.size(), 2u);
    EXPECT_EQ (recorder.reports[0].id, "btn_Limiter_OnOff");
    EXPECT_EQ (recorder.reports[0].value, 0.0);
    EXPECT_EQ (recorder.reports[1].value, 1.0);
}

// A TextField takes its ID and its caption text but not its name. Without LabelWidth its width is
// exactly Width. Its Color is ignored, and typing reports nothing to the host.
TEST (ChoicesReader, TextFieldTakesItsIdentityAndReportsNothing)
{
    PluginUI ui;
    skintest::Recorder recorder (ui);
    ui.ParseXmlUI (skintest::skinWithParameters (
        "<Parameter ID=\"txt_Name\" Label=\"Name\" Type=\"TextField\" PosX=\"40\" PosY=\"60\" Width=\"200\" Height=\"30\"><TextField Color=\"0xFFFF0000\"/></Parameter>"));

    ASSERT_EQ (ui.textFields.size(), 1);
    auto& field = *ui.textFields[0];
    EXPECT_EQ (field.getComponentID(), "txt_Name");
    EXPECT_EQ (field.getName(), "") << "the component name is not Label";
    EXPECT_EQ (field.getBounds(), juce::Rectangle<int> (40, 60, 200, 30)) << "LabelWidth 0";
    EXPECT_EQ (field.label->getText(), "Name");
    EXPECT_EQ (field.editor->getText(), "");
    EXPECT_EQ (field.editor->findColour (juce::TextEditor::backgroundColourId), juce::Colour (0xff000000)) << "Color is not used";
    EXPECT_TRUE (field.isVisible());
    EXPECT_EQ (field.getParentComponent(), ui.panels[0]);

    // setText is called with its notification flag set, and messages are pumped afterwards, so
    // even a change that is announced must not reach the recorder.
    field.editor->setText ("typed", true);
    guitest::pumpMessages (20);
    EXPECT_TRUE (recorder.reports.empty());
}

// An HtmlView reads its src resource one byte per character and stops at the first zero byte. It
// finds "manual.html" under the resource name "manual_html". A missing resource, or one that is
// only a zero byte, leaves the text empty.
TEST (ChoicesReader, HtmlViewShowsItsResourceOneCharacterPerByte)
{
    skintest::ScopedSkinResources resources;
    // "Caf\xe9" in one byte per character, then a zero byte that ends the text
    const char page[] = "<p>Caf\xe9 au lait</p>\0<p>hidden</p>";
    resources.add ("manual_html", juce::MemoryBlock (page, sizeof (page) - 1));
    resources.add ("empty_html", juce::MemoryBlock ("\0", 1));

    PluginUI ui;
    ui.ParseXmlUI (skintest::skinWithParameters (
        "<Parameter ID=\"help\" Label=\"Help\" Type=\"HtmlView\" PosX=\"10\" PosY=\"20\" Width=\"400\" Height=\"300\">"
        "  <HtmlView src=\"manual.html\" Scroll=\"false\" Color=\"0xFF203040\"/></Parameter>"
        "<Parameter ID=\"mobile\" Type=\"HtmlView\" PosX=\"10\" PosY=\"20\" Width=\"400\" Height=\"300\"><HtmlView MobileStyle=\"true\" src=\"missing.html\"/></Parameter>"
        "<Parameter ID=\"blank\" Type=\"HtmlView\" PosX=\"10\" PosY=\"20\" Width=\"400\" Height=\"300\"><HtmlView src=\"empty.html\"/></Parameter>"));

    ASSERT_EQ (ui.htmlViews.size(), 3);
    auto& help = *ui.htmlViews[0];
    EXPECT_EQ (help.getComponentID(), "help");
    EXPECT_EQ (help.getName(), "") << "no name is set";
    EXPECT_EQ (help.getBounds(), juce::Rectangle<int> (10, 20, 400, 300));
    // The one-byte character stored in the resource must appear in the editor as the same
    // character, compared here through its two-byte UTF-8 form.
    EXPECT_TRUE (help.textEditor->getText().contains (juce::String (juce::CharPointer_UTF8 ("Caf\xc3\xa9 au lait"))))
        << help.textEditor->getText();
    // The text after the embedded zero byte never reaches the editor.
    EXPECT_FALSE (help.textEditor->getText().contains ("hidden"));
    // The caret is at 0 after loading, so the view opens at the start of the page.
    EXPECT_EQ (help.textEditor->getCaretPosition(), 0);
    EXPECT_EQ (help.textEditor->findColour (juce::TextEditor::backgroundColourId), juce::Colour (0xff203040));
    // Scroll "false" hides the scrollbars. showLinkTooltips is on for the view without
    // MobileStyle.
    EXPECT_FALSE (help.textEditor->areScrollbarsShown());
    EXPECT_TRUE (help.showLinkTooltips);
    EXPECT_FALSE (help.mobileStyle);

    auto& mobile = *ui.htmlViews[1];
    EXPECT_TRUE (mobile.mobileStyle);
    // MobileStyle turns link tooltips off, and the scrollbars stay on by default.
    EXPECT_FALSE (mobile.showLinkTooltips);
    EXPECT_TRUE (mobile.textEditor->areScrollbarsShown());
    // Without Color the editor background is opaque black.
    EXPECT_EQ (mobile.textEditor->findColour (juce::TextEditor::backgroundColourId), juce::Colour (0xff000000));
    EXPECT_TRUE (mobile.textEditor->getText().isEmpty()) << "a missing resource leaves the view empty";
    EXPECT_TRUE (ui.htmlViews[2]->textEditor->getText().isEmpty());
}
