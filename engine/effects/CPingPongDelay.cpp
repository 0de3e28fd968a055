#include "CPingPongDelay.h"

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
    int halfSecond (float sampleRate) noexcept
    {
        return std::max (1, static_cast<int> (sampleRate * 0.5f));
    }

    // The block form works in stretches of at most this many samples.
    constexpr int stretchLimit = 256;

    // readBehind on a line given by its storage, length and write position.
    inline float readBehindAt (const float* buf, int n, float nf, int w, float delayFraction) noexcept
    {
        const float p = std::clamp (nf - delayFraction * nf - 1.0f, 0.0f, nf - 1.0f);
        const int i = static_cast<int> (p);

        int a = i + w;
        if (a >= n)
            a -= n;
        int b = a + 1;
        if (b >= n)
            b -= n;

        const float fr = p - static_cast<float> (i);
        return buf[a] + fr * (buf[b] - buf[a]);
    }

    // Reads the line `delayFraction` of its length behind the write position, interpolating
    // linearly: the delay is delayFraction x N + 1 samples. The read position is kept inside
    // the line: at a fraction of 1 it would fall one sample before the oldest sample, so the
    // delay is limited to N samples.
    inline float readBehind (const CDelayLine& line, float delayFraction) noexcept
    {
        return readBehindAt (line.buffer.data(), line.length, static_cast<float> (line.length),
                             line.writeIndex, delayFraction);
    }

    // Where readBehind reads for a fixed delay fraction: the whole-sample offset from the
    // write position and the interpolation fraction.
    struct ReadOffset
    {
        int whole;
        float fraction;
    };

    inline ReadOffset readOffset (float nf, float delayFraction) noexcept
    {
        const float p = std::clamp (nf - delayFraction * nf - 1.0f, 0.0f, nf - 1.0f);
        const int i = static_cast<int> (p);
        return { i, p - static_cast<float> (i) };
    }

    // The lines of a stretch whose delay time has settled.
    struct SettledLines
    {
        float* bufL;
        float* bufR;
        int len;
        ReadOffset offL, offR;
        float fb;
    };

    // Both read positions keep a fixed distance to the write position, so the stretch splits
    // into runs in which no position wraps. Fused: the input is taken from the mix and the
    // output, times the steady level sl, added to it in the same pass (each sample's input is
    // read before its output is added). Otherwise the input comes from m and the outputs go
    // to yl and yr.
    template <bool fused>
    void SettledStretch (const SettledLines& s, int& w, float& oR, float* left, float* right, float sl,
                         const float* m, float* yl, float* yr, int count) noexcept
    {
        float* const bufL = s.bufL;
        float* const bufR = s.bufR;
        const int len = s.len;
        const float frL = s.offL.fraction, frR = s.offR.fraction, fb = s.fb;

        // Four samples may be taken together when none of them reads a slot that an earlier
        // one of the four writes: both reads of each line lie at least four samples back.
        const bool fourAtATime = s.offL.whole <= len - 5 && s.offR.whole <= len - 5;

        for (int k = 0; k < count;)
        {
            int aL = w + s.offL.whole;
            if (aL >= len) aL -= len;
            int bL = aL + 1;
            if (bL >= len) bL -= len;
            int aR = w + s.offR.whole;
            if (aR >= len) aR -= len;
            int bR = aR + 1;
            if (bR >= len) bR -= len;

            const int run = std::min ({ count - k, len - w, len - aL, len - bL, len - aR, len - bR });
            int j = 0;
#if defined(__SSE2__)
            if (fourAtATime)
            {
                const __m128 frL4 = _mm_set1_ps (frL), frR4 = _mm_set1_ps (frR), fb4 = _mm_set1_ps (fb);
                const __m128 half = _mm_set1_ps (0.5f), sl4 = _mm_set1_ps (sl);
                __m128 previous = _mm_set1_ps (oR);
                for (; j + 4 <= run; j += 4)
                {
                    const __m128 input = fused ? _mm_mul_ps (_mm_add_ps (_mm_loadu_ps (left + k + j), _mm_loadu_ps (right + k + j)), half)
                                               : _mm_loadu_ps (m + k + j);
                    const __m128 la = _mm_loadu_ps (bufL + aL + j), lb = _mm_loadu_ps (bufL + bL + j);
                    const __m128 ol = _mm_add_ps (la, _mm_mul_ps (frL4, _mm_sub_ps (lb, la)));
                    const __m128 ra = _mm_loadu_ps (bufR + aR + j), rb = _mm_loadu_ps (bufR + bR + j);
                    const __m128 orr = _mm_add_ps (ra, _mm_mul_ps (frR4, _mm_sub_ps (rb, ra)));
                    // Each sample feeds back the right output of the sample before it.
                    const __m128 fed = _mm_move_ss (_mm_castsi128_ps (_mm_slli_si128 (_mm_castps_si128 (orr), 4)), previous);
                    _mm_storeu_ps (bufL + w + j, _mm_add_ps (_mm_mul_ps (fed, fb4), input));
                    _mm_storeu_ps (bufR + w + j, ol);
                    if (fused)
                    {
                        _mm_storeu_ps (left + k + j, _mm_add_ps (_mm_loadu_ps (left + k + j), _mm_mul_ps (ol, sl4)));
                        _mm_storeu_ps (right + k + j, _mm_add_ps (_mm_loadu_ps (right + k + j), _mm_mul_ps (orr, sl4)));
                    }
                    else
                    {
                        _mm_storeu_ps (yl + k + j, ol);
                        _mm_storeu_ps (yr + k + j, orr);
                    }
                    previous = _mm_shuffle_ps (orr, orr, _MM_SHUFFLE (3, 3, 3, 3));
                }
                oR = _mm_cvtss_f32 (previous);
            }
#endif
            for (; j < run; ++j)
            {
                const float input = fused ? (left[k + j] + right[k + j]) * 0.5f : m[k + j];
                const float oL = bufL[aL + j] + frL * (bufL[bL + j] - bufL[aL + j]);
                bufL[w + j] = oR * fb + input;
                oR = bufR[aR + j] + frR * (bufR[bR + j] - bufR[aR + j]);
                bufR[w + j] = oL;
                if (fused)
                {
                    left[k + j] += oL * sl;
                    right[k + j] += oR * sl;
                }
                else
                {
                    yl[k + j] = oL;
                    yr[k + j] = oR;
                }
            }

            w += run;
            if (w >= len)
                w = 0;
            k += run;
        }
    }
}

