// The character-level reader of the HTML subset: appendHtml, the tags, entities, inline styles
// and pictures.
#include "ZelHtmlTextEdit.h"

#include "HtmlSubsetText.h"

#include <cmath>

namespace
{
    // Pictures are limited to this many pixels a side: a width attribute of a few billion
    // would otherwise reserve as many empty lines.
    constexpr int maxPictureSide = 16384;

    // is compares the whole tag with case; starts matches a prefix ignoring case, so "A href=x"
    // opens a link but "B" is no bold tag.
    bool is (const juce::String& tag, const char* text)          { return tag == text; }
    bool starts (const juce::String& tag, const char* text)      { return tag.startsWithIgnoreCase (text); }
}

// Made afresh by each appendHtml, so a tag or entity still open when the html ends is dropped, and
// whitespace collapsing restarts with previous at 0.
struct ZelHtmlTextEdit::ParseState
{
    std::u32string tagText, entityText;
    bool inTag = false, tagClosed = false, inEntity = false, entityClosed = false;
    bool preformatted = false;
    juce::juce_wchar previous = 0; // 0: nothing appended yet in this call
};

void ZelHtmlTextEdit::appendHtml (const juce::String& html)
{
    // Line ends are normalised first; a lone carriage return stays and is treated as ordinary
    // text.
    const auto text = html.replace ("\r\n", "\n");
    ParseState s;

    // Every insertion and font change would otherwise scroll the editor to its caret, each a
    // pass over the whole text laid out so far; the callers move the caret once when done.
    textEditor->setScrollToShowCursor (false);

    const auto toString = [] (const std::u32string& t)
    {
        return juce::String (juce::CharPointer_UTF32 (reinterpret_cast<const juce::juce_wchar*> (t.data())), t.size());
    };

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();

        // A tag or entity ends the text before it, but that text only goes into the editor when
        // the style next changes (commitPending): appending run by run, not tag by tag, keeps
        // the editor's relayouts down to one per styled run.
        if (c == '<')
        {
            // A '<' opens a tag even inside an entity; tagClosed stays true from the previous tag
            // until here.
            s.inTag = true;
            s.tagClosed = false;
            continue;
        }

        if (s.inTag && c == '>')
        {
            s.tagClosed = true;
            s.inTag = false;

            // A '>' closing a tag while an entity is open joins the entity text, and the entity
            // keeps reading until its ';'.
            if (s.inEntity)
            {
                s.entityText += (char32_t) c;
                continue;
            }
        }
        else if (s.inTag)
        {
            // Inside a tag every character, '&' included, is tag text, so entities in attribute
            // values stay as written.
            s.tagText += (char32_t) c;
            continue;
        }
        else if (c == '&')
        {
            // Everything after '&' up to the next ';' is entity text; with no ';' the rest of the
            // html is taken in as entity text and never shown.
            s.inEntity = true;
            s.entityClosed = false;
            continue;
        }
        else if (s.inEntity && c == ';')
        {
            s.entityClosed = true;
            s.inEntity = false;
        }
        else if (s.inEntity)
        {
            s.entityText += (char32_t) c;
            continue;
        }

        // The ';' that ends an entity and the '>' that ends a tag are consumed here, each applying
        // what it closes.
        if (s.entityClosed && ! s.entityText.empty())
        {
            resolveEntity (toString (s.entityText));
            s.entityText.clear();
            continue;
        }

        // A '>' outside any tag arrives here with empty tagText and falls through as text.
        if (s.tagClosed && ! s.tagText.empty())
        {
            applyTag (s, toString (s.tagText));
            s.tagText.clear();
            continue;
        }

        appendText (s, c);
    }

    // The last run goes in, then the batch is laid out once and the caret ends at the end of the
    // text.
    commitPending();
    runWriter.finish (*textEditor);
    textEditor->setScrollToShowCursor (true);
    // Read by resized, which in mobile style makes the editor this tall.
    contentHeight = textEditor->getTextHeight();

    if (mobileStyle)
        resized();
}

