/*
 * Draws a needle meter: the background image at the top left, then one frame of a vertical needle
 * strip over it, unscaled. FilmstripGeometry works out the frame count and frame size once, in the
 * constructor. An image that is not valid is skipped.
 */
#include "NeedleVuMeter.h"

#include "FilmstripGeometry.h"

NeedleVuMeter::NeedleVuMeter (const juce::Image& background, const juce::Image& needleStrip, int frameCount)
    : backgroundImage (background), needleImage (needleStrip), frames (FilmstripGeometry::usableFrameCount (frameCount))
{
    frameWidth = FilmstripGeometry::frameWidthOf (needleImage);
    frameHeight = FilmstripGeometry::frameHeightOf (needleImage, frames);
}

void NeedleVuMeter::paint (juce::Graphics& g)
{
    if (backgroundImage.isValid())
        g.drawImageAt (backgroundImage, 0, 0);

    if (needleImage.isValid())
    {
        const auto frame = FilmstripGeometry::clampFrame (currentFrame, frames);
        g.drawImage (needleImage, 0, 0, frameWidth, frameHeight, 0, frame * frameHeight, frameWidth, frameHeight);
    }
}
