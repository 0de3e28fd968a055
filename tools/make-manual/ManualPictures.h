#pragma once

#include <juce_graphics/juce_graphics.h>

// The manual's five pictures, cut from screenshots of the editor: each is a rectangle of one
// screenshot, scaled to the size at which the manual shows it.
namespace ManualPictures
{
    enum Screenshot { mainPage, settingsPage, padBoard, screenshotCount };

    struct Picture
    {
        const char* fileName;          // in resources/embedded
        Screenshot source;
        juce::Rectangle<int> area;     // in the screenshot, editor pixels
        int width, height;             // of the picture
    };

    const Picture* Pictures (int& count);

    // Cuts and scales one picture; an invalid image when the screenshot is too small for it.
    juce::Image Make (const Picture&, const juce::Image& screenshot);
}
