// The slide-in menu: construction state, spacing, separators, Show and Hide, item reports
// (including ID -1), closing clicks and keys, highlight, and delayed calls that must not outlive
// the menu or call an emptied callback.
#include "GuiTestSupport.h"
#include "ZelSlideMenu.h"

#include <gtest/gtest.h>

namespace
{
    // Each test gets a 600 by 400 surface holding a menu of the same size. Its callback records
    // every reported ID in order, so tests compare sequences of picks.
    struct ChoicesSlideMenu : ::testing::Test
    {
        juce::Component surface;
        std::unique_ptr<ZelSlideMenu> menu;
        std::vector<int> reported;

        // Lets pending closing steps and item calls run within the test.
        void TearDown() override { guitest::pumpMessages (100); }

        // panel.colour is given the same value as menuColour because the paint and highlight
        // checks compare against 0xff304050. setMenuSize gives a 220-wide panel and leaves the
        // menu hidden.
        void SetUp() override
        {
            surface.setSize (600, 400);
            menu = std::make_unique<ZelSlideMenu> (600, 400, "Menu");
            surface.addAndMakeVisible (*menu);
            menu->animationTime = 30;
            menu->menuColour = juce::Colour (0xff304050);
            menu->panel.colour = menu->menuColour;
            menu->setMenuSize (220, 400);
            menu->onItemClicked = [this] (int id) { reported.push_back (id); };
        }

        // Succeeds only once the panel has reached shownBounds and the desktop animator has
        // stopped. Tests assert on the result, so a menu that never finishes opening fails there.
        bool openAndWait()
        {
            menu->Show();
            return guitest::pumpUntil ([this] { return menu->panel.getBounds() == menu->shownBounds
                                                        && ! juce::Desktop::getInstance().getAnimator().isAnimating(); });
        }

        // Waits for the menu to be hidden with no animation left running.
        bool waitHidden()
        {
            return guitest::pumpUntil ([this] { return ! menu->isVisible()
                                                        && ! juce::Desktop::getInstance().getAnimator().isAnimating(); });
        }
    };
}

// A new menu is hidden, with the panel one panel width to the left of 0 and shownBounds the same
// size at x 0. Calling setMenuSize later resizes both and hides the menu again.
TEST_F (ChoicesSlideMenu, ConstructionLeavesTheMenuHiddenWithThePanelOutside)
{
    ZelSlideMenu fresh (300, 200, "Title");
    EXPECT_FALSE (fresh.isVisible());
    EXPECT_EQ (fresh.getBounds(), juce::Rectangle<int> (0, 0, 300, 200));
    EXPECT_EQ (fresh.itemHeight, 30);
    EXPECT_EQ (fresh.itemSpacing, 0);
    EXPECT_EQ (fresh.animationTime, 250);
    EXPECT_EQ (fresh.panel.getBounds(), juce::Rectangle<int> (-200, 0, 200, 200));
    EXPECT_EQ (fresh.shownBounds, juce::Rectangle<int> (0, 0, 200, 200));
    EXPECT_FALSE (fresh.cover.isVisible());
    EXPECT_EQ (fresh.panel.title, "Title");

    fresh.setVisible (true);
    fresh.setMenuSize (150, 120);
    EXPECT_FALSE (fresh.isVisible()) << "setMenuSize hides the menu again";
    EXPECT_EQ (fresh.panel.getBounds(), juce::Rectangle<int> (-150, 0, 150, 120));
    EXPECT_EQ (fresh.shownBounds, juce::Rectangle<int> (0, 0, 150, 120));
}

// Spacing is height times percent over 100, kept between 0 and half the height: 30 * 10 / 100 = 3,
// 30 * 80 / 100 = 24 limited to 15, -5 percent gives 0, and 25 * 10 / 100 = 2.5 becomes 2.
TEST_F (ChoicesSlideMenu, SpacingIsAPercentageOfTheItemHeightLimitedToHalf)
{
    struct Case { int height, percent, spacing; };
    for (auto c : { Case { 30, 10, 3 }, Case { 30, 80, 15 }, Case { 30, -5, 0 }, Case { 25, 10, 2 } })
    {
        menu->setItemHeight (c.height, c.percent);
        EXPECT_EQ (menu->itemSpacing, c.spacing) << c.height << " " << c.percent;
        EXPECT_EQ (menu->panel.itemHeight, c.height);
    }
}

