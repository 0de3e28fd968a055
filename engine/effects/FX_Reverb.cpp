#include "FX_Reverb.h"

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
    // Base lengths at 32,768 Hz and factor 1.
    constexpr float diffuserBase[] = { 123.0f, 245.0f, 725.0f, 1156.0f };
    constexpr float leftAllpassBase[] = { 1975.0f, 2274.0f };
    constexpr float rightAllpassBase[] = { 2156.0f, 1856.0f };
    constexpr float leftDelayBase = 3123.0f;
    constexpr float rightDelayBase = 2945.0f;

    // The block form works in stretches no longer than this, nor than any line allows.
    constexpr int stretchLimit = 256;

    void advance (CDelayLine& line, int count) noexcept
    {
        line.writeIndex = static_cast<int> ((static_cast<long long> (line.writeIndex) + count) % line.length);
    }

    // CDelayLine::Allpass on one slot: reads the slot before replacing it.
    inline float allpassAt (float* slot, float x) noexcept
    {
        const float y = *slot - 0.5f * x;
        *slot = x + 0.5f * y;
        return y;
    }

#if defined(__SSE2__)
    // The same on four consecutive slots, lane by lane.
    inline __m128 allpassAt4 (float* slot, __m128 x) noexcept
    {
        const __m128 half = _mm_set1_ps (0.5f);
        const __m128 y = _mm_sub_ps (_mm_loadu_ps (slot), _mm_mul_ps (half, x));
        _mm_storeu_ps (slot, _mm_add_ps (x, _mm_mul_ps (half, y)));
        return y;
    }
#endif

}

FX_Reverb::FX_Reverb (float sampleRate)
    : scale (sampleRate * (1.0f / 32768.0f)),
      diffuser1 (lengthFor (diffuserBase[0], maxSizeFactor)),
      diffuser2 (lengthFor (diffuserBase[1], maxSizeFactor)),
      diffuser3 (lengthFor (diffuserBase[2], maxSizeFactor)),
      diffuser4 (lengthFor (diffuserBase[3], maxSizeFactor)),
      leftAllpass1 (lengthFor (leftAllpassBase[0], maxSizeFactor)),
      leftAllpass2 (lengthFor (leftAllpassBase[1], maxSizeFactor)),
      rightAllpass1 (lengthFor (rightAllpassBase[0], maxSizeFactor)),
      rightAllpass2 (lengthFor (rightAllpassBase[1], maxSizeFactor)),
      leftDelay (lengthFor (leftDelayBase, maxSizeFactor)),
      rightDelay (lengthFor (rightDelayBase, maxSizeFactor))
{
    MakeRevBuffers (1.0f);
    decay = 0.425f;
    dampLeft = 0.5f;
    undampLeft = 0.5f;
    dampRight = 0.5f;
    undampRight = 0.5f;
}

int FX_Reverb::lengthFor (float base, float sizeFactor) const noexcept
{
    return std::max (1, static_cast<int> ((scale * base) * sizeFactor));
}

void FX_Reverb::MakeRevBuffers (float sizeFactor) noexcept
{
    // A hand-edited program can carry any size; the lines were allocated for 1.5 at most.
    // (Written as max then min so that even a NaN lands inside the range.)
    const float factor = std::min (maxSizeFactor, std::max (minSizeFactor, sizeFactor));

    diffuser1.SetLength (lengthFor (diffuserBase[0], factor));
    diffuser2.SetLength (lengthFor (diffuserBase[1], factor));
    diffuser3.SetLength (lengthFor (diffuserBase[2], factor));
    diffuser4.SetLength (lengthFor (diffuserBase[3], factor));
    leftAllpass1.SetLength (lengthFor (leftAllpassBase[0], factor));
    leftAllpass2.SetLength (lengthFor (leftAllpassBase[1], factor));
    leftDelay.SetLength (lengthFor (leftDelayBase, factor));
    rightAllpass1.SetLength (lengthFor (rightAllpassBase[0], factor));
    rightAllpass2.SetLength (lengthFor (rightAllpassBase[1], factor));
    rightDelay.SetLength (lengthFor (rightDelayBase, factor));

    zeroWrites.fill (linesEmpty);
    zeroWritesKept = true;
}

