/*
 * Reads the skin's XML once, in the constructor, and flattens every Parameter of every Panel
 * directly under MainWindow into a list of widgets in document order. The parsed document is kept
 * as a member because each widget's typeElement points into it. The queries scan that list
 * linearly and return pointers or references into it. The list is not changed after construction,
 * so these stay valid as long as the SkinLayout lives.
 */
#include "SkinLayout.h"

#include "OutsideXml.h"

#include <stdexcept>

namespace TamberArt
{
    SkinLayout::SkinLayout (const juce::File& skinFile)
        : document (Tamber::ParseXmlFile (skinFile))
    {
        // A file that does not parse, or whose root is not Product, is rejected before any field
        // is read.
        if (document == nullptr || ! document->hasTagName ("Product"))
            throw std::runtime_error ("cannot read the skin " + skinFile.getFullPathName().toStdString());

        // A missing Width or Height reads as 0, giving an empty page.
        pageWidth = document->getIntAttribute ("Width");
        pageHeight = document->getIntAttribute ("Height");

        const auto* mainWindow = document->getChildByName ("MainWindow");
        if (mainWindow == nullptr)
            throw std::runtime_error ("the skin has no MainWindow");

        // Only Panel elements that are direct children of MainWindow are read, and within them
        // only direct Parameter children.
        for (const auto* panel : mainWindow->getChildWithTagNameIterator ("Panel"))
        {
            for (const auto* parameter : panel->getChildWithTagNameIterator ("Parameter"))
            {
                SkinWidget widget;
                widget.page = panel->getStringAttribute ("Name");
                widget.id = parameter->getStringAttribute ("ID");
                widget.label = parameter->getStringAttribute ("Label");
                widget.type = parameter->getStringAttribute ("Type");
                widget.bounds = { parameter->getIntAttribute ("PosX"), parameter->getIntAttribute ("PosY"),
                                  parameter->getIntAttribute ("Width"), parameter->getIntAttribute ("Height") };
                // Without a LabelColor attribute the caption is opaque white.
                widget.labelColour = parseColour (parameter->getStringAttribute ("LabelColor", "0xFFFFFFFF"));
                // Stays null when the Parameter has no child named after its Type; typeAttribute
                // in the preview falls back to defaults in that case.
                widget.typeElement = parameter->getChildByName (widget.type);
                widgets.push_back (widget);
            }
        }
    }

    std::vector<const SkinWidget*> SkinLayout::onPage (const juce::String& page) const
    {
        std::vector<const SkinWidget*> result;
        for (const auto& widget : widgets)
            if (widget.page == page)
                result.push_back (&widget);
        return result;
    }

    std::vector<const SkinWidget*> SkinLayout::ofType (const juce::String& page, const juce::String& type) const
    {
        std::vector<const SkinWidget*> result;
        for (const auto* widget : onPage (page))
            if (widget->type == type)
                result.push_back (widget);
        return result;
    }

    const SkinWidget& SkinLayout::find (const juce::String& page, const juce::String& id) const
    {
        // With duplicate identifiers on one page, the first in document order is returned.
        for (const auto& widget : widgets)
            if (widget.page == page && widget.id == id)
                return widget;
        throw std::runtime_error ("the skin has no " + id.toStdString() + " on " + page.toStdString());
    }

    juce::Rectangle<int> SkinLayout::captionAbove (const SkinWidget& widget)
    {
        // 23 px in all: a widget at y 100 gets a caption from y 77 down to 100, as wide as the
        // widget.
        constexpr int captionHeight = 15 + 1 + 1 + 6;
        return { widget.bounds.getX(), widget.bounds.getY() - captionHeight, widget.bounds.getWidth(), captionHeight };
    }

    juce::Rectangle<int> SkinLayout::withCaption (const SkinWidget& widget)
    {
        // Widgets without a label keep their bounds unchanged.
        return widget.label.isEmpty() ? widget.bounds : widget.bounds.getUnion (captionAbove (widget));
    }

    juce::Colour SkinLayout::parseColour (const juce::String& text)
    {
        juce::uint32 value = 0;
        // Characters that are not hex digits, such as the x of a 0x prefix, are skipped. Each
        // digit shifts the value left by four bits, so only the last eight survive: 0xFF404040
        // gives FF404040, opaque. Text with no digits gives 0.
        for (auto c : text)
        {
            const int digit = juce::CharacterFunctions::getHexDigitValue (c);
            if (digit >= 0)
                value = (value << 4) | (juce::uint32) digit;
        }
        return juce::Colour (value);
    }
}
