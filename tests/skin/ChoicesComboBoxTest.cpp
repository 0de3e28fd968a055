// The custom combo box: list geometry and placement, scrolling to the current item, the marker,
// silent selection versus a user pick, separators, closing by clicks, Escape and focus, menu
// mode, and delayed steps that must not outlive the box.
#include "GuiTestSupport.h"
#include "ZelCustomComboBox.h"

#include <gtest/gtest.h>

namespace
{
    // Passed to every box's constructor; the tests pump messages for two or three times this many
    // milliseconds so that the box's delayed opening and closing steps have had time to run.
    constexpr int animationMs = 40;

    // Each test gets a fresh fixture: `page` is the parent the box sits on and the open list is
    // added to, and its bounds are the edges that placement is measured against.
    struct ChoicesComboBox : ::testing::Test
    {
        juce::Component page;
        std::unique_ptr<ZelCustomComboBox> box;
        // Counts every onChange call; the placement loop sets it back to zero for each case.
        int changes = 0;

        // Lets pending end-of-animation steps run (and find nothing to do) within the test.
        void TearDown() override { guitest::pumpMessages (animationMs * 3); }

        // Gives a new box by assigning to `box`, which destroys any earlier box first; an
        // `itemCount` of 0 leaves the list empty so a test can add its own items.
        void makeBox (juce::Rectangle<int> pageSize, juce::Rectangle<int> boxBounds, int itemCount,
                      bool menuMode = false)
        {
            page.setBounds (pageSize);
            // The second argument is the one later tests name drawArrow; here it is always true.
            box = std::make_unique<ZelCustomComboBox> (animationMs, true, menuMode);
            box->setBounds (boxBounds);
            page.addAndMakeVisible (*box);

            // IDs start at 1, so the item at index i has ID i + 1: items[2] is "Item 3" with ID 3,
            // which the pick test relies on.
            for (int i = 1; i <= itemCount; ++i)
                box->addItem ("Item " + juce::String (i), i, true, {});

            box->onChange = [this] { ++changes; };
        }

        // Asks the Desktop's shared animator, so an animation on any component, not only this box,
        // keeps this false.
        static bool animationsDone()
        {
            return ! juce::Desktop::getInstance().getAnimator().isAnimating();
        }

        // Returns the result of pumpUntil, which the tests assert, so a list that never settles
        // fails the test rather than being checked half-open.
        bool openAndWait()
        {
            box->Show();
            return guitest::pumpUntil ([this] { return box->isOpen && animationsDone(); });
        }

        // Both conditions are required, because clearing `isOpen` alone does not show that the
        // list has been taken off the page.
        bool waitClosed()
        {
            return guitest::pumpUntil ([this] { return ! box->isOpen && box->listView.getParentComponent() == nullptr; });
        }
    };
}

// Box at y 50 with height 30, so the list starts at 80; two items of 30 give a height of 60, and
// each item is inset 20 pixels, leaving a width of 200 − 20 = 180.
TEST_F (ChoicesComboBox, ListOpensBelowWithItemsLaidOutAndFontsReplaced)
{
    makeBox ({ 0, 0, 500, 500 }, { 0, 50, 200, 30 }, 2);
    box->setFont (juce::Font (33.0f));
    guitest::ScopedOnDesktop onDesktop (page);

    ASSERT_TRUE (openAndWait());
    EXPECT_FALSE (box->openedAbove);
    EXPECT_EQ (box->listView.getParentComponent(), &page);
    EXPECT_EQ (box->listView.getBounds(), juce::Rectangle<int> (0, 80, 200, 60));
    EXPECT_EQ (box->items[0]->getBounds(), juce::Rectangle<int> (20, 0, 180, 30));
    EXPECT_EQ (box->items[1]->getBounds(), juce::Rectangle<int> (20, 30, 180, 30));
    // The 33-point font asked for through setFont does not reach the items once the list opens;
    // they get 20.
    EXPECT_FLOAT_EQ (box->items[0]->getFont().getHeight(), 20.0f) << "opening replaces the setFont font";
    EXPECT_EQ (box->listContainer.getBounds(), juce::Rectangle<int> (0, 0, 200, 60));
}

