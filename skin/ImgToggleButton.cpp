#include "ImgToggleButton.h"

#include "FilmstripGeometry.h"
#include "PopupClick.h"

ImgToggleButton::ImgToggleButton (juce::Image strip, bool latching, bool isReversed, int frameCount)
    : latch (latching),
      reversed (isReversed),
      image (std::move (strip)),
      frames (latching ? FilmstripGeometry::usableFrameCount (frameCount) : 2)
{
    frameWidth = FilmstripGeometry::frameWidthOf (image);
    frameHeight = FilmstripGeometry::frameHeightOf (image, frames);
    setBounds (getX(), getY(), frameWidth, frameHeight);
}

void ImgToggleButton::mouseDown (const juce::MouseEvent& e)
{
    // The framework button's mouse handling is replaced, so its enabled test is done here.
    if (IsPopupClick (e) || ! isEnabled())
        return;

    pressed = true;

    // A two-frame latching strip has no pressed frame: it only shows off and on.
    if (! (latch && frames < 3))
    {
        currentFrame = 1;
        repaint();
    }
}

void ImgToggleButton::mouseUp (const juce::MouseEvent& e)
{
    if (IsPopupClick (e) || ! pressed)
        return;

    pressed = false;

    if (latch)
    {
        juce::Component::SafePointer<ImgToggleButton> self (this);
        setToggleState (! getToggleState(), juce::sendNotification);

        if (self == nullptr) // a listener removed the button
            return;

        currentFrame = getToggleState() ? frames - 1 : 0;
        repaint();
    }
    else
    {
        currentFrame = 0;
        repaint();

        // Last, as the callback may remove the button.
        if (onClick)
            onClick();
    }
}

int ImgToggleButton::frameToDraw()
{
    if (latch && ! pressed)
        currentFrame = getToggleState() ? frames - 1 : 0;

    const auto frame = FilmstripGeometry::clampFrame (currentFrame, frames);
    return reversed ? frames - 1 - frame : frame;
}

void ImgToggleButton::paint (juce::Graphics& g)
{
    const auto frame = frameToDraw();

    if (image.isValid())
        g.drawImage (image, 0, 0, getWidth(), getHeight(), 0, frame * frameHeight, frameWidth, frameHeight);
}
