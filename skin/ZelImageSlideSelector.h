#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// A chooser showing one frame of a horizontal picture strip at a time. The user drags the strip
// or clicks the arrow zones at its edges (20 pixels each); some time after the last movement the
// strip glides onto a whole frame. Dragging onto another frame reports it; arrow steps and
// updates from the host do not.
class ZelImageSlideSelector : public juce::Viewport,
                              private juce::Timer
{
public:
    // A frame count below 1 counts as one frame.
    ZelImageSlideSelector (const juce::Image& strip = {}, int frames = 1);
    ~ZelImageSlideSelector() override;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paintOverChildren (juce::Graphics& g) override;
    void visibleAreaChanged (const juce::Rectangle<int>& newVisibleArea) override;

    // Starts the wait before the snap (the snap itself runs when the timer fires).
    void startSnapTimer (int milliseconds) { startTimer (milliseconds); }
    bool isSnapTimerRunning() const noexcept { return isTimerRunning(); }

    std::function<void (int)> onFrameChanged;

    int scrollTarget = 0;
    int currentFrame = 0;
    const int frames;
    int frameWidth = 0, frameHeight = 0;
    bool reportPending = true;
    bool showArrows = false;
    juce::Colour arrowColour { juce::Colours::white };
    juce::ImageComponent stripComponent;
    juce::ComponentAnimator animator;

private:
    void timerCallback() override;
    void stepTo (int frame);

    static constexpr int arrowZone = 20;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZelImageSlideSelector)
};