// An itemHeight of 0 gives items 30 pixels high (5 × 30 = 150). Near the bottom: 20 pixels below
// (480 to 500) against 450 above, so the list opens above at 450 − 150 = 300. Forced below, it is
// cut to 500 − 480 = 20. With items of 80, 5 × 80 = 400 above y 300 would start at −100, so the
// list is clamped to 0 and 300 high. At x 400 it would reach 600, past 500, so it moves left by
// its width to 200.
TEST_F (ChoicesComboBox, PlacementAboveBelowAndLeftOfTheParentEdge)
{
    struct Case { const char* name; juce::Rectangle<int> boxBounds; int itemHeight; bool forceBelow;
                  bool above; juce::Rectangle<int> list; };
    const Case cases[] = {
        // 5 items of 30: no room below, more room above: opens above
        { "near the bottom", { 0, 450, 200, 30 }, 0, false, true, { 0, 300, 200, 150 } },
        // the same, forced below: cut at the parent's bottom
        { "forced below", { 0, 450, 200, 30 }, 0, true, false, { 0, 480, 200, 20 } },
        // above, clamped at the top of the parent
        { "clamped at 0", { 0, 300, 200, 30 }, 80, false, true, { 0, 0, 200, 300 } },
        // the list would leave the parent on the right: it moves left by its width
        { "right edge", { 400, 50, 200, 30 }, 0, false, false, { 200, 80, 200, 150 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        changes = 0;
        makeBox ({ 0, 0, 500, 500 }, c.boxBounds, 5);
        box->itemHeight = c.itemHeight;
        box->forceOpenBelow = c.forceBelow;
        guitest::ScopedOnDesktop onDesktop (page);

        ASSERT_TRUE (openAndWait());
        EXPECT_EQ (box->openedAbove, c.above);
        EXPECT_EQ (box->listView.getBounds(), c.list);

        // Each case closes its list and waits before destroying the box, so no closing step is
        // pending when the next case builds a new one.
        box->Hide();
        EXPECT_TRUE (waitClosed());
        box.reset();
    }
}

// Page 200 high, box 0 to 30, so the list gets 200 − 30 = 170 for 10 items of 30 (300 of content).
// Item 3 starts at 60. The marker formula is checked unchanged for both selections: ID 3 gives 90
// − 20 = 70 and ID 9 gives 270 − 20 = 250, whatever the scroll position.
TEST_F (ChoicesComboBox, OpeningScrollsToTheSelectionAsFarAsTheListAllowsAndPlacesTheMarker)
{
    makeBox ({ 0, 0, 300, 200 }, { 0, 0, 200, 30 }, 10);
    guitest::ScopedOnDesktop onDesktop (page);

    box->setSelectedId (3);
    ASSERT_TRUE (openAndWait());
    EXPECT_EQ (box->listView.getHeight(), 170);
    EXPECT_EQ (box->listView.getViewPositionY(), 60) << "item 3 at the top";
    EXPECT_EQ (box->listContainer.markerY, 3 * 30 - 5 - 15);

    box->Hide();
    ASSERT_TRUE (waitClosed());

    box->setSelectedId (9);
    ASSERT_TRUE (openAndWait());
    // The furthest scroll is 300 − 170 = 130, so item 9, which starts at 240, cannot reach the
    // top.
    EXPECT_EQ (box->listView.getViewPositionY(), 300 - 170) << "no further than the list's end";
    EXPECT_EQ (box->listContainer.markerY, 9 * 30 - 5 - 15);
}

// Both items with ID 2 are marked selected, but the shown text comes from the later one. An
// unknown ID clears every item's mark yet keeps the shown text, and pumping afterwards confirms
// that none of these calls fires onChange.
TEST_F (ChoicesComboBox, SetSelectedIdIsSilentAndShowsTheLastMatchingItem)
{
    makeBox ({ 0, 0, 300, 300 }, { 0, 0, 200, 30 }, 0);
    box->addItem ("zero", 0, true, {});
    box->addItem ("first two", 2, true, {});
    box->addItem ("second two", 2, true, {});

    box->setSelectedId (2);
    EXPECT_EQ (box->selectedId, 2);
    EXPECT_EQ (box->shownText, "second two");
    EXPECT_FALSE (box->items[0]->isSelected);
    EXPECT_TRUE (box->items[1]->isSelected);
    EXPECT_TRUE (box->items[2]->isSelected);

    box->setSelectedId (0);
    EXPECT_EQ (box->shownText, "zero") << "ID 0 is an ordinary ID";

    box->setSelectedId (77);
    EXPECT_EQ (box->shownText, "zero") << "an unknown ID keeps the text";
    EXPECT_FALSE (box->items[0]->isSelected);

    guitest::pumpMessages (20);
    EXPECT_EQ (changes, 0);
}

// The callback records selectedId as it runs, so it shows the ID is stored before the callback is
// called.
TEST_F (ChoicesComboBox, APickThroughThePeerCallsTheCallbackOnceAndClosesTheList)
{
    makeBox ({ 0, 0, 400, 400 }, { 10, 10, 200, 30 }, 4);
    std::vector<int> seen;
    box->onChange = [this, &seen] { ++changes; seen.push_back (box->selectedId); };
    guitest::ScopedOnDesktop onDesktop (page);

    // A click on the closed box opens it; the picks below then go through the peer just as a
    // user's clicks would.
    guitest::peerClick (*box, guitest::centreOf (*box));
    ASSERT_TRUE (guitest::pumpUntil ([this] { return box->isOpen && animationsDone(); })) << "a click on the closed box opens it";

    guitest::peerClick (*box->items[2], guitest::centreOf (*box->items[2]));
    EXPECT_EQ (seen, std::vector<int> { 3 }) << "picked item's ID is selected before the callback";
    EXPECT_EQ (box->shownText, "Item 3");
    EXPECT_TRUE (waitClosed());
    EXPECT_EQ (changes, 1);
}

// An item with the text "-" becomes a separator, and a disabled item gets no onClick either, so
// clicks on either leave the list open and change nothing. A click on the page at (350, 350),
// outside the list, closes it.
TEST_F (ChoicesComboBox, SeparatorsAndDisabledItemsKeepTheListOpenAClickElsewhereClosesIt)
{
    makeBox ({ 0, 0, 400, 400 }, { 10, 10, 200, 30 }, 0);
    box->addItem ("one", 1, true, {});
    box->addItem ("-", 0, true, {});
    box->addItem ("off", 5, false, {});
    guitest::ScopedOnDesktop onDesktop (page);

    EXPECT_TRUE (box->items[1]->isSeparator);
    EXPECT_EQ (box->items[1]->onClick, nullptr);
    EXPECT_EQ (box->items[2]->onClick, nullptr);

    ASSERT_TRUE (openAndWait());
    guitest::peerClick (*box->items[1], guitest::centreOf (*box->items[1]));
    guitest::peerClick (*box->items[2], guitest::centreOf (*box->items[2]));
    guitest::pumpMessages (animationMs * 3);
    EXPECT_TRUE (box->isOpen);
    EXPECT_EQ (box->listView.getParentComponent(), &page);

    guitest::peerClick (page, { 350.0f, 350.0f });
    EXPECT_TRUE (waitClosed());
    EXPECT_EQ (changes, 0);

    // A click on the open box closes it too (and does not reopen it).
    ASSERT_TRUE (openAndWait());
    // Clicking the box while its list is open closes it; the extra pumping checks that no pending
    // step opens it again.
    guitest::peerClick (*box, guitest::centreOf (*box));
    EXPECT_TRUE (waitClosed());
    guitest::pumpMessages (animationMs * 2);
    EXPECT_FALSE (box->isOpen);
}

// Escape with shift is reported as handled but leaves the list open; plain Escape closes it, and
// so does moving keyboard focus to another component on the page.
TEST_F (ChoicesComboBox, EscapeAndAFocusMoveCloseTheOpenList)
{
    makeBox ({ 0, 0, 400, 400 }, { 10, 10, 200, 30 }, 3);
    juce::TextEditor other;
    other.setBounds (250, 300, 100, 24);
    page.addAndMakeVisible (other);
    guitest::ScopedOnDesktop onDesktop (page);

    ASSERT_TRUE (openAndWait());
    EXPECT_TRUE (box->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0), nullptr));
    guitest::pumpMessages (animationMs * 3);
    EXPECT_TRUE (box->isOpen) << "Escape with shift is swallowed but does not close";

    EXPECT_TRUE (box->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey), nullptr));
    EXPECT_TRUE (waitClosed());

    ASSERT_TRUE (openAndWait());
    other.grabKeyboardFocus();
    EXPECT_TRUE (waitClosed());
}

