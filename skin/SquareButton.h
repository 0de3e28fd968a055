#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The flat push button of the shared dialog: a dark rounded rectangle with one line of white
// text. It reports a click through its own callback, which receives the mouse event; the
// framework button's click notifications (listeners, juce::Button::onClick) never fire for
// mouse clicks, because this class takes over the release.
class SquareButton : public juce::Button
{
public:
    // momentary non-zero: the button never latches (every button of the dialog is momentary).
    SquareButton (juce::String text, int momentary);
    ~SquareButton() override;

    // Ignores the release of a disabled button (or one inside a disabled parent) and of a press
    // that turned into a drag, so that pressing OK and sliding off does not confirm anything.
    void mouseUp (const juce::MouseEvent& event) override;
    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted,
                      bool shouldDrawButtonAsDown) override;

    // Called on every accepted release, after a latching button has flipped.
    std::function<void (const juce::MouseEvent&)> onMouseUp;
    // Non-zero: the button never changes isOn.
    int momentary = 1;
    // The button's own on-state (0 or 1); the framework toggle state is not used.
    int isOn = 0;
    // Optional picture drawn into the square at the left.
    juce::Image icon;
    juce::String textOn;
    juce::String textOff;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SquareButton)
};
