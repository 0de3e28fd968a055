/*
 * Applies the smoothed master gain to a stereo signal and tracks a peak of the output for the
 * meter. ProcessBlock gives the same results as ProcessSample on each sample, but works in
 * stretches of up to 256 samples and skips work when the gain or the meter is at rest.
 */
#include "CMasterLevel.h"

#include "TimeConstant.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace
{
    // The block form works in stretches of at most this many samples.
    constexpr int stretchLimit = 256;
}

// The meter's peak decays with a 5000 time constant.
CMasterLevel::CMasterLevel (float sampleRate) noexcept
    : releaseCoef (timeConstantCoefficient (5000.0f, sampleRate))
{
}

void CMasterLevel::ProcessSample (float& left, float& right) noexcept
{
    // A one-pole smoother moves the gain toward target using the take and keep weights.
    gain = target * take + (gain + 0.000001f) * keep;
    left *= gain;
    right *= gain;

    const float p = std::fabs ((left + right) * 0.5f);
    // The peak rises at once and then falls back exponentially.
    if (p > peak)
        peak = p;
    else
        peak = p + (peak - p) * releaseCoef;

    // A relaxed store is enough because the reader only needs the latest level.
    meterLevel.store (peak, std::memory_order_relaxed);
}

void CMasterLevel::ProcessBlock (float* left, float* right, int n) noexcept
{
    if (n <= 0)
        return;

    // It is multiplied in the same order as in ProcessSample, so the smoothing is repeated
    // exactly.
    const float targetTerm = target * take;   // the first product of ProcessSample's smoother
    const float k = keep, rc = releaseCoef;
    float g = gain;
    float pk = peak;

    float p[stretchLimit];
    for (int start = 0; start < n; start += stretchLimit)
    {
        const int count = std::min (stretchLimit, n - start);
        float* l = left + start;
        float* r = right + start;

        // If one step leaves g unchanged, every later step does too, so the whole stretch uses the
        // constant gain.
        if (targetTerm + (g + 0.000001f) * k == g)
        {
            // The gain rests on its fixed point.
            for (int i = 0; i < count; ++i)
            {
                l[i] *= g;
                r[i] *= g;
                p[i] = std::fabs ((l[i] + r[i]) * 0.5f);
            }
        }
        else
        {
            for (int i = 0; i < count; ++i)
            {
                g = targetTerm + (g + 0.000001f) * k;
                l[i] *= g;
                r[i] *= g;
                p[i] = std::fabs ((l[i] + r[i]) * 0.5f);
            }
        }

        // A zero meter fed zeros stays zero (p is never -0, so neither is the meter).
        uint32_t bits = 0;
        // ORing the bit patterns gives zero only when every p is +0. With pk at 0 the release
        // formula would keep it at 0, so the stretch is skipped.
        for (int i = 0; i < count; ++i)
        {
            uint32_t b;
            std::memcpy (&b, p + i, sizeof b);
            bits |= b;
        }
        if (bits == 0 && pk == 0.0f)
            continue;

        for (int i = 0; i < count; ++i)
            pk = p[i] > pk ? p[i] : p[i] + (pk - p[i]) * rc;
    }

    gain = g;
    peak = pk;
    meterLevel.store (pk, std::memory_order_relaxed);
}
