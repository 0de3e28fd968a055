// Skin types: choices, buttons and text.
#include "PluginUI_Reader.h"
#include "ZelRockerSwitch.h"

#include "EmbeddedResources.h"

namespace SkinReader
{
    //==============================================================================
    void buildComboBox (Widget& w)
    {
        // Without a LabelPosition, the caption goes on top.
        const auto labelPosition = w.typeText ("LabelPosition", "Top");
        const auto editable = w.typeText ("Editable");

        auto& box = w.add (w.host.comboBoxes, std::make_unique<juce::ComboBox> (juce::String()));
        // Any Editable text that contains "true" in any case, such as "TRUE", makes the box
        // editable; an empty attribute leaves it fixed.
        box.setEditableText (editable.containsIgnoreCase ("true"));
        // The host's look-and-feel supplies the dark box and popup menu backgrounds set in the
        // PluginUI constructor.
        box.setLookAndFeel (&w.host.lookAndFeel);
        // A user's pick reaches the host's comboBoxChanged, which reports the selected ID.
        box.addListener (&w.host);

        for (auto* item : childrenNamedExactly (w.typeElement, "Item"))
        {
            // JUCE combo boxes use ID 0 to mean that nothing is selected, so 0 cannot serve as an
            // item ID.
            const int itemID = integer (item, "ID");
            const auto itemText = text (item, "Text");

            // this box has no separators: an item without an ID or a text is left out
            if (itemID != 0 && itemText.isNotEmpty())
                box.addItem (itemText, itemID);
        }

        // The default value is truncated to an item ID and set without a notification, so building
        // the box reports nothing.
        box.setSelectedId (truncateToInt (w.defaultValue), juce::dontSendNotification);
        w.addCaption (box, labelPosition);
    }

    //==============================================================================
    void buildCustomComboBox (Widget& w)
    {
        // Unlike the plain box, this one has no default caption position.
        const auto labelPosition = w.typeText ("LabelPosition");

        // The arrow is drawn unless the skin says otherwise, and menu mode is off unless asked
        // for.
        auto& box = w.add (w.host.customComboBoxes,
                           std::make_unique<ZelCustomComboBox> (w.typeInteger ("AnimationTime"),
                                                                w.typeBoolean ("DrawArrow", true),
                                                                w.typeBoolean ("MenuMode", false)));

        // each colour only when given, else the box keeps its own
        const auto setColourIfGiven = [&] (const char* attribute, int colourID)
        {
            const auto given = w.typeText (attribute);
            if (given.isNotEmpty())
                box.setColour (colourID, colourFromText (given));
        };
        setColourIfGiven ("BackgroundColor", juce::ComboBox::backgroundColourId);
        setColourIfGiven ("LabelBackgroundColor", juce::Label::backgroundColourId);
        setColourIfGiven ("TextColor", juce::ComboBox::textColourId);
        setColourIfGiven ("OutlineColor", juce::ComboBox::outlineColourId);

        // Only positive sizes replace the box's own item sizes; zero or a missing attribute keeps
        // them.
        if (const int itemWidth = w.typeInteger ("ItemWidth"); itemWidth > 0)
            box.itemWidth = itemWidth;
        if (const int itemHeight = w.typeInteger ("ItemHeight"); itemHeight > 0)
            box.itemHeight = itemHeight;
        // ForceOpenBelow is false unless the skin sets it.
        box.forceOpenBelow = w.typeBoolean ("ForceOpenBelow", false);

        box.setFont (w.textFont());

        // The value callback is looked up when the user picks: the owner installs it later.
        box.onChange = [safeHost = juce::Component::SafePointer<PluginUI> (&w.host),
                        safeBox = juce::Component::SafePointer<ZelCustomComboBox> (&box),
                        componentID = w.id]
        {
            // Both pointers are checked because the box can call this after the host or the box
            // itself has gone; the value sent is the box's selectedId.
            if (safeHost != nullptr && safeBox != nullptr && safeHost->onValueChanged)
                safeHost->onValueChanged (safeHost->productCode, componentID, (double) safeBox->selectedId);
        };

        // every item counts here, "-" being a separator line; the transparent colour makes an
        // item take the box's text colour of this moment
        for (auto* item : childrenNamedExactly (w.typeElement, "Item"))
            box.addItem (text (item, "Text"), integer (item, "ID"), true, juce::Colour (0x00000000));

        // Set without a notification, so onChange does not report the default while the skin
        // loads.
        box.setSelectedId (truncateToInt (w.defaultValue), juce::dontSendNotification);

        w.addShadowIfAsked (box);

        // Unlike the plain combo box, this box gets a caption only when the skin gives it a label.
        if (w.label.isNotEmpty())
            w.addCaption (box, labelPosition);
    }