// Text starting with dashes makes a separator, and its leading dashes are dropped. The separator
// gets component ID "-2" and name "-", not the 5 it was given. Its line colour is derived from
// menuColour; an ordinary item keeps its ID and shortcut and is a child of the panel.
TEST_F (ChoicesSlideMenu, DashesMakeSeparatorsWithTheirRemainingTextCentred)
{
    menu->addMenuItem ("-", 4, {});
    menu->addMenuItem ("--Tools", 5, {});
    menu->addMenuItem ("Open", 6, "Ctrl+O");

    auto* bare = dynamic_cast<ZelSlideMenu::MenuSeparator*> (menu->items[0]);
    auto* titled = dynamic_cast<ZelSlideMenu::MenuSeparator*> (menu->items[1]);
    auto* item = dynamic_cast<ZelSlideMenu::MenuLabel*> (menu->items[2]);
    ASSERT_NE (bare, nullptr);
    ASSERT_NE (titled, nullptr);
    ASSERT_NE (item, nullptr);

    EXPECT_EQ (bare->getText(), "");
    EXPECT_EQ (titled->getText(), "Tools");
    EXPECT_EQ (titled->getComponentID(), "-2");
    EXPECT_EQ (titled->getName(), "-");
    EXPECT_EQ (titled->getJustificationType(), juce::Justification::centred);
    EXPECT_EQ (titled->lineColour, juce::Colour (0xff304050).contrasting (0.25f));
    EXPECT_EQ (item->getComponentID(), "6");
    EXPECT_EQ (item->shortcut, "Ctrl+O");
    EXPECT_EQ (item->getParentComponent(), &menu->panel);
}

TEST_F (ChoicesSlideMenu, ShowAndHideRoundTrip)
{
    menu->setItemHeight (30, 10);
    menu->addMenuItem ("One", 1, {});
    menu->addMenuItem ("-", 0, {});
    menu->addMenuItem ("Two", 2, {});
    guitest::ScopedOnDesktop onDesktop (surface);

    ASSERT_TRUE (openAndWait());
    EXPECT_TRUE (menu->isVisible());
    EXPECT_TRUE (menu->cover.isVisible());
    EXPECT_FLOAT_EQ (menu->cover.getAlpha(), 1.0f);
    EXPECT_TRUE (menu->panel.isVisible());
    // Opening gives the menu keyboard focus, which the Escape test depends on.
    EXPECT_TRUE (menu->hasKeyboardFocus (true));

    // Items under the title bar (itemHeight + 5), spaced by 3 pixels; a bare separator is half high.
    EXPECT_EQ (menu->items[0]->getBounds(), juce::Rectangle<int> (0, 38, 220, 30));
    // After the 30-high first item at y 38 (title bar 35 + spacing 3) comes 38 + 30 + 3 = 71.
    EXPECT_EQ (menu->items[1]->getBounds(), juce::Rectangle<int> (0, 71, 220, 15));
    // The half-high separator ends at 71 + 15 = 86; add 3 of spacing to get 89.
    EXPECT_EQ (menu->items[2]->getBounds(), juce::Rectangle<int> (0, 89, 220, 30));

    menu->Hide();
    ASSERT_TRUE (waitHidden());
    EXPECT_FALSE (menu->cover.isVisible());
    // Hiding returns the panel exactly to hiddenBounds.
    EXPECT_EQ (menu->panel.getBounds(), menu->hiddenBounds);

    // And again: the faded-out cover comes back.
    ASSERT_TRUE (openAndWait());
    EXPECT_TRUE (menu->cover.isVisible());
    EXPECT_FLOAT_EQ (menu->cover.getAlpha(), 1.0f);
    EXPECT_TRUE (menu->isVisible());
}

