// Skin types: choices, buttons and text.
#include "PluginUI_Reader.h"

namespace SkinReader
{
    //==============================================================================
    void buildComboBox (Widget& w)
    {
        const auto labelPosition = w.typeText ("LabelPosition", "Top");
        const auto editable = w.typeText ("Editable");

        auto& box = w.add (w.host.comboBoxes, std::make_unique<juce::ComboBox> (juce::String()));
        box.setEditableText (editable.containsIgnoreCase ("true"));
        box.setLookAndFeel (&w.host.lookAndFeel);
        box.addListener (&w.host);

        if (w.typeElement != nullptr)
        {
            for (auto* item : w.typeElement->getChildIterator())
            {
                if (item->getTagName() != "Item")
                    continue;

                const int itemID = integer (item, "ID");
                const auto itemText = text (item, "Text");

                // this box has no separators: an item without an ID or a text is left out
                if (itemID != 0 && itemText.isNotEmpty())
                    box.addItem (itemText, itemID);
            }
        }

        box.setSelectedId (truncateToInt (w.defaultValue), juce::dontSendNotification);
        w.addCaption (box, labelPosition);
    }

    //==============================================================================
    void buildCustomComboBox (Widget&)
    {
        // not built yet: the type is recognised and skipped
    }

    //==============================================================================
    void buildSlideMenu (Widget&)
    {
        // not built yet: the type is recognised and skipped
    }

    //==============================================================================
    void buildToggleButton (Widget& w)
    {
        auto& button = w.add (w.host.toggleButtons, std::make_unique<juce::ToggleButton> (w.label));
        button.addListener (&w.host);
        button.setToggleState (w.defaultValue > 0.0, juce::dontSendNotification);
    }

    //==============================================================================
    void buildRadioButton (Widget& w)
    {
        const int groupID = w.typeInteger ("GroupID");
        const auto edge = w.typeText ("Edge");
        const auto offColourText = w.typeText ("OffColor");
        const auto onColourText = w.typeText ("OnColor");

        auto& button = w.add (w.host.textButtons, std::make_unique<juce::TextButton> (w.label));
        button.setRadioGroupId (groupID);
        button.setClickingTogglesState (true);
        button.addListener (&w.host);

        // switching one on silently switches off the page's other buttons of its group
        button.setToggleState (w.defaultValue > 0.0, juce::dontSendNotification);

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
        button.setColour (juce::TextButton::buttonColourId, w.typeColour ("Color"));
        w.addShadowIfAsked (button);
    }

    //==============================================================================
    void buildRockerSwitch (Widget&)
    {
        // not built yet: the type is recognised and skipped
    }

    //==============================================================================
    void buildLabel (Widget& w)
    {
        const auto labelText = w.parameter.getAllSubText().trim().removeCharacters ("\t");

        // unnamed labels still get distinct identifiers
        auto id = w.id;
        if (id.isEmpty())
            id = "_unnamed_label_" + juce::String (w.host.labels.size());

        std::unique_ptr<juce::Label> made;

        if (w.typeBoolean ("Mouse", false))
        {
            auto clickable = std::make_unique<PluginUI::ClickableLabel> (id, labelText);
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
            made->setInterceptsMouseClicks (false, false);
        }

        auto& label = *made;
        w.host.labels.add (made.release());
        w.page.addAndMakeVisible (label);
        label.setComponentID (id);
        label.setBounds (w.bounds());

        auto font = w.textFont();
        const auto style = w.typeText ("Style");

        if (style.isNotEmpty())
            font.setStyleFlags ((style.containsIgnoreCase ("Bold") ? juce::Font::bold : 0)
                                | (style.containsIgnoreCase ("Italic") ? juce::Font::italic : 0));

        label.setFont (font);
        label.setColour (juce::Label::textColourId, w.typeColour ("Color"));

        if (w.typeText ("Justify").containsIgnoreCase ("Centered"))
            label.setJustificationType (juce::Justification::centred);
    }

    //==============================================================================
    void buildTextField (Widget&)
    {
        // not built yet: the type is recognised and skipped
    }

    //==============================================================================
    void buildTextEditor (Widget& w)
    {
        const bool readOnly = w.typeBoolean ("ReadOnly", false);

        auto& editor = w.add (w.host.textEditors, std::make_unique<juce::TextEditor> (w.id, (juce::juce_wchar) 0), false);
        editor.setColour (juce::TextEditor::backgroundColourId, w.typeColour ("Color"));
        editor.setMultiLine (true, true);
        editor.setReturnKeyStartsNewLine (! readOnly);
        editor.setReadOnly (readOnly);
    }

    //==============================================================================
    void buildHtmlView (Widget&)
    {
        // not built yet: the type is recognised and skipped
    }
}
