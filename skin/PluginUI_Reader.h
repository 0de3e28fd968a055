#pragma once

// The skin reader's shared parts: the attribute forms, embedded pictures and fonts, and the frame
// every widget type is built in (common set-up, slider set-up, shadow, caption, value reports).
// Each type family has its own file of builders (PluginUI_ReadControls.cpp,
// PluginUI_ReadChoices.cpp, PluginUI_ReadDisplays.cpp); PluginUI_ReadDocument.cpp holds the
// document, the pages, the restriction rule and the type table that calls the builders.

#include "PluginUI.h"
#include "PluginUI_Widgets.h"

#include <memory>
#include <vector>

namespace SkinReader
{
    //==============================================================================
    // Attribute forms. Attributes are looked up by exact name; a default applies only when the
    // attribute is absent (a present but empty attribute is the empty text). A null element
    // (a widget without its type element) gives every default.

    juce::String text (const juce::XmlElement* element, const char* name, const juce::String& fallback = {});
    // the leading whole number: blanks, sign, digits ("12.7" gives 12, "10px" 10, "abc" 0)
    int integer (const juce::XmlElement* element, const char* name, const juce::String& fallback = {});
    double decimal (const juce::XmlElement* element, const char* name, const juce::String& fallback = {});
    // true when the first character after blanks is one of 1 t T y Y
    bool boolean (const juce::XmlElement* element, const char* name, bool fallback);
    // every hexadecimal digit in order, the last eight surviving; empty text is transparent black
    juce::Colour colour (const juce::XmlElement* element, const char* name, const juce::String& fallback = {});

    bool booleanFromText (const juce::String& text);

    // Truncation toward zero that stays defined for values no int can hold (NaN gives 0).
    int truncateToInt (double value);
    juce::Colour colourFromText (const juce::String& text);

    // The first child of that name, compared ignoring case; null when there is none.
    const juce::XmlElement* childIgnoringCase (const juce::XmlElement& parent, const juce::String& name);
    // The children named exactly so, in document order; none for a null parent. List entries
    // ("Item", "Column") are told apart by exact name: the framework's own tag-name lookups
    // ignore case in a release build, so "item" or "ITEM" would count as well.
    std::vector<const juce::XmlElement*> childrenNamedExactly (const juce::XmlElement* parent, const juce::String& name);

    //==============================================================================
    // Embedded resources, named by file name ("my-back.png" is looked up as "myback_png").

    // The picture, or an invalid image when no such resource exists or it is no picture.
    juce::Image picture (const juce::String& fileName);
    // The resource's bytes (null with size 0 when there is none).
    const char* resource (const juce::String& fileName, int& size);

    //==============================================================================
    // Restriction rule: true when the Restriction element hides its widget on this platform.
    bool restrictionHides (const juce::XmlElement& restriction, const juce::String& platformText);

    //==============================================================================
    // One Parameter element being built: its common attributes, its type element and the page
    // it goes on.
    struct Widget
    {
        Widget (PluginUI& host, juce::Component& page, const juce::XmlElement& parameter);

        PluginUI& host;
        juce::Component& page;
        const juce::XmlElement& parameter;
        const juce::XmlElement* typeElement = nullptr; // may be null: every type attribute then takes its default

        juce::String id, label, type;
        juce::Colour labelColour;
        juce::String labelSize;
        int posX = 0, posY = 0, width = 0, height = 0;
        double min = 0.0, max = 0.0, step = 0.0, defaultValue = 0.0;
        juce::String shadow;

        // Attributes of the type element.
        juce::String typeText (const char* name, const juce::String& fallback = {}) const { return text (typeElement, name, fallback); }
        int typeInteger (const char* name, const juce::String& fallback = {}) const       { return integer (typeElement, name, fallback); }
        double typeDecimal (const char* name, const juce::String& fallback = {}) const    { return decimal (typeElement, name, fallback); }
        bool typeBoolean (const char* name, bool fallback) const                          { return boolean (typeElement, name, fallback); }
        juce::Colour typeColour (const char* name, const juce::String& fallback = {}) const { return colour (typeElement, name, fallback); }

        juce::Rectangle<int> bounds() const { return { posX, posY, width, height }; }

        // Common set-up: appends the widget to its owned list, makes it visible on top of the
        // page, gives it the component identifier, the component name Label (when nameIsLabel)
        // and the widget's bounds (when placeIt).
        template <typename Owned, typename Made>
        Made& add (juce::OwnedArray<Owned>& list, std::unique_ptr<Made> made, bool nameIsLabel = true, bool placeIt = true) const
        {
            auto& widget = *made;
            list.add (made.release());
            page.addAndMakeVisible (widget);
            widget.setComponentID (id);

            if (nameIsLabel)
                widget.setName (label);

            if (placeIt)
                widget.setBounds (posX, posY, width, height);

            return widget;
        }

        // Slider set-up: double-click (or Alt-click) returns to Default, the range Min..Max with
        // the interval Step, the value Default without notification, the drag sensitivity, and
        // the host as listener.
        void setUpSlider (juce::Slider& slider, int dragSensitivity) const;
        // the usual drag sensitivity: the larger side, at least 128 pixels
        int sliderSensitivity() const { return juce::jmax (width, height, 128); }

        // A drop shadow behind the widget when Shadow is not empty (an empty shape stands for the
        // widget's rectangle).
        void addShadowIfAsked (juce::Component& widget, const juce::Path& shape = {}) const;
        // The caption: a label "label_for_" + ID showing Label, attached to the left of the
        // widget unless the position text is exactly "Top", then above.
        juce::Label& addCaption (juce::Component& widget, const juce::String& positionText) const;

        // A closure that reports (product code, ID, value) through the host's value callback,
        // when one is installed at the time of the call.
        std::function<void()> reporter (double value) const;
        void report (const juce::String& componentID, double value) const;

        // The text font rule: the default font, or the embedded font file FontFace, at
        // max(Height - 4, 8) * 0.75 pixels.
        juce::Font textFont() const;
    };

    //==============================================================================
    // One builder per skin type. A builder that finds what it needs missing (a required
    // picture) builds nothing at all.
    using Builder = void (*) (Widget&);

    // controls (PluginUI_ReadControls.cpp)
    void buildGroup (Widget&);
    void buildImgKnob (Widget&);
    void buildImgButton (Widget&);
    void buildSquareButton (Widget&);
    void buildSingleImgButton (Widget&);
    void buildImgSlider (Widget&);
    void buildSlider (Widget&);
    void buildCustomSlider (Widget&);
    void buildCustomKnob (Widget&);

    // choices, buttons and text (PluginUI_ReadChoices.cpp)
    void buildComboBox (Widget&);
    void buildCustomComboBox (Widget&);
    void buildSlideMenu (Widget&);
    void buildToggleButton (Widget&);
    void buildRadioButton (Widget&);
    void buildTextButton (Widget&);
    void buildRockerSwitch (Widget&);
    void buildLabel (Widget&);
    void buildTextField (Widget&);
    void buildTextEditor (Widget&);
    void buildHtmlView (Widget&);

    // displays, pads and lists (PluginUI_ReadDisplays.cpp)
    void buildTableList (Widget&);
    void buildPadXY (Widget&);
    void buildImgSlideSelector (Widget&);
    void buildNeedleVuMeter (Widget&);
    void buildVuMeter (Widget&);
    void buildImgAnimation (Widget&);
    void buildLed (Widget&);
    void buildKeyboard (Widget&);

    // The builder of a Type, compared exactly; null for a Type the skin format does not have.
    Builder builderForType (const juce::String& type);
}
