#include "ImgVerticalSlider.h"

ImgVerticalSlider::ImgVerticalSlider()
{
    setSliderStyle (juce::Slider::LinearVertical);
    setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    setRange (0.0, 1.0, 0.0);
    setSliderSnapsToMousePosition (false);
}

void ImgVerticalSlider::setBackgroundImage (const juce::Image& picture)
{
    if (picture.isValid() && picture != backgroundImage)
        backgroundImage = picture;

    repaint();
}

void ImgVerticalSlider::setHandleImage (const juce::Image& picture)
{
    if (picture.isValid())
    {
        handleImage = picture;
        travel = getHeight() - picture.getHeight();
        // A handle as tall as the track leaves no travel; the drag length must stay positive.
        setMouseDragSensitivity (juce::jmax (1, travel));
    }

    repaint();
}

int ImgVerticalSlider::getHandleY()
{
    // Placed by the value's proportion of the range, so ranges other than 0 to 1 keep the
    // handle on the track.
    const auto proportion = juce::jlimit (0.0, 1.0, valueToProportionOfLength (getValue()));
    return (int) (travel - proportion * travel);
}

void ImgVerticalSlider::paint (juce::Graphics& g)
{
    if (backgroundImage.isValid())
        g.drawImageAt (backgroundImage, 0, 0);

    if (! handleImage.isValid())
        return;

    const auto handleY = getHandleY();

    if (shadowOn)
    {
        handleShadow.offset.y = shadowOffsetY;
        juce::Graphics::ScopedSaveState state (g);
        g.setOrigin (0, handleY);
        handleShadow.drawForImage (g, handleImage);
    }

    g.drawImageAt (handleImage, 0, handleY);
}

void ImgVerticalSlider::mouseEnter (const juce::MouseEvent& e)
{
    juce::Slider::mouseEnter (e);
    toFront (true);
}

void ImgVerticalSlider::mouseDoubleClick (const juce::MouseEvent&)
{
    // Asynchronous, like the framework's own reset; a disabled fader ignores it.
    if (isDoubleClickReturnEnabled() && isEnabled())
        setValue (getDoubleClickReturnValue(), juce::sendNotificationAsync);
}

juce::String ImgVerticalSlider::getTextFromValue (double)
{
    // The fader has no value box; nothing sets a suffix, so the text is empty.
    return getTextValueSuffix();
}
