/*
 * Turns attributes of a skin's XML elements into typed values, loads named skin resources as
 * images and typefaces, and decides whether a Restriction element hides a widget on the running
 * platform. Every attribute reader goes through findAttribute, so a fallback applies only when the
 * attribute is absent, never when it is present but empty. Widget reads a Parameter element's
 * common attributes once in its constructor. The per-type builders then call its shared steps
 * (setUpSlider, addShadowIfAsked, addCaption, reporter), which place components in the host's
 * lists and on the page and route value changes to the host.
 */
#include "PluginUI_Reader.h"
#include "SkinResources.h"

#include <cmath>
#include <limits>

namespace SkinReader
{
    //==============================================================================
    namespace
    {
        // Names are compared exactly, so "posx" does not find PosX. The returned pointer refers
        // into the element and is valid only while the element lives. A null element gives null,
        // which makes every caller use its fallback.
        const juce::String* findAttribute (const juce::XmlElement* element, const char* name)
        {
            if (element == nullptr)
                return nullptr;

            // the first attribute of that exact name counts
            for (int i = 0; i < element->getNumAttributes(); ++i)
                if (element->getAttributeName (i) == name)
                    return &element->getAttributeValue (i);

            return nullptr;
        }
    }

    // A present but empty attribute returns the empty string, not the fallback; for example
    // Label="" gives "".
    juce::String text (const juce::XmlElement* element, const char* name, const juce::String& fallback)
    {
        auto* value = findAttribute (element, name);
        return value != nullptr ? *value : fallback;
    }

    // getIntValue reads the leading integer and stops at the first non-digit, so "12px" gives 12
    // and text with no digits gives 0.
    int integer (const juce::XmlElement* element, const char* name, const juce::String& fallback)
    {
        return text (element, name, fallback).getIntValue();
    }

    double decimal (const juce::XmlElement* element, const char* name, const juce::String& fallback)
    {
        return text (element, name, fallback).getDoubleValue();
    }

    int truncateToInt (double value)
    {
        // NaN has no integer to truncate to, so it maps to 0.
        if (std::isnan (value))
            return 0;

        // Out-of-range values are clamped before the cast, so 1e12 gives the largest int, and the
        // cast truncates toward zero, so 2.9 gives 2 and -2.9 gives -2.
        return (int) juce::jlimit ((double) std::numeric_limits<int>::min(), (double) std::numeric_limits<int>::max(), value);
    }

    bool booleanFromText (const juce::String& value)
    {
        // Only the first non-blank character counts: " true", "yes" and "10" are true, while
        // "false", "0" and an empty value are false.
        const auto first = *value.getCharPointer().findEndOfWhitespace();
        return first == '1' || first == 't' || first == 'T' || first == 'y' || first == 'Y';
    }

    bool boolean (const juce::XmlElement* element, const char* name, bool fallback)
    {
        // A present but empty attribute reads as false rather than as the fallback.
        auto* value = findAttribute (element, name);
        return value != nullptr ? booleanFromText (*value) : fallback;
    }

    juce::Colour colourFromText (const juce::String& value)
    {
        // juce::Colour takes the number as ARGB, so "0xFF00FF00" is opaque green, while a
        // six-digit "FF0000" has alpha 0 and is fully transparent.
        return juce::Colour ((juce::uint32) value.getHexValue32());
    }

    juce::Colour colour (const juce::XmlElement* element, const char* name, const juce::String& fallback)
    {
        return colourFromText (text (element, name, fallback));
    }

    // The match ignores letter case and the first child in document order wins; with no match the
    // result is null.
    const juce::XmlElement* childIgnoringCase (const juce::XmlElement& parent, const juce::String& name)
    {
        for (auto* child : parent.getChildIterator())
            if (child->getTagName().equalsIgnoreCase (name))
                return child;

        return nullptr;
    }

