// Renders the editor's pages into PNG files, for the README and for reviewers:
//
//   tamber-screenshots OUT_DIR [PAGE ...]
//
// Without page names every page of the skin is written ("main.png", "settings.png", ...). The
// instrument runs as on a first start: HOME points at a fresh temporary folder for the run, so
// the pictures show the factory programs and default options, and the user's own data folder is
// neither read nor written. No audio device is opened, and no window: it runs without a display.
#include "PageShots.h"
#include "PluginProcessor.h"
#include "SkinFonts.h"
#include "TamberAudioProcessorEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <iostream>

namespace
{
    int Usage()
    {
        std::cerr << "usage: tamber-screenshots OUT_DIR [PAGE ...]\n"
                     "  writes one PNG per page of the editor (all pages when none is named)\n";
        return 2;
    }

    int Run (const juce::File& outDir, juce::StringArray pages)
    {
        if (! outDir.createDirectory())
        {
            std::cerr << "cannot create " << outDir.getFullPathName() << "\n";
            return 1;
        }

        TamberAudioProcessor processor;
        // The first start's download question would cover every page.
        processor.SetGlobalOption ("DownloadAlert", "1");

        int failures = 0;
        {
            TamberAudioProcessorEditor editor (processor);

            if (pages.isEmpty())
                pages = Screenshots::PageNames (editor);

            for (const auto& page : pages)
            {
                const auto image = Screenshots::RenderPage (editor, page);
                const auto file = outDir.getChildFile (Screenshots::FileNameForPage (page));

                if (! image.isValid())
                {
                    std::cerr << "no page named \"" << page << "\" (pages: "
                              << Screenshots::PageNames (editor).joinIntoString (", ") << ")\n";
                    ++failures;
                    continue;
                }

                file.deleteFile();
                juce::FileOutputStream out (file);
                juce::PNGImageFormat png;
                if (! out.openedOk() || ! png.writeImageToStream (image, out))
                {
                    std::cerr << "cannot write " << file.getFullPathName() << "\n";
                    ++failures;
                    continue;
                }
                std::cout << file.getFullPathName() << "\n";
            }
        }
        return failures == 0 ? 0 : 1;
    }
}

int main (int argc, char** argv)
{
    if (argc < 2 || juce::String (argv[1]).startsWith ("-"))
        return Usage();

    // Relative output folders are taken from where the tool was started.
    const auto outDir = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    juce::StringArray pages;
    for (int i = 2; i < argc; ++i)
        pages.add (argv[i]);

    // A fresh HOME for the run: the framework reads the data folder's location from it.
    const auto home = juce::File::createTempFile ("tamber-screenshots");
    if (! home.createDirectory())
        return 1;
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI framework;
        Tamber::InstallFallbackFont(); // as the application does: fonts the system lacks still draw
        result = Run (outDir, pages);
    }

    home.deleteRecursively();
    return result;
}
