#pragma once

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
 #include <emmintrin.h>
#endif

// Exact-zero tests over a block, for the block forms that skip work on silent input. Both
// signs of zero count as zero; anything else, NaN included, does not.
namespace silence
{
    // Every x[k] is +0 or -0.
    inline bool isZero (const float* x, int n) noexcept
    {
        int k = 0;
        uint32_t bits = 0;
#if defined(__SSE2__)
        __m128 any = _mm_setzero_ps(), more = _mm_setzero_ps();
        for (; k + 16 <= n; k += 16)
        {
            any = _mm_or_ps (any, _mm_or_ps (_mm_loadu_ps (x + k), _mm_loadu_ps (x + k + 4)));
            more = _mm_or_ps (more, _mm_or_ps (_mm_loadu_ps (x + k + 8), _mm_loadu_ps (x + k + 12)));
        }
        for (; k + 4 <= n; k += 4)
            any = _mm_or_ps (any, _mm_loadu_ps (x + k));
        any = _mm_or_ps (any, more);
        alignas (16) uint32_t lanes[4];
        _mm_store_si128 (reinterpret_cast<__m128i*> (lanes), _mm_castps_si128 (any));
        bits = lanes[0] | lanes[1] | lanes[2] | lanes[3];
#endif
        for (; k < n; ++k)
        {
            uint32_t b;
            std::memcpy (&b, x + k, sizeof b);
            bits |= b;
        }
        return (bits & 0x7fffffffu) == 0;
    }

    // Every (left[k] + right[k]) x 0.5, the mono input of the delay and the reverb, is zero.
    inline bool monoInputIsZero (const float* left, const float* right, int n) noexcept
    {
        int k = 0;
        uint32_t bits = 0;
#if defined(__SSE2__)
        const __m128 half = _mm_set1_ps (0.5f);
        __m128 any = _mm_setzero_ps();
        for (; k + 8 <= n; k += 8)
        {
            const __m128 a = _mm_mul_ps (_mm_add_ps (_mm_loadu_ps (left + k), _mm_loadu_ps (right + k)), half);
            const __m128 b = _mm_mul_ps (_mm_add_ps (_mm_loadu_ps (left + k + 4), _mm_loadu_ps (right + k + 4)), half);
            any = _mm_or_ps (any, _mm_or_ps (a, b));
        }
        for (; k + 4 <= n; k += 4)
            any = _mm_or_ps (any, _mm_mul_ps (_mm_add_ps (_mm_loadu_ps (left + k), _mm_loadu_ps (right + k)), half));
        alignas (16) uint32_t lanes[4];
        _mm_store_si128 (reinterpret_cast<__m128i*> (lanes), _mm_castps_si128 (any));
        bits = lanes[0] | lanes[1] | lanes[2] | lanes[3];
#endif
        for (; k < n; ++k)
        {
            const float m = (left[k] + right[k]) * 0.5f;
            uint32_t b;
            std::memcpy (&b, &m, sizeof b);
            bits |= b;
        }
        return (bits & 0x7fffffffu) == 0;
    }
}
