/*
 * Shows a label with a progress fill behind its text, where setProgress may be called from any
 * thread. The fraction goes into an atomic and the text waits under a spin lock. The label's own
 * change broadcast then carries both to the message thread, where the callback copies the text
 * into the label and repaints.
 */
#include "ClickableLabelWithProgressBar.h"

ClickableLabelWithProgressBar::ClickableLabelWithProgressBar (const juce::String& name, const juce::String& text)
    : juce::Label (name, text)
{
    addChangeListener (this);
}

ClickableLabelWithProgressBar::~ClickableLabelWithProgressBar()
{
    removeChangeListener (this);
}

void ClickableLabelWithProgressBar::setProgress (double fraction, const juce::String& text)
{
    progress = fraction;
    if (text.isNotEmpty())
    {
        const juce::SpinLock::ScopedLockType sl (pendingTextLock);
        pendingText = text;
    }
    sendChangeMessage();
}

void ClickableLabelWithProgressBar::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // Only this label's own broadcasts are acted on.
    if (source != static_cast<juce::ChangeBroadcaster*> (this))
        return;

    juce::String text;
    {
        const juce::SpinLock::ScopedLockType sl (pendingTextLock);
        text = pendingText;
    }
    // Nothing pending yet (only the progress moved): keep the text shown.
    if (text.isNotEmpty())
        setText (text, juce::dontSendNotification);
    repaint();
}

void ClickableLabelWithProgressBar::mouseUp (const juce::MouseEvent& event)
{
    if (! event.mouseWasDraggedSinceMouseDown() && onClick)
        onClick (event);
}

void ClickableLabelWithProgressBar::paint (juce::Graphics& g)
{
    const double fraction = progress.load();
    if (fraction > 0.0)
    {
        g.setColour (juce::Colours::lightblue.withAlpha ((juce::uint8) 0x80));
        // A fraction of 0.5 on a label 200 pixels wide fills the left 100 pixels.
        g.fillRect (0, 0, (int) (getWidth() * fraction), getHeight());
    }

    if (image.isValid())
        g.drawImage (image, getWidth() - image.getWidth(), 0, image.getWidth(), getHeight(),
                     0, 0, image.getWidth(), image.getHeight());

    // The base paint comes last, so the text is drawn over the fill and the image.
    juce::Label::paint (g);
}