// An item added with ID -1 reports its index among all items, separators included, so "Third"
// reports 2. Each report comes only after the slide-out.
TEST_F (ChoicesSlideMenu, ClickedItemsReportTheirIdOrForIdMinusOneTheirPosition)
{
    menu->addMenuItem ("Seven", 7, {});
    menu->addMenuItem ("-", 0, {});
    menu->addMenuItem ("Third", -1, {});
    guitest::ScopedOnDesktop onDesktop (surface);

    ASSERT_TRUE (openAndWait());
    guitest::peerClick (*menu->items[0], guitest::centreOf (*menu->items[0]));
    EXPECT_TRUE (reported.empty()) << "the call waits for the slide-out";
    ASSERT_TRUE (waitHidden());
    ASSERT_TRUE (guitest::pumpUntil ([this] { return ! reported.empty(); }));

    ASSERT_TRUE (openAndWait());
    guitest::peerClick (*menu->items[2], guitest::centreOf (*menu->items[2]));
    ASSERT_TRUE (guitest::pumpUntil ([this] { return reported.size() == 2; }));
    EXPECT_EQ (reported, (std::vector<int> { 7, 2 }));
}

// A click on a separator does nothing and the menu stays open. A click on the cover closes the
// menu without reporting any item.
TEST_F (ChoicesSlideMenu, SeparatorsIgnoreClicksOtherClicksCloseWithoutACall)
{
    menu->addMenuItem ("One", 1, {});
    menu->addMenuItem ("- section", 0, {});
    guitest::ScopedOnDesktop onDesktop (surface);

    ASSERT_TRUE (openAndWait());
    guitest::peerClick (*menu->items[1], guitest::centreOf (*menu->items[1]));
    guitest::pumpMessages (100);
    EXPECT_TRUE (menu->isVisible()) << "a separator click reaches nobody";

    guitest::peerClick (surface, { 500.0f, 300.0f }); // on the cover
    EXPECT_TRUE (waitHidden());
    guitest::pumpMessages (100);
    EXPECT_TRUE (reported.empty());
}

