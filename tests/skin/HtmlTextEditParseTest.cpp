// The HTML subset as text: what reaches the text editor, which links are recorded over which
// characters, and the style the reader is left in.
#include "HtmlTextEditFixture.h"

using htmltest::HtmlViewTest;

namespace
{
    // An expected link: its address and its character range [start, end) in the editor's text.
    struct Link
    {
        const char* url;
        int start, end;
    };

    // name labels the case in SCOPED_TRACE, html is fed to load, text is the exact text the editor
    // must hold, and links lists the recorded links in order.
    struct TextCase
    {
        const char* name;
        const char* html;
        const char* text;
        // Empty when the case records no link.
        std::vector<Link> links;
    };

    // Worked cases: a bullet inserts "\n  - " (5 characters), so after "&" at index 5 the link "b"
    // spans 6 to 7. A 64-pixel picture scaled to width 32 is 32 high, and 32 / 18 rounded up
    // reserves 2 lines at the 18-pixel default font; unscaled, 64 / 18 = 3.6 reserves 4. In the
    // numeric entities, &# 66; and &#+67; still give B and C, while &#0;, &#55296; and &#1114112;
    // add nothing.
    const TextCase textCases[] = {
        { "crlf reads as one space",          "one\r\ntwo",                              "one two", {} },
        { "crlf in pre stays one line feed",  "<pre>a\r\nb</pre>",                       "a\nb", {} },
        { "carriage return before a line feed entity", "<pre>a\r&#10;</pre><a href=\"l.html\">l</a>", "a\r\nl", { { "l.html", 3, 4 } } },
        { "runs of spaces collapse",          "a  \t b",                                 "a \t b", {} },
        { "space then line feed",             "a \nb",                                   "a  b", {} },
        { "leading space is kept",            " a",                                      " a", {} },
        { "paragraphs leave an empty line",   "<p>one</p>\n<p>two</p>",                 "\none\n\ntwo\n", {} },
        { "paragraph with attributes",        "<p align=\"left\">x",                    "\nx", {} },
        { "space after a break is dropped",   "a<br /> \n b",                            "a\nb", {} },
        { "br with space and slash",          "a<br />b",                                "a\nb", {} },
        { "BR in capitals",                   "a<BR />b<BR>c",                           "a\nbc", {} },
        { "br without space before slash",    "a<br/>b",                                 "ab", {} },
        { "list items",                       "<ul><li>one<li>two</ul>x",                "\n  - one\n  - two\nx", {} },
        { "LI in capitals works",             "<LI>x",                                   "\n  - x", {} },
        { "line feed after li is a space",    "<li>\nitem",                              "\n  -  item", {} },
        { "heading end adds two lines",       "<h2>Title</h2>\nText",                    "Title\n\nText", {} },
        { "unknown tags are ignored",         "a<div class=\"x\">b</div><>c",            "ab>c", {} },
        { "unclosed tag is dropped",          "ab<b",                                    "ab", {} },
        { "entities",                         "&lt;&gt;&amp;&quot;&nbsp;&laquo;&raquo;", "<>&\" \xc2\xab\xc2\xbb", {} },
        { "numeric entities",                 "&#65;&#x41;&# 66;&#+67;&#0;&#55296;&#1114112;&#9731;", "ABC\xe2\x98\x83", {} },
        { "unknown entity inserts nothing",   "&bogus;x<a href=\"u.html\">link</a>",     "xlink", { { "u.html", 1, 5 } } },
        { "unclosed entity is dropped",       "ab&amp",                                  "ab", {} },
        { "link range and address",           "go <a href=\"page.html\">there</a> now", "go there now", { { "page.html", 3, 8 } } },
        { "link tag in capitals works",       "<A HREF=\"x.html\">X</a>",                "X", { { "x.html", 0, 1 } } },
        { "link after a bullet and entity",   "<li>&amp;<a href=\"b.html\">b</a>",       "\n  - &b", { { "b.html", 6, 7 } } },
        { "unquoted address",                 "<a href=plain.html>p</a>",                "p", { { "plain.html", 0, 1 } } },
        { "a without href records nothing",   "<a name=\"top\">t</a>",                   "t", {} },
        { "stray closing a records nothing",  "x</a>",                                   "x", {} },
        { "missing picture is dropped",       "a<img src=\"nothere.png\">b",            "ab", {} },
        { "64 picture at width 32 reserves two lines", "a<img src=\"square-64.png\" width=\"32\">b", "a\n\nb", {} },
        { "64 picture unscaled reserves four lines",   "a<img src=\"square-64.png\">b",            "a\n\n\n\nb", {} },
        { "undecodable picture takes no room",         "a<img src=\"not-a-picture.png\" width=\"32\">b", "ab", {} },
    };
}

