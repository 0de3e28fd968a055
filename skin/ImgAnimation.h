#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Shows one frame of a filmstrip, chosen by a proportion 0..1, unscaled at the top left.
class ImgAnimation : public juce::Component
{
public:
    ImgAnimation (juce::Image strip, int frames);
    ~ImgAnimation() override = default;

    void paint (juce::Graphics& g) override;

    // Frame (int) (proportion * (frames - 1)), limited to the strip.
    void setValue (float proportion);

    juce::Image image;
    float value = 0.0f;
    const int frames;
    int currentFrame = 0;
    int frameWidth = 0;
    int frameHeight = 0;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ImgAnimation)
};