    //==============================================================================
    void buildSlideMenu (Widget& w)
    {
        // The menu is built with the page's size and uses the widget label as its title text.
        auto& menu = w.add (w.host.slideMenus,
                            std::make_unique<ZelSlideMenu> (w.page.getWidth(), w.page.getHeight(), w.label),
                            true, false);

        // a layer over the whole surface, not at the Parameter's place
        menu.setBounds (0, 0, w.host.getWidth(), w.host.getHeight());

        const auto menuColour = w.typeColour ("Color");
        // The menu and its panel share one colour; the panel is repainted so that the new colour
        // shows.
        menu.menuColour = menuColour;
        menu.panel.colour = menuColour;
        menu.panel.repaint();

        // Items default to 30 pixels high with no spacing between them.
        menu.setItemHeight (w.typeInteger ("ItemHeight", "30"), w.typeInteger ("ItemSpacing", "0"));
        // The animation time defaults to 250.
        menu.animationTime = w.typeInteger ("AnimationTime", "250");

        // puts the panel in its closed place and hides the menu again, so that the closed menu
        // takes no clicks meant for the widgets below it
        menu.setMenuSize (w.width, w.height);

        // Each Item contributes its text, its ID and its Shortcut text.
        for (auto* item : childrenNamedExactly (w.typeElement, "Item"))
            menu.addMenuItem (text (item, "Text"), integer (item, "ID"), text (item, "Shortcut"));
    }

    //==============================================================================
    void buildToggleButton (Widget& w)
    {
        // The widget label becomes the button text, and a default value above zero starts the
        // button on.
        auto& button = w.add (w.host.toggleButtons, std::make_unique<juce::ToggleButton> (w.label));
        button.addListener (&w.host);
        button.setToggleState (w.defaultValue > 0.0, juce::dontSendNotification);
    }

    //==============================================================================
    void buildRadioButton (Widget& w)
    {
        // A GroupID of 0 puts the button in no radio group.
        const int groupID = w.typeInteger ("GroupID");
        const auto edge = w.typeText ("Edge");
        const auto offColourText = w.typeText ("OffColor");
        const auto onColourText = w.typeText ("OnColor");

        // Because these buttons sit in textButtons, Update and buttonClicked treat them like any
        // other text button.
        auto& button = w.add (w.host.textButtons, std::make_unique<juce::TextButton> (w.label));
        button.setRadioGroupId (groupID);
        // Clicking toggles the state, and within a radio group, switching one button on switches
        // the others off.
        button.setClickingTogglesState (true);
        button.addListener (&w.host);

        // switching one on silently switches off the page's other buttons of its group
        button.setToggleState (w.defaultValue > 0.0, juce::dontSendNotification);

        // An Edge that starts with "Left" keeps the left side rounded and one that starts with
        // "Right" keeps the right side rounded. Any other value, including an empty one, flattens
        // both sides. For example, "LeftEnd" sets only ConnectedOnRight.
        int flatEdges = 0;
        if (! edge.startsWithIgnoreCase ("Left"))
            flatEdges |= juce::Button::ConnectedOnLeft;
        if (! edge.startsWithIgnoreCase ("Right"))
            flatEdges |= juce::Button::ConnectedOnRight;
        button.setConnectedEdges (flatEdges);

        if (offColourText.isNotEmpty())
        {
            const auto off = colourFromText (offColourText);
            button.setColour (juce::TextButton::buttonColourId, off);
            // With the full contrasting amount, the text becomes black or white, whichever stands
            // out against the button colour.
            button.setColour (juce::TextButton::textColourOffId, off.contrasting (1.0f));
        }

        if (onColourText.isNotEmpty())
        {
            const auto on = colourFromText (onColourText);
            button.setColour (juce::TextButton::buttonOnColourId, on);
            button.setColour (juce::TextButton::textColourOnId, on.contrasting (1.0f));
        }
    }

