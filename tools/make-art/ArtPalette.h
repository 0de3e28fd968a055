#pragma once

#include <juce_graphics/juce_graphics.h>

// One palette for every picture: a dark, slightly green-grey panel that lets the skin's light
// captions (0xFFE3E8C8) and its blue and teal knob discs carry the colour.
namespace TamberArt::Palette
{
    inline const juce::Colour pageTop { 0xFF1A1D20 };
    inline const juce::Colour pageBottom { 0xFF0F1113 };
    inline const juce::Colour headerTop { 0xFF212528 };
    inline const juce::Colour headerBottom { 0xFF181B1E };
    inline const juce::Colour plateTop { 0xFF1D2124 };
    inline const juce::Colour plateBottom { 0xFF16191B };
    inline const juce::Colour bandTop { 0xFF202427 };
    inline const juce::Colour bandBottom { 0xFF1A1D20 };
    inline const juce::Colour recess { 0xFF0C0E0F };
    inline const juce::Colour edgeLight { 0xFF2E3337 };
    inline const juce::Colour edgeDark { 0xFF08090A };
    inline const juce::Colour heading { 0xFF8C958C };
    inline const juce::Colour headingRule { 0xFF2B3033 };
    inline const juce::Colour wordmark { 0xFFDCE1CC };
    inline const juce::Colour accent { 0xFF2DC3FE };
    inline const juce::Colour accentDeep { 0xFF146A61 };
    inline const juce::Colour scaleDot { 0xFF4A5256 };
    inline const juce::Colour icon { 0xFFEEF1EA };
}
