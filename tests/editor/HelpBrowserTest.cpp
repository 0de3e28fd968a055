// The help browser on the product's own manual: following links between its pages, going back
// to where a page was left, pages that are not there, and links and pictures that must resolve.
#include "EditorFixture.h"

#include "EmbeddedResources.h"
#include "ZelHtmlTextEdit.h"

#include <functional>
#include <vector>

namespace
{
    const char* const manualMark = "User's manual for version";
    const char* const licenceMark = "Tamber licence terms";
}

class HelpBrowserTest : public EditorTest
{
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        openEditor ({ { "DownloadAlert", "1" } });
        editor->setTopLeftPosition (0, 0);
        onDesktop = std::make_unique<guitest::ScopedOnDesktop> (*editor);
        editor->pluginUI->setCurrentTabByName ("HELP");
        guitest::pumpMessages (50);

        view = editor->helpBrowser.view;
        ASSERT_NE (view, nullptr);
        ASSERT_TRUE (view->mobileStyle); // the product's help view scrolls by touch
        view->openInBrowser = [this] (const juce::String& url) { opened.push_back (url); };
    }

    void TearDown() override
    {
        onDesktop.reset();
        EditorTest::TearDown();
    }

    auto& history() { return editor->helpBrowser.history; }
    juce::String shownText() const { return view->textEditor->getText(); }
    int scrollY() const { return view->touchViewport.getViewPositionY(); }

    // Scrolls as far down as the page goes and returns where that is.
    int scrollToEnd()
    {
        view->touchViewport.setViewPosition (0, view->textEditor->getHeight());
        return scrollY();
    }

    // Clicks, through the window, the last link of the page with that target. It must be in
    // sight: the click lands on whatever lies under the pointer.
    void clickLastLinkTo (const juce::String& target)
    {
        const ZelHtmlTextEdit::HyperLink* found = nullptr;
        for (const auto& link : view->links)
            if (link.url == target)
                found = &link;
        ASSERT_NE (found, nullptr) << "no link to " << target;

        const auto where = view->textEditor->getTextBounds (found->range).getBounds().getCentre().toFloat();
        guitest::peerClick (*view->textEditor, where);
        guitest::pumpMessages (20);
    }

    std::unique_ptr<guitest::ScopedOnDesktop> onDesktop;
    ZelHtmlTextEdit* view = nullptr;
    std::vector<juce::String> opened;
};

TEST_F (HelpBrowserTest, LinksThenBacksReturnToWhereEachPageWasLeft)
{
    ASSERT_EQ (history().size(), 1);
    EXPECT_EQ (history()[0].page, "help.htm");
    ASSERT_TRUE (shownText().contains (manualMark));

    // The licence link at the end of the manual, followed from the end of the manual.
    const int manualPosition = scrollToEnd();
    ASSERT_GT (manualPosition, 1000);
    clickLastLinkTo ("help_eula.htm");

    ASSERT_EQ (history().size(), 2);
    EXPECT_EQ (history()[0].scrollY, manualPosition);
    EXPECT_TRUE (shownText().contains (licenceMark));
    EXPECT_EQ (scrollY(), 0) << "a followed link shows its page from the top";

    // A second link in a row: from the end of the licence back into the manual.
    const int licencePosition = scrollToEnd();
    ASSERT_GT (licencePosition, 0);
    clickLastLinkTo ("help.htm");

    ASSERT_EQ (history().size(), 3);
    EXPECT_TRUE (shownText().contains (manualMark));
    EXPECT_EQ (scrollY(), 0);

    editor->helpBrowser.Back();
    EXPECT_EQ (history().size(), 2);
    EXPECT_TRUE (shownText().contains (licenceMark));
    EXPECT_EQ (scrollY(), licencePosition);

    editor->helpBrowser.Back();
    EXPECT_EQ (history().size(), 1);
    EXPECT_TRUE (shownText().contains (manualMark));
    EXPECT_EQ (scrollY(), manualPosition);
    EXPECT_TRUE (opened.empty());
}