    //==============================================================================
    void buildTextButton (Widget& w)
    {
        auto& button = w.add (w.host.textButtons, std::make_unique<juce::TextButton> (w.label));
        button.addListener (&w.host);
        // The Color attribute sets only the off-state background; the other colours come from the
        // look-and-feel.
        button.setColour (juce::TextButton::buttonColourId, w.typeColour ("Color"));
        w.addShadowIfAsked (button);
    }

    //==============================================================================
    void buildRockerSwitch (Widget& w)
    {
        // Kept in toggleButtons, so the host updates and reports it as a toggle button.
        auto& rocker = w.add (w.host.toggleButtons, std::make_unique<ZelRockerSwitch> (w.label));
        rocker.addListener (&w.host);
        rocker.setToggleState (w.defaultValue > 0.0, juce::dontSendNotification);

        rocker.offLabel = w.typeText ("OffLabel", "OFF");
        rocker.onLabel = w.typeText ("OnLabel", "ON");

        rocker.backgroundColour = w.typeColour ("BackgroundColor", "0x00000000");
        // With no attributes given, the rocker has a transparent background and a grey switch.
        rocker.switchColour = w.typeColour ("SwitchColor", "0xFFA0A0A0");
        // the texts' colour, under exactly this attribute name
        rocker.setColour (juce::ToggleButton::textColourId, w.typeColour ("BackTextColorgroundColor", "0xFF000000"));

        const auto style = w.typeText ("Style", "Normal");
        // The match is exact: "Oval" gives a radius of 15, "Rounded" gives 7, and anything else
        // gives square corners.
        rocker.cornerRadius = style == "Oval" ? 15.0f : (style == "Rounded" ? 7.0f : 0.0f);
        rocker.fullSize = w.typeBoolean ("FullSize", false);
        // The fields are plain members, so an explicit repaint is needed for them to show.
        rocker.repaint();

        // The shadow follows the rocker's own shape rather than its rectangle.
        w.addShadowIfAsked (rocker, rocker.getShape());

        if (w.label.isNotEmpty())
            w.addCaption (rocker, w.typeText ("LabelPosition", "Top"));
    }

