// Search with highlight, and the touch style in which the page scrolls by dragging.
#include "HtmlTextEditFixture.h"

using htmltest::HtmlViewTest;

TEST_F (HtmlViewTest, SearchFindsTheNextOccurrenceIgnoringCaseAndWraps)
{
    load ("Alpha beta ALPHA");
    ASSERT_EQ (text(), "Alpha beta ALPHA");

    struct Step { const char* search; bool found; int start, end; };
    const Step steps[] = {
        { "alpha", true,  0,  5 },
        { "alpha", true, 11, 16 },
        { "alpha", true,  0,  5 },  // wrapped to the top
        { "gamma", false, 0,  5 },  // not found: the highlight stays
        { "ALP",   true, 11, 14 },  // continues after the last match
        { "BETA",  true,  6, 10 },  // wraps: nothing from index 14 on
    };

    for (auto& step : steps)
    {
        SCOPED_TRACE (step.search);
        EXPECT_EQ (view.searchAndHighlight (step.search), step.found);
        EXPECT_EQ (view.textEditor->getHighlightedRegion(), juce::Range<int> (step.start, step.end));
        EXPECT_EQ (view.lastSearchText, step.search);
    }

    // An empty text clears the highlight and the last search.
    EXPECT_FALSE (view.searchAndHighlight (""));
    EXPECT_TRUE (view.textEditor->getHighlightedRegion().isEmpty());
    EXPECT_EQ (view.lastSearchText, "");
    EXPECT_EQ (view.searchPosition, 0);
}

TEST_F (HtmlViewTest, SearchCountsCharactersNotBytes)
{
    load (juce::String::fromUTF8 ("Gr\xc3\xbc\xc3\x9f\xc3\xa9 \xe2\x98\x83 Alpha"));
    EXPECT_TRUE (view.searchAndHighlight ("alpha"));
    EXPECT_EQ (view.textEditor->getHighlightedRegion(), juce::Range<int> (8, 13));
    EXPECT_EQ (view.textEditor->getHighlightedText(), "Alpha");
}

TEST_F (HtmlViewTest, LastSearchSurvivesAPageLoadAndContinuesFromItsIndex)
{
    load ("one two one two one");
    EXPECT_TRUE (view.searchAndHighlight ("two"));
    EXPECT_TRUE (view.searchAndHighlight ("two"));
    EXPECT_EQ (view.searchPosition, 15);

    // The help page pre-fills its search with the last text and "search next" goes on from the
    // old index, wrapping when the new page is shorter.
    load ("two and two");
    EXPECT_EQ (view.lastSearchText, "two");
    EXPECT_TRUE (view.searchAndHighlight (view.lastSearchText));
    EXPECT_EQ (view.textEditor->getHighlightedRegion(), juce::Range<int> (0, 3));
}

namespace
{
    juce::String longPage()
    {
        juce::String html;
        for (int i = 0; i < 60; ++i)
            html << "<p>Paragraph " << i << " of the page.</p>";
        return html + "<p>The needle at the end.</p>";
    }
}

TEST_F (HtmlViewTest, MobileStyleSizesTheEditorToTheWholeText)
{
    view.setMobileStyle (true);
    view.appendHtml (longPage());

    EXPECT_TRUE (view.mobileStyle);
    EXPECT_EQ (view.touchViewport.getParentComponent(), &view);
    EXPECT_EQ (view.touchViewport.getViewedComponent(), view.textEditor.get());
    EXPECT_EQ (view.touchViewport.getBounds(), view.getLocalBounds());
    EXPECT_GT (view.contentHeight, view.getHeight() * 3);
    EXPECT_EQ (view.textEditor->getBounds(), juce::Rectangle<int> (0, 0, 400, view.contentHeight));
    ASSERT_NE (view.touchCover, nullptr);
    EXPECT_EQ (view.touchCover->getParentComponent(), view.textEditor.get());
    EXPECT_EQ (view.touchCover->getBounds(), view.textEditor->getLocalBounds());
    EXPECT_FALSE (view.touchViewport.isVerticalScrollBarShown());

    // A second switch replaces the cover; switching off keeps cover and viewport in place.
    const auto children = view.textEditor->getNumChildComponents();
    view.setMobileStyle (true);
    EXPECT_EQ (view.textEditor->getNumChildComponents(), children); // the old cover is gone
    EXPECT_EQ (view.touchCover->getParentComponent(), view.textEditor.get());
    view.setMobileStyle (false);
    EXPECT_NE (view.touchCover, nullptr);
    EXPECT_EQ (view.textEditor->getHeight(), view.getHeight());
}

TEST_F (HtmlViewTest, MobileSearchScrollsAFarMatchToTheTop)
{
    view.setMobileStyle (true);
    view.appendHtml (longPage());
    ASSERT_EQ (view.touchViewport.getViewPositionY(), 0);

    EXPECT_TRUE (view.searchAndHighlight ("paragraph 30"));
    const auto caretTop = view.textEditor->getCaretRectangle().getY();
    EXPECT_GT (caretTop, view.getHeight());
    EXPECT_EQ (view.touchViewport.getViewPositionY(), caretTop);

    // At the end the content cannot scroll further than its bottom.
    EXPECT_TRUE (view.searchAndHighlight ("needle"));
    EXPECT_EQ (view.touchViewport.getViewPositionY(), view.contentHeight - view.getHeight());
}

TEST_F (HtmlViewTest, MobileDragScrollsInsteadOfSelecting)
{
    view.setMobileStyle (true);
    view.appendHtml (longPage());
    guitest::ScopedOnDesktop window (view);

    guitest::peerDragPath (view, { 200.0f, 250.0f }, { 200.0f, 50.0f }, 10);
    guitest::pumpMessages (50);

    EXPECT_GT (view.touchViewport.getViewPositionY(), 100);
    EXPECT_TRUE (view.textEditor->getHighlightedRegion().isEmpty());

}

TEST_F (HtmlViewTest, WithoutMobileStyleADragSelects)
{
    view.appendHtml (longPage());
    guitest::ScopedOnDesktop window (view);

    guitest::peerDragPath (view, { 50.0f, 150.0f }, { 300.0f, 200.0f }, 10);
    guitest::pumpMessages (50);

    EXPECT_FALSE (view.textEditor->getHighlightedRegion().isEmpty());
}
