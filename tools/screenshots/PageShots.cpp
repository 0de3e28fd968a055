/*
 * Puts the editor into each state the screenshots need and paints it into an image, with no window
 * and no audio device. Each Scene pairs a show step, which chooses a page and opens something over
 * it, with a hide step that puts the editor back, and RenderScene calls them around one snapshot
 * so that every scene can run in turn on one shared editor. Each step that changes a page or opens
 * an overlay then runs the message loop for a fixed time through Settle, because those changes
 * arrive there. RunInThrowAwayHome wraps the whole run, so the framework starts with HOME pointing
 * at a temporary folder that is removed at the end.
 */
#include "PageShots.h"

#include "SkinFonts.h"
#include "TamberAudioProcessorEditor.h"
#include "ZelAnimatedAboutScreen.h"
#include "ZelCustomComboBox.h"
#include "ZelDialogWindow.h"

#include <cstdlib>

namespace Screenshots
{
    namespace
    {
        // Blocks for the whole span whether or not anything is pending; the callers here pass 300
        // ms after a page change, 400 ms after something opens, and 100 ms after a plain undo.
        void Settle (int milliseconds)
        {
            // Page changes, fades and repaints arrive through the message loop.
            juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
        }

        // A widget of the skin by its identifier, on the named page; null when there is none.
        juce::Component* FindOnPage (TamberAudioProcessorEditor& editor, const juce::String& pageName,
                                     const juce::String& componentID)
        {
            // Before the skin has built its UI there is neither a UI nor a tab bar, and the
            // lookups below would dereference null.
            if (editor.pluginUI == nullptr || editor.pluginUI->tabs == nullptr)
                return nullptr;
            auto* page = editor.pluginUI->tabs->getTabContentComponentByTabName (pageName);
            // The search is rooted at that page's content component, and a page the skin lacks
            // gives null rather than a search of the whole UI.
            return page != nullptr ? editor.pluginUI->getChildComponentByID (componentID, page, 0) : nullptr;
        }

        // A drop-down box's list opened as a click opens it, its animation run to the end.
        Scene OpenListScene (const char* fileName, const char* pageName, const char* boxID)
        {
            // The box is looked up again on each call instead of being kept, so show and hide each
            // find it in the editor they are handed; the const char* arguments are captured as
            // pointers and must outlive the scene, which string literals do.
            const auto findBox = [=] (TamberAudioProcessorEditor& editor)
            {
                return dynamic_cast<ZelCustomComboBox*> (FindOnPage (editor, pageName, boxID));
            };
            return { fileName,
                     [=] (TamberAudioProcessorEditor& editor)
                     {
                         editor.pluginUI->setCurrentTabByName (pageName);
                         Settle (300);
                         // A box that is not found is skipped, and the picture then shows the
                         // plain page.
                         if (auto* box = findBox (editor))
                             box->Show();
                         Settle (400);
                     },
                     [=] (TamberAudioProcessorEditor& editor)
                     {
                         // Hide animates only a box that is on screen, and this editor has no
                         // window: the list is taken down as the end of that animation would.
                         if (auto* box = findBox (editor))
                         {
                             // These three steps stand in for the end of the hide animation;
                             // leaving one out would leave the list drawn, or the box still
                             // receiving its parent's mouse events, in the pictures that follow.
                             if (auto* parent = box->listView.getParentComponent())
                                 parent->removeChildComponent (&box->listView);
                             if (auto* parent = box->getParentComponent())
                                 parent->removeMouseListener (box);
                             box->isOpen = false;
                         }
                         Settle (100);
                     } };
        }

        // The dialog in `mode`, with that title and text, over the main page; hide closes it and
        // waits as long as the opening did, so the dialog is gone before the next scene.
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

    // An empty list when the skin has not built its tabs, so RenderPage then finds no page at all.
    juce::StringArray PageNames (TamberAudioProcessorEditor& editor)
    {
        if (editor.pluginUI == nullptr || editor.pluginUI->tabs == nullptr)
            return {};
        return editor.pluginUI->tabs->getTabNames();
    }

    juce::Image RenderPage (TamberAudioProcessorEditor& editor, const juce::String& pageName)
    {
        // Checking the name first keeps the tab bar from being asked for a page the skin lacks;
        // the caller gets an invalid image, which WritePng reports as a failure.
        if (! PageNames (editor).contains (pageName))
            return {};

        editor.pluginUI->setCurrentTabByName (pageName);
        Settle (300);

        // The snapshot covers the whole editor, not only the page, clipped to its bounds at scale
        // 1, so each picture has the editor's own size in pixels.
        return editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
    }

