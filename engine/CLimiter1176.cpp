#include "CLimiter1176.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace
{
    // The block form works in stretches of at most this many samples.
    constexpr int stretchLimit = 256;

    // The detector's input for a silent sample: |0 x inputGain| + 0.00000001.
    constexpr float silentDetectorInput = 0.00000001f;
}

CLimiter1176::CLimiter1176 (float sampleRate) noexcept
    : follower (sampleRate)
{
}

void CLimiter1176::ProcessSample (float& left, float& right) noexcept
{
    if (bypass)
        return;

    // The sum of both channels, not their mean; the tiny offset keeps the envelope positive.
    const float x = std::fabs ((left + right) * inputGain) + 0.00000001f;
    const float envelope = follower.Process (x);
    const float g = std::min (1.0f, 1.0f / (envelope / threshold + 0.00001f));
    const float gain = inputGain * outputGain * g;

    left *= gain;
    right *= gain;
}

void CLimiter1176::ProcessBlock (float* left, float* right, int n) noexcept
{
    if (bypass)
        return;

    const float ig = inputGain;
    const float thr = threshold;
    const float io = inputGain * outputGain;   // the product order of ProcessSample's gain
    const float attack = follower.attackCoef, release = follower.releaseCoef;
    float env = follower.envelope;

    // A silent sample stays a zero of the same sign when the gain is finite and not negative,
    // which holds for every envelope when inputGain x outputGain is and the threshold is
    // positive and the envelope not negative (it then stays so, and the gain is io x a factor
    // in 0..1). Only the envelope moves then.
    const bool silenceStaysSilent = std::isfinite (ig) && std::isfinite (io) && io >= 0.0f
                                 && thr > 0.0f && std::isfinite (thr) && env >= 0.0f;

    float e[stretchLimit];
    for (int start = 0; start < n; start += stretchLimit)
    {
        const int count = std::min (stretchLimit, n - start);
        float* l = left + start;
        float* r = right + start;

        uint32_t bits = 0;
        for (int k = 0; k < count; ++k)
        {
            e[k] = std::fabs ((l[k] + r[k]) * ig) + 0.00000001f;
            uint32_t bl, br;
            std::memcpy (&bl, l + k, sizeof bl);
            std::memcpy (&br, r + k, sizeof br);
            bits |= (bl | br) & 0x7fffffffu;
        }

        if (bits == 0 && silenceStaysSilent)
        {
            // Stops once the envelope rests on its fixed point for a silent input.
            const float x = silentDetectorInput;
            for (int k = 0; k < count; ++k)
            {
                const float c = x > env ? attack : release;
                const float next = (env - x) * c + x;
                if (next == env)
                    break;
                env = next;
            }
            continue;
        }

        for (int k = 0; k < count; ++k)
        {
            const float x = e[k];
            const float c = x > env ? attack : release;
            env = (env - x) * c + x;
            e[k] = env;
        }

        for (int k = 0; k < count; ++k)
        {
            const float g = std::min (1.0f, 1.0f / (e[k] / thr + 0.00001f));
            const float gain = io * g;
            l[k] *= gain;
            r[k] *= gain;
        }
    }

    follower.envelope = env;
}
