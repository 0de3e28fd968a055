/*
 * Shows a page of the HTML subset in an inner read-only juce::TextEditor and handles everything
 * around the parser: the editor's look, resetting state between pages, link hover and click, a
 * painted address tooltip, search, touch scrolling and starting the system browser. The view
 * registers itself as mouse listener of the editor and all its nested children, so mouseMove and
 * mouseUp map the pointer to a text index and look it up in links, which the parser fills. Mobile
 * style moves the editor into a drag-scrolled viewport and sizes it to contentHeight, which
 * appendHtml sets after each page.
 */
#include "ZelHtmlTextEdit.h"

#include "EmbeddedResources.h"
#include "HtmlSubsetText.h"

#include <sys/wait.h>
#include <unistd.h>

namespace
{
    // Readable on the look-and-feel's own editor colours: black on light, white on dark.
    juce::Colour contrastingColour (juce::Colour background)
    {
        // Brightness of exactly 0.5 counts as light and gets black.
        return HtmlSubset::perceivedBrightness (background) >= 0.5f ? juce::Colour (0xFF000000)
                                                                    : juce::Colour (0xFFFFFFFF);
    }
}

ZelHtmlTextEdit::ZelHtmlTextEdit()
{
    // By default pictures come from the embedded resources; both functions can be replaced after
    // construction.
    pictureLookup = [] (const juce::String& fileName, int& size) { return Tamber::FindEmbeddedFile (fileName, size); };
    openInBrowser = &ZelHtmlTextEdit::launchSystemBrowser;

    textEditor = std::make_unique<juce::TextEditor> (juce::String(), (juce::juce_wchar) 0);
    textEditor->setScrollbarsShown (false);
    textEditor->setMultiLine (true, true);
    textEditor->setReadOnly (true);
    textEditor->setPopupMenuEnabled (false);
    textEditor->setLineSpacing (1.1f);
    textEditor->setIndents (5, 20);
    textEditor->setColour (juce::TextEditor::outlineColourId, juce::Colour (0x00000000));
    textEditor->setColour (juce::TextEditor::focusedOutlineColourId, juce::Colour (0x00000000));

    // Both follow the look-and-feel's colours for this view, not the ones set here.
    textEditor->setColour (juce::TextEditor::highlightColourId,
                           contrastingColour (findColour (juce::TextEditor::backgroundColourId)));
    textEditor->setColour (juce::TextEditor::highlightedTextColourId,
                           contrastingColour (findColour (juce::TextEditor::highlightColourId)));

    addAndMakeVisible (textEditor.get());
    // Reset needs the editor created above; with true it also sets the default font, text colour
    // and black background that the saved style slots start from.
    Reset (true);
    showLinkTooltips = true;
    mobileStyle = false;
    // The view has no size yet, so this only places the editor at zero size; the real layout comes
    // when the parent sets the bounds.
    resized();

    // The text editor and everything inside it take the mouse; the view follows their events.
    addMouseListener (this, true);
}

ZelHtmlTextEdit::~ZelHtmlTextEdit()
{
    removeMouseListener (this);
    // The pictures are deleted while the text editor, whose text holder may still contain them,
    // still exists; members such as textEditor are destroyed only after this body.
    images.clear();
}

void ZelHtmlTextEdit::Reset (bool resetStyle)
{
    charPosition = 0;
    links.clear();
    linkOpen = false;
    pending.clear();
    runWriter.finish (*textEditor); // never leaves a batch behind, even if a parse was cut short

    // Backwards, so removing entry i leaves the indices still to visit unchanged; each picture
    // leaves the text holder before the array deletes it.
    for (int i = images.size(); --i >= 0;)
    {
        if (auto* parent = images[i]->getParentComponent())
            parent->removeChildComponent (images[i]);
        images.remove (i);
    }

    textEditor->clear();
    textEditor->setCaretPosition (0);

    if (resetStyle)
    {
        // Current and saved values start equal, so a closing tag with no opening tag restores the
        // default.
        fontName = savedFontName = "Verdana";
        fontSize = savedFontSize = 18.0f;
        textColour = savedTextColour = juce::Colour (0xFFFFFFFF);
        fontStyle = juce::Font::plain;
        textEditor->setFont (juce::Font (fontName, fontSize, fontStyle));
        textEditor->setColour (juce::TextEditor::textColourId, textColour);
        textEditor->setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xFF000000));
    }
}