// An item given a fully transparent colour takes the box's text colour, while an opaque colour of
// its own is kept. The list container takes the background and text colours and the list view
// takes the outline colour.
TEST_F (ChoicesComboBox, ItemColoursAndListColoursFollowTheBox)
{
    makeBox ({ 0, 0, 400, 400 }, { 10, 10, 200, 30 }, 0);
    box->setColour (juce::ComboBox::textColourId, juce::Colour (0xff112233));
    box->setColour (juce::ComboBox::backgroundColourId, juce::Colour (0xff445566));
    box->setColour (juce::ComboBox::outlineColourId, juce::Colour (0xff778899));
    box->addItem ("box colour", 1, true, juce::Colour (0x00000000));
    box->addItem ("own colour", 2, true, juce::Colour (0xffff0000));

    EXPECT_EQ (box->items[0]->findColour (juce::Label::textColourId), juce::Colour (0xff112233));
    EXPECT_EQ (box->items[1]->findColour (juce::Label::textColourId), juce::Colour (0xffff0000));
    EXPECT_EQ (box->listContainer.findColour (juce::ComboBox::backgroundColourId), juce::Colour (0xff445566));
    EXPECT_EQ (box->listContainer.findColour (juce::ComboBox::textColourId), juce::Colour (0xff112233));
    EXPECT_EQ (box->listView.findColour (juce::ComboBox::outlineColourId), juce::Colour (0xff778899));
}

