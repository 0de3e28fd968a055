// Renders the editor's pages into PNG files, for the README and for reviewers:
//
//   tamber-screenshots OUT_DIR [PAGE ...]
//
// Without names every picture is written: each page of the skin ("main.png", "settings.png",
// "help.png" on the manual), the device settings ("device-settings.png"), the main page with the
// pad board ("main-pad-board.png"), the help page on the licence ("help-eula.png"), the about
// screen ("about.png"), the settings page as after the cymbal download ("settings-cymbals.png"),
// each drop-down list open ("main-program-list.png", "main-file-menu.png",
// "settings-midi-channel-list.png", "settings-octave-shift-list.png"), the text entries for a
// search in the help page and a program's name ("help-search.png", "main-program-name.png") and
// the dialog in each mode ("dialog-message.png", "dialog-timed-message.png", "dialog-error.png",
// "dialog-question.png", "dialog-busy.png"). A name may be a page ("MAIN") or a picture's file
// name without ".png" ("about"). The instrument runs as on a first start: HOME points at a fresh
// temporary folder for the run, so the pictures show the factory programs and default options,
// and the user's own data folder is neither read nor written. No audio device is opened, and no
// window: it runs without a display.
#include "AudioMidiSettingsHost.h"
#include "PageShots.h"
#include "PluginProcessor.h"
#include "SkinPlatform.h"
#include "TamberAudioProcessorEditor.h"

#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>

namespace
{
    int Usage()
    {
        std::cerr << "usage: tamber-screenshots OUT_DIR [PAGE ...]\n"
                     "  writes one PNG per page of the editor (all pages when none is named)\n";
        return 2;
    }

    // Stands in for the application's main window, which the skin asks for the audio and MIDI
    // settings panel of its device manager. This one's manager never opens a device: the panel
    // lists the device types and devices found, with none chosen.
    class SettingsHostWindow : public juce::TopLevelWindow,
                               public AudioMidiSettingsHost
    {
    public:
        SettingsHostWindow() : juce::TopLevelWindow ("tamber-screenshots", false) {}

        std::unique_ptr<juce::Component> createAudioMidiSettingsPanel() override
        {
            return std::make_unique<juce::AudioDeviceSelectorComponent> (deviceManager, 0, 0, 2, 2,
                                                                         true, false, true, false);
        }

        juce::AudioDeviceManager deviceManager;
    };

    bool WritePng (const juce::Image& image, const juce::File& file)
    {
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat png;
        if (! image.isValid() || ! out.openedOk() || ! png.writeImageToStream (image, out))
        {
            std::cerr << "cannot write " << file.getFullPathName() << "\n";
            return false;
        }
        std::cout << file.getFullPathName() << "\n";
        return true;
    }

    juce::String BaseName (const juce::String& fileName) { return fileName.upToLastOccurrenceOf (".png", false, false); }

    int Run (const juce::File& outDir, juce::StringArray pages)
    {
        if (! outDir.createDirectory())
        {
            std::cerr << "cannot create " << outDir.getFullPathName() << "\n";
            return 1;
        }

        SettingsHostWindow settingsHost;
        TamberAudioProcessor processor;
        // The first start's download question would cover every page.
        processor.SetGlobalOption ("DownloadAlert", "1");

        const bool everything = pages.isEmpty();
        const juce::String padBoardShot = "main-pad-board";
        const juce::String deviceShot = "device-settings";
        int failures = 0;
        {
            TamberAudioProcessorEditor editor (processor);
            const auto pageNames = Screenshots::PageNames (editor);
            const auto scenes = Screenshots::OverlayScenes();

            juce::StringArray known (pageNames);
            known.add (padBoardShot);
            known.add (deviceShot);
            for (const auto& scene : scenes)
                known.add (BaseName (scene.fileName));

            for (const auto& name : pages)
                if (! known.contains (name))
                {
                    std::cerr << "no page or picture named \"" << name << "\" (known: "
                              << known.joinIntoString (", ") << ")\n";
                    ++failures;
                }

            for (const auto& page : pageNames)
                if (everything || pages.contains (page))
                    failures += WritePng (Screenshots::RenderPage (editor, page),
                                          outDir.getChildFile (Screenshots::FileNameForPage (page))) ? 0 : 1;

            for (const auto& scene : scenes)
                if (everything || pages.contains (BaseName (scene.fileName)))
                    failures += WritePng (Screenshots::RenderScene (editor, scene), outDir.getChildFile (scene.fileName)) ? 0 : 1;
        }

        if (everything || pages.contains (padBoardShot))
        {
            // The pad layout is chosen as the editor is built, from the stored option.
            processor.SetGlobalOption ("AlwaysShowPads", "1");
            {
                TamberAudioProcessorEditor editor (processor);
                failures += WritePng (Screenshots::RenderPage (editor, "MAIN"), outDir.getChildFile (padBoardShot + ".png")) ? 0 : 1;
            }
            processor.SetGlobalOption ("AlwaysShowPads", "0");
        }

        if (everything || pages.contains (deviceShot))
        {
            // The device settings page belongs to the application (a plug-in's host has its
            // own), so the skin builds it only for an editor made as the application's.
            Tamber::SetRunningStandaloneForTesting (true);
            {
                TamberAudioProcessorEditor editor (processor);
                failures += WritePng (Screenshots::RenderPage (editor, "DEVICE SETTINGS"), outDir.getChildFile (deviceShot + ".png")) ? 0 : 1;
            }
            Tamber::SetRunningStandaloneForTesting (std::nullopt);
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

    return Screenshots::RunInThrowAwayHome ("tamber-screenshots", [&] { return Run (outDir, pages); });
}