void ZelHtmlTextEdit::doSetFont()
{
    // Text gathered so far must go in with the old font before the switch, since inserted text
    // keeps the font the editor had when it went in.
    commitPending();
    textEditor->setFont (juce::Font (fontName, fontSize, fontStyle));
}

juce::Component* ZelHtmlTextEdit::textHolderOf (juce::TextEditor& editor)
{
    // The first Viewport child of the editor is taken; its viewed component carries the laid-out
    // text.
    for (auto* child : editor.getChildren())
        if (auto* viewport = dynamic_cast<juce::Viewport*> (child))
            return viewport->getViewedComponent();

    return nullptr;
}

//==============================================================================
const ZelHtmlTextEdit::HyperLink* ZelHtmlTextEdit::linkAt (juce::Point<int> positionInTextEditor) const
{
    // Links are checked in the order they were added and the first whose range holds the index
    // wins; a link recorded as [10, 15) covers indices 10 to 14, so index 15 is plain text.
    const auto index = textEditor->getTextIndexAt (positionInTextEditor);

    for (auto& link : links)
        if (link.range.contains (index))
            return &link;

    return nullptr;
}

void ZelHtmlTextEdit::mouseMove (const juce::MouseEvent& e)
{
    // The view listens to itself and to every nested child, so its own events would arrive
    // twice; only the text editor's side matters.
    if (e.originalComponent == this)
        return;

    // Every move starts from a plain cursor and no tooltip, so leaving a link clears both.
    if (textEditor->getMouseCursor() != juce::MouseCursor::NormalCursor)
    {
        textEditor->setMouseCursor (juce::MouseCursor::NormalCursor);
        tooltipVisible = false;
        repaint();
    }

    const auto* link = linkAt (e.getEventRelativeTo (textEditor.get()).getPosition());
    if (link == nullptr)
        return;

    textEditor->setMouseCursor (juce::MouseCursor::PointingHandCursor);

    // Only addresses starting with http, in any case, get a tooltip: the same test mouseUp uses to
    // send a link to the browser.
    if (link->url.startsWithIgnoreCase ("http") && showLinkTooltips)
    {
        tooltipVisible = true;
        tooltipText = link->url;
        // The box is the address's width in tooltipFont plus 10 pixels of padding.
        tooltipWidth = (int) std::ceil (tooltipFont.getStringWidthFloat (link->url)) + 10;
        tooltipPosition = e.getEventRelativeTo (this).getPosition() + juce::Point<int> (15, 15);
        repaint();
    }
}

void ZelHtmlTextEdit::mouseUp (const juce::MouseEvent& e)
{
    if (e.originalComponent == this)
        return;

    const auto* link = linkAt (e.getEventRelativeTo (textEditor.get()).getPosition());
    if (link == nullptr)
        return;

    // Copied: the callback may load another page, which empties the list.
    const auto url = link->url;

    // http addresses go to openInBrowser, everything else to onLinkClicked; an empty callback
    // makes the click do nothing.
    if (url.startsWithIgnoreCase ("http"))
    {
        if (openInBrowser)
            openInBrowser (url);
    }
    else if (onLinkClicked)
    {
        onLinkClicked (url);
    }
}