TEST_F (ChoicesComboBox, TheOpenListIsFilledWithItsColourAsGivenAlphaIncluded)
{
    // the product's lists are given colours 94 % to 98 % opaque
    for (const auto colour : { juce::Colour (0xf022202a), juce::Colour (0xfa101010), juce::Colour (0xff445566) })
    {
        SCOPED_TRACE (colour.toDisplayString (true).toStdString());
        makeBox ({ 0, 0, 400, 400 }, { 10, 10, 200, 30 }, 3);
        box->setColour (juce::ComboBox::backgroundColourId, colour);
        guitest::ScopedOnDesktop onDesktop (page);
        ASSERT_TRUE (openAndWait());

        // the page itself paints nothing, so the list's fill shows with its own alpha
        const auto list = box->listView.getBounds();
        // 45 pixels below the list's top lies in the second row (30 to 60), and 30 pixels in from
        // the right edge is past its short text, so only the list's fill shows; the match is
        // allowed a tolerance of 1.
        const auto clear = guitest::pixelAt (page, list.getRight() - 30, list.getY() + 45);   // right of "Item 2"
        EXPECT_TRUE (guitest::coloursClose (clear, colour, 1)) << clear.toDisplayString (true);

        box->Hide();
        ASSERT_TRUE (waitClosed());
        box.reset();
    }
}

