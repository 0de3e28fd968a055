/*
 * Makes a slider into a filmstrip knob. The constructor fixes a 0..1 range and the frame size, and
 * paint picks a frame from the value each time it draws. The two proportion overrides flip the
 * drag mapping when the knob is reversed.
 */
#include "ImgRotaryKnob.h"

#include "FilmstripGeometry.h"

ImgRotaryKnob::ImgRotaryKnob (juce::Image strip, int frameCount, bool isReversed)
    : knobImage (std::move (strip)),
      frames (FilmstripGeometry::usableFrameCount (frameCount)),
      reversed (isReversed)
{
    setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    setRange (0.0, 1.0, 0.0);
    setSliderSnapsToMousePosition (false);
    // Dragging 128 pixels covers the whole range.
    setMouseDragSensitivity (128);

    frameWidth = FilmstripGeometry::frameWidthOf (knobImage);
    frameHeight = FilmstripGeometry::frameHeightOf (knobImage, frames);
}

int ImgRotaryKnob::frameForCurrentValue() const
{
    const auto minimum = getMinimum();
    const auto span = getMaximum() - minimum;

    // A zero, inverted or NaN span selects frame 0 rather than being divided by.
    if (! (span > 0.0))
        return 0;

    // Mirrored within the range, so a reversed knob also works for ranges other than 0 to 1.
    const auto value = reversed ? getMaximum() - (getValue() - minimum) : getValue();
    const auto proportion = (value - minimum) / span;
    return FilmstripGeometry::clampFrame ((int) ((frames - 1) * proportion), frames);
}

void ImgRotaryKnob::paint (juce::Graphics& g)
{
    if (! isEnabled())
        g.setOpacity (0.2f);

    // The frame is recomputed on every paint, so it follows the value however that value was
    // changed.
    currentFrame = frameForCurrentValue();

    if (knobImage.isValid())
        g.drawImage (knobImage, 0, 0, frameWidth, frameHeight, 0, currentFrame * frameHeight, frameWidth, frameHeight);
}

juce::String ImgRotaryKnob::getTextFromValue (double)
{
    // The knob has no value box; nothing sets a suffix, so the text is empty.
    return getTextValueSuffix();
}

double ImgRotaryKnob::proportionOfLengthToValue (double proportion)
{
    // The base mapping is applied to the flipped proportion, so dragging up on a reversed knob
    // lowers the value. valueToProportionOfLength flips it back, so the two mappings stay inverse.
    return juce::Slider::proportionOfLengthToValue (reversed ? 1.0 - proportion : proportion);
}

double ImgRotaryKnob::valueToProportionOfLength (double value)
{
    const auto proportion = juce::Slider::valueToProportionOfLength (value);
    return reversed ? 1.0 - proportion : proportion;
}