    // Unlike childIgnoringCase, the tag must match exactly; children come in document order, and a
    // null parent gives an empty list.
    std::vector<const juce::XmlElement*> childrenNamedExactly (const juce::XmlElement* parent, const juce::String& name)
    {
        std::vector<const juce::XmlElement*> children;

        if (parent != nullptr)
            for (auto* child : parent->getChildIterator())
                if (child->getTagName() == name)
                    children.push_back (child);

        return children;
    }

    //==============================================================================
    const char* resource (const juce::String& fileName, int& size)
    {
        // size is reset first, so every early return leaves the caller with 0.
        size = 0;

        if (fileName.isEmpty())
            return nullptr;

        return Tamber::FindSkinResource (fileName, size);
    }

    juce::Image picture (const juce::String& fileName)
    {
        int size = 0;
        auto* data = resource (fileName, size);

        // A missing or zero-length resource gives a null image, which the builders detect with
        // isValid and then skip the widget.
        if (data == nullptr || size <= 0)
            return {};

        return juce::ImageCache::getFromMemory (data, size);
    }

    //==============================================================================
    bool restrictionHides (const juce::XmlElement& restriction, const juce::String& platformText)
    {
        // matched is only ever set to true, never cleared, so the caller must start it at false.
        const auto matchesAny = [&platformText] (const juce::String& list, bool& matched)
        {
            // Split at blanks outside double quotes; the quotes stay part of the token, two
            // separators in a row give an empty token, and an empty token matches every text.
            juce::StringArray tokens;
            tokens.addTokens (list, " \n\r\t", "\"");

            for (auto token : tokens)
            {
                token = token.trim();

                // contains is a case-sensitive substring test, so the token "Mac" matches any
                // platform text with "Mac" anywhere in it.
                if (token.isEmpty() || platformText.contains (token))
                    matched = true;
            }
        };

        const auto showIf = text (&restriction, "ShowIf");
        const auto hideIf = text (&restriction, "HideIf");

        // With a ShowIf list, the widget starts hidden and stays hidden unless a token matches:
        // ShowIf="Windows" on a platform text without "Windows" hides it.
        bool hide = showIf.isNotEmpty();

        bool shown = false;
        matchesAny (showIf, shown);
        if (shown)
            hide = false;

        // HideIf is tested after ShowIf, so a platform matching both lists is hidden.
        bool hidden = false;
        matchesAny (hideIf, hidden);
        if (hidden)
            hide = true;

        return hide;
    }

    //==============================================================================
    Widget::Widget (PluginUI& h, juce::Component& p, const juce::XmlElement& e)
        : host (h), page (p), parameter (e)
    {
        // The constructor reads each common attribute once. LabelSize stays text here and becomes
        // a number only in addCaption.
        id = text (&parameter, "ID");
        label = text (&parameter, "Label");
        labelColour = colour (&parameter, "LabelColor", "0xFFFFFFFF");
        labelSize = text (&parameter, "LabelSize", "15");
        type = text (&parameter, "Type");
        posX = integer (&parameter, "PosX");
        posY = integer (&parameter, "PosY");
        width = integer (&parameter, "Width");
        height = integer (&parameter, "Height");

        // A Group reads no value attributes, so Min, Max, Step, Default and Shadow keep their
        // initial values for it.
        if (type != "Group")
        {
            min = decimal (&parameter, "Min");
            max = decimal (&parameter, "Max");
            step = decimal (&parameter, "Step");
            defaultValue = decimal (&parameter, "Default");
            shadow = text (&parameter, "Shadow");
        }

        // The element holding the type's own attributes is the child tagged like Type in any
        // letter case, e.g. Type="ImgKnob" finds <imgknob>.
        if (type.isNotEmpty())
            typeElement = childIgnoringCase (parameter, type);
    }

