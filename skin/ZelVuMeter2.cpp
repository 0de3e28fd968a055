/*
 * Draws a segmented level meter from public fields set by the host. setSpecs fills segmentColours,
 * levelForValue turns a raw value into a 0..1 level, and paint lights whole segments from the
 * bottom (or from the top when reversed) plus one translucent partial segment. Peak hold is kept
 * inside paint, so its timing counts paints rather than time.
 */
#include "ZelVuMeter2.h"

#include <cmath>

ZelVuMeter2::ZelVuMeter2 (int)
{
    setSpecs (7, 2, 1);
}

void ZelVuMeter2::setSpecs (int green, int yellow, int red)
{
    segmentColours.clearQuick();

    // The brightness of red is asked for above 1; the colour limits it to 1.
    for (int i = 0; i < green; ++i)  segmentColours.add (juce::Colours::green.withBrightness (0.7f));
    for (int i = 0; i < yellow; ++i) segmentColours.add (juce::Colours::yellow.withBrightness (0.8f));
    for (int i = 0; i < red; ++i)    segmentColours.add (juce::Colours::red.withBrightness (1.1f));
}

float ZelVuMeter2::levelForValue (double value) const
{
    auto v = (float) value;
    // NaN and negative values become 0, and values above 1 become 1.
    v = (std::isnan (v) || v < 0.0f) ? 0.0f : juce::jmin (v, 1.0f);

    if (linearScale)
        return v;

    // A meter whose skin gives no decibel range (both bounds 0) would divide by zero.
    if (! (dbMax > dbMin))
        return 0.0f;

    // Example: 0.1 is -20 dB, which in -60..0 gives (−20 + 60) / 60 ≈ 0.67; 0 maps to dbMin and so
    // to 0.
    const auto db = v > 0.0f ? 20.0f * std::log10 (v) : dbMin;
    return (juce::jmin (dbMax, juce::jmax (dbMin, db)) - dbMin) / (dbMax - dbMin);
}

void ZelVuMeter2::paintSegment (juce::Graphics& g, float y, float s, juce::Colour colour) const
{
    const auto w = (float) getWidth();
    g.setColour (colour);

    if (roundedStyle)
    {
        g.fillEllipse (1.0f, y, w - 2.0f, s - 2.0f);
        return;
    }

    g.fillRect (0.0f, y, w, s);
    // the gap to the next segment
    g.setColour (backgroundColour);
    // The 2 px line in the background colour at the segment's top edge forms the gap to the next
    // segment.
    g.drawLine (1.0f, y, w - 1.0f, y, 2.0f);
}

void ZelVuMeter2::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    g.setOpacity (1.0f);
    g.fillAll (backgroundColour);

    // A meter without segments shows only its background and outline.
    const int n = segmentColours.size();
    if (n > 0)
    {
        const auto s = h / (float) n;
        // Example: level 0.45 with 10 segments gives f = 4.5, so 4 segments are full and segment 4
        // is drawn at alpha 0.5.
        const auto f = juce::jlimit (0.0f, 1.0f, level) * (float) n;
        const auto k = (int) f;
        // Segment 0 is at the bottom unless reversed; then it is at the top.
        auto topOf = [&] (int i) { return reversed ? (float) i * s : h - (float) (i + 1) * s; };

        for (int i = 0; i < k; ++i)
            paintSegment (g, topOf (i), s, segmentColours[i]);

        if (k < n)
            paintSegment (g, topOf (k), s, segmentColours[k].withMultipliedAlpha (f - (float) k));

        if (holdPeak)
        {
            // At full level k equals n, so the peak sits on the last segment.
            const int top = k < n ? k : n - 1;

            if (level > peakLevel)
            {
                peakLevel = level;
                peakY = topOf (top);
                peakColour = segmentColours[top];
                holdCounter = 0;
            }

            if (peakLevel > 0.0001f)
                paintSegment (g, peakY, s, peakColour);

            // With holdTicks 25, the peak shows for 26 paints after a rise and is then cleared.
            if (holdCounter++ >= holdTicks)
            {
                holdCounter = 0;
                peakLevel = 0.0f;
            }
        }
    }

    // Outline: the background brightened by 0.4.
    g.setColour (backgroundColour.brighter (0.4f));
    g.drawRect (0.0f, 0.0f, w, h, 1.0f);
}