// Outside pre, runs of spaces and line breaks collapse to one space, and a line start set by a tag
// swallows them: in "a\n  b" the newline becomes a space and both spaces after it are skipped,
// giving "a b".
void ZelHtmlTextEdit::appendText (ParseState& s, juce::juce_wchar c)
{
    if (! s.preformatted)
    {
        // previous holds the converted character, so only a tag's lineEnd or a newline inside pre
        // makes it '\n'.
        if (s.previous == '\n' && (c == '\n' || c == ' '))
            return;
        if (s.previous == ' ' && c == ' ')
            return;
        if (c == '\n')
            c = ' ';
    }

    // charPosition counts each character as it will stand in the editor, so link ranges recorded
    // from it match getTextIndexAt once the runs are in.
    pending += (char32_t) c;
    s.previous = c;
    ++charPosition;
}

// No collapsing, and previous is untouched: callers that insert line breaks set previous
// themselves.
void ZelHtmlTextEdit::insert (const juce::String& text)
{
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        pending += (char32_t) p.getAndAdvance();
        ++charPosition;
    }
}

void ZelHtmlTextEdit::commitPending()
{
    if (pending.empty())
        return;

    runWriter.append (*textEditor, juce::String (juce::CharPointer_UTF32 (reinterpret_cast<const juce::juce_wchar*> (pending.data())),
                                                 pending.size()));
    pending.clear();
}

void ZelHtmlTextEdit::setEditorTextColour (juce::Colour colour)
{
    // Only a real change splits the run, so tags that repeat the colour cost nothing.
    if (colour != textEditor->findColour (juce::TextEditor::textColourId))
    {
        commitPending();
        textEditor->setColour (juce::TextEditor::textColourId, colour);
    }
}

void ZelHtmlTextEdit::resolveEntity (const juce::String& entity)
{
    // An entity the subset does not know yields empty text and inserts nothing.
    const auto inserted = HtmlSubset::entityText (entity);
    if (inserted.isNotEmpty())
        insert (inserted);
}

