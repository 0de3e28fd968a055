#include "ZelDialogWindow.h"

#include <cmath>

namespace
{
    constexpr int buttonWidth = 120;
    constexpr int buttonHeight = 30;
    constexpr int fadeMilliseconds = 150;
    constexpr int countdownTickMilliseconds = 33;
    constexpr int pendulumTickMilliseconds = 40;
    constexpr int busyReportDelayMilliseconds = 150;

    const juce::Colour errorColour { 0xfac02020 };
    const juce::Colour titleBarColour { 0xffa0a0a0 };
    const juce::Colour foregroundColour { 0xfffafafa };
    const juce::Colour countdownBandColour { 0x80ffffff };
    constexpr float cornerSize = 5.0f;
}

ZelDialogWindow::ZelDialogWindow (bool isDraggable, bool isModal)
    : draggable (isDraggable),
      modal (isModal)
{
    setSize (400, 200);
    addKeyListener (this);
    setWantsKeyboardFocus (true);

    // The dialog keeps the keyboard focus: a focused framework button would take Return for its
    // own click, and the question would then ignore the key.
    okButton.setWantsKeyboardFocus (false);
    cancelButton.setWantsKeyboardFocus (false);
    addAndMakeVisible (okButton);
    addChildComponent (cancelButton);
    cancelButton.setBounds (getWidth() - 160, getHeight() - 40, buttonWidth, buttonHeight);

    okButton.onMouseUp = [this] (const juce::MouseEvent&) { closeAndReport (true); };
    cancelButton.onMouseUp = [this] (const juce::MouseEvent&) { closeAndReport (false); };

    progressStep = (float) (getWidth() / 150);
}

ZelDialogWindow::~ZelDialogWindow()
{
    stopTimer();
    removeKeyListener (this);
}

void ZelDialogWindow::Open (int newMode, juce::String newTitle, juce::String newText,
                            std::function<void (bool)> newOnResult)
{
    // Taken before the first write: paint, the timer and the key handler read these members on
    // the message thread, and Open may come from another thread.
    const juce::MessageManagerLock lock (juce::Thread::getCurrentThread());

    if (! lock.lockWasGained())
        return;

    mode = newMode;
    title = std::move (newTitle);
    text = std::move (newText);
    onResult = newOnResult;
    progress = 0.0f;
    accentColour = findColour (juce::AlertWindow::backgroundColourId);
    setDescription ("Alert window: " + title + "Text: " + text);

    okButton.setVisible (true);

    // Leaving and entering again puts the dialog back on top of the modal stack.
    if (isCurrentlyModal (false))
        exitModalState (0);

    if (isTimerRunning())
        stopTimer();

    const int w = getWidth();
    const int h = getHeight();

    if (mode < Question)
    {
        okButton.setBounds ((w - buttonWidth) / 2, h - 40, buttonWidth, buttonHeight);
        cancelButton.setVisible (false);

        if (mode == TimedMessage)
            startTimer (countdownTickMilliseconds);
        else if (mode == Error)
            accentColour = errorColour;
    }
    else if (mode == Question)
    {
        okButton.setBounds (40, h - 40, buttonWidth, buttonHeight);
        cancelButton.setVisible (true);
    }
    else if (mode == Busy)
    {
        okButton.setVisible (false);
        cancelButton.setVisible (false);
        startTimer (pendulumTickMilliseconds);
    }

    repaint();
    centreWithSize (getWidth(), getHeight());
    juce::Desktop::getInstance().getAnimator().fadeIn (this, fadeMilliseconds);
    toFront (true);

    if (modal && ! isCurrentlyModal (false))
        enterModalState (true, nullptr, false);

    if (mode == Busy && newOnResult)
    {
        // The caller's editor may be gone by the time the call is due; the report is then dropped.
        juce::Component::SafePointer<ZelDialogWindow> self (this);
        juce::Timer::callAfterDelay (busyReportDelayMilliseconds,
                                     [self, callback = std::move (newOnResult)]
                                     {
                                         if (self != nullptr)
                                             callback (false);
                                     });
    }
}

void ZelDialogWindow::Close()
{
    const juce::MessageManagerLock lock (juce::Thread::getCurrentThread());

    if (! lock.lockWasGained())
        return;

    // The animator fades a proxy image, so the dialog itself is hidden at once.
    if (isShowing())
        juce::Desktop::getInstance().getAnimator().fadeOut (this, fadeMilliseconds);

    setVisible (false);

    if (isCurrentlyModal (false))
        exitModalState (0);

    if (isTimerRunning())
        stopTimer();
}

void ZelDialogWindow::closeAndReport (bool result)
{
    // The callback often opens the dialog again, which replaces onResult while it still runs.
    const auto callback = onResult;
    Close();

    if (callback)
        callback (result);
}

void ZelDialogWindow::mouseDown (const juce::MouseEvent& event)
{
    toFront (true);

    if (draggable)
        dragger.startDraggingComponent (this, event);
}

void ZelDialogWindow::mouseDrag (const juce::MouseEvent& event)
{
    if (draggable)
        dragger.dragComponent (this, event, nullptr);
}

void ZelDialogWindow::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    g.setColour (accentColour);
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, cornerSize);

    g.setColour (titleBarColour);
    g.fillRoundedRectangle (2.0f, 2.0f, w - 4.0f, 30.0f, cornerSize);

    g.setColour (foregroundColour);
    g.setFont (22.0f);
    g.drawText (title, juce::Rectangle<float> (6.0f, 4.0f, w - 12.0f, 30.0f),
                juce::Justification::centredLeft, true);

    if (mode == TimedMessage)
    {
        // A band over the title bar that shrinks from the right as the countdown runs.
        g.setColour (countdownBandColour);

        if (w - progress > 0.0f)
            g.fillRoundedRectangle (2.0f, 2.0f, w - progress, 30.0f, cornerSize);
    }
    else if (mode == Busy)
    {
        g.setColour (foregroundColour);
        const float s = std::sin (progress);
        const juce::Point<float> bob { (1.0f + 0.2f * s) * w / 2.0f, (h - 20.0f) - 10.0f * s * s };
        g.drawLine ((float) (getWidth() / 2), 100.0f, bob.x, bob.y, 5.0f);
        g.fillEllipse (bob.x - 20.0f, bob.y - 20.0f, 40.0f, 40.0f);
    }

    if (text.isNotEmpty())
    {
        g.setColour (foregroundColour);
        g.setFont (16.0f);
        g.drawMultiLineText (text, 10, 60, getWidth() - 20, juce::Justification::topLeft, 0.0f);
    }
}

void ZelDialogWindow::timerCallback()
{
    if (mode == Busy)
    {
        progress += 0.2f;

        if (progress > juce::MathConstants<float>::pi)
            progress -= juce::MathConstants<float>::twoPi;

        repaint();
    }
    else if (mode == TimedMessage)
    {
        progress += progressStep;

        if (progress >= (float) getWidth())
        {
            stopTimer();
            Close();
        }

        repaint();
    }
}

bool ZelDialogWindow::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    if (! key.getModifiers().isAnyModifierKeyDown())
    {
        if (key.getKeyCode() == juce::KeyPress::returnKey)
            closeAndReport (true);
        else if (key.getKeyCode() == juce::KeyPress::escapeKey)
            closeAndReport (false);
    }

    // Never consumed: the keys stay available to whoever listens further up.
    return false;
}
