#include "PageShots.h"

#include "SkinFonts.h"
#include "TamberAudioProcessorEditor.h"
#include "ZelAnimatedAboutScreen.h"
#include "ZelDialogWindow.h"

#include <cstdlib>

namespace Screenshots
{
    namespace
    {
        void Settle (int milliseconds)
        {
            // Page changes, fades and repaints arrive through the message loop.
            juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
        }

        Scene DialogScene (const char* fileName, int mode, const char* title, const char* text)
        {
            return { fileName,
                     [=] (TamberAudioProcessorEditor& editor)
                     {
                         editor.pluginUI->setCurrentTabByName ("MAIN");
                         editor.dialog->Open (mode, title, text, nullptr);
                         Settle (400);
                     },
                     [] (TamberAudioProcessorEditor& editor)
                     {
                         editor.dialog->Close();
                         Settle (400);
                     } };
        }
    }

    juce::StringArray PageNames (TamberAudioProcessorEditor& editor)
    {
        if (editor.pluginUI == nullptr || editor.pluginUI->tabs == nullptr)
            return {};
        return editor.pluginUI->tabs->getTabNames();
    }

    juce::Image RenderPage (TamberAudioProcessorEditor& editor, const juce::String& pageName)
    {
        if (! PageNames (editor).contains (pageName))
            return {};

        editor.pluginUI->setCurrentTabByName (pageName);
        Settle (300);

        return editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
    }

    juce::String FileNameForPage (const juce::String& pageName)
    {
        return pageName.trim().toLowerCase().replaceCharacter (' ', '-') + ".png";
    }

    std::vector<Scene> OverlayScenes()
    {
        std::vector<Scene> scenes;

        scenes.push_back ({ "help-eula.png",
                            [] (TamberAudioProcessorEditor& editor)
                            {
                                editor.pluginUI->setCurrentTabByName ("HELP");
                                editor.helpBrowser.LoadPage ("help_eula.htm", false);
                                Settle (300);
                            },
                            [] (TamberAudioProcessorEditor& editor)
                            {
                                editor.helpBrowser.Back();
                                Settle (100);
                            } });

        scenes.push_back ({ "about.png",
                            [] (TamberAudioProcessorEditor& editor)
                            {
                                editor.pluginUI->setCurrentTabByName ("MAIN");
                                editor.ShowAboutScreen();
                                // A few seconds into its animation: the hexagons spread, the text
                                // box still up (it goes at textBoxTicks).
                                for (int tick = 0; tick < ZelAnimatedAboutScreen::textBoxTicks / 8; ++tick)
                                    editor.runTimerTickForTesting();
                                Settle (ZelAnimatedAboutScreen::fadeMilliseconds + 300);
                            },
                            [] (TamberAudioProcessorEditor& editor)
                            {
                                editor.aboutScreen.reset();
                                Settle (100);
                            } });

        // The dialog's texts as the editor shows them.
        scenes.push_back (DialogScene ("dialog-message.png", ZelDialogWindow::Message, "PROGRAM SAVED",
                                       "The Program Bank file has been saved."));
        scenes.push_back (DialogScene ("dialog-timed-message.png", ZelDialogWindow::TimedMessage, "DOWNLOAD COMPLETE",
                                       "The cymbal samples are installed and ready to play."));
        scenes.push_back (DialogScene ("dialog-error.png", ZelDialogWindow::Error, "ERROR!",
                                       "There was an error trying to save the Program Bank file."));
        scenes.push_back (DialogScene ("dialog-question.png", ZelDialogWindow::Question, "DELETE PROGRAM?",
                                       "Are you sure you want to delete the selected Program?"));
        scenes.push_back (DialogScene ("dialog-busy.png", ZelDialogWindow::Busy, "PLEASE WAIT",
                                       "Loading the cymbal samples..."));
        return scenes;
    }

    juce::Image RenderScene (TamberAudioProcessorEditor& editor, const Scene& scene)
    {
        scene.show (editor);
        auto image = editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
        scene.hide (editor);
        return image;
    }

    int RunInThrowAwayHome (const char* prefix, const std::function<int()>& render)
    {
        // The framework reads the data folder's location from HOME, so it is set before it starts.
        const auto home = juce::File::createTempFile (prefix);
        if (! home.createDirectory())
            return 1;
        setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);

        int result = 0;
        {
            juce::ScopedJuceInitialiser_GUI framework;
            Tamber::InstallFallbackFont();
            result = render();
        }

        home.deleteRecursively();
        return result;
    }
}