// The red outline is tested at the left edge, the fill at (100, 25), and white pixels in the text
// area and near the right end. The font height follows the box height: (30 − 8) × 0.75 = 16.5.
TEST_F (ChoicesComboBox, BoxPaintsFillOutlineAndTextMenuModePaintsNothing)
{
    makeBox ({ 0, 0, 400, 400 }, { 10, 10, 200, 30 }, 2);
    box->setColour (juce::Label::backgroundColourId, juce::Colour (0xff203040));
    box->setColour (juce::ComboBox::outlineColourId, juce::Colour (0xffff0000));
    box->setColour (juce::ComboBox::textColourId, juce::Colour (0xffffffff));
    box->setSelectedId (1);

    auto image = guitest::snapshot (*box);
    EXPECT_TRUE (guitest::coloursClose (image.getPixelAt (0, 15), juce::Colour (0xffff0000)));
    EXPECT_TRUE (guitest::coloursClose (image.getPixelAt (100, 25), juce::Colour (0xff203040)));
    EXPECT_GT (guitest::countPixelsCloseTo (image, juce::Colours::white, { 2, 2, 100, 26 }, 60), 10) << "the text";
    EXPECT_GT (guitest::countPixelsCloseTo (image, juce::Colours::white, { 170, 5, 20, 20 }, 60), 5) << "the chevron";
    EXPECT_FLOAT_EQ (box->font.getHeight(), (30 - 8) * 0.75f);

    box.reset();
    // In menu mode, with the same fill colour set, not one pixel of the snapshot differs from
    // fully transparent.
    makeBox ({ 0, 0, 400, 400 }, { 10, 10, 200, 30 }, 2, true);
    box->setColour (juce::Label::backgroundColourId, juce::Colour (0xff203040));
    box->setSelectedId (2);
    auto menuImage = guitest::snapshot (*box);
    EXPECT_EQ (guitest::countPixelsDifferentFrom (menuImage, juce::Colour (0x00000000), {}, 0), 0);
}

// The box is snapshotted with its text and again with shownText cleared; the bounding box of the
// pixels that differ by more than a tolerance of 8 is the text alone. The outline is painted in
// the fill colour and the chevron is the same in both snapshots, so neither shows in the
// difference.
TEST_F (ChoicesComboBox, TheShownTextIsFittedTwoPixelsInsideTheBox)
{
    const juce::String longText = "A program name far longer than any box could hold on one line";
    struct Case { const char* name; bool drawArrow; int width; int height; juce::String text; };
    const Case cases[] = {
        { "settings box", false, 200, 30, "OMNI" },
        { "settings box, text too long", false, 200, 30, longText },
        { "program selector", false, 240, 32, "Welcome to Tamber" },
        { "box with chevron", true, 200, 30, "Item" },
        { "box with chevron, text too long", true, 200, 30, longText },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ZelCustomComboBox box (animationMs, c.drawArrow, false);
        box.setBounds (10, 10, c.width, c.height);
        // the outline in the fill's colour: only the text and the chevron stand out
        box.setColour (juce::Label::backgroundColourId, juce::Colour (0xff203040));
        box.setColour (juce::ComboBox::outlineColourId, juce::Colour (0xff203040));
        box.setColour (juce::ComboBox::textColourId, juce::Colours::white);
        box.addItem (c.text, 1, true, {});
        box.setSelectedId (1);
        const auto withText = guitest::snapshot (box);
        box.shownText = {};
        const auto withoutText = guitest::snapshot (box);

        juce::Rectangle<int> text;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                if (! guitest::coloursClose (withText.getPixelAt (x, y), withoutText.getPixelAt (x, y), 8))
                    text = text.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : text.getUnion ({ x, y, 1, 1 });

        ASSERT_FALSE (text.isEmpty());
        // left-aligned two pixels in (a glyph's own side bearing may add a pixel or two)
        EXPECT_GE (text.getX(), 2);
        EXPECT_LE (text.getX(), 4);
        EXPECT_LE (text.getRight(), c.width - 2);
        // a text too long is squeezed into the whole width less two pixels each side, the
        // chevron's place included
        if (c.text == longText)
            EXPECT_GE (text.getRight(), c.width - 6);
    }
}

