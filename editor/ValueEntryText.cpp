/*
 * Builds the prompt of the numeric value entry and turns the typed text into a value of the
 * control.
 */
#include "ValueEntryText.h"

#include "NumberText.h"

namespace Tamber
{
    juce::String ValueEntryPrompt (double minimum, double maximum)
    {
        return "Enter a value between " + ShortNumberText (minimum) + " and " + ShortNumberText (maximum) + ": ";
    }

    double EnteredValueInRange (const juce::String& typed, double minimum, double maximum)
    {
        const double value = LeadingDecimalValue (typed);

        // With a range of 0..1, typed "7" gives 1 and "-3" gives 0.
        if (value < minimum)
            return minimum;
        if (value > maximum)
            return maximum;
        return value;
    }
}
