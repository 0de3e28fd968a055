#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A bar level meter of coloured segments (green, then yellow, then red from the bottom), lit in
// proportion to `level`; the partly reached segment is drawn translucent. An optional peak-hold
// segment stays lit for `holdTicks` paints after the last rise. The skin host writes `level` and
// repaints at every value update.
class ZelVuMeter2 : public juce::Component
{
public:
    explicit ZelVuMeter2 (int unused = 0);
    ~ZelVuMeter2() override = default;

    // Replaces the segments: green, then yellow, then red ones, index 0 at the bottom.
    void setSpecs (int green, int yellow, int red);

    // The level for a value 0..1: the value itself on a linear scale, otherwise its position in
    // dbMin..dbMax. An empty decibel range gives 0.
    float levelForValue (double value) const;

    void paint (juce::Graphics& g) override;

    int paintRate = 30;
    bool roundedStyle = false;
    juce::Array<juce::Colour> segmentColours;
    bool linearScale = false;
    bool reversed = false;
    bool holdPeak = false;
    float peakLevel = 0.0f;
    float peakY = 0.0f;
    float level = 0.0f;
    float dbMin = -60.0f;
    float dbMax = 0.0f;
    juce::Colour backgroundColour { juce::Colours::black };
    juce::Colour peakColour;
    int holdCounter = 0;
    int holdTicks = 25;

private:
    void paintSegment (juce::Graphics& g, float y, float segmentHeight, juce::Colour colour) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZelVuMeter2)
};
