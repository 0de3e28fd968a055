#pragma once

#include <juce_graphics/juce_graphics.h>

// The few surface elements both page backgrounds are made of.
namespace TamberArt
{
    // The page itself: a dark vertical gradient.
    void paintPageBase (juce::Graphics& g, juce::Rectangle<float> area);

    // A strip across the top with an engraved line under it.
    void paintHeaderStrip (juce::Graphics& g, juce::Rectangle<float> area);

    // A raised plate: a slightly lighter rounded area with a light upper and a dark lower edge.
    void paintPlate (juce::Graphics& g, juce::Rectangle<float> area, float corner);

    // A faint band that sits inside a frame and gives a row of controls its own ground.
    void paintBand (juce::Graphics& g, juce::Rectangle<float> area, float corner);

    // A recessed area, as under a display or a row of buttons.
    void paintRecess (juce::Graphics& g, juce::Rectangle<float> area, float corner);

    // The seat of a round knob: a dark well a little wider than the disc and a dotted scale
    // from the knob's lowest to its highest position (the framework's rotary arc, 0.8 pi either
    // side of the top).
    void paintKnobSeat (juce::Graphics& g, juce::Point<float> centre, float discRadius);

    // A vertical or horizontal engraved hairline (a dark line with a light one beside it).
    void paintEngravedLine (juce::Graphics& g, juce::Line<float> line);

    // The regular hexagon with a vertex at the top that the drum pads are drawn as.
    juce::Path hexagon (juce::Point<float> centre, float radius);
}
