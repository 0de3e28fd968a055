/*
 * Paints a flat button whose fill follows its enabled, toggle and latching state. It shows either
 * a fitted icon or a text in a colour chosen for contrast with the fill. The framework toggle
 * button still handles the mouse; this code only picks texts, icon and colours.
 */
#include "ZelSquareButton2.h"

#include <cmath>

ZelSquareButton2::ZelSquareButton2 (const juce::String& text, bool isMomentary)
    : juce::ToggleButton (text), momentary (isMomentary ? 1 : 0), textOn (text), textOff (text)
{
    if (momentary)
        setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void ZelSquareButton2::setTexts (const juce::String& onText, const juce::String& offText)
{
    textOff = offText;
    textOn = onText.isEmpty() ? offText : onText;
    repaint();
}

void ZelSquareButton2::setIcon (const juce::Image& picture)
{
    icon = picture.isValid() ? picture : juce::Image();
    repaint();
}

juce::Colour ZelSquareButton2::getFillColour() const
{
    // A disabled button is mid grey, whatever its colour or state.
    if (! isEnabled())
        return juce::Colour (0xff808080);

    auto colour = findColour (juce::TextButton::buttonColourId);

    if (! momentary && getToggleState())
        colour = colour.withLightness (0.75f).withSaturation (0.85f);

    return colour;
}

juce::Colour ZelSquareButton2::textColourFor (juce::Colour fill)
{
    const auto r = fill.getFloatRed();
    const auto g = fill.getFloatGreen();
    const auto b = fill.getFloatBlue();
    // This is a weighted brightness of the fill. Pure red gives sqrt (0.241) ≈ 0.49, under 0.5, so
    // the text is white; pure green gives sqrt (0.691) ≈ 0.83, so it is black.
    const auto perceived = std::sqrt (0.241f * r * r + 0.691f * g * g + 0.068f * b * b);
    return perceived >= 0.5f ? juce::Colours::black : juce::Colours::white;
}

juce::Rectangle<float> ZelSquareButton2::getIconArea() const
{
    if (! icon.isValid())
        return {};

    const auto width = (float) getWidth();
    const auto height = (float) getHeight();
    // Fitted with its aspect ratio kept, enlarged too when the button is bigger.
    const auto scale = juce::jmin (width / (float) icon.getWidth(), height / (float) icon.getHeight());
    const auto iconWidth = (float) icon.getWidth() * scale;
    const auto iconHeight = (float) icon.getHeight() * scale;
    return { (width - iconWidth) * 0.5f, (height - iconHeight) * 0.5f, iconWidth, iconHeight };
}

void ZelSquareButton2::paint (juce::Graphics& g)
{
    const auto fill = getFillColour();
    g.setColour (fill);
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 3.0f);

    if (icon.isValid())
    {
        g.setOpacity (1.0f);
        g.drawImage (icon, getIconArea(), juce::RectanglePlacement::stretchToFit);
        // An icon replaces the text entirely.
        return;
    }

    g.setColour (textColourFor (fill));
    // The font is never smaller than 14, even on a short button.
    g.setFont (juce::jmax (0.6f * (float) getHeight(), 14.0f));
    g.drawFittedText (getToggleState() ? textOn : textOff, getLocalBounds(), juce::Justification::centred, 1);
}
