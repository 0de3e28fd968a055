#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A needle meter: one frame of a needle filmstrip drawn over a background picture, both
// unscaled at the top left. The skin's value update writes currentFrame and repaints.
class NeedleVuMeter : public juce::Component
{
public:
    NeedleVuMeter (const juce::Image& background, const juce::Image& needleStrip, int frames);
    ~NeedleVuMeter() override = default;

    void paint (juce::Graphics& g) override;

    juce::Image backgroundImage;
    juce::Image needleImage;
    const int frames;
    int currentFrame = 0;
    int frameWidth = 0;
    int frameHeight = 0;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NeedleVuMeter)
};
