#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A round lamp with a glow, a highlight and a dark rim; its brightness follows `level`. The
// geometry follows the component's width only.
class ZelRealisticLED : public juce::Component
{
public:
    ZelRealisticLED() = default;
    ~ZelRealisticLED() override = default;

    void paint (juce::Graphics& g) override;
    void resized() override;

    // The lamp colour at the current level, and the radius of its glow.
    juce::Colour getLitColour() const;
    int getGlowRadius() const;

    float level = 0.4f;
    juce::Colour colour { 0xffff0000 };
    juce::Path bodyPath;
    juce::Path highlightPath;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZelRealisticLED)
};
