#pragma once

#include "ZelHtmlTextEdit_RunWriter.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <string>

// A read-only rich-text view for a small subset of HTML: the user's manual and its linked pages.
// The HTML is turned into styled runs of an inner juce::TextEditor (text inserted into a
// TextEditor keeps the font and colour the editor had at the time), so this is no general
// renderer: tags are recognised by plain text comparisons, there is no element tree, and closing
// tags undo style changes through one saved slot per property and by flipping style flags.
class ZelHtmlTextEdit : public juce::Component
{
public:
    struct HyperLink
    {
        juce::String url;
        juce::Range<int> range; // characters of the text editor's text, end exclusive
    };

    ZelHtmlTextEdit();
    ~ZelHtmlTextEdit() override;

    // Empties the view; with resetStyle the text style also returns to the default (Verdana 18,
    // white on black). The last search is kept, so that "search next" works across pages.
    void Reset (bool resetStyle);

    // Parses the HTML and appends it, continuing in the style where the previous call left it.
    void appendHtml (const juce::String& html);

    // Gives the text editor the current font for text inserted from now on.
    void doSetFont();

    // Applies the declarations of a "style" attribute.
    void parseInlineStyle (const juce::String& style);

    // Selects and scrolls to the next occurrence of text (ignoring case), wrapping round to the
    // top; false when there is none. An empty text clears the highlight.
    bool searchAndHighlight (const juce::String& text);

    // Touch style: the whole text scrolls by dragging anywhere instead of selecting.
    void setMobileStyle (bool mobile);

    void mouseMove (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;

    // The link under a position given relative to the text editor, or null.
    const HyperLink* linkAt (juce::Point<int> positionInTextEditor) const;

    // The component that holds the text editor's laid-out text (pictures are placed in it so
    // that they scroll with the text), or null.
    static juce::Component* textHolderOf (juce::TextEditor&);

    //==============================================================================
    std::function<void (const juce::String& url)> onLinkClicked;
    juce::String lastSearchText;

    std::unique_ptr<juce::TextEditor> textEditor;
    std::unique_ptr<juce::Component> touchCover; // mobile style only
    juce::Viewport touchViewport;                // mobile style only

    int charPosition = 0;
    juce::String fontName, savedFontName;
    float fontSize = 18.0f, savedFontSize = 18.0f;
    int fontStyle = juce::Font::plain;
    juce::Colour textColour, savedTextColour;
    juce::Colour linkColour { 0xFFFFFF00 };
    bool showLinkTooltips = true;
    bool mobileStyle = false;
    int contentHeight = 0;
    int searchPosition = 0;

    bool tooltipVisible = false;
    juce::String tooltipText;
    juce::Point<int> tooltipPosition;
    juce::Font tooltipFont { "Arial", 14.0f, juce::Font::plain };
    int tooltipWidth = 100;

    juce::OwnedArray<juce::ImageComponent> images;
    juce::String linkURL;
    juce::Range<int> linkRange;
    juce::Array<HyperLink> links;

    // Where pictures come from: the bytes of the named file, null with size 0 when there is no
    // such file. The embedded resources unless replaced. The bytes must outlive the view (the
    // image cache keys decoded pictures on their address).
    std::function<const char* (const juce::String& fileName, int& sizeInBytes)> pictureLookup;

    // Opens a web address in the system's browser; replaceable so that tests never start one.
    std::function<void (const juce::String& url)> openInBrowser;

    // Starts the system's browser on the address without a shell in between.
    static void launchSystemBrowser (const juce::String& url);

    // Puts the styled runs into the text editor; batched unless a test compares with the plain
    // run-by-run insertion.
    HtmlRunWriter runWriter;

private:
    // Parser state that lives for one appendHtml call.
    struct ParseState;

    void applyTag (ParseState&, const juce::String& tag);
    void resolveEntity (const juce::String& entity);
    void applyFontAttributes (const juce::String& tag);
    void placePicture (ParseState&, const juce::String& tag);

    void appendText (ParseState&, juce::juce_wchar c);
    void insert (const juce::String& text);
    void setEditorTextColour (juce::Colour);
    void commitPending();

    // Text waiting to go into the editor in its current style. Runs are appended in one piece
    // when the style changes, never character by character, and laid out once at the end of
    // appendHtml (see HtmlRunWriter).
    std::u32string pending;
    bool linkOpen = false; // an "a" tag with an href is waiting for its "/a"

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZelHtmlTextEdit)
};
