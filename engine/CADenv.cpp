/*
 * Makes an attack-decay envelope that rises linearly to the peak in 1 ms and falls linearly over
 * decaySeconds. Render writes the square of the level into every stride-th slot of out and moves
 * from Attack to Decay to Idle within one block.
 */
#include "CADenv.h"

// At 48000 Hz the attack step is 1/48, so the peak is reached after 48 samples.
CADenv::CADenv (float sampleRate, float decaySeconds) noexcept
    : value (0.0f),
      rate (sampleRate),
      attackStep (1.0f / (0.001f * sampleRate)),
      decayStep (1.0f / (decaySeconds * sampleRate)),
      peak (1.0f),
      state (Idle)
{
}

void CADenv::Render (float* out, int stride, int n) noexcept
{
    int i = 0;
    float v = value;

    if (state == Attack)
    {
        for (; i < n; ++i)
        {
            v += attackStep;
            if (! (v < peak))
                break;
            out[i * stride] = v * v;
        }

        if (i == n)
        {
            value = v;
            return;
        }

        // Sample i passed the peak: its decay step follows below, as in Step().
        state = Decay;
    }

    if (state == Decay)
    {
        for (; i < n; ++i)
        {
            v -= decayStep;
            if (! (v > 0.0f))
                break;
            out[i * stride] = v * v;
        }

        if (i == n)
        {
            value = v;
            return;
        }

        state = Idle;
    }

    // Idle, or just turned Idle: the rest of the block is silent.
    value = v;
    for (; i < n; ++i)
        out[i * stride] = 0.0f;
}
