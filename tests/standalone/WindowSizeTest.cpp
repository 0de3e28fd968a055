#include "ShellFixtures.h"
#include "StandaloneFilterApp.h"
#include "StandaloneFilterWindow.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <climits>

// The window is driven from outside as a window manager or another program would: through a
// display connection of the test's own. The X headers come after every other header (this file
// is compiled on its own), so their macros reach no other code.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace window_size_test
{
    using ZelStandalone::StandaloneFilterWindow;
    using Content = ZelStandalone::StandaloneFilterWindow::MainContentComponent;

    // What the window manager reads: the minimum and maximum size of the window's size hints.
    struct SizeLimits
    {
        bool present = false;
        int minWidth = 0, minHeight = 0, maxWidth = 0, maxHeight = 0;
    };

    class WindowSizeTest : public TempHomeTest
    {
    protected:
        void SetUp() override
        {
            TempHomeTest::SetUp();
            outside = XOpenDisplay (nullptr);
            ASSERT_NE (outside, nullptr);
        }

        void TearDown() override
        {
            if (outside != nullptr)
                XCloseDisplay (outside);
            TempHomeTest::TearDown();
        }

        std::unique_ptr<StandaloneFilterWindow> makeShownWindow (juce::Point<int> topLeft)
        {
            auto window = std::make_unique<StandaloneFilterWindow> ("Tamber", juce::Colours::black);
            window->setPluginHolder (shelltest::makeHolder (&settings, shelltest::stubFactory (0)));
            window->setContentFromProcessor();
            window->setTopLeftPosition (topLeft);
            window->setResizable (false, false);
            window->setVisible (true);
            shelltest::pumpMessages (200);
            return window;
        }

        static ::Window handleOf (juce::Component& window)
        {
            return (::Window) window.getPeer()->getNativeHandle();
        }

        SizeLimits limitsOf (juce::Component& window)
        {
            shelltest::pumpMessages (50);   // the framework's requests reach the server
            XSizeHints hints {};
            long supplied = 0;
            SizeLimits limits;
            if (XGetWMNormalHints (outside, handleOf (window), &hints, &supplied) != 0)
            {
                limits.present = (hints.flags & PMinSize) != 0 && (hints.flags & PMaxSize) != 0;
                limits.minWidth = hints.min_width;
                limits.minHeight = hints.min_height;
                limits.maxWidth = hints.max_width;
                limits.maxHeight = hints.max_height;
            }
            return limits;
        }

        static void expectFixedAt (const SizeLimits& limits, juce::Rectangle<int> bounds, const char* when)
        {
            EXPECT_TRUE (limits.present) << when;
            EXPECT_EQ (limits.minWidth, bounds.getWidth()) << when;
            EXPECT_EQ (limits.maxWidth, bounds.getWidth()) << when;
            EXPECT_EQ (limits.minHeight, bounds.getHeight()) << when;
            EXPECT_EQ (limits.maxHeight, bounds.getHeight()) << when;
        }

        // The window's size on the server, which is what the user sees.
        juce::Point<int> serverSizeOf (juce::Component& window)
        {
            ::Window root;
            int x, y;
            unsigned int width = 0, height = 0, border, depth;
            XGetGeometry (outside, handleOf (window), &root, &x, &y, &width, &height, &border, &depth);
            return { (int) width, (int) height };
        }

        juce::PropertySet settings;
        Display* outside = nullptr;
    };
}

using namespace window_size_test;

// The framework rewrites the size hints at each change of bounds and at the first paint after
// it let the window's picture go, each time without the fixed size; without a window manager
// to refuse it, a resize from outside reaches the window and is undone.
TEST_F (WindowSizeTest, WindowKeepsItsContentsSizeWhateverAsks)
{
    auto window = makeShownWindow ({ 40, 60 });
    const auto size = window->getBounds();
    const juce::Point<int> wanted (size.getWidth(), size.getHeight());
    ASSERT_EQ (dynamic_cast<Content*> (window->getContentComponent())->getHeight(), 512);
    expectFixedAt (limitsOf (*window), size, "shown");

    window->setTopLeftPosition (90, 70);
    expectFixedAt (limitsOf (*window), window->getBounds(), "moved");

    // More than three seconds without a repaint, then one.
    shelltest::pumpMessages (3500);
    window->repaint();
    expectFixedAt (limitsOf (*window), window->getBounds(), "repainted after a pause");

    XResizeWindow (outside, handleOf (*window), 700, 500);
    XFlush (outside);
    for (int i = 0; i < 40 && serverSizeOf (*window) != wanted; ++i)
        shelltest::pumpMessages (50);
    shelltest::pumpMessages (200);

    EXPECT_EQ (window->getWidth(), size.getWidth());
    EXPECT_EQ (window->getHeight(), size.getHeight());
    EXPECT_EQ (serverSizeOf (*window), wanted);
    auto* editor = dynamic_cast<Content*> (window->getContentComponent())->getEditor();
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 1024, 512));
    expectFixedAt (limitsOf (*window), window->getBounds(), "after the outside resize");

    editor->setSize (1024, 768);   // the pad board shown
    EXPECT_EQ (window->getHeight(), size.getHeight() + 256);
    expectFixedAt (limitsOf (*window), window->getBounds(), "grown");
}

// Showing the pad board grows the window downwards; standing low, it moves up as far as needed
// to stay on its display, and no further. One that has room stays where it is (the window's
// own tests).
TEST_F (WindowSizeTest, GrowingWindowStandingLowMovesUpOntoItsDisplay)
{
    const auto screen = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    auto window = makeShownWindow ({ 100, 0 });
    const int height = window->getHeight();
    window->setTopLeftPosition (100, screen.getBottom() - height - 20);

    dynamic_cast<Content*> (window->getContentComponent())->getEditor()->setSize (1024, 768);

    EXPECT_EQ (window->getHeight(), height + 256);
    EXPECT_TRUE (screen.contains (window->getBounds())) << window->getBounds().toString();
    EXPECT_EQ (window->getBottom(), screen.getBottom());
    EXPECT_EQ (window->getX(), 100);
}

// A stored position at the ends of the integer range is brought onto the screen; building the
// window's rectangle there first would overflow (the sanitizer build checks that).
TEST_F (WindowSizeTest, StoredPositionAtTheEndsOfTheIntegerRangeIsBroughtOntoTheScreen)
{
    const auto screen = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    struct Case { int x, y; };

    for (const auto& c : { Case { INT_MAX, INT_MAX }, Case { INT_MIN, INT_MIN }, Case { INT_MAX, 10 },
                           Case { 10, INT_MIN } })
    {
        juce::PropertySet stored;
        stored.setValue ("windowX", c.x);
        stored.setValue ("windowY", c.y);

        juce::DocumentWindow window ("w", juce::Colours::black, 0, false);
        window.setSize (400, 300);
        ZelStandalone::StandaloneFilterApp::placeWindow (window, &stored);
        EXPECT_TRUE (screen.contains (window.getBounds())) << c.x << ", " << c.y << ": " << window.getBounds().toString();
    }
}
