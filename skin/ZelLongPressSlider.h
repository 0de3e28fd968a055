#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The base of every slider widget of the skin: a framework slider that also calls onLongPress
// once when it is held for a second without being dragged. The editor uses that to open its
// numeric value entry.
class ZelLongPressSlider : public juce::Slider, private juce::Timer
{
public:
    static constexpr int longPressMs = 1000;

    ZelLongPressSlider() = default;
    ~ZelLongPressSlider() override = default;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

    // Empty means a press never starts the timer.
    std::function<void()> onLongPress;

protected:
    void timerCallback() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZelLongPressSlider)
};
