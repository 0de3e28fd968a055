#include "CLimiter1176.h"

#include "SilenceCheck.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
 #include <emmintrin.h>
#endif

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

        if (silenceStaysSilent && l[0] == 0.0f && r[0] == 0.0f && silence::isZero (l, count) && silence::isZero (r, count))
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

        // The detector input.
        int k = 0;
#if defined(__SSE2__)
        {
            const __m128 ig4 = _mm_set1_ps (ig), offset = _mm_set1_ps (0.00000001f);
            const __m128 magnitude = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));
            for (; k + 4 <= count; k += 4)
            {
                const __m128 l4 = _mm_loadu_ps (l + k), r4 = _mm_loadu_ps (r + k);
                const __m128 x = _mm_and_ps (_mm_mul_ps (_mm_add_ps (l4, r4), ig4), magnitude);
                _mm_storeu_ps (e + k, _mm_add_ps (x, offset));
            }
        }
#endif
        for (; k < count; ++k)
            e[k] = std::fabs ((l[k] + r[k]) * ig) + 0.00000001f;

        for (k = 0; k + 2 <= count; k += 2)
        {
            const float x0 = e[k];
            env = (env - x0) * (x0 > env ? attack : release) + x0;
            e[k] = env;
            const float x1 = e[k + 1];
            env = (env - x1) * (x1 > env ? attack : release) + x1;
            e[k + 1] = env;
        }
        if (k < count)
        {
            const float x = e[k];
            env = (env - x) * (x > env ? attack : release) + x;
            e[k] = env;
        }

        k = 0;
#if defined(__SSE2__)
        {
            const __m128 thr4 = _mm_set1_ps (thr), small = _mm_set1_ps (0.00001f);
            const __m128 one = _mm_set1_ps (1.0f), io4 = _mm_set1_ps (io);
            for (; k + 4 <= count; k += 4)
            {
                // min (1, y) is y < 1 ? y : 1, which is what minps gives with y first.
                const __m128 y = _mm_div_ps (one, _mm_add_ps (_mm_div_ps (_mm_loadu_ps (e + k), thr4), small));
                const __m128 gain = _mm_mul_ps (io4, _mm_min_ps (y, one));
                _mm_storeu_ps (l + k, _mm_mul_ps (_mm_loadu_ps (l + k), gain));
                _mm_storeu_ps (r + k, _mm_mul_ps (_mm_loadu_ps (r + k), gain));
            }
        }
#endif
        for (; k < count; ++k)
        {
            const float g = std::min (1.0f, 1.0f / (e[k] / thr + 0.00001f));
            const float gain = io * g;
            l[k] *= gain;
            r[k] *= gain;
        }
    }

    follower.envelope = env;
}
