#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ZelStandalone
{
    // Where a window of the given size goes when it is asked to stand at (x, y): wholly on the
    // display it lies most on, so that it can always be grabbed (its top-left corner stays on
    // that display when the window is larger). Any x and y, however far off, are taken: they are
    // first brought near the displays, so that no bound of the window's rectangle overflows.
    juce::Rectangle<int> KeptOnDisplay (int x, int y, int width, int height, const juce::Displays& displays);
}