    void Widget::setUpSlider (juce::Slider& slider, int dragSensitivity) const
    {
        // An Alt double-click sets the slider back to Default.
        slider.setDoubleClickReturnValue (true, defaultValue, juce::ModifierKeys::altModifier);

        // A slider needs a range of some length and a non-negative interval to place its value;
        // a skin without Min and Max (or with them equal, or reversed) would divide by zero.
        auto low = min, high = max;
        // Example: Min=10, Max=0 gives the range 0..10, and Min=Max=5 gives 5..6.
        if (high < low)
            std::swap (low, high);
        if (! (high > low))
            high = low + 1.0;

        // A negative Step becomes 0, a continuous range.
        slider.setRange (low, high, juce::jmax (0.0, step));
        // setValue clamps Default into the range, and no listener hears this initial value.
        slider.setValue (defaultValue, juce::dontSendNotification);
        slider.setMouseDragSensitivity (juce::jmax (1, dragSensitivity));
        // From here on, every change of the slider's value reaches the host's slider listener.
        slider.addListener (&host);
    }

    void Widget::addShadowIfAsked (juce::Component& widget, const juce::Path& shape) const
    {
        if (shadow.isEmpty())
            return;

        // colour, radius, dx, dy: split at every comma without trimming; missing pieces are empty
        juce::StringArray pieces;
        // Example: "0xFF000000,4,2,3" is opaque black, radius 4, offset (2, 3). A missing piece
        // reads as an empty string, which gives 0.
        pieces.addTokens (shadow, ",", {});

        const auto shadowColour = colourFromText (pieces[0]);
        const auto radius = juce::jmax (0, pieces[1].getIntValue());
        const juce::Point<int> offset (pieces[2].getIntValue(), pieces[3].getIntValue());

        // The shadower is owned by the host's list, not by the widget it draws under.
        host.shadowers.add (new ZelDropShadower (widget, shadowColour, radius, offset, shape));
    }

    juce::Label& Widget::addCaption (juce::Component& widget, const juce::String& positionText) const
    {
        // The host's labels list owns the caption; its component ID is "label_for_" followed by
        // the widget's ID.
        auto* caption = host.labels.add (new juce::Label ({}, label));
        caption->setComponentID ("label_for_" + id);
        caption->setColour (juce::Label::textColourId, labelColour);
        // LabelSize becomes the font height in points, e.g. "15" gives 15; text that is not a
        // number gives 0.
        caption->setFont (juce::Font ((float) labelSize.getDoubleValue(), juce::Font::plain));
        page.addAndMakeVisible (*caption);
        // Any position other than the exact text "Top", including an empty one, puts the caption
        // to the left of the widget.
        caption->attachToComponent (&widget, positionText != "Top");
        return *caption;
    }

    void Widget::report (const juce::String& componentID, double value) const
    {
        // Without an installed callback the value is dropped.
        if (host.onValueChanged)
            host.onValueChanged (host.productCode, componentID, value);
    }

    std::function<void()> Widget::reporter (double value) const
    {
        // The callback is looked up at report time: the owner installs it after the skin is read.
        juce::Component::SafePointer<PluginUI> safeHost (&host);
        // The ID and value are copied because the Widget is gone by the time a click arrives; the
        // SafePointer turns the call into a no-op once the host is deleted.
        auto componentID = id;

        return [safeHost, componentID, value]
        {
            if (safeHost != nullptr && safeHost->onValueChanged)
                safeHost->onValueChanged (safeHost->productCode, componentID, value);
        };
    }

    juce::Font Widget::textFont() const
    {
        juce::Font font;
        // FontFace names a skin resource holding font data; if it is missing or cannot be loaded
        // as a typeface, the default font is kept.
        const auto fontFace = typeText ("FontFace");

        if (fontFace.isNotEmpty())
        {
            int size = 0;

            if (auto* data = resource (fontFace, size); data != nullptr && size > 0)
                if (auto typeface = juce::Typeface::createSystemTypefaceFor (data, (size_t) size))
                    font = juce::Font (typeface);
        }

        // The height leaves 4 pixels, at least 8, and then takes three quarters: a 24-pixel widget
        // gives (24 - 4) * 0.75 = 15, and a 10-pixel one gives 8 * 0.75 = 6.
        return font.withHeight ((float) juce::jmax (height - 4, 8) * 0.75f);
    }
}