TEST_F (HtmlViewTest, TextAndLinksOfTheSubset)
{
    for (auto& c : textCases)
    {
        SCOPED_TRACE (c.name);
        load (c.html);

        // Compared as std::string so that a failure prints the exact bytes, including the line
        // feeds.
        EXPECT_EQ (text().toStdString(), std::string (c.text));
        // The reader's insertion point must end at the end of the editor's text after each load.
        EXPECT_EQ (view.charPosition, text().length());

        // A count mismatch ends the whole test rather than only this case, so the loop below never
        // indexes past the recorded links.
        ASSERT_EQ ((size_t) view.links.size(), c.links.size());
        for (size_t i = 0; i < c.links.size(); ++i)
        {
            // view.links is indexed with int, so the size_t loop index is cast.
            EXPECT_EQ (view.links[(int) i].url, c.links[i].url);
            EXPECT_EQ (view.links[(int) i].range, juce::Range<int> (c.links[i].start, c.links[i].end));
        }
    }
}

namespace
{
    // The style the view keeps after reading html: the Font style flags, the font height and the
    // ARGB text colour.
    struct StyleCase
    {
        const char* name;
        const char* html;
        int fontStyle;
        float fontSize;
        juce::uint32 textColour;
    };

    // Short names for the Font flags, so that the table rows can combine them with |.
    constexpr int bold = juce::Font::bold, italic = juce::Font::italic, underlined = juce::Font::underlined;
    constexpr juce::uint32 white = 0xFFFFFFFF;

    // Sizes are relative to the 18-pixel default: small is 18 * 0.75 = 13.5, big is 18 * 1.25 =
    // 22.5, and h1 is 36. Closing tags restore the style saved when the matching tag opened, as in
    // the span and font cases.
    const StyleCase styleCases[] = {
        { "default",                            "",                                      0, 18.0f, white },
        { "closing b without opening turns bold on", "</b>x",                           bold, 18.0f, white },
        { "nested b ends bold at the inner close",   "<b><b>x</b>",                     0, 18.0f, white },
        { "and turns it on at the outer close",      "<b><b>x</b>y</b>",                bold, 18.0f, white },
        { "capital B and EM are ignored",            "<B><EM><STRONG>x",                0, 18.0f, white },
        { "italic and underline",                    "<i><u>x",                         italic | underlined, 18.0f, white },
        { "em closes italic",                        "<em>x</em>",                      0, 18.0f, white },
        { "a link keeps only the underline",         "<b><i>x<a href=\"p.html\">l</a>", 0, 18.0f, white },
        { "font size is a height",                   "<font size=\"30\">x",             0, 30.0f, white },
        { "six-digit colour becomes opaque",         "<font color=\"#00ff00\">x",       0, 18.0f, 0xFF00FF00 },
        { "eight-digit colour adds FF to alpha",     "<font color=\"#80112233\">x",     0, 18.0f, 0x7F112233 },
        { "close after size only restores colour",   "<font color=\"#ff0000\">r<font size=\"30\">s</font>", 0, 18.0f, white },
        { "h1 is 36",                                "<h1>x",                           0, 36.0f, white },
        { "h4 is 24",                                "<h4>x",                           0, 24.0f, white },
        { "heading end restores the size",           "<h3>x</h3>",                      0, 18.0f, white },
        { "small",                                   "<small>x",                        0, 13.5f, white },
        { "big",                                     "<big>x",                          0, 22.5f, white },
        { "big closed",                              "<big>x</big>",                    0, 18.0f, white },
        { "inline style",   "<span style=\"font-weight: bold; text-decoration:underline; color: #0000ff; font-size: 20px\">x",
                                                                                        bold | underlined, 20.0f, 0xFF0000FF },
        { "inline size without px is ignored",       "<span style=\"font-size: 20\">x", 0, 18.0f, white },
        { "span end returns to the saved style",     "<b><span style=\"color:#ff0000;font-size:9px\">x</span>", 0, 18.0f, white },
    };
}

