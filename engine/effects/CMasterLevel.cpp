#include "CMasterLevel.h"

#include "SilenceCheck.h"
#include "TimeConstant.h"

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
}

CMasterLevel::CMasterLevel (float sampleRate) noexcept
    : releaseCoef (timeConstantCoefficient (5000.0f, sampleRate))
{
}

void CMasterLevel::ProcessSample (float& left, float& right) noexcept
{
    gain = target * take + (gain + 0.000001f) * keep;
    left *= gain;
    right *= gain;

    const float p = std::fabs ((left + right) * 0.5f);
    if (p > peak)
        peak = p;
    else
        peak = p + (peak - p) * releaseCoef;

    meterLevel.store (peak, std::memory_order_relaxed);
}

void CMasterLevel::ProcessBlock (float* left, float* right, int n) noexcept
{
    Process<false> (left, right, n, 1.0f);
}

void CMasterLevel::ProcessBlockThenScale (float* left, float* right, int n, float scale) noexcept
{
    Process<true> (left, right, n, scale);
}

template <bool scaled>
void CMasterLevel::Process (float* left, float* right, int n, float scale) noexcept
{
    if (n <= 0)
        return;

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

        const bool settled = targetTerm + (g + 0.000001f) * k == g;

        // A resting gain that is finite and not negative keeps a silent stretch as it is
        // (each zero keeps its sign, the scale's too), and a zero meter fed zeros stays zero.
        if (settled && pk == 0.0f && l[0] == 0.0f && r[0] == 0.0f && g >= 0.0f && std::isfinite (g)
            && silence::isZero (l, count) && silence::isZero (r, count))
            continue;

        int i = 0;
        uint32_t bits = 0;
        if (settled)
        {
            // The gain rests on its fixed point.
#if defined(__SSE2__)
            const __m128 g4 = _mm_set1_ps (g), half = _mm_set1_ps (0.5f), scale4 = _mm_set1_ps (scale);
            const __m128 magnitude = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));
            __m128 any = _mm_setzero_ps();
            for (; i + 4 <= count; i += 4)
            {
                const __m128 l4 = _mm_mul_ps (_mm_loadu_ps (l + i), g4);
                const __m128 r4 = _mm_mul_ps (_mm_loadu_ps (r + i), g4);
                _mm_storeu_ps (l + i, scaled ? _mm_mul_ps (l4, scale4) : l4);
                _mm_storeu_ps (r + i, scaled ? _mm_mul_ps (r4, scale4) : r4);
                const __m128 p4 = _mm_and_ps (_mm_mul_ps (_mm_add_ps (l4, r4), half), magnitude);
                _mm_storeu_ps (p + i, p4);
                any = _mm_or_ps (any, p4);
            }
            alignas (16) uint32_t lanes[4];
            _mm_store_si128 (reinterpret_cast<__m128i*> (lanes), _mm_castps_si128 (any));
            bits = lanes[0] | lanes[1] | lanes[2] | lanes[3];
#endif
            for (; i < count; ++i)
            {
                l[i] *= g;
                r[i] *= g;
                p[i] = std::fabs ((l[i] + r[i]) * 0.5f);
                if (scaled)
                {
                    l[i] *= scale;
                    r[i] *= scale;
                }
                uint32_t b;
                std::memcpy (&b, p + i, sizeof b);
                bits |= b;
            }
        }
        else
        {
            for (; i < count; ++i)
            {
                g = targetTerm + (g + 0.000001f) * k;
                l[i] *= g;
                r[i] *= g;
                p[i] = std::fabs ((l[i] + r[i]) * 0.5f);
                if (scaled)
                {
                    l[i] *= scale;
                    r[i] *= scale;
                }
                uint32_t b;
                std::memcpy (&b, p + i, sizeof b);
                bits |= b;
            }
        }

        // A zero meter fed zeros stays zero (p is never -0, so neither is the meter).
        if (bits == 0 && pk == 0.0f)
            continue;

        if (bits < 0x7f800000u && rc >= 0.0f && pk >= 0.0f)
        {
            // Every p finite (their bits, sign clear, are at most their union), a release that
            // does not turn the sign and a meter not below zero: then the fall from the meter,
            // d = p + (pk - p) * rc, is at most p when p is above the meter and at least p
            // otherwise, so the larger of p and d is the meter's next value and the meter stays
            // a number. The larger of two needs no branch. (An infinite p would make d not a
            // number where the meter must take p.)
            i = 0;
#if defined(__SSE2__)
            // Two samples a step, the meter passing between two registers: maxss leaves the
            // larger in the register of p, which then holds the meter for the next sample.
            // (pk - p) * rc + p is p + (pk - p) * rc: no operand here is a NaN. Unrolled once
            // more, which spares a third of the loop's counting.
            const __m128 rc4 = _mm_set_ss (rc);
            __m128 a = _mm_set_ss (pk);
            const float* const pairsEnd = p + (count & ~1);
#pragma GCC unroll 2
            for (const float* q = p; q != pairsEnd; q += 2)
            {
                __m128 b = _mm_load_ss (q);
                a = _mm_add_ss (_mm_mul_ss (_mm_sub_ss (a, b), rc4), b);
                b = _mm_max_ss (b, a);
                a = _mm_load_ss (q + 1);
                b = _mm_add_ss (_mm_mul_ss (_mm_sub_ss (b, a), rc4), a);
                a = _mm_max_ss (a, b);
            }
            i = count & ~1;
            pk = _mm_cvtss_f32 (a);
#endif
            for (; i < count; ++i)
            {
                const float d = p[i] + (pk - p[i]) * rc;
                pk = p[i] > d ? p[i] : d;
            }
        }
        else
        {
            for (i = 0; i + 2 <= count; i += 2)
            {
                pk = p[i] > pk ? p[i] : p[i] + (pk - p[i]) * rc;
                pk = p[i + 1] > pk ? p[i + 1] : p[i + 1] + (pk - p[i + 1]) * rc;
            }
            if (i < count)
                pk = p[i] > pk ? p[i] : p[i] + (pk - p[i]) * rc;
        }
    }

    gain = g;
    peak = pk;
    meterLevel.store (pk, std::memory_order_relaxed);
}