// Even with ID 2 selected, menu mode leaves markerY at 0, yet a click on the first item still
// calls onChange once and selects ID 1.
TEST_F (ChoicesComboBox, MenuModeHasNoMarkerAndStillReportsPicks)
{
    makeBox ({ 0, 0, 400, 400 }, { 10, 10, 200, 30 }, 3, true);
    box->setSelectedId (2);
    guitest::ScopedOnDesktop onDesktop (page);

    ASSERT_TRUE (openAndWait());
    EXPECT_EQ (box->listContainer.markerY, 0);

    guitest::peerClick (*box->items[0], guitest::centreOf (*box->items[0]));
    EXPECT_EQ (changes, 1);
    EXPECT_EQ (box->selectedId, 1);
}

TEST_F (ChoicesComboBox, TinyItemsGetTheSmallestFontAndAnEmptyBoxOpensAnEmptyList)
{
    makeBox ({ 0, 0, 400, 400 }, { 10, 10, 200, 30 }, 1);
    box->itemHeight = 10;
    guitest::ScopedOnDesktop onDesktop (page);
    ASSERT_TRUE (openAndWait());
    // Items 10 pixels high get a font height of 0.1. With no items, the list opens at a height of
    // 0.
    EXPECT_FLOAT_EQ (box->items[0]->getFont().getHeight(), 0.1f);
    box->Hide();
    ASSERT_TRUE (waitClosed());
    box.reset();

    makeBox ({ 0, 0, 400, 400 }, { 10, 10, 200, 30 }, 0);
    ASSERT_TRUE (openAndWait());
    EXPECT_EQ (box->listView.getHeight(), 0);
}

// The box is destroyed while a delayed step is still pending. The pumping that follows must find
// nothing to do, and the page must be left with no children, because the list went with the box.
TEST_F (ChoicesComboBox, ABoxDeletedDuringItsAnimationsLeavesNoDelayedStepBehind)
{
    makeBox ({ 0, 0, 400, 400 }, { 10, 10, 200, 30 }, 3);
    guitest::ScopedOnDesktop onDesktop (page);

    box->Show();
    box.reset(); // the opening step is still pending
    guitest::pumpMessages (animationMs * 3);
    EXPECT_EQ (page.getNumChildComponents(), 0) << "the list went with the box";

    makeBox ({ 0, 0, 400, 400 }, { 10, 10, 200, 30 }, 3);
    ASSERT_TRUE (openAndWait());
    box->Hide();
    box.reset(); // the closing step is still pending
    guitest::pumpMessages (animationMs * 3);

    // The page no longer sends its clicks to a deleted box.
    guitest::peerClick (page, { 300.0f, 300.0f });
    SUCCEED();
}

// Show is called before the closing step has run. Once both delayed steps and all animations are
// done, the list must still be open on the page at its full 3 × 30 = 90 pixels.
TEST_F (ChoicesComboBox, AReopenDuringTheClosingAnimationStaysOpen)
{
    makeBox ({ 0, 0, 400, 400 }, { 10, 10, 200, 30 }, 3);
    guitest::ScopedOnDesktop onDesktop (page);

    ASSERT_TRUE (openAndWait());
    box->Hide();
    box->Show(); // before the closing step has run
    ASSERT_TRUE (guitest::pumpPastDelay (animationMs)) << "both delayed steps have run by then";
    ASSERT_TRUE (guitest::pumpUntil (animationsDone));
    EXPECT_TRUE (box->isOpen);
    EXPECT_EQ (box->listView.getParentComponent(), &page);
    EXPECT_EQ (box->listView.getHeight(), 90);
}
