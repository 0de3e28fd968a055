#include "ZelRockerSwitch.h"

#include "PopupClick.h"

ZelRockerSwitch::ZelRockerSwitch (juce::String buttonText)
    : juce::ToggleButton (buttonText)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

ZelRockerSwitch::~ZelRockerSwitch()
{
    stopTimer();
}

void ZelRockerSwitch::mouseUp (const juce::MouseEvent& e)
{
    // The framework delivers clicks to disabled components too; a disabled switch is dimmed
    // and must not flip.
    // A right click or a control-click (the pop-up menu gesture) is not a switch.
    if (! IsPopupClick (e) && isEnabled())
    {
        // The framework button's own release handling is not used: every release after a press
        // on the switch flips it, also one outside it. The state change is heard while the
        // button is still down, so buttonStateChanged leaves the block where it is and the
        // timer slides it.
        juce::Component::SafePointer<ZelRockerSwitch> self (this);
        setToggleState (! getToggleState(), juce::sendNotification);

        if (self == nullptr) // a listener removed the switch
            return;

        animationPosition = 0.0f;
        animationTarget = getToggleState() ? 0.0f : 1.0f;

        if (! isTimerRunning())
            startTimer (tickMs);
    }

    // Without the framework's release the button would stay "down" and ignore every later
    // outside change of its state (a program recall while the pointer rests on it).
    setState (isMouseOver (true) ? juce::Button::buttonOver : juce::Button::buttonNormal);
}

void ZelRockerSwitch::timerCallback()
{
    animationPosition += animationStep;

    if (animationPosition >= 1.0f)
    {
        animationPosition = 1.0f;
        stopTimer();
    }

    repaint();
}

void ZelRockerSwitch::buttonStateChanged()
{
    if (getState() == juce::Button::buttonDown || isTimerRunning())
        return;

    animationTarget = getToggleState() ? 0.0f : 1.0f;
    animationPosition = 1.0f;
    repaint();
}

float ZelRockerSwitch::getFieldWidth() const
{
    return fullSize ? (float) (getWidth() / 2) : bodyWidth / 2.0f;
}

float ZelRockerSwitch::getBlockX() const
{
    return std::abs (animationPosition - animationTarget) * getFieldWidth();
}

juce::Path ZelRockerSwitch::getShape() const
{
    juce::Path shape;
    shape.addRoundedRectangle (0.0f, 0.0f, bodyWidth, (float) getHeight(), cornerRadius);
    return shape;
}

void ZelRockerSwitch::paint (juce::Graphics& g)
{
    const auto height = (float) getHeight();
    const auto width = fullSize ? (float) getWidth() : bodyWidth;
    const auto half = getFieldWidth();

    // Drawn through a layer so the dimming of a disabled switch reaches every part of it.
    const bool dimmed = ! isEnabled();

    if (dimmed)
        g.beginTransparencyLayer (0.5f);

    g.setFont (juce::jmin (0.75f * height, 15.0f));

    g.setColour (backgroundColour);
    g.fillRoundedRectangle (0.0f, 0.0f, width, height, cornerRadius);

    g.setColour (switchColour);

    if (cornerRadius > 0.0f)
        g.drawRoundedRectangle (1.0f, 1.0f, width - 2.0f, height - 2.0f, cornerRadius, 2.0f);
    else
        g.drawRect (0.0f, 0.0f, width, height, 1.0f);

    g.drawText (onLabel, juce::Rectangle<float> (0.0f, 0.0f, half, height), juce::Justification::centred, true);
    g.drawText (offLabel, juce::Rectangle<float> (half, 0.0f, half, height), juce::Justification::centred, true);

    g.fillRoundedRectangle (getBlockX(), 0.0f, half, height, cornerRadius);

    if (dimmed)
        g.endTransparencyLayer();
}
