#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <vector>

// The icons: light shapes on a transparent ground, drawn in a unit square and scaled to their
// pixel size, so every size is drawn from the same shapes.
namespace TamberArt
{
    struct IconSpec
    {
        const char* fileName;
        int size;
        std::function<void (juce::Graphics&)> paintUnit;  // draws into (0, 0) .. (1, 1)
    };

    const std::vector<IconSpec>& allIcons();

    juce::Image renderIcon (const IconSpec& icon);
}
