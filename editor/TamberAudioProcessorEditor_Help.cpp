// The help browser: the manual's pages in the skin's help view, with a history of the pages
// visited and the position at which each was left.
#include "TamberAudioProcessorEditor.h"

#include "EmbeddedResources.h"
#include "ZelHtmlTextEdit.h"

namespace
{
    // An embedded page as text: its bytes up to the first zero byte, one character per byte
    // (the pages are plain ASCII).
    juce::String PageText (const juce::String& pageName)
    {
        int size = 0;
        const char* data = Tamber::FindEmbeddedFile (pageName, size);
        return Tamber::Latin1Text (data, size);
    }

    // Where the reader is in the view: the scrolled position in touch style, else the caret.
    int ViewPosition (ZelHtmlTextEdit& view)
    {
        if (view.mobileStyle)
            return view.touchViewport.getViewPositionY();
        return view.textEditor->getCaretRectangle().getY();
    }
}

void TamberAudioProcessorEditor::HtmlBrowser::LoadPage (const juce::String& pageName, bool isBack)
{
    if (view == nullptr)
        return;

    // The visit is recorded before the lookup: a page that is not there still becomes the last
    // entry, so that one Back returns to the page on show.
    if (! isBack)
    {
        if (! history.isEmpty())
            history.getReference (history.size() - 1).scrollY = ViewPosition (*view);

        history.add ({ pageName, 0 });
    }

    // A page asked for replaces one still waiting to be laid out.
    pendingPage.clear();

    const auto text = PageText (pageName);
    if (text.isEmpty())
        return;

    view->Reset (true);
    view->appendHtml (text);
    view->textEditor->setCaretPosition (0);

    // In touch style the text editor is as tall as the page, so the caret scrolls nothing: the
    // page's top is shown by the viewport that holds it.
    if (view->mobileStyle)
        view->touchViewport.setViewPosition (0, 0);
}

TamberAudioProcessorEditor::HtmlBrowser::~HtmlBrowser()
{
    StopWatchingPage();
}

void TamberAudioProcessorEditor::HtmlBrowser::LoadPageWhenShown (const juce::String& pageName, juce::Component& pageHoldingView)
{
    if (view == nullptr)
        return;

    if (! history.isEmpty())
        history.getReference (history.size() - 1).scrollY = ViewPosition (*view);

    history.add ({ pageName, 0 });
    pendingPage = pageName;

    StopWatchingPage();
    watchedPage = &pageHoldingView;
    pageHoldingView.addComponentListener (this);

    if (pageHoldingView.isVisible() && pageHoldingView.getParentComponent() != nullptr)
        ShowPendingPage();
}

void TamberAudioProcessorEditor::HtmlBrowser::ShowPendingPage()
{
    if (pendingPage.isEmpty())
        return;

    StopWatchingPage();
    const auto page = pendingPage;  // a copy: LoadPage clears the pending name
    LoadPage (page, true);
}

void TamberAudioProcessorEditor::HtmlBrowser::componentVisibilityChanged (juce::Component& component)
{
    if (component.isVisible())
        ShowPendingPage();
}

void TamberAudioProcessorEditor::HtmlBrowser::StopWatchingPage()
{
    if (auto* page = watchedPage.getComponent())
        page->removeComponentListener (this);
    watchedPage = nullptr;
}

void TamberAudioProcessorEditor::HtmlBrowser::Back()
{
    ShowPendingPage();

    if (view == nullptr || history.size() == 1)
        return;

    if (history.isEmpty())
    {
        if (view->mobileStyle)
            view->touchViewport.setViewPosition (0, 0);
        return;
    }

    history.removeLast();
    const auto entry = history.getLast();
    LoadPage (entry.page, true);

    // The viewport keeps the content where it can: a position below the end shows the end.
    if (view->mobileStyle)
        view->touchViewport.setViewPosition (0, entry.scrollY);
}

void TamberAudioProcessorEditor::HandleHelpLink (const juce::String& target)
{
    helpBrowser.LoadPage (target, false);
}
