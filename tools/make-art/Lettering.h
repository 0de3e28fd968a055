#pragma once

#include <juce_graphics/juce_graphics.h>

// Text of the pictures as outlines, so the pictures do not depend on which fonts a machine has:
// headings come from one named font file, the product's name is drawn from strokes of its own.
namespace TamberArt
{
    class HeadingFont
    {
    public:
        // Loads a TrueType file; throws std::runtime_error when it cannot be read.
        explicit HeadingFont (const juce::File& fontFile);

        // The outline of text whose baseline starts at (x, baseline), letters spread apart by
        // tracking pixels.
        juce::Path outline (const juce::String& text, float height, float tracking, float x, float baseline) const;

        // Width of that outline's advance, tracking included (for right or centre alignment).
        float advance (const juce::String& text, float height, float tracking) const;

        // Height of a capital letter above the baseline.
        float capHeight (float height) const;

    private:
        juce::Typeface::Ptr typeface;
    };

    // The product's name in geometric capitals built from strokes: cap height 1, starting at x 0
    // on the baseline y 1 (the letters occupy y 0..1). Returns the filled outline and its width.
    juce::Path wordmarkOutline (float strokeWidth, float letterGap, float& widthOut);
}
