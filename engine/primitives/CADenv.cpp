#include "CADenv.h"

CADenv::CADenv (float sampleRate, float decaySeconds) noexcept
    : value (0.0f),
      rate (sampleRate),
      attackStep (1.0f / (0.001f * sampleRate)),
      decayStep (1.0f / (decaySeconds * sampleRate)),
      peak (1.0f),
      state (Idle)
{
}

void CADenv::RenderValues (float* out, int stride, int n) noexcept
{
    int i = 0;
    float v = value;

    if (state == Attack)
    {
        const float step = attackStep, top = peak;

        // With a non-negative step the value only rises, so when the fourth of a run of steps
        // is still below the peak, so were the three before it. A run that fails is taken
        // again sample by sample below, which rewrites its rows.
        if (step >= 0.0f)
            for (; i + 4 <= n; i += 4)
            {
                float* row = out + i * stride;
                float w = v;
                w += step; row[0] = w;
                w += step; row[stride] = w;
                w += step; row[2 * stride] = w;
                w += step; row[3 * stride] = w;
                if (! (w < top))
                    break;
                v = w;
            }

        for (; i < n; ++i)
        {
            v += step;
            if (! (v < top))
                break;
            out[i * stride] = v;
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
        const float step = decayStep;

        // Falling only, so the last of a run of steps still above zero vouches for the ones
        // before it. Decays are long, so the runs are eight steps.
        if (step >= 0.0f)
            for (; i + 8 <= n; i += 8)
            {
                float* row = out + i * stride;
                float w = v;
                w -= step; row[0] = w;
                w -= step; row[stride] = w;
                w -= step; row[2 * stride] = w;
                w -= step; row[3 * stride] = w;
                w -= step; row[4 * stride] = w;
                w -= step; row[5 * stride] = w;
                w -= step; row[6 * stride] = w;
                w -= step; row[7 * stride] = w;
                if (! (w > 0.0f))
                    break;
                v = w;
            }

        for (; i < n; ++i)
        {
            v -= step;
            if (! (v > 0.0f))
                break;
            out[i * stride] = v;
        }

        if (i == n)
        {
            value = v;
            return;
        }

        state = Idle;
    }

    value = v;
    for (; i < n; ++i)
        out[i * stride] = 0.0f;
}
