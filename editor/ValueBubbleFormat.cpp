/*
 * Turns a parameter identifier and its display value into the text of the value bubble. Small
 * helpers each write one unit: a percentage, hertz, milliseconds, a two-way split or signed
 * decibels, using FixedNumberText for a fixed count of decimals. BubbleTextForParameter maps the
 * value onto the control's own scale and hands it to the matching helper.
 */
#include "ValueBubbleFormat.h"

#include "NumberText.h"

#include <cmath>

namespace
{
    using Tamber::FixedNumberText;

    // Truncates toward zero rather than rounding: 0.456 gives "45%".
    juce::String percentText (double v)
    {
        return juce::String ((int) (100.0 * v)) + "%";
    }

    juce::String hertzText (double hz) { return FixedNumberText (hz, 2) + " Hz"; }
    juce::String millisecondsText (double ms) { return FixedNumberText (ms, 1) + " ms"; }

    // Writes the left share first: v = 0.25 gives "Noise: 75.0% - Tone:  25.0%".
    juce::String splitText (const char* left, const char* right, double v)
    {
        // Two blanks before the second share, as the instrument has always shown it.
        return juce::String (left) + ": " + FixedNumberText (100.0 - 100.0 * v, 1) + "% - "
             + right + ":  " + FixedNumberText (100.0 * v, 1) + "%";
    }

    // Adds a plus sign to any text that does not already start with a minus, so the mid-gain
    // control at v = 0.5 (36 x 0.5 - 18 = 0) reads "+0.00 dB".
    juce::String signedDecibelText (double db)
    {
        auto text = FixedNumberText (db, 2);
        if (! text.startsWithChar ('-'))
            text = "+" + text;
        return text + " dB";
    }
}

namespace Tamber
{
    juce::String BubbleTextForParameter (const juce::String& id, double v)
    {
        // Every row is tried in turn and a later match replaces an earlier one: the general
        // percentage first, then the families by prefix, then single controls by name.
        juce::String text;

        if (id.startsWithIgnoreCase ("sld"))          text = percentText (v);
        // Squared for finer steps at the low end: v = 0.5 gives 0.25 x 2970 + 30 = 772.5, shown as
        // "772.50 Hz".
        if (id.startsWithIgnoreCase ("sld_Pitch_"))   text = hertzText (v * v * 2970.0 + 30.0);
        // The midpoint is the turn: v = 0.25 gives "UP x 1.00" and v = 0.75 gives "DOWN x 1.00".
        if (id.startsWithIgnoreCase ("sld_Bend_"))    text = juce::String (v < 0.5 ? "UP" : "DOWN") + " x "
                                                             + FixedNumberText (std::abs (4.0 * v - 2.0), 2);
        // The range is 0.001 to 10 seconds: v = 1 gives "10.000 Sec".
        if (id.startsWithIgnoreCase ("sld_Decay_"))   text = FixedNumberText (v * v * 9.999 + 0.001, 3) + " Sec";
        if (id.startsWithIgnoreCase ("sld_Balance_")) text = splitText ("Noise", "Tone", v);
        if (id.startsWithIgnoreCase ("sld_Pan_"))     text = splitText ("L", "R", v);

        // An exact identifier that none of the prefixes above matches, so it replaces only the
        // percentage.
        if (id == "sld_FM_Freq_6")        text = hertzText (v * v * 4999.0 + 1.0);
        if (id == "sld_Cymbals_HiPass")   text = hertzText (4980.0 * v + 20.0);
        if (id == "sld_Cymbals_MidFreq")  text = hertzText (9980.0 * v + 20.0);
        if (id == "sld_Cymbals_MidGain")  text = signedDecibelText (36.0 * v - 18.0);
        if (id == "sld_Limiter_Attack")   text = millisecondsText (195.0 * v + 5.0);
        if (id == "sld_Limiter_Release")  text = millisecondsText (1950.0 * v + 50.0);
        if (id == "sld_DelayTime")        text = millisecondsText (499.0 * v + 1.0);

        return text;
    }
}
