#pragma once

#include <cmath>

// A naive (non-band-limited) triangle oscillator. The drums want the slightly gritty
// top end of the aliasing triangle, so there is no correction here on purpose.
struct CTriangleOsc
{
    explicit CTriangleOsc (float sampleRate) noexcept;

    float invRate;    // 1 / sample rate, so a frequency turns into a phase step by one multiply
    float phase;      // 0..1
    float increment;  // phase step per sample

    // Advances one sample and returns the triangle value: phase 0 gives +1, phase 0.5 gives -1.
    float Step() noexcept
    {
        phase += increment;
        if (phase > 1.0f)
            phase -= 1.0f;

        return TriangleAt (phase);
    }

    static float TriangleAt (float p) noexcept { return std::fabs (p - 0.5f) * 4.0f - 1.0f; }
};