    //==============================================================================
    void buildLabel (Widget& w)
    {
        // The label text is the Parameter's inner text, trimmed and stripped of tabs, so
        // "\n\tHello\tWorld " becomes "HelloWorld".
        const auto labelText = w.parameter.getAllSubText().trim().removeCharacters ("\t");

        // unnamed labels still get distinct identifiers
        auto id = w.id;
        // The suffix is the number of labels already made; with three labels in the list, this one
        // becomes "_unnamed_label_3".
        if (id.isEmpty())
            id = "_unnamed_label_" + juce::String (w.host.labels.size());

        std::unique_ptr<juce::Label> made;

        // With Mouse set, the label becomes a link that reports 0.0 under its identifier on each
        // release.
        if (w.typeBoolean ("Mouse", false))
        {
            auto clickable = std::make_unique<PluginUI::ClickableLabel> (id, labelText);
            // The SafePointer makes a click that arrives after the host is deleted do nothing.
            auto report = [safeHost = juce::Component::SafePointer<PluginUI> (&w.host), id] (const juce::MouseEvent&)
            {
                if (safeHost != nullptr && safeHost->onValueChanged)
                    safeHost->onValueChanged (safeHost->productCode, id, 0.0);
            };
            clickable->onClick = report;
            made = std::move (clickable);
        }
        else
        {
            made = std::make_unique<juce::Label> (id, labelText);
            // Plain labels let clicks through to whatever lies beneath them.
            made->setInterceptsMouseClicks (false, false);
        }

        auto& label = *made;
        // The host's list takes ownership before the label is added to the page.
        w.host.labels.add (made.release());
        w.page.addAndMakeVisible (label);
        // The identifier is also set as the component ID, so Update and getChildComponentByID can
        // find the label.
        label.setComponentID (id);
        label.setBounds (w.bounds());

        auto font = w.textFont();
        const auto style = w.typeText ("Style");

        // Given a Style, the font keeps only the bold and italic flags that the style names, so
        // "Bold Italic" sets both and "Regular" sets neither.
        if (style.isNotEmpty())
            font.setStyleFlags ((style.containsIgnoreCase ("Bold") ? juce::Font::bold : 0)
                                | (style.containsIgnoreCase ("Italic") ? juce::Font::italic : 0));

        label.setFont (font);
        label.setColour (juce::Label::textColourId, w.typeColour ("Color"));

        // Labels are centred only when asked; otherwise they keep the label's own justification.
        if (w.typeText ("Justify").containsIgnoreCase ("Centered"))
            label.setJustificationType (juce::Justification::centred);
    }

    //==============================================================================
    void buildTextField (Widget& w)
    {
        // The field sizes itself: the label's width comes on top of the Parameter's width.
        auto& field = w.add (w.host.textFields,
                             std::make_unique<TextFieldWithLabel> (w.id, w.label, juce::String(),
                                                                   w.typeInteger ("LabelWidth"), w.width, w.height),
                             false, false);
        // Only the position comes from the Parameter, because the field has already set its own
        // size.
        field.setTopLeftPosition (w.posX, w.posY);
    }

    //==============================================================================
    void buildTextEditor (Widget& w)
    {
        const bool readOnly = w.typeBoolean ("ReadOnly", false);

        // A password character of 0 shows the text as typed.
        auto& editor = w.add (w.host.textEditors, std::make_unique<juce::TextEditor> (w.id, (juce::juce_wchar) 0), false);
        editor.setColour (juce::TextEditor::backgroundColourId, w.typeColour ("Color"));
        // The editor is multi-line, with word wrap on.
        editor.setMultiLine (true, true);
        // A read-only editor does not take Return as a new line.
        editor.setReturnKeyStartsNewLine (! readOnly);
        editor.setReadOnly (readOnly);
    }

    //==============================================================================
    void buildHtmlView (Widget& w)
    {
        const bool mobileStyle = w.typeBoolean ("MobileStyle", false);

        auto& view = w.add (w.host.htmlViews, std::make_unique<ZelHtmlTextEdit>(), false);
        view.textEditor->setColour (juce::TextEditor::backgroundColourId, w.typeColour ("Color", "0xFF000000"));
        // In mobile style, link tooltips are turned off.
        view.showLinkTooltips = ! mobileStyle;
        view.textEditor->setScrollbarsShown (w.typeBoolean ("Scroll", true));
        view.setMobileStyle (mobileStyle);

        const auto source = w.typeText ("src");
        // Without a src attribute, the view stays empty.
        if (source.isEmpty())
            return;

        int size = 0;
        // src names an embedded resource; a missing one or a size of zero leaves the view empty.
        const auto* data = resource (source, size);
        if (data == nullptr || size <= 0)
            return;

        // Tamber::Latin1Text turns the resource bytes into text, and an empty result leaves the
        // view as it is.
        const auto html = Tamber::Latin1Text (data, size);
        if (html.isEmpty())
            return;

        // The view is reset before the HTML is appended. The caret then goes to the top, so
        // reading starts at the beginning.
        view.Reset (false);
        view.appendHtml (html);
        view.textEditor->moveCaretToTop (false);
    }
}
