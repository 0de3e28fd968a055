// The framework's X11 entry points (its display connection, its lock and its table of Xlib
// functions) are declared only together with the X headers; this file is compiled on its own,
// so that the X macros reach no other file.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "FixedSizeHints.h"

#include <algorithm>
#include <vector>

namespace ZelStandalone
{
    namespace
    {
        std::vector<juce::ResizableWindow*>& fixedWindows()
        {
            static std::vector<juce::ResizableWindow*> windows;
            return windows;
        }

        // The framework's own entry, which the one below passes every write on to.
        juce::X11Symbols::XSetWMNormalHints frameworkWrite = nullptr;

        bool hasFixedSize (::Window windowH)
        {
            for (auto* window : fixedWindows())
                if (auto* peer = window->getPeer())
                    if ((::Window) peer->getNativeHandle() == windowH)
                        return ! window->isResizable();

            return false;
        }

        // The framework writes a window's size hints only through its table of Xlib functions,
        // on the message thread; this takes the table's place for that function.
        void writeSizeHints (::Display* display, ::Window windowH, XSizeHints* hints)
        {
            if (hints != nullptr && (hints->flags & USSize) != 0 && hasFixedSize (windowH))
            {
                hints->flags |= PMinSize | PMaxSize;
                hints->min_width = hints->max_width = hints->width;
                hints->min_height = hints->max_height = hints->height;
            }

            frameworkWrite (display, windowH, hints);
        }

        // Only once the framework has its display: before that its table holds stand-ins, which
        // opening the display replaces.
        ::Display* displayWithHintsTaken()
        {
            auto* system = juce::XWindowSystem::getInstanceWithoutCreating();
            auto* display = system != nullptr ? system->getDisplay() : nullptr;
            if (display == nullptr)
                return nullptr;

            auto& x11 = *juce::X11Symbols::getInstance();
            if (x11.xSetWMNormalHints != writeSizeHints)
            {
                frameworkWrite = x11.xSetWMNormalHints;
                x11.xSetWMNormalHints = writeSizeHints;
            }

            return display;
        }
    }

    FixedSizeHints::FixedSizeHints (juce::ResizableWindow& w) : window (w)
    {
        fixedWindows().push_back (&window);
        update();
    }

    FixedSizeHints::~FixedSizeHints()
    {
        auto& windows = fixedWindows();
        windows.erase (std::remove (windows.begin(), windows.end(), &window), windows.end());
    }

    void FixedSizeHints::update()
    {
        auto* display = displayWithHintsTaken();
        auto* peer = window.getPeer();
        if (display == nullptr || peer == nullptr || window.isResizable())
            return;

        // The position and size as the framework writes them, in the same physical pixels:
        // without the position, the window manager would place a window not yet shown by itself.
        const auto bounds = juce::Desktop::getInstance().getDisplays().logicalToPhysical (peer->getBounds());
        auto& x11 = *juce::X11Symbols::getInstance();
        juce::XWindowSystemUtilities::ScopedXLock lock;

        if (auto* hints = x11.xAllocSizeHints())
        {
            hints->flags = USPosition | USSize;
            hints->x = bounds.getX();
            hints->y = bounds.getY();
            hints->width = bounds.getWidth();
            hints->height = bounds.getHeight();
            writeSizeHints (display, (::Window) peer->getNativeHandle(), hints);
            x11.xFree (hints);
        }

        x11.xFlush (display);
    }
}