CPingPongDelay::CPingPongDelay (float sampleRate)
    : lineLeft (halfSecond (sampleRate)),
      lineRight (halfSecond (sampleRate)),
      timeCoef (timeConstantCoefficient (250.0f, sampleRate))
{
}

void CPingPongDelay::ProcessSample (float& left, float& right) noexcept
{
    zeroWrites = 0;   // this form does not keep the count

    const float m = (left + right) * 0.5f;

    smoothedTime = (smoothedTime - time) * timeCoef + time;
    const float t = smoothedTime;

    outLeft = readBehind (lineLeft, t);
    lineLeft.Write (outRight * feedback + m);   // outRight of the previous sample

    outRight = readBehind (lineRight, t * spread);
    lineRight.Write (outLeft);

    smoothedLevel = level * levelTake + (smoothedLevel + 0.000001f) * levelKeep;

    left += outLeft * smoothedLevel;
    right += outRight * smoothedLevel;
}

void CPingPongDelay::Clear() noexcept
{
    smoothedTime = time;
    lineLeft.Clear();
    lineRight.Clear();
    zeroWrites = linesEmpty;
}

void CPingPongDelay::requestClear() noexcept
{
    clearPending.store (true, std::memory_order_release);
}

bool CPingPongDelay::applyPendingRequests() noexcept
{
    if (! clearPending.exchange (false, std::memory_order_acquire))
        return false;

    Clear();
    return true;
}

void CPingPongDelay::ProcessBlock (float* left, float* right, int n) noexcept
{
    ProcessBlocks (left, right, n, true);
}

void CPingPongDelay::ProcessBlockAsSamples (float* left, float* right, int n) noexcept
{
    ProcessBlocks (left, right, n, false);
    zeroWrites = 0;
}

void CPingPongDelay::ProcessBlocks (float* left, float* right, int n, bool skipSilence) noexcept
{
    // Both lines are always sized, cleared and written together; should they ever part, the
    // per-sample form copes with it.
    if (lineLeft.length != lineRight.length || lineLeft.writeIndex != lineRight.writeIndex)
    {
        for (int i = 0; i < n; ++i)
            ProcessSample (left[i], right[i]);
        return;
    }

    for (int i = 0; i < n;)
        i += ProcessStretch (left + i, right + i, std::min (stretchLimit, n - i), skipSilence);
}

