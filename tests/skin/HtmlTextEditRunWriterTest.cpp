// Batched run insertion must leave the text editor exactly as inserting run by run does: the
// same text, every character laid out at the same place (fonts) and the same pixels (colours,
// underlines), pictures at the same places, the same links.
#include "HtmlTextEditFixture.h"

using htmltest::HtmlViewTest;

namespace
{
    int countDifferentPixels (const juce::Image& a, const juce::Image& b)
    {
        if (a.getBounds() != b.getBounds())
            return -1;

        int different = 0;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    ++different;

        return different;
    }

    // Compares what two editors show, character by character and pixel by pixel.
    void expectSameContent (juce::TextEditor& batched, juce::TextEditor& plain)
    {
        ASSERT_EQ (batched.getText(), plain.getText());
        EXPECT_EQ (batched.getTextHeight(), plain.getTextHeight());
        EXPECT_EQ (batched.getTextWidth(), plain.getTextWidth());
        EXPECT_EQ (batched.getHighlightedRegion(), plain.getHighlightedRegion());
        EXPECT_EQ (batched.getCaretPosition(), plain.getCaretPosition());
        EXPECT_TRUE (batched.isReadOnly());

        int misplaced = 0;
        for (int i = 0; i <= plain.getTotalNumChars(); ++i)
            if (batched.getCaretRectangleForCharIndex (i) != plain.getCaretRectangleForCharIndex (i))
                ++misplaced;
        EXPECT_EQ (misplaced, 0);

        auto* batchedHolder = ZelHtmlTextEdit::textHolderOf (batched);
        auto* plainHolder = ZelHtmlTextEdit::textHolderOf (plain);
        ASSERT_NE (batchedHolder, nullptr);
        ASSERT_NE (plainHolder, nullptr);
        EXPECT_EQ (countDifferentPixels (guitest::snapshot (*batchedHolder), guitest::snapshot (*plainHolder)), 0);
    }

    // A page that changes style often and in every way the reader can: sizes, faces, flags,
    // colours, links, a word split over runs, runs in the same style back to back, preformatted
    // carriage returns, entities, list bullets and pictures between runs.
    juce::String makeRichPage()
    {
        juce::String page = "<h1>Title</h1>\r\n";

        for (int i = 0; i < 12; ++i)
        {
            page << "<p>Plain words, <b>bold " << i << "</b> and <i>italic</i>, <u>under</u>lined; "
                 << "spl<b>it wo</b>rd and <font size=\"18\">same</font> style, "
                 << "<font color=\"#ff8000\" size=\"24\">orange " << i << "</font> "
                 << "<a href=\"page" << i << ".html\">link " << i << "</a> &amp; &laquo;quote&raquo;</p>"
                 << "<ul><li>one<li><span style=\"color:#00ff00; font-weight:bold\">two</span></ul>"
                 << "<pre>a\r&#10;  b</pre><small>small</small><big>big</big>";

            if (i % 4 == 3)
                page << "<img src=\"square-64.png\" width=\"32\">after the picture ";
        }

        return page;
    }
}

TEST_F (HtmlViewTest, BatchedPageLooksLikeRunByRun)
{
    ZelHtmlTextEdit plain;
    plain.setSize (400, 300);
    plain.pictureLookup = view.pictureLookup;
    plain.runWriter.batched = false;

    const auto page = makeRichPage();

    // Twice: a second append continues after what is there, with its pictures already placed.
    for (auto* v : { &view, &plain })
    {
        v->Reset (true);
        v->appendHtml (page);
        v->appendHtml ("<b>more</b> text <img src=\"wide-100x50.png\"> end");
    }

    expectSameContent (*view.textEditor, *plain.textEditor);

    EXPECT_EQ (view.charPosition, plain.charPosition);
    EXPECT_EQ (view.contentHeight, plain.contentHeight);

    ASSERT_EQ (view.links.size(), plain.links.size());
    for (int i = 0; i < view.links.size(); ++i)
    {
        EXPECT_EQ (view.links[i].url, plain.links[i].url);
        EXPECT_EQ (view.links[i].range, plain.links[i].range);
    }

    ASSERT_EQ (view.images.size(), 4);
    ASSERT_EQ (plain.images.size(), view.images.size());
    for (int i = 0; i < view.images.size(); ++i)
        EXPECT_EQ (view.images[i]->getBounds(), plain.images[i]->getBounds()) << "picture " << i;
}

TEST_F (HtmlViewTest, SearchHighlightIsReplacedByTheCaretAtTheEndAfterAppending)
{
    load ("find the word here");
    ASSERT_TRUE (view.searchAndHighlight ("word"));

    view.appendHtml (" <b>and more</b>");

    EXPECT_EQ (text(), "find the word here and more");
    EXPECT_EQ (view.textEditor->getHighlightedRegion(), juce::Range<int>::emptyRange (text().length()));
}

// More runs than one batch holds, straight into two editors: the batch boundary loses and
// reorders nothing, and text that was there before stays in front.
TEST (HtmlRunWriter, ManyRunsAcrossBatchesMatchRunByRun)
{
    const auto makeEditor = []
    {
        auto editor = std::make_unique<juce::TextEditor>();
        editor->setMultiLine (true, true);
        editor->setReadOnly (true);
        editor->setSize (500, 400);
        return editor;
    };

    auto batchedEditor = makeEditor();
    auto plainEditor = makeEditor();

    HtmlRunWriter batched, plain;
    plain.batched = false;

    const juce::Colour colours[] = { juce::Colours::white, juce::Colours::red, juce::Colours::cyan };

    for (auto [writer, editor] : { std::pair { &batched, batchedEditor.get() }, std::pair { &plain, plainEditor.get() } })
    {
        editor->setFont (juce::Font (20.0f));
        writer->append (*editor, "already there\r\n");
        writer->finish (*editor);

        for (int i = 0; i < 1200; ++i)
        {
            editor->setFont (juce::Font (12.0f + (float) (i % 4), i % 3 == 0 ? juce::Font::underlined : juce::Font::plain));
            editor->setColour (juce::TextEditor::textColourId, colours[i % 3]);
            writer->append (*editor, i % 7 == 0 ? juce::String ("\r\n") : juce::String (i) + (i % 2 == 0 ? " " : ""));
        }

        writer->finish (*editor);
    }

    EXPECT_TRUE (batchedEditor->getText().startsWith ("already there\r\n\r\n12 3"));
    EXPECT_GT (batchedEditor->getTotalNumChars(), 2500);
    expectSameContent (*batchedEditor, *plainEditor);
}