//==============================================================================
void ZelHtmlTextEdit::applyTag (ParseState& s, const juce::String& tag)
{
    // Marks a line start, so whitespace right after the tag is skipped.
    const auto lineEnd = [&s] { s.previous = '\n'; };

    if (tag.substring (0, 3).equalsIgnoreCase ("br ") || is (tag, "br"))
    {
        insert ("\n");
        lineEnd();
    }
    else if (is (tag, "i") || is (tag, "em"))            { fontStyle |= juce::Font::italic;     doSetFont(); }
    else if (is (tag, "/i") || is (tag, "/em"))          { fontStyle ^= juce::Font::italic;     doSetFont(); }
    else if (is (tag, "b") || is (tag, "strong"))        { fontStyle |= juce::Font::bold;       doSetFont(); }
    else if (is (tag, "/b") || is (tag, "/strong"))      { fontStyle ^= juce::Font::bold;       doSetFont(); }
    else if (is (tag, "u"))                              { fontStyle |= juce::Font::underlined; doSetFont(); }
    else if (is (tag, "/u"))                             { fontStyle ^= juce::Font::underlined; doSetFont(); }
    else if (starts (tag, "a "))
    {
        // The single colour slot takes the current colour, and the font style becomes underline
        // alone, dropping bold or italic.
        savedTextColour = textColour;
        fontStyle = juce::Font::underlined;
        doSetFont();
        setEditorTextColour (linkColour);

        if (tag.containsIgnoreCase ("href"))
        {
            const auto at = tag.indexOfIgnoreCase ("href=");
            // The address is the rest of the tag after "href=" with every double quote removed: a
            // href="intro.htm" gives intro.htm; with "href" but no "href=" it is empty.
            linkURL = at < 0 ? juce::String() : tag.substring (at + 5).removeCharacters ("\"");
            // charPosition already counts the pending characters, so the start is right though the
            // text before it is not yet in the editor.
            linkRange.setStart (charPosition);
            linkOpen = true;
        }
    }
    else if (is (tag, "/a"))
    {
        // The "a" tag left only underline set, so flipping it gives plain text.
        fontStyle ^= juce::Font::underlined;
        doSetFont();
        setEditorTextColour (savedTextColour);
        linkRange.setEnd (charPosition);

        // Only a link that was opened with an address is recorded: an "a" without one (or a
        // stray "/a") would otherwise re-record the previous link's address over this text.
        if (linkOpen)
            links.add ({ linkURL, linkRange });

        linkOpen = false;
    }
    else if (starts (tag, "font "))
    {
        applyFontAttributes (tag);
    }
    else if (is (tag, "/font"))
    {
        // Name, size and colour come back from the single saved slots, so nested font tags restore
        // only one level.
        fontName = savedFontName;
        fontSize = savedFontSize;
        doSetFont();
        textColour = savedTextColour;
        setEditorTextColour (textColour);
    }
    else if (is (tag, "small"))                          { savedFontSize = fontSize; fontSize *= 0.75f; doSetFont(); }
    else if (is (tag, "big"))                            { savedFontSize = fontSize; fontSize *= 1.25f; doSetFont(); }
    else if (is (tag, "/small") || is (tag, "/big"))     { fontSize = savedFontSize; doSetFont(); }
    else if (starts (tag, "li"))
    {
        // Each item starts a new line with a two-space indent and a dash.
        insert ("\n  - ");
    }
    else if (starts (tag, "/ul") || starts (tag, "/ol"))
    {
        insert ("\n");
        lineEnd();
    }
    else if (starts (tag, "h") && tag.containsAnyOf ("1234"))
    {
        // Size is 40 minus 4 times the last character's digit: h1 gives 36, h4 gives 24; a last
        // character that is no digit counts as 0, giving 40.
        const auto last = tag.getLastCharacter();
        const int n = (last >= '0' && last <= '9') ? (int) (last - '0') : 0;
        savedFontSize = fontSize;
        fontSize = (float) (40 - 4 * n);
        doSetFont();
    }
    else if (starts (tag, "/h") && tag.containsAnyOf ("1234"))
    {
        // Back to the size before the heading, then a blank line.
        fontSize = savedFontSize;
        doSetFont();
        insert ("\n\n");
        lineEnd();
    }
    else if (starts (tag, "p ") || is (tag, "p") || is (tag, "/p"))
    {
        insert ("\n");
        lineEnd();
    }
    else if (starts (tag, "span "))
    {
        // A span without style changes nothing here, but its /span still resets the style below.
        if (tag.containsIgnoreCase ("style"))
            parseInlineStyle (HtmlSubset::attributeValue (tag, "style=", false));
    }
    else if (starts (tag, "/span"))
    {
        fontSize = savedFontSize;
        textColour = savedTextColour;
        fontName = savedFontName;
        fontStyle = juce::Font::plain;
        doSetFont();
        setEditorTextColour (textColour);
    }
    else if (is (tag, "pre"))
    {
        // Monospaced at 12 with whitespace kept as written; only the font name is saved here.
        fontStyle = juce::Font::plain;
        savedFontName = fontName;
        fontName = juce::Font::getDefaultMonospacedFontName();
        fontSize = 12.0f;
        s.preformatted = true;
        doSetFont();
    }
    else if (is (tag, "/pre"))
    {
        fontSize = savedFontSize;
        fontName = savedFontName;
        doSetFont();
        s.preformatted = false;
    }
    else if (starts (tag, "img "))
    {
        placePicture (s, tag);
    }
}

void ZelHtmlTextEdit::applyFontAttributes (const juce::String& tag)
{
    // Each attribute present saves its own slot before changing it.
    if (tag.containsIgnoreCase ("size"))
    {
        savedFontSize = fontSize;
        fontSize = HtmlSubset::readFloat (HtmlSubset::attributeValue (tag, "size=", false));
        doSetFont();
    }

    if (tag.containsIgnoreCase ("color"))
    {
        savedTextColour = textColour;
        textColour = HtmlSubset::readColour (HtmlSubset::attributeValue (tag, "color=", false));
        setEditorTextColour (textColour);
    }

    if (tag.containsIgnoreCase ("face"))
    {
        savedFontName = fontName;
        fontName = HtmlSubset::attributeValue (tag, "face=", true);
        doSetFont();
    }
}

