#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

// The widgets of the product skin as the art needs them: where each one sits on which page, so
// that the backgrounds are drawn around the skin's own numbers instead of copies of them.
namespace TamberArt
{
    struct SkinWidget
    {
        juce::String page;      // the panel's Name
        juce::String id;
        juce::String label;
        juce::String type;
        juce::Rectangle<int> bounds;
        juce::Colour labelColour;
        const juce::XmlElement* typeElement = nullptr;  // the child named after the type, if any
    };

    class SkinLayout
    {
    public:
        // Reads the skin file; throws std::runtime_error when it cannot be read.
        explicit SkinLayout (const juce::File& skinFile);

        int width() const noexcept { return pageWidth; }
        int height() const noexcept { return pageHeight; }

        // Widgets of one page in document order.
        std::vector<const SkinWidget*> onPage (const juce::String& page) const;
        std::vector<const SkinWidget*> ofType (const juce::String& page, const juce::String& type) const;

        // The widget with that identifier on that page; throws when there is none, since the art
        // would silently drift from the skin otherwise.
        const SkinWidget& find (const juce::String& page, const juce::String& id) const;

        // The area a widget's caption takes when it stands above the widget (15 px font, one
        // pixel of border above and below, 6 px more), as the skin reader attaches it.
        static juce::Rectangle<int> captionAbove (const SkinWidget& widget);

        // The widget's bounds together with its caption, when it has one above it.
        static juce::Rectangle<int> withCaption (const SkinWidget& widget);

        // Colour text of the skin: hexadecimal digits, the last eight count.
        static juce::Colour parseColour (const juce::String& text);

    private:
        int pageWidth = 0, pageHeight = 0;
        std::unique_ptr<juce::XmlElement> document;
        std::vector<SkinWidget> widgets;
    };
}
