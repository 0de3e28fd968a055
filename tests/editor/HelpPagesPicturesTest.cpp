// Not a check: writes the manual's pages, as the editor's help view shows them, to PNG files for
// a person to read: the help page as it opens, then each page whole, in slices of 900 pixels.
// Run with --gtest_also_run_disabled_tests; TAMBER_PICTURES_DIR names the folder (default: the
// system's temp folder).
#include "EditorFixture.h"

#include "ZelHtmlTextEdit.h"

class HelpPagesPictures : public EditorTest {};

TEST_F (HelpPagesPictures, DISABLED_WritePages)
{
    openEditor ({ { "DownloadAlert", "1" } });
    guitest::ScopedOnDesktop onDesktop (*editor);
    editor->pluginUI->setCurrentTabByName ("HELP");
    auto* view = editor->helpBrowser.view;
    ASSERT_NE (view, nullptr);

    const juce::File folder (juce::SystemStats::getEnvironmentVariable ("TAMBER_PICTURES_DIR",
                                                                        juce::File::getSpecialLocation (juce::File::tempDirectory).getFullPathName()));
    const auto write = [&folder] (const juce::Image& image, const juce::String& name)
    {
        EXPECT_TRUE (guitest::savePng (image, folder.getChildFile (name)));
    };

    for (const auto* page : { "help.htm", "help_eula.htm" })
    {
        view->onLinkClicked (page);
        guitest::pumpMessages (200);
        write (editor->createComponentSnapshot (editor->getLocalBounds()), juce::String ("help-page-") + page + ".png");

        auto& text = *view->textEditor;
        for (int y = 0, slice = 0; y < text.getHeight(); y += 900, ++slice)
            write (text.createComponentSnapshot ({ 0, y, text.getWidth(), juce::jmin (900, text.getHeight() - y) }),
                   juce::String ("help-whole-") + page + "-" + juce::String (slice) + ".png");
    }
}