void FX_Reverb::Reset() noexcept
{
    for (auto* line : { &diffuser1, &diffuser2, &diffuser3, &diffuser4, &leftAllpass1,
                        &leftAllpass2, &leftDelay, &rightAllpass1, &rightAllpass2, &rightDelay })
        line->Clear();
    zeroWrites.fill (linesEmpty);
    zeroWritesKept = true;
}

void FX_Reverb::requestClear() noexcept
{
    clearPending.store (true, std::memory_order_release);
}

bool FX_Reverb::applyPendingRequests() noexcept
{
    if (! clearPending.exchange (false, std::memory_order_acquire))
        return false;

    Reset();
    return true;
}

void FX_Reverb::ProcessSample (float& left, float& right) noexcept
{
    zeroWritesKept = false;   // this form does not keep the counts

    const float s = (left + right) * 0.5f;
    const float d = diffuser4.Allpass (diffuser3.Allpass (diffuser2.Allpass (diffuser1.Allpass (s))));

    // Each loop is fed by the other loop's oldest delayed sample.
    const float u = d + decay * rightDelay.Oldest();
    const float a = leftAllpass2.Allpass (leftAllpass1.Allpass (u));
    const float yL = a * undampLeft + dampLeftState * dampLeft;
    dampLeftState = yL;
    leftDelay.Write (yL);

    const float w = d + decay * leftDelay.Oldest();
    const float b = rightAllpass2.Allpass (rightAllpass1.Allpass (w));
    const float yR = b * undampRight + dampRightState * dampRight;
    dampRightState = yR;
    rightDelay.Write (yR);

    left += yL * level;
    right += yR * level;
}

void FX_Reverb::ProcessBlock (float* left, float* right, int n) noexcept
{
    ProcessBlocks (left, right, n, true);
}

void FX_Reverb::ProcessBlockAsSamples (float* left, float* right, int n) noexcept
{
    ProcessBlocks (left, right, n, false);
    zeroWritesKept = false;
}

void FX_Reverb::ProcessBlocks (float* left, float* right, int n, bool skipSilence) noexcept
{
    if (n <= 0)
        return;

    // A stretch may be as long as the right delay (the left loop reads it before the right
    // loop writes it) and as the left delay less one (the right loop reads it one slot past
    // the left loop's write). The allpasses set no limit: the stretch visits their slots in
    // write order, and never two slots of one line in the same four-sample step.
    const int stretch = std::min ({ stretchLimit, rightDelay.length, leftDelay.length - 1 });
    if (stretch < 1)
    {
        for (int i = 0; i < n; ++i)
            ProcessSample (left[i], right[i]);
        return;
    }

    if (! zeroWritesKept)
    {
        zeroWrites.fill (0);
        zeroWritesKept = true;
    }

    const auto lines = AllLines();

    // With empty lines, zero damping states and finite settings, silent input gives a wet
    // output of exact zeros, which would leave the mix unchanged.
    const bool finiteSettings = std::isfinite (level) && std::isfinite (decay)
                             && std::isfinite (dampLeft) && std::isfinite (undampLeft)
                             && std::isfinite (dampRight) && std::isfinite (undampRight);

    int i = 0;
    while (i < n)
    {
        bool empty = skipSilence && finiteSettings && dampLeftState == 0.0f && dampRightState == 0.0f;
        for (size_t j = 0; j < lines.size() && empty; ++j)
            empty = zeroWrites[j] >= lines[j]->length;

        if (empty)
        {
            int silent = 0;
            while (i + silent < n)
            {
                const int count = std::min (stretchLimit, n - i - silent);
                if (! silence::monoInputIsZero (left + i + silent, right + i + silent, count))
                    break;
                silent += count;
            }

            if (silent > 0)
            {
                for (size_t j = 0; j < lines.size(); ++j)
                {
                    advance (*lines[j], silent);
                    zeroWrites[j] = std::min (zeroWrites[j], linesEmpty - silent) + silent;
                }
                i += silent;
                continue;
            }
        }

        const int count = std::min (stretch, n - i);
        ProcessStretch (left + i, right + i, count);
        UpdateZeroWrites (count);
        i += count;
    }
}

