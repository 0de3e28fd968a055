#pragma once

#include <juce_graphics/juce_graphics.h>

// Frame geometry shared by the filmstrip widgets: all frames are stacked vertically, each as wide
// as the picture; frame n is the source rectangle (0, n * frameHeight, frameWidth, frameHeight).
namespace FilmstripGeometry
{
    // A skin without "Frames" gives 0, which would divide by zero: such a strip is one frame.
    inline int usableFrameCount (int frames) noexcept { return juce::jmax (1, frames); }

    inline int frameHeightOf (const juce::Image& strip, int frames) noexcept
    {
        return strip.isValid() ? strip.getHeight() / usableFrameCount (frames) : 0;
    }

    inline int frameWidthOf (const juce::Image& strip) noexcept
    {
        return strip.isValid() ? strip.getWidth() : 0;
    }

    inline int clampFrame (int frame, int frames) noexcept
    {
        return juce::jlimit (0, usableFrameCount (frames) - 1, frame);
    }
}
