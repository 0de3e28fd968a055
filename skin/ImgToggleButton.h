#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A button drawn from a filmstrip stretched over the whole button. A latching button shows its
// last frame when on and its first when off (with three frames or more, frame 1 while held);
// a momentary one has two frames, frame 1 while held. A reversed strip counts from the other end.
class ImgToggleButton : public juce::ToggleButton
{
public:
    ImgToggleButton (juce::Image strip, bool latching, bool reversed, int frames);
    ~ImgToggleButton() override = default;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

    // The strip frame paint draws for the current state.
    int frameToDraw();

    const bool latch;
    bool pressed = false;
    const bool reversed;
    juce::Image image;
    const int frames;
    int currentFrame = 0;
    int frameWidth = 0;
    int frameHeight = 0;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ImgToggleButton)
};
