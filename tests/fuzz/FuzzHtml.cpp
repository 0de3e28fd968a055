// Fuzzes the HTML view's reader: each input is loaded as a page into a fresh view, which must
// keep its character count, its link ranges and its search consistent with the text it shows.
// Only the text editor is used, never a window, so the run needs no display.
#include "FuzzFramework.h"

#include "ZelHtmlTextEdit.h"

#include <cstddef>
#include <cstdint>

namespace
{
    // One small picture for "pic.png", so that the fuzzer reaches the placement and scaling of
    // pictures; every other name goes to the embedded resources as in the product.
    juce::MemoryBlock picture;

    const char* findPicture (const juce::String& fileName, int& size)
    {
        if (fileName == "pic.png")
        {
            size = (int) picture.getSize();
            return static_cast<const char*> (picture.getData());
        }

        size = 0;
        return nullptr;
    }
}

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    static FuzzFramework framework;
    (void) framework;

    juce::Image image (juce::Image::ARGB, 24, 12, true);
    image.clear (image.getBounds(), juce::Colours::red);
    juce::MemoryOutputStream out (picture, false);
    juce::PNGImageFormat().writeImageToStream (image, out);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    // Callers pass framework strings; bytes that are no UTF-8 are outside the reader's contract.
    const auto* text = reinterpret_cast<const char*> (data);
    if (! juce::CharPointer_UTF8::isValidString (text, (int) size))
        return 0;

    const auto html = juce::String::fromUTF8 (text, (int) size);

    ZelHtmlTextEdit view;
    view.setSize (300, 200);
    view.openInBrowser = [] (const juce::String&) {};
    const auto lookUpEmbedded = view.pictureLookup;
    view.pictureLookup = [lookUpEmbedded] (const juce::String& fileName, int& bytes)
    {
        const auto* found = findPicture (fileName, bytes);
        return found != nullptr ? found : lookUpEmbedded (fileName, bytes);
    };

    // Half the inputs in touch style, which lays the view out after the page.
    view.setMobileStyle ((size & 1) != 0);
    view.Reset (true);
    view.appendHtml (html);

    const auto shown = view.textEditor->getText();
    FUZZ_CHECK (view.charPosition == view.textEditor->getTotalNumChars());
    FUZZ_CHECK (view.charPosition == shown.length());

    for (auto& link : view.links)
        FUZZ_CHECK (link.range.getStart() >= 0 && link.range.getEnd() <= view.charPosition);

    // A search for a piece of the shown text finds it, and its highlight covers that text.
    const auto piece = shown.substring (shown.length() / 2, shown.length() / 2 + 3).trim();
    if (piece.isNotEmpty())
    {
        FUZZ_CHECK (view.searchAndHighlight (piece));
        const auto found = view.textEditor->getHighlightedRegion();
        FUZZ_CHECK (shown.substring (found.getStart(), found.getEnd()).equalsIgnoreCase (piece));
    }

    // A second page on top of the first continues in its style.
    view.appendHtml (html);
    FUZZ_CHECK (view.charPosition == view.textEditor->getTotalNumChars());
    return 0;
}
