// The framework's X11 entry points (its display connection, its lock and its table of Xlib
// functions) are declared only together with the X headers; this file is compiled on its own,
// so that the X macros reach no other file.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "QueuedXEvents.h"

#include <juce_gui_basics/juce_gui_basics.h>
// The framework's entry to the handler it registered for a descriptor of its event loop.
#include <juce_events/native/juce_linux_EventLoopInternal.h>

#include <atomic>

namespace ZelStandalone
{
    namespace
    {
        ::Display* display = nullptr;
        std::atomic<bool> checkPosted { false };

        // What was there before: Xlib's function called after each request, and the framework's
        // entries for looking for one kind of event, which the ones below pass every call on to.
        int (*previousAfterRequest) (::Display*) = nullptr;
        juce::X11Symbols::XCheckTypedWindowEvent frameworkCheckTypedWindowEvent = nullptr;
        juce::X11Symbols::XCheckWindowEvent frameworkCheckWindowEvent = nullptr;

        // On the message thread: the framework's input handler drains Xlib's queue (it reads
        // until nothing is pending), so it is called only when the queue holds something.
        void dispatchQueuedEvents()
        {
            checkPosted = false;
            if (display == nullptr)
                return;

            auto& x11 = *juce::X11Symbols::getInstance();
            int queued = 0;
            {
                juce::XWindowSystemUtilities::ScopedXLock lock;
                // Counts what is queued without reading the socket or making a request, so the
                // check itself asks for no further check.
                queued = x11.xEventsQueued (display, QueuedAlready);
            }

            if (queued > 0)
                juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (x11.xConnectionNumber (display));
        }

        // Any thread, with the display possibly locked: no X call here. One check is posted at a
        // time, so a burst of calls (a repaint) costs one message, which runs after the burst.
        void checkSoon()
        {
            if (! checkPosted.exchange (true) && ! juce::MessageManager::callAsync (dispatchQueuedEvents))
                checkPosted = false;
        }

        int afterRequest (::Display* d)
        {
            checkSoon();
            return previousAfterRequest != nullptr ? previousAfterRequest (d) : 0;
        }

        Bool checkTypedWindowEvent (::Display* d, ::Window w, int type, XEvent* event)
        {
            const auto found = frameworkCheckTypedWindowEvent (d, w, type, event);
            checkSoon();
            return found;
        }

        Bool checkWindowEvent (::Display* d, ::Window w, long mask, XEvent* event)
        {
            const auto found = frameworkCheckWindowEvent (d, w, mask, event);
            checkSoon();
            return found;
        }
    }

    void StartDispatchingQueuedXEvents()
    {
        auto* system = juce::XWindowSystem::getInstanceWithoutCreating();
        auto* open = system != nullptr ? system->getDisplay() : nullptr;
        if (open == nullptr || display != nullptr)
            return;

        auto& x11 = *juce::X11Symbols::getInstance();
        frameworkCheckTypedWindowEvent = x11.xCheckTypedWindowEvent;
        frameworkCheckWindowEvent = x11.xCheckWindowEvent;
        x11.xCheckTypedWindowEvent = checkTypedWindowEvent;
        x11.xCheckWindowEvent = checkWindowEvent;

        display = open;
        juce::XWindowSystemUtilities::ScopedXLock lock;
        previousAfterRequest = XSetAfterFunction (display, afterRequest);

        // Whatever an earlier call left queued.
        checkSoon();
    }

    void StopDispatchingQueuedXEvents()
    {
        if (display == nullptr)
            return;

        {
            juce::XWindowSystemUtilities::ScopedXLock lock;
            XSetAfterFunction (display, previousAfterRequest);
        }

        auto& x11 = *juce::X11Symbols::getInstance();
        if (x11.xCheckTypedWindowEvent == checkTypedWindowEvent)
            x11.xCheckTypedWindowEvent = frameworkCheckTypedWindowEvent;
        if (x11.xCheckWindowEvent == checkWindowEvent)
            x11.xCheckWindowEvent = frameworkCheckWindowEvent;

        // A check still posted finds nothing to do.
        display = nullptr;
    }
}