void ZelHtmlTextEdit::parseInlineStyle (const juce::String& style)
{
    // All three slots are saved before any declaration, so /span returns to the style before the
    // span.
    savedFontSize = fontSize;
    savedTextColour = textColour;
    savedFontName = fontName;

    juce::StringArray declarations;
    // Single quotes act as quote characters, so a ';' or ':' inside '...' does not split a
    // declaration.
    declarations.addTokens (style, ";", "'");

    for (auto& declaration : declarations)
    {
        juce::StringArray parts;
        parts.addTokens (declaration, ":", "'");
        // A declaration without ':' is skipped; property names compare exactly, with case.
        if (parts.size() < 2)
            continue;

        const auto property = parts[0].trim();
        const auto value = parts[1].trim();

        if (property == "text-decoration")
        {
            if (value.contains ("underline"))
                fontStyle |= juce::Font::underlined;
        }
        else if (property == "font-weight")
        {
            if (value.contains ("bold"))
                fontStyle |= juce::Font::bold;
        }
        else if (property == "font-size")
        {
            // Only pixel sizes count: "14px" gives 14, while "12pt" leaves the size unchanged.
            if (value.contains ("px"))
                fontSize = (float) HtmlSubset::readInt (value.replace ("px", ""));
        }
        else if (property == "font-family")
        {
            fontName = value.removeCharacters ("'");
        }
        else if (property == "color")
        {
            textColour = HtmlSubset::readColour (value);
            setEditorTextColour (textColour);
        }
    }

    // One font change after all declarations, so the whole style starts a single run.
    doSetFont();
}

void ZelHtmlTextEdit::placePicture (ParseState& s, const juce::String& tag)
{
    const auto source = HtmlSubset::attributeValue (tag, "src=", true);

    int size = 0;
    const char* data = pictureLookup ? pictureLookup (source, size) : nullptr;
    // A missing file places nothing and reserves no space.
    if (data == nullptr || size <= 0)
        return;

    const auto picture = juce::ImageCache::getFromMemory (data, size);
    auto* component = images.add (std::make_unique<juce::ImageComponent> (source));
    component->setImage (picture);

    // Without a usable width attribute the picture keeps its own size, each side at most
    // maxPictureSide.
    int width = juce::jmin (picture.getWidth(), maxPictureSide);
    int height = juce::jmin (picture.getHeight(), maxPictureSide);

    // An undecodable picture is 0 by 0: there is no aspect ratio to keep, and it takes no room.
    if (tag.containsIgnoreCase ("width") && picture.getWidth() > 0)
    {
        const auto wanted = HtmlSubset::readInt (HtmlSubset::attributeValue (tag, "width=", false));

        if (wanted > 0)
        {
            width = juce::jmin (wanted, maxPictureSide);
            // Height follows the aspect ratio: a 200 by 100 picture with width 50 gets height 25.
            const auto scaled = width * ((double) picture.getHeight() / picture.getWidth());
            height = (int) juce::jmin (scaled, (double) maxPictureSide);
        }
    }

    component->setSize (width, height);

    // The picture sits at the end of the text laid out so far, so the text before it must be in.
    commitPending();
    // finish lays the text out, so the holder's height below is the real height of the text so
    // far.
    runWriter.finish (*textEditor);

    // A font under one pixel high would make a zero divisor.
    const int lineHeight = juce::jmax (1, (int) textEditor->getFont().getHeight());

    if (auto* holder = textHolderOf (*textEditor))
    {
        // Placed at the left indent, two line heights above the end of the laid-out text.
        component->setTopLeftPosition (textEditor->getLeftIndent(), holder->getHeight() - 2 * lineHeight);
        holder->addAndMakeVisible (component);
    }

    // Newlines reserve the picture's height in whole lines, rounded: 100 pixels at an 18-pixel
    // font gives lround (5.56) = 6 lines.
    const auto lines = (int) std::lround ((double) height / lineHeight);

    for (int i = 0; i < lines; ++i)
        insert ("\n");

    // Whitespace after the picture is then skipped as at any line start.
    if (lines > 0)
        s.previous = '\n';
}
