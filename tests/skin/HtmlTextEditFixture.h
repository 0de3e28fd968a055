#pragma once

// Shared by the HTML view tests: a view with a fixed size, test pictures served by an injected
// lookup (the product's resources stay untouched) and a browser launcher that only records.
#include "ZelHtmlTextEdit.h"
#include "support/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace htmltest
{
    // PNG bytes of test pictures by file name. They live for the whole run: the image cache keys
    // decoded pictures on the address of their bytes.
    inline const juce::MemoryBlock* findTestPicture (const juce::String& fileName)
    {
        static const std::map<juce::String, juce::MemoryBlock> pictures = []
        {
            std::map<juce::String, juce::MemoryBlock> p;
            p["square-64.png"] = guitest::encodePng (guitest::makeSolidPicture (64, 64, juce::Colours::red));
            p["wide-100x50.png"] = guitest::encodePng (guitest::makeSolidPicture (100, 50, juce::Colours::blue));
            p["not-a-picture.png"] = juce::MemoryBlock ("this is no PNG", 14);
            return p;
        }();

        const auto found = pictures.find (fileName);
        return found == pictures.end() ? nullptr : &found->second;
    }

    struct HtmlViewTest : ::testing::Test
    {
        HtmlViewTest()
        {
            guitest::ignoreXErrors(); // a bare virtual display lacks the window manager's atoms
            view.setSize (400, 300);
            view.pictureLookup = [] (const juce::String& fileName, int& size) -> const char*
            {
                const auto* block = findTestPicture (fileName);
                size = block != nullptr ? (int) block->getSize() : 0;
                return block != nullptr ? static_cast<const char*> (block->getData()) : nullptr;
            };
            view.openInBrowser = [this] (const juce::String& url) { opened.push_back (url); };
            view.onLinkClicked = [this] (const juce::String& url) { clicked.push_back (url); };
        }

        void load (const juce::String& html)
        {
            view.Reset (true);
            view.appendHtml (html);
        }

        juce::String text() const { return view.textEditor->getText(); }

        // Centre of a character range in text-editor coordinates.
        juce::Point<float> centreOfRange (juce::Range<int> range) const
        {
            return view.textEditor->getTextBounds (range).getBounds().getCentre().toFloat();
        }

        ZelHtmlTextEdit view;
        std::vector<juce::String> opened, clicked;
    };
}
