// Makes the manual's five pictures from the editor itself: the editor is built as on a first
// start in a throw-away HOME, but with the cymbal data file in place (so the settings page shows
// the cymbal knobs) and the pad board shown, its pages are rendered and the pictures cut from
// them.
//   tamber-manual-pictures [--data CYMBALS.bin] [FOLDER]
// FOLDER defaults to resources/embedded; the data file to the one the build generates.
#include "ManualPictures.h"
#include "PageShots.h"
#include "PluginProcessor.h"
#include "TamberAudioProcessorEditor.h"

#include <iostream>

namespace
{
    juce::File argumentFile (const juce::String& argument)
    {
        return juce::File::getCurrentWorkingDirectory().getChildFile (argument);
    }

    bool writeJpeg (const juce::Image& image, const juce::File& file)
    {
        juce::MemoryOutputStream jpeg;
        juce::JPEGImageFormat format;
        format.setQuality (0.9f);
        if (! format.writeImageToStream (image, jpeg) || ! file.replaceWithData (jpeg.getData(), jpeg.getDataSize()))
            return false;
        std::cout << "wrote " << file.getFullPathName() << " (" << (int) jpeg.getDataSize() << " bytes)\n";
        return true;
    }

    int makePictures (const juce::File& dataFile, const juce::File& folder)
    {
        // Where this HOME's data folder expects the data file; a link is enough for the check.
        {
            TamberAudioProcessor probe;
            const juce::File target (probe.dataFilePath);
            target.getParentDirectory().createDirectory();
            if (! dataFile.createSymbolicLink (target, true))
            {
                std::cerr << "cannot link the data file into " << target.getFullPathName() << "\n";
                return 1;
            }
        }

        TamberAudioProcessor processor;
        if (! processor.samplerAvailable)
            std::cerr << "warning: the data file was not accepted; the cymbal knobs stay covered\n";
        processor.SetGlobalOption ("DownloadAlert", "1");
        processor.SetGlobalOption ("AlwaysShowPads", "1");

        TamberAudioProcessorEditor editor (processor);
        // With the data file accepted the editor uncovers the cymbal knobs; until its data-file
        // check does that itself, the picture shows the page as the check leaves it.
        if (processor.samplerAvailable)
            if (auto* settings = editor.pluginUI->tabs->getTabContentComponentByTabName ("SETTINGS"))
                if (auto* cover = editor.pluginUI->getChildComponentByID ("btn_DownloadCymbals", settings, 0))
                    cover->setVisible (false);

        juce::Image shots[ManualPictures::screenshotCount];
        shots[ManualPictures::mainPage] = Screenshots::RenderPage (editor, "MAIN");
        shots[ManualPictures::settingsPage] = Screenshots::RenderPage (editor, "SETTINGS");
        shots[ManualPictures::padBoard] = shots[ManualPictures::mainPage];

        int failures = 0;
        int count = 0;
        const auto* pictures = ManualPictures::Pictures (count);
        for (int i = 0; i < count; ++i)
        {
            const auto& picture = pictures[i];
            const auto image = ManualPictures::Make (picture, shots[picture.source]);
            if (! image.isValid())
            {
                // Without the pad board the editor is only 512 pixels high.
                std::cerr << "the editor's picture holds no room for " << picture.fileName << "; kept as it was\n";
                ++failures;
                continue;
            }
            if (! writeJpeg (image, folder.getChildFile (picture.fileName)))
            {
                std::cerr << "cannot write " << picture.fileName << "\n";
                ++failures;
            }
        }
        return failures == 0 ? 0 : 1;
    }
}

int main (int argc, char** argv)
{
    juce::File dataFile (TAMBER_CYMBALS_FILE);
    juce::File folder (TAMBER_SOURCE_DIR "/resources/embedded");

    for (int i = 1; i < argc; ++i)
    {
        const juce::String argument (argv[i]);
        if (argument == "--data" && i + 1 < argc)
            dataFile = argumentFile (argv[++i]);
        else if (argument.startsWith ("-"))
        {
            std::cerr << "usage: tamber-manual-pictures [--data CYMBALS.bin] [FOLDER]\n";
            return 2;
        }
        else
            folder = argumentFile (argument);
    }

    if (! dataFile.existsAsFile())
    {
        std::cerr << "no data file at " << dataFile.getFullPathName() << " (build the target cymbals_data)\n";
        return 2;
    }

    // A fresh HOME: the user's own programs, options and data folder are never touched.
    return Screenshots::RunInThrowAwayHome ("tamber-manual-pictures", [&] { return makePictures (dataFile, folder); });
}