TEST_F (HelpBrowserTest, BackOnTheFirstPageDoesNothing)
{
    view->touchViewport.setViewPosition (0, 300);
    const auto before = shownText();

    editor->helpBrowser.Back();

    EXPECT_EQ (history().size(), 1);
    EXPECT_EQ (shownText(), before);
    EXPECT_EQ (scrollY(), 300);
}

TEST_F (HelpBrowserTest, APageThatIsNotThereAddsAnEntryAndLeavesTheView)
{
    // Names are looked up exactly as written: other capitals, a longer name or none find nothing.
    for (const auto* missing : { "nothere.htm", "Help.htm", "help.htm.bak", "" })
    {
        SCOPED_TRACE (missing);
        view->touchViewport.setViewPosition (0, 400);
        const auto before = shownText();

        ASSERT_TRUE (view->onLinkClicked);
        view->onLinkClicked (missing); // what a click on a link to that page calls

        ASSERT_EQ (history().size(), 2);
        EXPECT_EQ (history()[1].page, missing);
        EXPECT_EQ (history()[0].scrollY, 400);
        EXPECT_EQ (shownText(), before);
        EXPECT_EQ (scrollY(), 400);

        // One Back returns to the page on show, at its place.
        editor->helpBrowser.Back();
        ASSERT_EQ (history().size(), 1);
        EXPECT_EQ (shownText(), before);
        EXPECT_EQ (scrollY(), 400);
    }
}

TEST_F (HelpBrowserTest, AWebLinkOpensTheBrowserAndNeverThePageHistory)
{
    scrollToEnd();
    clickLastLinkTo (TAMBER_WEB_ADDRESS);

    ASSERT_EQ (opened.size(), 1u);
    EXPECT_EQ (opened[0], TAMBER_WEB_ADDRESS);
    EXPECT_EQ (history().size(), 1);
    EXPECT_TRUE (shownText().contains (manualMark));
}

// The manual's text is laid out only when the help is first used; whichever use comes first, the
// reader finds the manual there, and the visit recorded at construction stays the first entry.
TEST_F (EditorTest, TheManualIsInTheHelpViewWhateverUsesTheHelpFirst)
{
    struct FirstUse
    {
        const char* name;
        std::function<void (TamberAudioProcessorEditor&)> use;
        int historyAfter;
    };

    const auto control = [] (const char* id)
    {
        return [id] (TamberAudioProcessorEditor& e) { e.HandleControlChange ("TMBR", id, 0); };
    };

    const FirstUse uses[] = {
        { "the help button shows the HELP page", control ("btn_Help"), 1 },
        { "the page shown by name", [] (TamberAudioProcessorEditor& e) { e.pluginUI->setCurrentTabByName ("HELP"); }, 1 },
        { "the next search match", control ("btn_Help_next"), 1 },
        { "the search overlay", control ("btn_Help_search"), 1 },
        { "Back on the first page", control ("btn_Help_back"), 1 },
        { "a link followed, then Back", [] (TamberAudioProcessorEditor& e)
          {
              e.helpBrowser.LoadPage ("help_eula.htm", false);
              ASSERT_TRUE (e.helpBrowser.view->textEditor->getText().contains (licenceMark));
              e.helpBrowser.Back();
          }, 1 },
        { "a link followed", [] (TamberAudioProcessorEditor& e) { e.helpBrowser.LoadPage ("help_eula.htm", false); }, 2 },
    };

    for (const auto& first : uses)
    {
        SCOPED_TRACE (first.name);
        RecreateProcessor();
        openEditor ({ { "DownloadAlert", "1" } });
        auto& browser = editor->helpBrowser;
        ASSERT_NE (browser.view, nullptr);
        ASSERT_EQ (browser.history.size(), 1);
        EXPECT_EQ (browser.history[0].page, "help.htm");

        first.use (*editor);

        ASSERT_EQ (browser.history.size(), first.historyAfter);
        EXPECT_EQ (browser.history[0].page, "help.htm");
        const auto shown = browser.view->textEditor->getText();
        EXPECT_TRUE (shown.contains (first.historyAfter == 1 ? manualMark : licenceMark));

        // Showing the page afterwards changes nothing: the page is laid out once.
        editor->pluginUI->setCurrentTabByName ("HELP");
        EXPECT_EQ (browser.view->textEditor->getText(), shown);
    }
}
