#pragma once

#include "SquareButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The one in-window modal dialog of the editor: a rounded panel with a title bar and a wrapped
// message, reused for every message, error, question and busy notice. Each Open reconfigures the
// buttons, colour and timer, fades the panel in and makes it modal.
//
// Result rules: OK or Return report true, Cancel or Escape false, each after the dialog has
// closed; a busy dialog reports false once, 150 ms after Open, and stays open; the end of a
// timed message's countdown and Close report nothing. Every report runs on the message thread.
class ZelDialogWindow : public juce::Component,
                        private juce::KeyListener,
                        private juce::Timer
{
public:
    enum Mode
    {
        Message = 0,
        TimedMessage = 1,
        Error = 2,
        Question = 3,
        Busy = 4
    };

    // draggable: presses and drags on the panel move it. modal: Open makes it modal.
    ZelDialogWindow (bool draggable, bool modal);
    ~ZelDialogWindow() override;

    // May be called from any thread. It waits for the message-manager lock before touching the
    // dialog, so the caller must not hold anything the message thread may be waiting for.
    // Called from a juce::Thread that is being asked to exit, it may not get the lock and then
    // changes nothing. onResult may be empty.
    void Open (int newMode, juce::String newTitle, juce::String newText,
               std::function<void (bool)> newOnResult);

    // Fades the dialog out, leaves the modal state and stops the timer; calls no callback.
    // Like Open, it may be called from another thread.
    void Close();

    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    void timerCallback() override;
    bool keyPressed (const juce::KeyPress& key, juce::Component* originatingComponent) override;
    using juce::Component::keyPressed;

    using juce::Timer::isTimerRunning;
    using juce::Timer::getTimerInterval;

    SquareButton okButton { "OK", 1 };
    SquareButton cancelButton { "Cancel", 1 };
    int mode = -1;
    juce::String title;
    juce::String text;
    // Fill of the whole panel; Open takes it from the alert-window background colour.
    juce::Colour accentColour;
    bool draggable = false;
    bool modal = true;
    // Timed message: how far the countdown has run, in pixels. Busy: the pendulum angle in radians.
    float progress = 0.0f;
    // Countdown pixels per tick: width / 150 in whole pixels, so a 400-wide dialog counts 200 ticks.
    float progressStep = 0.0f;
    std::function<void (bool)> onResult;
    juce::ComponentDragger dragger;

private:
    // Closes, then reports; the callback runs from a copy so that it may call Open itself.
    void closeAndReport (bool result);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZelDialogWindow)
};