void ZelHtmlTextEdit::paintOverChildren (juce::Graphics& g)
{
    if (! tooltipVisible)
        return;

    constexpr int height = 25;
    // Clamped so the box stays inside the view: in a 300-pixel view, a 120-pixel box at x 250
    // moves to 180; a negative coordinate becomes 0. The result is stored for later paints.
    const int x = tooltipPosition.x < 0 ? 0 : juce::jmin (tooltipPosition.x, getWidth() - tooltipWidth);
    const int y = tooltipPosition.y < 0 ? 0 : juce::jmin (tooltipPosition.y, getHeight() - height);
    tooltipPosition = { x, y };

    const juce::Rectangle<int> box (x, y, tooltipWidth, height);
    g.setColour (juce::Colour (0xFFF5F5DC));
    g.fillRoundedRectangle (box.toFloat(), 5.0f);
    g.setColour (juce::Colour (0xFF000000));
    g.setFont (tooltipFont);
    g.drawText (tooltipText, box, juce::Justification::centred, true);
}

void ZelHtmlTextEdit::resized()
{
    // In mobile style the editor is as tall as its text so the viewport can scroll it; otherwise
    // it fills the view.
    textEditor->setBounds (0, 0, getWidth(), mobileStyle ? contentHeight : getHeight());

    // The cover lies over the whole editor, so touches drag the viewport instead of selecting
    // text.
    if (touchCover != nullptr)
        touchCover->setBounds (textEditor->getBounds().withZeroOrigin());

    touchViewport.setBounds (0, 0, getWidth(), getHeight());
}

//==============================================================================
bool ZelHtmlTextEdit::searchAndHighlight (const juce::String& text)
{
    if (text.isEmpty())
    {
        searchPosition = 0;
        lastSearchText.clear();
        textEditor->setHighlightedRegion ({ 0, 0 });
        return false;
    }

    lastSearchText = text;
    const auto all = textEditor->getText();

    // Text not present anywhere: false, with searchPosition and the highlight left as they were.
    if (! all.containsIgnoreCase (text))
        return false;

    const auto index = all.indexOfIgnoreCase (searchPosition, text);

    // Past the last match: restart at the top; the recursion ends because the text is known to be
    // there. For "ab" in "ab ab", successive calls highlight 0 to 2, then 3 to 5, then 0 to 2
    // again.
    if (index < 0)
    {
        searchPosition = 0;
        return searchAndHighlight (lastSearchText);
    }

    const auto length = text.length();
    searchPosition = index + length;
    textEditor->setHighlightedRegion ({ index, index + length });
    textEditor->grabKeyboardFocus();

    if (mobileStyle)
        touchViewport.setViewPosition (0, textEditor->getCaretRectangle().getY());

    return true;
}

void ZelHtmlTextEdit::setMobileStyle (bool mobile)
{
    mobileStyle = mobile;

    if (mobile)
    {
        // A new cover replaces any earlier one, which the unique_ptr deletes.
        touchCover = std::make_unique<juce::Component>();
        textEditor->addAndMakeVisible (touchCover.get());

        touchViewport.setViewedComponent (textEditor.get(), false);
        touchViewport.setScrollOnDragMode (juce::Viewport::ScrollOnDragMode::all);
        // No scrollbars, but vertical scrolling stays allowed without one.
        touchViewport.setScrollBarsShown (false, false, true, false);
        addAndMakeVisible (touchViewport);
    }

    resized();
}

//==============================================================================
void ZelHtmlTextEdit::launchSystemBrowser (const juce::String& url)
{
    // The address goes to xdg-open as one argument, never through a shell, so no character in
    // a link can become a command. The middle process exits at once and is reaped here, and
    // the opener itself is adopted by init, so no zombie is left either way.
    const std::string address = url.toStdString();
    const auto child = fork();

    if (child == 0)
    {
        // A new session detaches the opener from this process's session and terminal.
        setsid();
        if (fork() == 0)
        {
            const char* const argv[] = { "xdg-open", address.c_str(), nullptr };
            execvp (argv[0], const_cast<char* const*> (argv));
        }
        // Reached by the middle process at once, and by the grandchild only if execvp fails; _exit
        // skips atexit handlers and the copied stdio buffers.
        _exit (0);
    }

    // A failed fork returns -1 and nothing is waited for.
    if (child > 0)
        waitpid (child, nullptr, 0);
}