TEST_F (HtmlViewTest, StyleTheReaderIsLeftIn)
{
    for (auto& c : styleCases)
    {
        SCOPED_TRACE (c.name);
        load (c.html);

        // These are the view's own fields; the checks below show that the same style has also been
        // given to the editor.
        EXPECT_EQ (view.fontStyle, c.fontStyle);
        EXPECT_FLOAT_EQ (view.fontSize, c.fontSize);
        EXPECT_EQ (view.textColour.getARGB(), c.textColour);

        // The editor inserts the next text in that style.
        const auto font = view.textEditor->getFont();
        // The editor's current font and text colour are what its next inserted text uses, so they
        // must match the reader's state.
        EXPECT_FLOAT_EQ (font.getHeight(), c.fontSize);
        EXPECT_EQ (font.getStyleFlags(), c.fontStyle);
        EXPECT_EQ (view.textEditor->findColour (juce::TextEditor::textColourId).getARGB(), c.textColour);
    }
}

TEST_F (HtmlViewTest, FontFaceAndPreformattedText)
{
    load ("<font face=\"Courier\">x");
    EXPECT_EQ (view.fontName, "Courier");
    EXPECT_EQ (view.textEditor->getFont().getTypefaceName(), "Courier");

    // The quoted family name keeps its semicolon instead of ending the declaration there.
    load ("<span style=\"font-family: 'Mono; Sans'\">x");
    EXPECT_EQ (view.fontName, "Mono; Sans");

    // Inside pre, spaces and the line feed are kept; after </pre> the font returns to Verdana at
    // 18.
    load ("<b><pre>  a  b\n c</pre> d");
    EXPECT_EQ (text(), "  a  b\n c d");
    EXPECT_EQ (view.fontName, "Verdana");
    EXPECT_FLOAT_EQ (view.fontSize, 18.0f);

    // Preformatted mode ends with the call.
    load ("<pre>a  b");
    EXPECT_EQ (view.fontName, juce::Font::getDefaultMonospacedFontName());
    EXPECT_FLOAT_EQ (view.fontSize, 12.0f);
    // The pre is not closed but has ended with the call, so "c  d" collapses to one space.
    view.appendHtml ("c  d");
    EXPECT_EQ (text(), "a  bc d");
}

TEST_F (HtmlViewTest, AppendContinuesInTheStyleAndResetEmpties)
{
    load ("<b>one <a href=\"x.html\">x</a>");
    view.appendHtml ("<font size=\"30\">two");
    EXPECT_EQ (text(), "one xtwo");
    EXPECT_FLOAT_EQ (view.fontSize, 30.0f);
    // 8 is the length of "one xtwo", so the second append continued from where the first stopped.
    EXPECT_EQ (view.charPosition, 8);

    view.Reset (false);
    EXPECT_EQ (text(), "");
    EXPECT_EQ (view.charPosition, 0);
    EXPECT_TRUE (view.links.isEmpty());
    // Reset (false) empties the text, the position and the links, but keeps the reader's style.
    EXPECT_FLOAT_EQ (view.fontSize, 30.0f); // the style stays without resetStyle

    view.Reset (true);
    // Reset (true) also restores the default style: Verdana at 18 on a black editor background.
    EXPECT_FLOAT_EQ (view.fontSize, 18.0f);
    EXPECT_EQ (view.fontName, "Verdana");
    EXPECT_EQ (view.textEditor->findColour (juce::TextEditor::backgroundColourId).getARGB(), 0xFF000000u);
}

TEST_F (HtmlViewTest, EmptyInputOnlyRecordsTheContentHeight)
{
    load ("");
    EXPECT_EQ (text(), "");
    // Even with no text, contentHeight is taken from the editor; it is above 0 because of the
    // editor's top indent.
    EXPECT_EQ (view.contentHeight, view.textEditor->getTextHeight());
    EXPECT_GT (view.contentHeight, 0); // the top indent

    load ("<p>one</p><p>two</p>");
    EXPECT_EQ (view.contentHeight, view.textEditor->getTextHeight());
    // The two paragraphs take more than three lines of 18 pixels.
    EXPECT_GT (view.contentHeight, 3 * 18);
}

//==============================================================================
// The runs themselves: each piece of text is drawn in the style it was read in.