int CPingPongDelay::ProcessStretch (float* left, float* right, int count, bool skipSilence) noexcept
{
    const int len = lineLeft.length;
    const float nf = static_cast<float> (len);
    float* const bufL = lineLeft.buffer.data();
    float* const bufR = lineRight.buffer.data();
    int w = lineLeft.writeIndex;

    const float target = time, tc = timeCoef, fb = feedback, sp = spread;
    const float levelTerm = level * levelTake, keep = levelKeep;
    float st = smoothedTime;
    float sl = smoothedLevel;

    // Empty lines, no feedback sample pending and silent input: every read and write is an
    // exact zero, so only the smoothers and the write position move.
    if (skipSilence && zeroWrites >= len && outRight == 0.0f && std::isfinite (fb) && std::isfinite (sl)
        && std::isfinite (levelTerm) && silence::monoInputIsZero (left, right, count))
    {
        if ((st - target) * tc + target != st)
            for (int k = 0; k < count; ++k)
                st = (st - target) * tc + target;
        if (levelTerm + (sl + 0.000001f) * keep != sl)
            for (int k = 0; k < count; ++k)
                sl = levelTerm + (sl + 0.000001f) * keep;

        smoothedTime = st;
        smoothedLevel = sl;
        outLeft = 0.0f;
        outRight = 0.0f;
        lineLeft.writeIndex = lineRight.writeIndex = static_cast<int> ((static_cast<long long> (w) + count) % len);
        zeroWrites = std::min (zeroWrites, linesEmpty - count) + count;
        return count;
    }

    const bool settled = (st - target) * tc + target == st;
    const bool steadyLevel = levelTerm + (sl + 0.000001f) * keep == sl;
    float oR = outRight;

    if (settled && steadyLevel)
    {
        // Neither smoother moves: the delay reads its input from the mix and adds its output
        // to it in the same pass.
        SettledStretch<true> ({ bufL, bufR, len, readOffset (nf, st), readOffset (nf, st * sp), fb },
                              w, oR, left, right, sl, nullptr, nullptr, nullptr, count);
    }
    else
    {
        float m[stretchLimit];
        {
            int k = 0;
#if defined(__SSE2__)
            const __m128 half = _mm_set1_ps (0.5f);
            for (; k + 4 <= count; k += 4)
                _mm_storeu_ps (m + k, _mm_mul_ps (_mm_add_ps (_mm_loadu_ps (left + k), _mm_loadu_ps (right + k)), half));
#endif
            for (; k < count; ++k)
                m[k] = (left[k] + right[k]) * 0.5f;
        }

        float yl[stretchLimit], yr[stretchLimit];

        if (settled)
        {
            SettledStretch<false> ({ bufL, bufR, len, readOffset (nf, st), readOffset (nf, st * sp), fb },
                                   w, oR, nullptr, nullptr, sl, m, yl, yr, count);
        }
        else
        {
            for (int k = 0; k < count; ++k)
            {
                st = (st - target) * tc + target;
                const float oL = readBehindAt (bufL, len, nf, w, st);
                bufL[w] = oR * fb + m[k];
                oR = readBehindAt (bufR, len, nf, w, st * sp);
                bufR[w] = oL;
                if (++w >= len)
                    w = 0;
                yl[k] = oL;
                yr[k] = oR;
            }
            smoothedTime = st;
        }

        if (steadyLevel)
        {
            int k = 0;
#if defined(__SSE2__)
            const __m128 sl4 = _mm_set1_ps (sl);
            for (; k + 4 <= count; k += 4)
            {
                _mm_storeu_ps (left + k, _mm_add_ps (_mm_loadu_ps (left + k), _mm_mul_ps (_mm_loadu_ps (yl + k), sl4)));
                _mm_storeu_ps (right + k, _mm_add_ps (_mm_loadu_ps (right + k), _mm_mul_ps (_mm_loadu_ps (yr + k), sl4)));
            }
#endif
            for (; k < count; ++k)
            {
                left[k] += yl[k] * sl;
                right[k] += yr[k] * sl;
            }
        }
        else
        {
            for (int k = 0; k < count; ++k)
            {
                sl = levelTerm + (sl + 0.000001f) * keep;
                left[k] += yl[k] * sl;
                right[k] += yr[k] * sl;
            }
            smoothedLevel = sl;
        }
    }

    outLeft = bufR[w == 0 ? len - 1 : w - 1];   // the right line's newest sample is the last left output
    outRight = oR;
    lineLeft.writeIndex = lineRight.writeIndex = w;

    const int run = std::min (lineLeft.TrailingZeroWrites (count), lineRight.TrailingZeroWrites (count));
    zeroWrites = run == count ? std::min (zeroWrites, linesEmpty - count) + count : run;
    return count;
}
