#pragma once

#include <juce_core/juce_core.h>

namespace Tamber
{
    // The value bubble's text for a parameter at display value `v`, in the parameter's own unit
    // (hertz, seconds, milliseconds, decibels, percent, a split, a bend direction). Empty for an
    // identifier that is no continuous control (one that does not start with "sld"): those get
    // no bubble. Numbers are written with a decimal point under every locale.
    juce::String BubbleTextForParameter (const juce::String& parameterID, double v);
}
