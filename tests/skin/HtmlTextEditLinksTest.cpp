// Links under the pointer, clicks, the hover tooltip and pictures placed in the text, driven
// through the window's peer so that the view sees the text editor's events as a listener.
#include "HtmlTextEditFixture.h"

using htmltest::HtmlViewTest;

namespace
{
    const char* const page = "<p>Read <a href=\"https://example.org/manual\">the web page</a> or "
                             "<a href=\"licence.html\">the licence</a> here.</p>";
    constexpr juce::Range<int> webLink { 6, 18 }, pageLink { 22, 33 };
}

TEST_F (HtmlViewTest, LinksOfThePage)
{
    load (page);
    ASSERT_EQ (view.links.size(), 2);
    EXPECT_EQ (view.links[0].url, "https://example.org/manual");
    EXPECT_EQ (view.links[0].range, webLink);
    EXPECT_EQ (text().substring (webLink.getStart(), webLink.getEnd()), "the web page");
    EXPECT_EQ (view.links[1].url, "licence.html");
    EXPECT_EQ (text().substring (pageLink.getStart(), pageLink.getEnd()), "the licence");
}

TEST_F (HtmlViewTest, ClickOnAWebLinkOpensTheBrowserOnly)
{
    load (page);
    guitest::ScopedOnDesktop window (view);

    guitest::peerClick (*view.textEditor, centreOfRange (webLink));
    ASSERT_EQ (opened.size(), 1u);
    EXPECT_EQ (opened[0], "https://example.org/manual");
    EXPECT_TRUE (clicked.empty());
}

TEST_F (HtmlViewTest, ClickOnAPageLinkCallsOnLinkClicked)
{
    load (page);
    guitest::ScopedOnDesktop window (view);

    guitest::peerClick (*view.textEditor, centreOfRange (pageLink));
    ASSERT_EQ (clicked.size(), 1u);
    EXPECT_EQ (clicked[0], "licence.html");
    EXPECT_TRUE (opened.empty());

    // Plain text is no link.
    guitest::peerClick (*view.textEditor, centreOfRange ({ 1, 4 }));
    EXPECT_EQ (clicked.size(), 1u);

    // Without a callback a page link does nothing.
    view.onLinkClicked = nullptr;
    guitest::peerClick (*view.textEditor, centreOfRange (pageLink));
    EXPECT_TRUE (opened.empty());
}

TEST_F (HtmlViewTest, LinkRangesStayExactAfterEntitiesBulletsAndPictures)
{
    load ("<li>&bogus;&#65;<img src=\"square-64.png\" width=\"32\">x<a href=\"target.html\">target</a>");
    ASSERT_EQ (view.links.size(), 1);
    EXPECT_EQ (text().substring (view.links[0].range.getStart(), view.links[0].range.getEnd()), "target");

    guitest::ScopedOnDesktop window (view);
    guitest::peerClick (*view.textEditor, centreOfRange (view.links[0].range));
    ASSERT_EQ (clicked.size(), 1u);
    EXPECT_EQ (clicked[0], "target.html");
}

TEST_F (HtmlViewTest, HoverShowsTheHandAndAWebLinkTooltip)
{
    load (page);
    guitest::ScopedOnDesktop window (view);

    guitest::peerMove (*view.textEditor, centreOfRange (webLink));
    EXPECT_EQ (view.textEditor->getMouseCursor(), juce::MouseCursor::PointingHandCursor);
    EXPECT_TRUE (view.tooltipVisible);
    EXPECT_EQ (view.tooltipText, "https://example.org/manual");
    EXPECT_EQ (view.tooltipWidth, (int) std::ceil (view.tooltipFont.getStringWidthFloat (view.tooltipText)) + 10);

    // A page link shows the hand without a tooltip; plain text neither.
    guitest::peerMove (*view.textEditor, centreOfRange (pageLink));
    EXPECT_EQ (view.textEditor->getMouseCursor(), juce::MouseCursor::PointingHandCursor);
    EXPECT_FALSE (view.tooltipVisible);

    guitest::peerMove (*view.textEditor, centreOfRange ({ 1, 4 }));
    EXPECT_EQ (view.textEditor->getMouseCursor(), juce::MouseCursor::NormalCursor);
    EXPECT_FALSE (view.tooltipVisible);

    // Switched off (as in touch style), web links get no tooltip either.
    view.showLinkTooltips = false;
    guitest::peerMove (*view.textEditor, centreOfRange (webLink));
    EXPECT_EQ (view.textEditor->getMouseCursor(), juce::MouseCursor::PointingHandCursor);
    EXPECT_FALSE (view.tooltipVisible);
}

