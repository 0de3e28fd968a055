#include "ShellFixtures.h"
#include "StandaloneFilterApp.h"
#include "StandaloneFilterWindow.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <chrono>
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

    // What the window manager reads: the minimum and maximum size of the window's size hints,
    // and the size they were written for.
    struct SizeLimits
    {
        bool present = false;
        int minWidth = 0, minHeight = 0, maxWidth = 0, maxHeight = 0;
        int width = 0, height = 0;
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

        SizeLimits readLimits (juce::Component& window)
        {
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
                if ((hints.flags & (USSize | PSize)) != 0)
                {
                    limits.width = hints.width;
                    limits.height = hints.height;
                }
            }
            return limits;
        }

        // The hints as last written for the window's present size. Every write, the framework's
        // and the fixed one alike, carries the size; it waits in Xlib's buffer until something of
        // the framework's sends it (a repaint, mostly), which a busy machine can put off. Hints
        // written for another size are read again until the write for this one has come in (at
        // most 10 s, which only stops a wait for a write that never comes).
        SizeLimits limitsOf (juce::Component& window)
        {
            shelltest::pumpMessages (50);
            auto limits = readLimits (window);
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (10);
            while ((limits.width != window.getWidth() || limits.height != window.getHeight())
                   && std::chrono::steady_clock::now() < deadline)
            {
                shelltest::pumpMessages (50);
                limits = readLimits (window);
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

    // The geometry is read through the same connection as the resize, so the server has made
    // the resize by the first read; the framework's undoing of it is then awaited, bounded only
    // to stop a test that would hang.
    XResizeWindow (outside, handleOf (*window), 700, 500);
    XFlush (outside);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (10);
    while (serverSizeOf (*window) != wanted && std::chrono::steady_clock::now() < deadline)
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
