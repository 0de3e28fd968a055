#pragma once

#include <cmath>
#include <cstdint>

// The sample engine's controller laws: how a MIDI controller, channel-pressure or pitch-bend
// message becomes a modulation source, and the coefficients the header and the user codes
// set. Pure functions, so the message handling and the user codes share one definition.
namespace Nyx
{
    // Truncation towards zero that stays defined for every float: values beyond the int32
    // range saturate and NaN gives 0.
    inline int32_t TruncateToInt (float x) noexcept
    {
        if (! (x == x))
            return 0;
        if (x >= 2147483520.0f)
            return 2147483647;
        if (x <= -2147483648.0f)
            return -2147483647 - 1;
        return static_cast<int32_t> (x);
    }

    // Modulation wheel (controller 1), expression (controller 11) and channel pressure:
    // value x (1/127) x the header's amount for that source.
    inline float ControllerSource (int32_t value, float amount) noexcept
    {
        return static_cast<float> (value) * (1.0f / 127.0f) * amount;
    }

    // Pitch bend from its two data bytes: -0.5 at the bottom, 0 at the centre (8192) and
    // 16383 / 16384 - 0.5 = 0.49994 at the top.
    inline float PitchBend (int32_t data1, int32_t data2) noexcept
    {
        return static_cast<float> ((data2 << 7) | data1) * (1.0f / 16384.0f) - 0.5f;
    }

    // A voice's bend offset in the units of the pitch sum, where 0.5 is one octave: the bend
    // times the upward or downward range in octaves.
    inline double BendOffset (float bend, float bendUpRange, float bendDownRange) noexcept
    {
        return bend > 0.0f ? bend * bendUpRange : bend * bendDownRange;
    }

    // Bend range in octaves from the header's range in semitones.
    inline float BendRange (int32_t semitones) noexcept
    {
        return static_cast<float> (semitones) / 12.0f;
    }

    // Channel-pressure smoothing: the one-pole coefficient c and 1 - c, kept together so a
    // reader never sees one without the other.
    struct PressureSmoothing
    {
        float coefficient = 0.0f;
        float complement = 0.0f; // 1 - coefficient
    };

    // c = exp ((1.35 - amount) x (-2 pi / 500)): 0.98937543 at the default amount 0.5.
    inline PressureSmoothing PressureSmoothingFor (float amount) noexcept
    {
        PressureSmoothing s;
        s.coefficient = std::exp ((1.35f - amount) * (-6.2831855f / 500.0f));
        s.complement = 1.0f - s.coefficient;
        return s;
    }

    // One control tick of the smoother: (1 - c) x pressure + c x smoothed.
    inline float SmoothPressure (float smoothed, float pressure, const PressureSmoothing& s) noexcept
    {
        return s.complement * pressure + s.coefficient * smoothed;
    }

    // Glide per control tick: exp (-4.6051702 / (time x 500)); 0 (no glide) for a time of 0.
    inline float PortamentoCoefficient (float seconds) noexcept
    {
        return std::exp (-4.6051702f / (seconds * 500.0f));
    }

    // The resonance's input gain for a resonance amount (0.000625 at the default 0.5).
    inline float ResonanceInputGain (float amount) noexcept
    {
        return amount * 0.00125f;
    }

    // Voice modes 2 (monophonic) and 3 (legato) are the monophonic ones; the others play
    // polyphonically.
    inline bool IsMonophonicMode (int32_t voiceMode) noexcept
    {
        return voiceMode == 2 || voiceMode == 3;
    }
}

