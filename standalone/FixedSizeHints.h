#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ZelStandalone
{
    // Keeps the window manager from resizing a window while the window is not resizable: the
    // minimum and maximum size of its size hints are both its size.
    //
    // The framework writes such hints for a window that is not resizable, but every change of the
    // window's bounds, and every first paint after the window's picture was let go (after three
    // seconds without a repaint), writes the hints again with only the position and the size, and
    // the window manager lets the user resize the window. While a FixedSizeHints exists, every
    // such write for its window carries the fixed size as well. Message thread only.
    class FixedSizeHints
    {
    public:
        explicit FixedSizeHints (juce::ResizableWindow& window);
        ~FixedSizeHints();

        // Writes the hints for the window's present bounds, when it is not resizable. For what
        // changes without the framework writing hints (the window's resizability).
        void update();

    private:
        juce::ResizableWindow& window;

        JUCE_DECLARE_NON_COPYABLE (FixedSizeHints)
    };
}