    juce::String FileNameForPage (const juce::String& pageName)
    {
        // Only the ends are trimmed and only spaces become hyphens: " Main " gives "main.png", and
        // any other character passes through unchanged.
        return pageName.trim().toLowerCase().replaceCharacter (' ', '-') + ".png";
    }

    // The order here is the order the pictures are written in; since all scenes share one editor,
    // each hide has to undo exactly what its show did.
    std::vector<Scene> OverlayScenes()
    {
        std::vector<Scene> scenes;

        scenes.push_back ({ "help-eula.png",
                            [] (TamberAudioProcessorEditor& editor)
                            {
                                editor.pluginUI->setCurrentTabByName ("HELP");
                                // Hide steps Back rather than loading a page by name, so the
                                // browser returns to whatever it showed before.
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
                                // The ticks are driven by hand, so the picture always catches the
                                // same frame of the animation whatever the clock says; the wait
                                // afterwards lets the fade finish, with 300 ms to spare.
                                Settle (ZelAnimatedAboutScreen::fadeMilliseconds + 300);
                            },
                            [] (TamberAudioProcessorEditor& editor)
                            {
                                // Releasing the editor's about screen takes it away at once, with
                                // no closing animation.
                                editor.aboutScreen.reset();
                                Settle (100);
                            } });

        // The cymbal frames as they show once the samples are there (on a first start the
        // download button covers them).
        scenes.push_back ({ "settings-cymbals.png",
                            [] (TamberAudioProcessorEditor& editor)
                            {
                                editor.pluginUI->setCurrentTabByName ("SETTINGS");
                                if (auto* button = FindOnPage (editor, "SETTINGS", "btn_DownloadCymbals"))
                                    button->setVisible (false);
                                Settle (300);
                            },
                            [] (TamberAudioProcessorEditor& editor)
                            {
                                if (auto* button = FindOnPage (editor, "SETTINGS", "btn_DownloadCymbals"))
                                    button->setVisible (true);
                                Settle (100);
                            } });

        // The drop-down lists, open.
        scenes.push_back (OpenListScene ("main-program-list.png", "MAIN", "cmb_SelectProgram"));
        scenes.push_back (OpenListScene ("main-file-menu.png", "MAIN", "cmb_FileMenu"));
        scenes.push_back (OpenListScene ("settings-midi-channel-list.png", "SETTINGS", "cmb_MidiChannel"));
        scenes.push_back (OpenListScene ("settings-octave-shift-list.png", "SETTINGS", "cmb_OctaveShift"));

        // The text entries over the page: the help page's search and the name of a program to
        // store, each opened by its button.
        const auto textEntryScene = [] (const char* fileName, const char* pageName, const char* buttonID)
        {
            return Scene { fileName,
                           [=] (TamberAudioProcessorEditor& editor)
                           {
                               editor.pluginUI->setCurrentTabByName (pageName);
                               Settle (300);
                               // The press arrives as the skin's control change for that button's
                               // identifier with value 0, so the editor opens the entry the way a
                               // click on the button would.
                               editor.HandleControlChange (editor.pluginUI->productCode, buttonID, 0.0);
                               Settle (400);
                           },
                           [] (TamberAudioProcessorEditor& editor)
                           {
                               // Dropping the editor's entry object takes the entry off the page.
                               editor.textEntry.reset();
                               Settle (100);
                           } };
        };
        scenes.push_back (textEntryScene ("help-search.png", "HELP", "btn_Help_search"));
        scenes.push_back (textEntryScene ("main-program-name.png", "MAIN", "btn_Write"));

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
        // Hide runs even though only the image is wanted, so the next scene or page starts from
        // the plain editor.
        scene.hide (editor);
        return image;
    }

    int RunInThrowAwayHome (const char* prefix, const std::function<int()>& render)
    {
        // The framework reads the data folder's location from HOME, so it is set before it starts.
        const auto home = juce::File::createTempFile (prefix);
        // createTempFile only picks a name that does not exist yet; the folder is made here, and a
        // failure ends the run before HOME is changed.
        if (! home.createDirectory())
            return 1;
        // HOME stays overwritten for the rest of the process; it is not restored afterwards.
        setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);

        int result = 0;
        {
            // The framework lives only inside this block, so it has shut down before the folder is
            // removed below.
            juce::ScopedJuceInitialiser_GUI framework;
            Tamber::InstallFallbackFont();
            result = render();
        }

        // The folder is removed whatever render returned.
        home.deleteRecursively();
        return result;
    }
}
