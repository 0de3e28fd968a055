#pragma once

#include <juce_core/juce_core.h>

namespace Tamber
{
    // What the numeric value entry accepts.
    constexpr int valueEntryMaxLength = 5;
    inline const char* valueEntryCharacters() { return "0123456789.-"; }

    // The entry's title for a control whose range is minimum..maximum:
    // "Enter a value between 0 and 1: ".
    juce::String ValueEntryPrompt (double minimum, double maximum);

    // The typed text as a value of the control: its leading decimal number (0 when it has none),
    // limited to minimum..maximum.
    double EnteredValueInRange (const juce::String& typed, double minimum, double maximum);
}
