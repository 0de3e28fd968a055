#include "CymbalEQClass.h"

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
    // The vector form adds the equalised cymbals to the mix in stretches of this many samples.
    constexpr int stretchLimit = 256;

    bool isFinite (const CymbalEQClass::Filter& f) noexcept
    {
        return std::isfinite (f.cutoff) && std::isfinite (f.damping) && std::isfinite (f.inputGain)
            && std::isfinite (f.level);
    }
}

CymbalEQClass::Filter::Filter (float sampleRate, float dampingValue, float inputGainValue) noexcept
    : freqScale (4.0f / sampleRate),
      quarterRate (sampleRate / 4.0f),
      damping (dampingValue),
      inputGain (inputGainValue)
{
}

CymbalEQClass::CymbalEQClass (float sampleRate) noexcept
    : hiPass (sampleRate, 1.0f, 1.0f),
      midBand (sampleRate, 0.28302187f, 0.531998f)
{
}

void CymbalEQClass::ProcessSample (float& left, float& right,
                                   float cymbalLeft, float cymbalRight) noexcept
{
    midBand.inLeft = cymbalLeft * midBand.level;
    midBand.inRight = cymbalRight * midBand.level;
    midBand.StepStereo();

    const float xL = cymbalLeft + midBand.bandLeft;
    const float xR = cymbalRight + midBand.bandRight;

    hiPass.inLeft = xL * hiPass.level;
    hiPass.inRight = xR * hiPass.level;
    hiPass.StepStereo();

    left += hiPass.highLeft * volume;
    right += hiPass.highRight * volume;
}

bool CymbalEQClass::FiltersAtRest() const noexcept
{
    return midBand.lowLeft == 0.0f && midBand.bandLeft == 0.0f && midBand.lowRight == 0.0f
        && midBand.bandRight == 0.0f && hiPass.lowLeft == 0.0f && hiPass.bandLeft == 0.0f
        && hiPass.lowRight == 0.0f && hiPass.bandRight == 0.0f
        && isFinite (midBand) && isFinite (hiPass) && std::isfinite (volume);
}

void CymbalEQClass::ProcessBlock (float* left, float* right, const float* cymbalLeft,
                                  const float* cymbalRight, int n) noexcept
{
    if (n <= 0)
        return;

    // Filters at rest fed silence stay at rest and put out zeros: only the inputs and high
    // outputs the step would have written (zeros) need setting.
    if (FiltersAtRest() && silence::isZero (cymbalLeft, n) && silence::isZero (cymbalRight, n))
    {
        midBand.inLeft = midBand.inRight = midBand.highLeft = midBand.highRight = 0.0f;
        hiPass.inLeft = hiPass.inRight = hiPass.highLeft = hiPass.highRight = 0.0f;
        return;
    }

    ProcessSteps (left, right, cymbalLeft, cymbalRight, n);
}

void CymbalEQClass::ProcessBlockAsSamples (float* left, float* right, const float* cymbalLeft,
                                          const float* cymbalRight, int n) noexcept
{
    if (n > 0)
        ProcessSteps (left, right, cymbalLeft, cymbalRight, n);
}

#if defined(__SSE2__)

