// A click that Xlib reads into its own queue while the framework does something else (a call that
// waits for its reply, a repaint that looks for its completion) reaches the component at once,
// instead of waiting for the next event to come in. The click is sent from a display connection
// of the test's own, as another program's input arrives. This file is compiled on its own: it
// takes the framework's X11 entry points, and with them the X headers' macros.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <poll.h>

// After every other header: the X headers' None would reach the test framework's own None.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "QueuedXEvents.h"
#include "ShellFixtures.h"

namespace queued_x_events_test
{
    class ClickCounter : public juce::Component
    {
    public:
        void mouseDown (const juce::MouseEvent&) override { ++downs; }
        void mouseUp (const juce::MouseEvent&) override { ++ups; }
        void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::darkgreen); }

        int downs = 0, ups = 0;
    };

    ::Display* frameworkDisplay() { return juce::XWindowSystem::getInstance()->getDisplay(); }

    int queuedInXlib()
    {
        juce::XWindowSystemUtilities::ScopedXLock lock;
        return XEventsQueued (frameworkDisplay(), QueuedAlready);
    }

    // A press and a release of the first button in the middle of `window`, sent to the client
    // that listens for them (the framework), as the server delivers a click.
    void sendClick (::Display* outside, ::Window window)
    {
        for (const int type : { ButtonPress, ButtonRelease })
        {
            XEvent event {};
            event.xbutton.type = type;
            event.xbutton.display = outside;
            event.xbutton.window = window;
            event.xbutton.root = DefaultRootWindow (outside);
            event.xbutton.time = CurrentTime;
            event.xbutton.x = 50;
            event.xbutton.y = 50;
            event.xbutton.button = Button1;
            event.xbutton.state = type == ButtonRelease ? Button1Mask : 0;
            event.xbutton.same_screen = True;
            XSendEvent (outside, window, False, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &event);
        }
        XSync (outside, False);
    }

    // Until the click has reached the framework's connection, without dispatching anything
    // (at most 10 s, which only stops a test that would hang).
    bool awaitInput()
    {
        pollfd descriptor { ConnectionNumber (frameworkDisplay()), POLLIN, 0 };
        return ::poll (&descriptor, 1, 10000) == 1;
    }

    // Runs the message loop until `done` (at most 10 s, which only stops a test that would hang).
    void pumpUntil (const std::function<bool()>& done)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (10);
        while (! done() && std::chrono::steady_clock::now() < deadline)
            shelltest::pumpMessages (10);
    }

    // Counts the events the framework's input handler takes: it reads every event through this
    // entry of its table of Xlib functions, once its connection's socket has data.
    std::atomic<int> eventsTaken { 0 };
    juce::X11Symbols::XNextEvent frameworkNextEvent = nullptr;

    int countedNextEvent (::Display* display, XEvent* event)
    {
        ++eventsTaken;
        return frameworkNextEvent (display, event);
    }

    // Runs the message loop until the framework's connection has brought nothing for half a
    // second (at most 10 s; false when it never fell silent). A new window's traffic (its map,
    // the Expose that follows, the completion of each repaint) can come in long after it was
    // shown on a busy machine; one that arrives while a test expects the framework to leave a
    // queued click alone has the framework drain Xlib's queue, click and all, by itself.
    bool settle()
    {
        auto& x11 = *juce::X11Symbols::getInstance();
        frameworkNextEvent = x11.xNextEvent;
        x11.xNextEvent = countedNextEvent;

        using Clock = std::chrono::steady_clock;
        const auto deadline = Clock::now() + std::chrono::seconds (10);
        auto quietSince = Clock::now();
        int taken = eventsTaken;
        bool silent = false;
        while (! silent && Clock::now() < deadline)
        {
            shelltest::pumpMessages (50);
            // Data still unread counts as traffic as well as what the framework took.
            pollfd descriptor { ConnectionNumber (frameworkDisplay()), POLLIN, 0 };
            if (eventsTaken != taken || ::poll (&descriptor, 1, 0) != 0)
            {
                taken = eventsTaken;
                quietSince = Clock::now();
            }
            silent = Clock::now() - quietSince >= std::chrono::milliseconds (500);
        }

        x11.xNextEvent = frameworkNextEvent;
        return silent;
    }

    struct QueuedRead
    {
        const char* what;
        std::function<void (::Window)> read; // reads the socket outside the framework's input handler
    };

    const std::vector<QueuedRead>& queuedReads()
    {
        static const std::vector<QueuedRead> all {
            { "a call that waits for its reply", [] (::Window) {
                  juce::XWindowSystemUtilities::ScopedXLock lock;
                  juce::X11Symbols::getInstance()->xSync (frameworkDisplay(), False);
              } },
            // As the framework's repaint looks for its shared-memory completion.
            { "a look for one kind of event", [] (::Window window) {
                  juce::XWindowSystemUtilities::ScopedXLock lock;
                  XEvent event;
                  juce::X11Symbols::getInstance()->xCheckTypedWindowEvent (frameworkDisplay(), window, ClientMessage, &event);
              } },
        };
        return all;
    }

    class QueuedXEventsTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            outside = XOpenDisplay (nullptr);
            ASSERT_NE (outside, nullptr);
            counter.setBounds (100, 100, 200, 200);
            counter.addToDesktop (0);
            counter.setVisible (true);
            window = (::Window) counter.getPeer()->getNativeHandle();
            // Mapped and painted: nothing more comes in by itself.
            ASSERT_TRUE (settle()) << "the framework's display connection never fell silent";
        }

        void TearDown() override
        {
            ZelStandalone::StopDispatchingQueuedXEvents();
            counter.removeFromDesktop();
            if (outside != nullptr)
                XCloseDisplay (outside);
        }

        // Sends a click and has `read` take it into Xlib's queue; false when it is not there.
        bool queueAClick (const QueuedRead& how)
        {
            sendClick (outside, window);
            if (! awaitInput())
                return false;
            how.read (window);
            return queuedInXlib() >= 2;
        }

        ::Display* outside = nullptr;
        ClickCounter counter;
        ::Window window = 0;
    };
}

using namespace queued_x_events_test;

TEST_F (QueuedXEventsTest, AClickXlibQueuedOutsideTheInputHandlerReachesTheComponent)
{
    ZelStandalone::StartDispatchingQueuedXEvents();

    for (const auto& how : queuedReads())
    {
        SCOPED_TRACE (how.what);
        const int downs = counter.downs, ups = counter.ups;
        ASSERT_TRUE (queueAClick (how)) << "the click did not reach Xlib's queue";

        pumpUntil ([&] { return counter.ups > ups; });
        EXPECT_EQ (counter.downs, downs + 1);
        EXPECT_EQ (counter.ups, ups + 1);
        EXPECT_EQ (queuedInXlib(), 0);
    }
}

// What the framework does by itself: the click waits in the queue. Once started, the dispatch
// also hands over what was queued before.
TEST_F (QueuedXEventsTest, WithoutItTheClickWaitsUntilStartedAndIsThenHandedOver)
{
    ASSERT_TRUE (queueAClick (queuedReads().front()));
    shelltest::pumpMessages (300);
    EXPECT_EQ (counter.downs, 0) << "the framework took the queued click by itself; nothing to mend";

    ZelStandalone::StartDispatchingQueuedXEvents();
    pumpUntil ([&] { return counter.ups > 0; });
    EXPECT_EQ (counter.downs, 1);
    EXPECT_EQ (counter.ups, 1);
}