void FX_Reverb::ProcessStretch (float* left, float* right, int count) noexcept
{
    // Everything up to the damping filters runs in one pass, in runs in which no line wraps.
    // Each allpass reads the slot it then replaces, so the samples of a run may be taken four
    // at a time. The loops read only slots of the delays this stretch has not yet written
    // (the left loop the right delay's next slots, the right loop those after the left
    // delay's write position); both delays are written after the damping.
    // Lines in pass order; the two delays are only read here.
    CDelayLine* const lines[] = { &diffuser1, &diffuser2, &diffuser3, &diffuser4, &rightDelay, &leftDelay,
                                  &leftAllpass1, &leftAllpass2, &rightAllpass1, &rightAllpass2 };
    constexpr int lineCount = 10;
    // Each line's slot for the next sample, and its storage's start and end.
    float* p[lineCount];
    float* begin[lineCount];
    float* end[lineCount];
    for (int j = 0; j < lineCount; ++j)
    {
        begin[j] = lines[j]->buffer.data();
        end[j] = begin[j] + lines[j]->length;
        p[j] = begin[j] + lines[j]->writeIndex;
    }
    if (++p[5] == end[5])
        p[5] = begin[5];

    // The loop outputs, left and right interleaved, so that both damping filters share a
    // register below.
    float y[2 * stretchLimit];
    const float dc = decay, uL = undampLeft, uR = undampRight;

    for (int k = 0; k < count;)
    {
        int run = count - k;
#pragma GCC unroll 10
        for (int j = 0; j < lineCount; ++j)
            run = std::min (run, static_cast<int> (end[j] - p[j]));

        int i = 0;
#if defined(__SSE2__)
        const __m128 half = _mm_set1_ps (0.5f), dc4 = _mm_set1_ps (dc);
        const __m128 uL4 = _mm_set1_ps (uL), uR4 = _mm_set1_ps (uR);
        for (; i + 4 <= run; i += 4)
        {
            __m128 d = _mm_mul_ps (_mm_add_ps (_mm_loadu_ps (left + k + i), _mm_loadu_ps (right + k + i)), half);
            d = allpassAt4 (p[0] + i, d);
            d = allpassAt4 (p[1] + i, d);
            d = allpassAt4 (p[2] + i, d);
            d = allpassAt4 (p[3] + i, d);
            __m128 a = _mm_add_ps (d, _mm_mul_ps (dc4, _mm_loadu_ps (p[4] + i)));
            __m128 b = _mm_add_ps (d, _mm_mul_ps (dc4, _mm_loadu_ps (p[5] + i)));
            a = _mm_mul_ps (allpassAt4 (p[7] + i, allpassAt4 (p[6] + i, a)), uL4);
            b = _mm_mul_ps (allpassAt4 (p[9] + i, allpassAt4 (p[8] + i, b)), uR4);
            _mm_storeu_ps (y + 2 * (k + i), _mm_unpacklo_ps (a, b));
            _mm_storeu_ps (y + 2 * (k + i) + 4, _mm_unpackhi_ps (a, b));
        }
#endif
        for (; i < run; ++i)
        {
            float d = (left[k + i] + right[k + i]) * 0.5f;
            d = allpassAt (p[0] + i, d);
            d = allpassAt (p[1] + i, d);
            d = allpassAt (p[2] + i, d);
            d = allpassAt (p[3] + i, d);
            const float a = d + dc * p[4][i];
            const float b = d + dc * p[5][i];
            y[2 * (k + i)] = allpassAt (p[7] + i, allpassAt (p[6] + i, a)) * uL;
            y[2 * (k + i) + 1] = allpassAt (p[9] + i, allpassAt (p[8] + i, b)) * uR;
        }

#pragma GCC unroll 10
        for (int j = 0; j < lineCount; ++j)
        {
            p[j] += run;
            if (p[j] == end[j])
                p[j] = begin[j];
        }
        k += run;
    }

    for (int j : { 0, 1, 2, 3, 6, 7, 8, 9 })
        lines[j]->writeIndex = static_cast<int> (p[j] - begin[j]);

    // The damping filters, yL = a x undampLeft + yL x dampLeft (the product a x undampLeft
    // taken above) and the same on the right, then into the delays and, times the level, onto
    // the mix, in one pass.
    const float g = level;
#if defined(__SSE2__)
    // Lanes (left, right) for the filters; four samples a step, turned into a left and a
    // right vector for the rest.
    const __m128 damp = _mm_setr_ps (dampLeft, dampRight, dampLeft, dampRight);
    __m128 state = _mm_setr_ps (dampLeftState, dampRightState, 0.0f, 0.0f);
    const __m128 g4 = _mm_set1_ps (g);
#else
    float yL = dampLeftState, yR = dampRightState;
    const float dL = dampLeft, dR = dampRight;
#endif
    for (int k = 0; k < count;)
    {
        const int run = std::min ({ count - k, leftDelay.length - leftDelay.writeIndex,
                                    rightDelay.length - rightDelay.writeIndex });
        float* dl = leftDelay.buffer.data() + leftDelay.writeIndex;
        float* dr = rightDelay.buffer.data() + rightDelay.writeIndex;
        float* l = left + k;
        float* r = right + k;
        const float* yk = y + 2 * k;

        int i = 0;
#if defined(__SSE2__)
        for (; i + 4 <= run; i += 4)
        {
            const __m128 in01 = _mm_loadu_ps (yk + 2 * i), in23 = _mm_loadu_ps (yk + 2 * i + 4);
            const __m128 s0 = _mm_add_ps (in01, _mm_mul_ps (state, damp));
            const __m128 s1 = _mm_add_ps (_mm_movehl_ps (in01, in01), _mm_mul_ps (s0, damp));
            const __m128 s2 = _mm_add_ps (in23, _mm_mul_ps (s1, damp));
            state = _mm_add_ps (_mm_movehl_ps (in23, in23), _mm_mul_ps (s2, damp));
            const __m128 t01 = _mm_unpacklo_ps (s0, s1), t23 = _mm_unpacklo_ps (s2, state);
            const __m128 yl = _mm_movelh_ps (t01, t23);
            const __m128 yr = _mm_movehl_ps (t23, t01);
            _mm_storeu_ps (dl + i, yl);
            _mm_storeu_ps (dr + i, yr);
            _mm_storeu_ps (l + i, _mm_add_ps (_mm_loadu_ps (l + i), _mm_mul_ps (yl, g4)));
            _mm_storeu_ps (r + i, _mm_add_ps (_mm_loadu_ps (r + i), _mm_mul_ps (yr, g4)));
        }
        for (; i < run; ++i)
        {
            const __m128 in = _mm_loadl_pi (_mm_setzero_ps(), reinterpret_cast<const __m64*> (yk + 2 * i));
            state = _mm_add_ps (in, _mm_mul_ps (state, damp));
            const float yL = _mm_cvtss_f32 (state);
            const float yR = _mm_cvtss_f32 (_mm_shuffle_ps (state, state, _MM_SHUFFLE (1, 1, 1, 1)));
            dl[i] = yL;
            dr[i] = yR;
            l[i] += yL * g;
            r[i] += yR * g;
        }
#else
        for (; i < run; ++i)
        {
            yL = yk[2 * i] + yL * dL;
            yR = yk[2 * i + 1] + yR * dR;
            dl[i] = yL;
            dr[i] = yR;
            l[i] += yL * g;
            r[i] += yR * g;
        }
#endif

        leftDelay.writeIndex = leftDelay.writeIndex + run >= leftDelay.length ? 0 : leftDelay.writeIndex + run;
        rightDelay.writeIndex = rightDelay.writeIndex + run >= rightDelay.length ? 0 : rightDelay.writeIndex + run;
        k += run;
    }

#if defined(__SSE2__)
    alignas (16) float lanes[4];
    _mm_store_ps (lanes, state);
    dampLeftState = lanes[0];
    dampRightState = lanes[1];
#else
    dampLeftState = yL;
    dampRightState = yR;
#endif
}

void FX_Reverb::UpdateZeroWrites (int count) noexcept
{
    // A sounding line ends its look-back at its newest slot.
    const auto lines = AllLines();
    for (size_t j = 0; j < lines.size(); ++j)
    {
        const int zeros = lines[j]->TrailingZeroWrites (count);
        int& known = zeroWrites[j];
        // A line shorter than the stretch and now all zeros gets its length: empty.
        known = zeros == count ? std::min (known, linesEmpty - count) + count : zeros;
    }
}

std::array<CDelayLine*, 10> FX_Reverb::AllLines() noexcept
{
    return { &diffuser1, &diffuser2, &diffuser3, &diffuser4, &leftAllpass1,
             &leftAllpass2, &leftDelay, &rightAllpass1, &rightAllpass2, &rightDelay };
}
