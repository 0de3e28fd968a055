/*
 * Holds a filmstrip and the frame to show. setValue maps a proportion to a frame index, and paint
 * copies that frame to the top left. The frame size is fixed at construction.
 */
#include "ImgAnimation.h"

#include "FilmstripGeometry.h"

ImgAnimation::ImgAnimation (juce::Image strip, int frameCount)
    : image (std::move (strip)), frames (FilmstripGeometry::usableFrameCount (frameCount))
{
    frameWidth = FilmstripGeometry::frameWidthOf (image);
    frameHeight = FilmstripGeometry::frameHeightOf (image, frames);
}

void ImgAnimation::setValue (float proportion)
{
    value = proportion;
    // With 5 frames, 0.6 gives (int) 2.4, which is frame 2. The cast truncates, so only a
    // proportion of exactly 1 or more reaches the last frame.
    currentFrame = FilmstripGeometry::clampFrame ((int) (proportion * (float) (frames - 1)), frames);

    // A one-frame strip looks the same for every value, so no repaint is needed.
    if (frames >= 2)
        repaint();
}

void ImgAnimation::paint (juce::Graphics& g)
{
    if (! image.isValid())
    {
        g.fillAll (juce::Colours::black);
        return;
    }

    // currentFrame may also be written directly by the skin's value update.
    const auto frame = FilmstripGeometry::clampFrame (currentFrame, frames);
    g.drawImage (image, 0, 0, frameWidth, frameHeight, 0, frame * frameHeight, frameWidth, frameHeight);
}
