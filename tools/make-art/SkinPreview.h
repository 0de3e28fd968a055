#pragma once

#include "SkinLayout.h"

#include <juce_gui_basics/juce_gui_basics.h>

// A rough picture of a page as the editor will show it: the background, the frames and captions
// placed the way the skin reader places them, plain stand-ins for knobs, sliders, boxes and
// switches, and the icons drawn into their buttons. Only for checking that the art lines up with
// the widgets; nothing of it is shipped. Needs the framework's GUI to be initialised.
namespace TamberArt
{
    juce::Image renderPagePreview (const SkinLayout& skin, const juce::String& page,
                                   const juce::File& embeddedFolder);

    // Every icon on the page colour, at its own size and at the sizes the buttons show it.
    juce::Image renderIconSheet (const juce::File& embeddedFolder);

    // A part of a picture enlarged without smoothing, for looking at single pixels.
    juce::Image enlarge (const juce::Image& image, juce::Rectangle<int> area, int factor);
}