// Shift+Escape and ordinary keys are consumed without closing the menu; only a plain Escape closes
// it.
TEST_F (ChoicesSlideMenu, EscapeClosesShiftEscapeIsSwallowed)
{
    guitest::ScopedOnDesktop onDesktop (surface);
    ASSERT_TRUE (openAndWait());

    EXPECT_TRUE (guitest::peerKey (*menu, juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0)));
    guitest::pumpMessages (100);
    EXPECT_TRUE (menu->isVisible());

    EXPECT_TRUE (guitest::peerKey (*menu, juce::KeyPress ('a', {}, 'a'))) << "every key is consumed";
    EXPECT_TRUE (guitest::peerKey (*menu, juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_TRUE (waitHidden());
}

// The item under the pointer gets menuColour.brighter(0.4), and the item it left goes back to
// transparent white. At most one item is lit at a time.
TEST_F (ChoicesSlideMenu, PointingHighlightsOneItemAtATime)
{
    menu->addMenuItem ("One", 1, {});
    menu->addMenuItem ("Two", 2, {});
    guitest::ScopedOnDesktop onDesktop (surface);
    ASSERT_TRUE (openAndWait());

    const auto lit = juce::Colour (0xff304050).brighter (0.4f);
    guitest::peerMove (*menu->items[0], guitest::centreOf (*menu->items[0]));
    EXPECT_EQ (menu->items[0]->findColour (juce::Label::backgroundColourId), lit);

    guitest::peerMove (*menu->items[1], guitest::centreOf (*menu->items[1]));
    EXPECT_EQ (menu->items[0]->findColour (juce::Label::backgroundColourId), juce::Colour (0x00ffffff));
    EXPECT_EQ (menu->items[1]->findColour (juce::Label::backgroundColourId), lit);
}

// A menu made visible without Show still closes on a click and reports nothing.
TEST_F (ChoicesSlideMenu, AVisibleButUnopenedMenuCloses)
{
    guitest::ScopedOnDesktop onDesktop (surface);
    menu->setVisible (true); // as a host that shows it without opening
    guitest::peerClick (surface, { 300.0f, 200.0f });
    EXPECT_TRUE (waitHidden());
    EXPECT_TRUE (reported.empty());
}

// The delayed call reads onItemClicked when it is due, not at the moment of the click. Emptying
// the callback drops the report, replacing it sends the report to the new one, and deleting the
// menu cancels the call.
TEST_F (ChoicesSlideMenu, DelayedCallsReReadTheCallbackAndSkipADeletedMenu)
{
    menu->addMenuItem ("One", 1, {});
    guitest::ScopedOnDesktop onDesktop (surface);

    // Each check waits until the item's delayed call, due after the animation time, has run.
    const int delay = menu->animationTime;

    ASSERT_TRUE (openAndWait());
    guitest::peerClick (*menu->items[0], guitest::centreOf (*menu->items[0]));
    menu->onItemClicked = nullptr; // emptied during the slide-out
    ASSERT_TRUE (guitest::pumpPastDelay (delay));
    EXPECT_TRUE (reported.empty());

    int replaced = 0;
    menu->onItemClicked = [this] (int id) { reported.push_back (id); };
    ASSERT_TRUE (openAndWait());
    guitest::peerClick (*menu->items[0], guitest::centreOf (*menu->items[0]));
    menu->onItemClicked = [&replaced] (int id) { replaced = id; };
    ASSERT_TRUE (guitest::pumpUntil ([&replaced] { return replaced == 1; })) << "the callback in place when due";
    EXPECT_TRUE (reported.empty());

    menu->onItemClicked = [this] (int id) { reported.push_back (id); };
    ASSERT_TRUE (openAndWait());
    guitest::peerClick (*menu->items[0], guitest::centreOf (*menu->items[0]));
    menu.reset();
    ASSERT_TRUE (guitest::pumpPastDelay (delay));
    EXPECT_TRUE (reported.empty());
}

// Opening again during the slide-out must not be undone when the pending end of the closing runs.
TEST_F (ChoicesSlideMenu, AReopenDuringTheSlideOutStaysOpen)
{
    guitest::ScopedOnDesktop onDesktop (surface);
    ASSERT_TRUE (openAndWait());
    menu->Hide();
    ASSERT_TRUE (openAndWait());
    ASSERT_TRUE (guitest::pumpPastDelay (menu->animationTime)) << "the closing's end has come and gone";
    EXPECT_TRUE (menu->isVisible());
    EXPECT_TRUE (menu->cover.isVisible());
}

// With zero animation time the cover is hidden at the click, and no fading copy is added to the
// surface. The item report still arrives later through the message loop.
TEST_F (ChoicesSlideMenu, ZeroAnimationTimeHidesTheCoverAtOnce)
{
    menu->animationTime = 0;
    menu->addMenuItem ("One", 1, {});
    guitest::ScopedOnDesktop onDesktop (surface);
    ASSERT_TRUE (openAndWait());

    guitest::peerClick (*menu->items[0], guitest::centreOf (*menu->items[0]));
    EXPECT_FALSE (menu->cover.isVisible());
    EXPECT_EQ (surface.getNumChildComponents(), 1) << "no fading copy of the cover";
    ASSERT_TRUE (guitest::pumpUntil ([this] { return reported.size() == 1; }));
}

// The body is painted in menuColour. The title bar, 35 high here (item height 30 + 5), which is
// why y 32 falls inside it, is painted in that colour darkened by 0.4. Near-white title text
// pixels must appear in its top-left area.
TEST_F (ChoicesSlideMenu, PanelPaintsTitleBarAndBody)
{
    menu->panel.setBounds (0, 0, 220, 400);
    auto image = guitest::snapshot (menu->panel);
    EXPECT_TRUE (guitest::coloursClose (image.getPixelAt (200, 300), juce::Colour (0xff304050)));
    EXPECT_TRUE (guitest::coloursClose (image.getPixelAt (210, 32), juce::Colour (0xff304050).darker (0.4f)));
    EXPECT_GT (guitest::countPixelsCloseTo (image, juce::Colours::white, { 5, 5, 100, 20 }, 60), 10) << "the title";
}
