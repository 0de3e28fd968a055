/*
 * A pointing-hand button that paints its one picture stretched over its bounds at a fixed opacity
 * and calls onClick on any release that was not a drag.
 */
#include "SingleFrameImgButton.h"

SingleFrameImgButton::SingleFrameImgButton (juce::Image picture, float pictureOpacity)
    : image (std::move (picture)), opacity (pictureOpacity)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void SingleFrameImgButton::mouseUp (const juce::MouseEvent& e)
{
    if (e.mouseWasDraggedSinceMouseDown())
        return;

    if (onClick)
        onClick();
}

void SingleFrameImgButton::paint (juce::Graphics& g)
{
    if (! image.isValid())
        return;

    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.setOpacity (opacity);
    // stretchToFit ignores the aspect ratio, so a 40x20 picture in a 30x30 button is squeezed
    // across and stretched down.
    g.drawImage (image, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit);
}
