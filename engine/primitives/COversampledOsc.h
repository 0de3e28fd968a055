#pragma once

#include "CTriangleOsc.h"

// The FM carrier sweeps far higher than the drum oscillators, so it runs eight sub-steps per
// output sample and averages them; that box filter keeps its aliasing tolerable.
struct COversampledOsc
{
    static constexpr int oversampling = 8;

    explicit COversampledOsc (float sampleRate) noexcept;

    float invRate;      // 1 / (8 x sample rate)
    float phase;        // 0..1
    float increment;    // phase step per sub-step
    float outputScale;  // 1 / 8, turns the sum of the sub-steps into their mean
    float output;       // the last averaged value

    // Runs the eight sub-steps of one output sample at a constant increment.
    float Step() noexcept
    {
        float p = phase;
        float sum = 0.0f;

        for (int k = 0; k < oversampling; ++k)
        {
            p += increment;
            if (p > 1.0f)
                p -= 1.0f;

            sum += CTriangleOsc::TriangleAt (p);
        }

        phase = p;
        output = sum * outputScale;
        return output;
    }
};