TEST_F (HtmlViewTest, TooltipIsKeptInsideTheView)
{
    const auto tooltipPixels = [this]
    {
        return guitest::countPixelsCloseTo (guitest::snapshot (view), juce::Colour (0xFFF5F5DC), {}, 4);
    };

    load ("text");
    view.tooltipVisible = true;
    view.tooltipText = "https://example.org";
    view.tooltipWidth = 120;

    // Near the bottom right corner it is moved to end at the right edge, 25 pixels above the bottom.
    view.tooltipPosition = { 390, 295 };
    EXPECT_TRUE (guitest::coloursClose (guitest::pixelAt (view, 400 - 60, 300 - 2), juce::Colour (0xFFF5F5DC), 4));
    EXPECT_EQ (view.tooltipPosition, juce::Point<int> (400 - 120, 300 - 25));

    view.tooltipPosition = { -20, -5 };
    EXPECT_GT (tooltipPixels(), 100);
    EXPECT_EQ (view.tooltipPosition, juce::Point<int> (0, 0));

    view.tooltipVisible = false;
    EXPECT_EQ (tooltipPixels(), 0);
}

TEST_F (HtmlViewTest, PicturesArePlacedInTheTextHolder)
{
    const juce::String before = "<p>one</p><p>two</p>";

    // Where the text before the picture ends: the same text in a second view.
    ZelHtmlTextEdit reference;
    reference.setSize (400, 300);
    reference.appendHtml (before);
    auto* referenceHolder = ZelHtmlTextEdit::textHolderOf (*reference.textEditor);
    ASSERT_NE (referenceHolder, nullptr);

    load (before + "<img src=\"square-64.png\" width=\"32\">after");
    ASSERT_EQ (view.images.size(), 1);
    auto* picture = view.images[0];

    auto* holder = ZelHtmlTextEdit::textHolderOf (*view.textEditor);
    EXPECT_EQ (picture->getParentComponent(), holder);
    EXPECT_TRUE (picture->isVisible());
    EXPECT_EQ (picture->getName(), "square-64.png");
    EXPECT_EQ (picture->getBounds(), juce::Rectangle<int> (5, referenceHolder->getHeight() - 2 * 18, 32, 32));

    // Other sizes: the aspect ratio is kept; without width the picture keeps its own size.
    load ("<img src=\"wide-100x50.png\" width=\"40\">");
    EXPECT_EQ (view.images[0]->getBounds().getWidth(), 40);
    EXPECT_EQ (view.images[0]->getBounds().getHeight(), 20);
    load ("<img src=\"wide-100x50.png\">");
    EXPECT_EQ (view.images[0]->getWidth(), 100);
    EXPECT_EQ (view.images[0]->getHeight(), 50);

    // Reset takes the pictures away.
    view.Reset (false);
    EXPECT_TRUE (view.images.isEmpty());
    EXPECT_EQ (holder->getNumChildComponents(), referenceHolder->getNumChildComponents());
}

TEST_F (HtmlViewTest, PictureEdgeCasesNeverDivideByZero)
{
    // An undecodable picture with a width stays 0 by 0 and reserves no lines.
    load ("a<img src=\"not-a-picture.png\" width=\"32\">b");
    ASSERT_EQ (view.images.size(), 1);
    EXPECT_EQ (view.images[0]->getBounds().getWidth(), 0);
    EXPECT_EQ (view.images[0]->getBounds().getHeight(), 0);
    EXPECT_EQ (text(), "ab");

    // A font under one pixel counts as one pixel high: 64 lines for a 64-pixel picture.
    load ("a<font size=\"0.5\"><img src=\"square-64.png\">b");
    ASSERT_EQ (view.images.size(), 1);
    EXPECT_EQ (text(), "a" + juce::String::repeatedString ("\n", 64) + "b");
    EXPECT_EQ (view.charPosition, text().length());

    // A width of billions is limited instead of reserving billions of lines.
    load ("<img src=\"square-64.png\" width=\"2000000000\">");
    EXPECT_LE (view.images[0]->getWidth(), 16384);
    EXPECT_LE (text().length(), 16384 / 18 + 1);
}