void CymbalEQClass::ProcessSteps (float* left, float* right, const float* cymbalLeft,
                                       const float* cymbalRight, int n) noexcept
{
    // The mid band of sample i and the high-pass of sample i - 2 share one step on four lanes:
    // (mid L, mid R, high-pass L, high-pass R). Each lane does the scalar step's operations in
    // its order. The high-pass input of sample i - 2 was made two steps earlier, so the only
    // chain from step to step is each filter's own state; with a lag of one sample the
    // high-pass lanes would wait for the mid band's latest output. The mid band steps alone
    // for the first two samples and the high-pass alone for the last two.
    const auto midStep = [this] (float cl, float cr)
    {
        midBand.inLeft = cl * midBand.level;
        midBand.inRight = cr * midBand.level;
        midBand.StepStereo();
        return _mm_setr_ps (cl + midBand.bandLeft, cr + midBand.bandRight, 0.0f, 0.0f);
    };
    const auto highPassStep = [this, left, right] (__m128 x, int i)
    {
        alignas (16) float xs[4];
        _mm_store_ps (xs, x);
        hiPass.inLeft = xs[0] * hiPass.level;
        hiPass.inRight = xs[1] * hiPass.level;
        hiPass.StepStereo();
        left[i] += hiPass.highLeft * volume;
        right[i] += hiPass.highRight * volume;
    };

    // x of the sample the high-pass takes next, and of the one after it.
    __m128 older = midStep (cymbalLeft[0], cymbalRight[0]);
    if (n == 1)
    {
        highPassStep (older, 0);
        return;
    }
    __m128 old = midStep (cymbalLeft[1], cymbalRight[1]);

    if (n > 2)
    {
        const __m128 g = _mm_setr_ps (midBand.cutoff, midBand.cutoff, hiPass.cutoff, hiPass.cutoff);
        const __m128 q = _mm_setr_ps (midBand.damping, midBand.damping, hiPass.damping, hiPass.damping);
        const __m128 inGain = _mm_setr_ps (midBand.inputGain, midBand.inputGain, hiPass.inputGain, hiPass.inputGain);
        const __m128 lev = _mm_setr_ps (midBand.level, midBand.level, hiPass.level, hiPass.level);

        __m128 low = _mm_setr_ps (midBand.lowLeft, midBand.lowRight, hiPass.lowLeft, hiPass.lowRight);
        __m128 band = _mm_setr_ps (midBand.bandLeft, midBand.bandRight, hiPass.bandLeft, hiPass.bandRight);
        __m128 high = _mm_setzero_ps();

        alignas (16) float highPassOut[2 * stretchLimit];
        const float vol = volume;

        // One step; x is the high-pass input of two samples before (older), and the step
        // returns the mid band's x of this sample.
        const auto step = [&] (int i, __m128 x, float* out)
        {
            const __m128 c = _mm_unpacklo_ps (_mm_load_ss (cymbalLeft + i), _mm_load_ss (cymbalRight + i));
            const __m128 in = _mm_mul_ps (_mm_movelh_ps (c, x), lev);
            low = _mm_add_ps (low, _mm_mul_ps (g, band));
            high = _mm_sub_ps (_mm_sub_ps (_mm_mul_ps (in, inGain), low), _mm_mul_ps (q, band));
            band = _mm_add_ps (band, _mm_mul_ps (g, high));
            _mm_storeh_pi (reinterpret_cast<__m64*> (out), high);
            return _mm_add_ps (c, band);
        };

        for (int base = 2; base < n; base += stretchLimit)
        {
            const int end = std::min (n, base + stretchLimit);
            // Two steps a turn: the two x values then change places without copies.
            int i = base;
            for (; i + 2 <= end; i += 2)
            {
                older = step (i, older, highPassOut + 2 * (i - base));
                old = step (i + 1, old, highPassOut + 2 * (i + 1 - base));
            }
            if (i < end)
            {
                const __m128 x = step (i, older, highPassOut + 2 * (i - base));
                older = old;
                old = x;
            }

            // The high-pass outputs of samples base - 2 .. end - 3.
            float* l = left + base - 2;
            float* r = right + base - 2;
            // Four samples at a time: the same product and sum per sample, in its own lane.
            const int count = end - base;
            const __m128 vol4 = _mm_set1_ps (vol);
            int k = 0;
            for (; k + 4 <= count; k += 4)
            {
                const __m128 pairs01 = _mm_load_ps (highPassOut + 2 * k);
                const __m128 pairs23 = _mm_load_ps (highPassOut + 2 * k + 4);
                const __m128 hpLeft = _mm_shuffle_ps (pairs01, pairs23, _MM_SHUFFLE (2, 0, 2, 0));
                const __m128 hpRight = _mm_shuffle_ps (pairs01, pairs23, _MM_SHUFFLE (3, 1, 3, 1));
                _mm_storeu_ps (l + k, _mm_add_ps (_mm_loadu_ps (l + k), _mm_mul_ps (hpLeft, vol4)));
                _mm_storeu_ps (r + k, _mm_add_ps (_mm_loadu_ps (r + k), _mm_mul_ps (hpRight, vol4)));
            }
            for (; k < count; ++k)
            {
                l[k] += highPassOut[2 * k] * vol;
                r[k] += highPassOut[2 * k + 1] * vol;
            }
        }

        alignas (16) float lanes[4];
        _mm_store_ps (lanes, low);
        midBand.lowLeft = lanes[0]; midBand.lowRight = lanes[1]; hiPass.lowLeft = lanes[2]; hiPass.lowRight = lanes[3];
        _mm_store_ps (lanes, band);
        midBand.bandLeft = lanes[0]; midBand.bandRight = lanes[1]; hiPass.bandLeft = lanes[2]; hiPass.bandRight = lanes[3];
        _mm_store_ps (lanes, high);
        midBand.highLeft = lanes[0]; midBand.highRight = lanes[1];
        // The mid band's input of the last step (the same product as in its lanes).
        midBand.inLeft = cymbalLeft[n - 1] * midBand.level;
        midBand.inRight = cymbalRight[n - 1] * midBand.level;
    }

    highPassStep (older, n - 2);
    highPassStep (old, n - 1);
}

#else

void CymbalEQClass::ProcessSteps (float* left, float* right, const float* cymbalLeft,
                                       const float* cymbalRight, int n) noexcept
{
    for (int i = 0; i < n; ++i)
        ProcessSample (left[i], right[i], cymbalLeft[i], cymbalRight[i]);
}

#endif
