#include "SquareButton.h"

namespace
{
    const juce::Colour offFill { 0xff404244 };
    const juce::Colour onFill { 0xfffffafa };
    const juce::Colour offText { 0xffffffff };
    const juce::Colour onText { 0xff000000 };
    const juce::Colour disabledText { 0xff808080 };
}

SquareButton::SquareButton (juce::String text, int momentaryFlag)
    : juce::Button (text),
      momentary (momentaryFlag)
{
    setButtonText (text);
    textOn = getButtonText();
    textOff = getButtonText();
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

SquareButton::~SquareButton() = default;

void SquareButton::mouseUp (const juce::MouseEvent& event)
{
    // isEnabled() is false also when any parent is disabled.
    if (! isEnabled() || event.mouseWasDraggedSinceMouseDown())
        return;

    if (momentary == 0)
        isOn = isOn != 0 ? 0 : 1;

    // The callback may close (and its owner may even delete) whatever holds this button.
    const juce::Component::SafePointer<SquareButton> self (this);

    if (onMouseUp)
        onMouseUp (event);

    if (self != nullptr)
        repaint();
}

void SquareButton::paintButton (juce::Graphics& g, bool, bool)
{
    const bool on = isOn != 0;

    g.setColour (on ? onFill : offFill);
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 2.0f);

    if (icon.isValid())
    {
        const auto side = (float) juce::jmin (getWidth(), getHeight());
        g.drawImage (icon, juce::Rectangle<float> (0.0f, 0.0f, side, side));
    }

    // Keeps the context's typeface; only the height follows the button.
    g.setFont (juce::jmin ((float) getHeight() * 0.6f, 14.0f));

    if (! isEnabled())
        g.setColour (disabledText);
    else
        g.setColour (on ? onText : offText);

    g.drawFittedText (on ? textOn : textOff, getLocalBounds(), juce::Justification::centred, 1);
}
