/*
 * Draws a flat rotary knob through its own look-and-feel. The constructor sets the drag style,
 * hides the text box, stores the three drawing colours on the look-and-feel base and installs the
 * knob as its own look-and-feel, so the slider calls drawRotarySlider here with the value as a
 * 0..1 position. getKnobShape repeats the disc geometry for a shadow.
 */
#include "ZelCustomKnob.h"

ZelCustomKnob::ZelCustomKnob (juce::String)
{
    setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    setTextBoxStyle (juce::Slider::NoTextBox, true, 1, 1);
    // A drag of 256 pixels sweeps the whole range.
    setMouseDragSensitivity (256);

    juce::LookAndFeel_V4::setColour (juce::Slider::backgroundColourId, juce::Colour (0xff404040));
    juce::LookAndFeel_V4::setColour (juce::Slider::textBoxOutlineColourId, juce::Colour (0xff606060));
    juce::LookAndFeel_V4::setColour (juce::Slider::thumbColourId, juce::Colour (0xffabab2a));

    setLookAndFeel (this);
}

ZelCustomKnob::~ZelCustomKnob()
{
    // The look-and-feel base dies with the knob; the component must not point at it by then.
    setLookAndFeel (nullptr);
}

void ZelCustomKnob::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                      float rotaryStartAngle, float rotaryEndAngle, juce::Slider&)
{
    // The radius is the smaller integer half minus a 4-pixel margin: a 60 x 50 area gives radius
    // 21, centre (30, 25) and a 42-pixel disc at (9, 4).
    const auto radius = (float) (juce::jmin (width / 2, height / 2) - 4);
    const auto centreX = (float) x + 0.5f * (float) width;
    const auto centreY = (float) y + 0.5f * (float) height;
    const juce::Rectangle<float> disc (centreX - radius, centreY - radius, 2.0f * radius, 2.0f * radius);

    g.setColour (findKnobColour (juce::Slider::backgroundColourId));
    g.fillEllipse (disc);

    if (innerLabel.isNotEmpty())
    {
        g.setColour (findKnobColour (juce::Slider::textBoxTextColourId));
        g.setFont (12.0f);
        g.drawText (innerLabel, (int) disc.getX(), (int) disc.getY(), (int) disc.getWidth(), (int) disc.getHeight(),
                    juce::Justification::centred, true);
    }

    g.setColour (findKnobColour (juce::Slider::textBoxOutlineColourId));
    g.drawEllipse (disc, 1.0f);

    // The notch reaches from the rim 30 % of the radius inwards; angle 0 points straight up.
    const auto angle = rotaryStartAngle + sliderPos * (rotaryEndAngle - rotaryStartAngle);
    juce::Path notch;
    // The notch is built around the origin before turning: 3 pixels wide, from the rim at -radius
    // to 0.7 of the radius, so the rotation pivots on the knob centre.
    notch.addRectangle (-1.5f, -radius, 3.0f, 0.3f * radius);
    notch.applyTransform (juce::AffineTransform::rotation (angle).translated (centreX, centreY));

    g.setColour (findKnobColour (juce::Slider::thumbColourId));
    g.fillPath (notch);
}

juce::Path ZelCustomKnob::getKnobShape() const
{
    const auto halfWidth = getWidth() / 2;
    const auto halfHeight = getHeight() / 2;
    // Same formula as the painted radius, but taken from the component size with no x or y offset.
    const auto radius = (float) (juce::jmin (halfWidth, halfHeight) - 4);

    juce::Path shape;
    shape.addEllipse ((float) halfWidth - radius, (float) halfHeight - radius, 2.0f * radius, 2.0f * radius);
    return shape;
}