TEST_F (HtmlViewTest, RunsAreDrawnInTheirColours)
{
    // Character ranges: "RRRR" 0 to 4, first "WWWW" 5 to 9, link "LLLL" 10 to 14, last "WWWW" 15
    // to 19, with single spaces between them.
    load ("<font color=\"#ff0000\">RRRR</font> WWWW <a href=\"x.html\">LLLL</a> WWWW");
    const auto shot = guitest::snapshot (view);

    const auto areaOf = [this] (int start, int end) { return view.textEditor->getTextBounds ({ start, end }).getBounds(); };

    EXPECT_GT (guitest::countPixelsCloseTo (shot, juce::Colours::red, areaOf (0, 4), 40), 10);
    // No red in the first white run shows that </font> ended the red colour at the right
    // character.
    EXPECT_EQ (guitest::countPixelsCloseTo (shot, juce::Colours::red, areaOf (5, 9), 40), 0);
    EXPECT_GT (guitest::countPixelsCloseTo (shot, juce::Colours::white, areaOf (5, 9), 40), 10);
    // The link run is drawn in the link colour 0xFFFFFF00 rather than the surrounding white.
    EXPECT_GT (guitest::countPixelsCloseTo (shot, juce::Colour (0xFFFFFF00), areaOf (10, 14), 40), 10);
    EXPECT_GT (guitest::countPixelsCloseTo (shot, juce::Colours::white, areaOf (15, 19), 40), 10);
}

TEST_F (HtmlViewTest, RunsAreLaidOutInTheirFonts)
{
    // Measures the on-screen width of a character range from the editor's text bounds.
    const auto widthOf = [this] (int start, int end) { return view.textEditor->getTextBounds ({ start, end }).getBounds().getWidth(); };
    const auto expectedWidth = [] (const char* text, float height, int style)
    {
        return juce::Font ("Verdana", height, style).getStringWidthFloat (text);
    };

    load ("<h1>Wide</h1>");
    // The h1 run is laid out at height 36, within 3 pixels of the same word measured in Verdana.
    EXPECT_NEAR (widthOf (0, 4), expectedWidth ("Wide", 36.0f, 0), 3.0);

    // Each run keeps its own size (bold cannot be told apart here: the fallback font of the
    // test machine has no bold face, so the style table above covers it).
    load ("<big>Wwww</big>Wwww<small>Wwww</small>");
    // Ranges 0 to 4, 4 to 8 and 8 to 12 are the big (22.5), normal (18) and small (13.5) runs,
    // each within 2 pixels.
    EXPECT_NEAR (widthOf (0, 4), expectedWidth ("Wwww", 22.5f, 0), 2.0);
    EXPECT_NEAR (widthOf (4, 8), expectedWidth ("Wwww", 18.0f, 0), 2.0);
    EXPECT_NEAR (widthOf (8, 12), expectedWidth ("Wwww", 13.5f, 0), 2.0);
    EXPECT_GT (widthOf (0, 4), widthOf (4, 8));
    EXPECT_GT (widthOf (4, 8), widthOf (8, 12));
}

TEST (HtmlViewColours, HighlightIsReadableOnTheLookAndFeelsEditorColours)
{
    juce::LookAndFeel_V4 light (juce::LookAndFeel_V4::getLightColourScheme());
    juce::LookAndFeel_V4 dark (juce::LookAndFeel_V4::getDarkColourScheme());

    // The current default is saved so that it can be restored after each view is built.
    auto& previous = juce::LookAndFeel::getDefaultLookAndFeel();

    for (auto* lookAndFeel : { &light, &dark })
    {
        juce::LookAndFeel::setDefaultLookAndFeel (lookAndFeel);
        ZelHtmlTextEdit view;
        // The view is built while the scheme is the default, and the old default is restored
        // before any check. The expected colours follow the scheme, so the view takes them when it
        // is built.
        juce::LookAndFeel::setDefaultLookAndFeel (&previous);

        const bool lightEditor = lookAndFeel == &light;
        // The highlight is black on the light scheme's editor and white on the dark one. The
        // outline is fully transparent, and the editor is read-only and multi-line, with indents
        // of 5 on the left and 20 at the top.
        EXPECT_EQ (view.textEditor->findColour (juce::TextEditor::highlightColourId).getARGB(),
                   lightEditor ? 0xFF000000u : 0xFFFFFFFFu);
        EXPECT_EQ (view.textEditor->findColour (juce::TextEditor::outlineColourId).getARGB(), 0u);
        EXPECT_TRUE (view.textEditor->isReadOnly());
        EXPECT_TRUE (view.textEditor->isMultiLine());
        EXPECT_EQ (view.textEditor->getLeftIndent(), 5);
        EXPECT_EQ (view.textEditor->getTopIndent(), 20);
    }
}
