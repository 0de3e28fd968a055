// Loading a help page into the HTML view: Reset followed by one appendHtml, as the help browser
// does for every page. The page is about 20 KB of text in 200 styled runs with 5 pictures; the
// goal is under 50 ms a load.
#include "ZelHtmlTextEdit.h"

#include <benchmark/benchmark.h>

namespace
{
    // Fifty paragraphs of four runs each (plain, bold, link, plain), a picture every tenth.
    juce::String makePage()
    {
        const juce::String words = "The kick drum has a pitch envelope, a click and a noise part that the balance "
                                   "mixes for each hit. ";
        juce::String page = "<h1>Manual</h1>";

        for (int i = 0; i < 50; ++i)
        {
            page << "<p>" << words << "<b>Bold words about module " << i << "</b> " << words
                 << "<a href=\"page" << i << ".html\">a link to page " << i << "</a> " << words << "</p>";

            if (i % 10 == 9)
                page << "<img src=\"picture.png\" width=\"200\">";
        }

        return page;
    }

    const juce::MemoryBlock& picture()
    {
        static const juce::MemoryBlock bytes = []
        {
            juce::Image image (juce::Image::ARGB, 400, 200, true);
            image.clear (image.getBounds(), juce::Colours::orange);
            juce::MemoryBlock block;
            juce::MemoryOutputStream out (block, false);
            juce::PNGImageFormat().writeImageToStream (image, out);
            out.flush();
            return block;
        }();
        return bytes;
    }

    void loadPage (benchmark::State& state, bool batched)
    {
        juce::ScopedJuceInitialiser_GUI framework;
        const auto page = makePage();

        ZelHtmlTextEdit view;
        view.setSize (1000, 700);
        view.runWriter.batched = batched;
        view.pictureLookup = [] (const juce::String&, int& size)
        {
            size = (int) picture().getSize();
            return static_cast<const char*> (picture().getData());
        };

        for (auto _ : state)
        {
            view.Reset (true);
            view.appendHtml (page);
            view.textEditor->setCaretPosition (0);
        }

        state.counters["page_bytes"] = (double) page.getNumBytesAsUTF8();
        state.counters["characters"] = view.charPosition;
        state.counters["links"] = view.links.size();
        state.counters["pictures"] = view.images.size();
    }

    void LoadHelpPage (benchmark::State& state)          { loadPage (state, true); }

    // For comparison: each run inserted into the editor as it comes, which lays out the whole
    // text so far again every time.
    void LoadHelpPageRunByRun (benchmark::State& state)  { loadPage (state, false); }

    // For comparison: the same text without tags in one run, so one layout of the whole text:
    // about the least a page of this length can cost.
    void LoadSameTextAsOneRun (benchmark::State& state)
    {
        juce::ScopedJuceInitialiser_GUI framework;

        ZelHtmlTextEdit view;
        view.setSize (1000, 700);
        view.appendHtml (makePage());
        const auto plain = view.textEditor->getText();

        for (auto _ : state)
        {
            view.Reset (true);
            view.appendHtml (plain);
        }

        state.counters["characters"] = view.charPosition;
    }
}

BENCHMARK (LoadHelpPage)->Unit (benchmark::kMillisecond)->MinTime (2.0);
BENCHMARK (LoadHelpPageRunByRun)->Unit (benchmark::kMillisecond)->MinTime (1.0);
BENCHMARK (LoadSameTextAsOneRun)->Unit (benchmark::kMillisecond)->MinTime (1.0);

BENCHMARK_MAIN();
