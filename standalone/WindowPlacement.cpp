/*
 * Places a window rectangle wholly on one display's user area, after first clamping its position
 * near the total bounds of all displays.
 */
#include "WindowPlacement.h"

namespace ZelStandalone
{
    juce::Rectangle<int> KeptOnDisplay (int x, int y, int width, int height, const juce::Displays& displays)
    {
        // Just off the displays' edges is as far as the choice of display needs to see.
        const auto all = displays.getTotalBounds (true);
        // For example, with displays spanning 0 to 1920 and a width of 800, x = 1000000000 becomes
        // 1920 and x = -5000 becomes -800.
        const auto near = juce::Rectangle<int> (juce::jlimit (all.getX() - width, all.getRight(), x),
                                                juce::jlimit (all.getY() - height, all.getBottom(), y),
                                                width, height);

        const auto* display = displays.getDisplayForRect (near);
        if (display == nullptr)
            return near;

        const auto area = display->userArea;
        // When the window is wider than the area, jmax makes the upper bound equal the lower one,
        // so x becomes area.getX().
        return near.withPosition (juce::jlimit (area.getX(), juce::jmax (area.getX(), area.getRight() - width), near.getX()),
                                  juce::jlimit (area.getY(), juce::jmax (area.getY(), area.getBottom() - height), near.getY()));
    }
}
