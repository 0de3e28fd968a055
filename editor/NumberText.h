#pragma once

#include <juce_core/juce_core.h>

namespace Tamber
{
    // A number as option texts and prompts write it: at most six significant digits, no
    // trailing zeros, no decimal point for whole numbers ("1", "0", "17", "0.5"). Always with a
    // decimal point, whatever the process's C locale says.
    juce::String ShortNumberText (double value);

    // A number in fixed notation with `decimals` places ("%.2f"), again always with a point.
    juce::String FixedNumberText (double value, int decimals);

    // The leading decimal number of a text (an optional "-", digits, a point, more digits),
    // read the same way under every locale; 0 when the text does not start with a number.
    double LeadingDecimalValue (const juce::String& text);
}
