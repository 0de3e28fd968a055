// The block form of the sample engine's render call. Nyx_Player::ProcessSample stays the
// reference; this renders the same samples in the same single-precision order, but voice by
// voice over a stretch of up to mixFrames samples instead of sample by sample. The control
// ticks inside the stretch are worked out first, and each voice takes its share of them
// between its own samples.
#include "Nyx_Player.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace
{
    // The engine's soft clip of a voice sum, as ProcessSample applies it.
    inline float SoftClip (float sum) noexcept
    {
        const float c = std::clamp (0.55f * sum, -1.0f, 1.0f);
        return 1.5f * c - 0.5f * c * c * c;
    }

    // Sums of at most this many samples are gathered at a time (4 KB of stack: the processor's
    // render stretch), with at most maxTicks control ticks among them (a period of 16 samples
    // or more, a rate of 8 kHz or more, never reaches it).
    constexpr int mixFrames = 512;
    constexpr int maxTicks = 32;

    // Soft clip and gain of the interleaved sums of n samples, without the resonance between
    // them, into the two outputs. The SSE2 form does each lane's operations in the scalar
    // order; max (lo, x) and min (hi, x) are x < lo ? lo : x and hi < x ? hi : x, so a sum
    // that is not a number passes as in std::clamp.
    void FinishSums (const float* mix, int n, float gain, float* left, float* right) noexcept
    {
        int k = 0;
#if defined(__SSE2__)
        const __m128 scale = _mm_set1_ps (0.55f), lowest = _mm_set1_ps (-1.0f), highest = _mm_set1_ps (1.0f);
        const __m128 linear = _mm_set1_ps (1.5f), cubic = _mm_set1_ps (0.5f), g = _mm_set1_ps (gain);
        const auto finish = [&] (__m128 sum)
        {
            __m128 c = _mm_mul_ps (scale, sum);
            c = _mm_min_ps (highest, _mm_max_ps (lowest, c));
            const __m128 cube = _mm_mul_ps (_mm_mul_ps (_mm_mul_ps (cubic, c), c), c);
            return _mm_mul_ps (_mm_sub_ps (_mm_mul_ps (linear, c), cube), g);
        };
        for (; k + 4 <= n; k += 4)
        {
            const __m128 first = _mm_loadu_ps (mix + 2 * k), second = _mm_loadu_ps (mix + 2 * k + 4);
            _mm_storeu_ps (left + k, finish (_mm_shuffle_ps (first, second, _MM_SHUFFLE (2, 0, 2, 0))));
            _mm_storeu_ps (right + k, finish (_mm_shuffle_ps (first, second, _MM_SHUFFLE (3, 1, 3, 1))));
        }
#endif
        for (; k < n; ++k)
        {
            left[k] = SoftClip (mix[2 * k]) * gain;
            right[k] = SoftClip (mix[2 * k + 1]) * gain;
        }
    }
}

void Nyx_Player::ProcessBlock (float* left, float* right, int numSamples) noexcept
{
    if (numSamples <= 0)
        return;

    // Posts come from other threads at arbitrary times, so a change taken at the start of the
    // block rather than at the sample where it happened to land is indistinguishable from one
    // posted a little earlier; messages between blocks still see every earlier post.
    if (userParameterInbox.HasPending())
        ApplyPendingUserParameters();

    if (! loaded)
    {
        std::fill (left, left + numSamples, 0.0f);
        std::fill (right, right + numSamples, 0.0f);
        return;
    }

    alignas (16) float mix[2 * mixFrames];
    int32_t tickAt[maxTicks];
    Nyx::ControlFrame frames[maxTicks];
    const bool resonanceHeard = ResonanceHeard();
    int done = 0;
    while (done < numSamples)
    {
        // The stretch's control ticks, at the samples where ProcessSample would run them. The
        // engine-wide part of a tick (modulation sources, LFOs, glide) reads nothing the
        // voices change, so it can run for the whole stretch before any voice renders.
        const int room = std::min (numSamples - done, mixFrames);
        int length = 0, ticks = 0;
        while (length < room)
        {
            if (controlCounter + 1 >= controlPeriod)
            {
                if (ticks == maxTicks)
                    break;
                controlCounter = 0;
                frames[ticks] = Nyx::ModulationTick (modulation, *lfo1, *lfo2, data.header, globals, monoNote);
                tickAt[ticks++] = length;
            }
            else
            {
                ++controlCounter;
            }

            // Up to the sample before the next tick: controlCounter reaches controlPeriod after
            // untilTick more samples (at least one: a period below 1 ticks at every sample).
            const int untilTick = std::max (controlPeriod - controlCounter, 1);
            const int n = std::min (room - length, untilTick);
            controlCounter += n - 1;
            length += n;
        }

        // Each sample's sum starts at 0 and takes the voices in ascending order, as in
        // ProcessSample; a voice that becomes free stops adding from that sample on and takes
        // no later tick.
        std::fill (mix, mix + 2 * length, 0.0f);
        const Nyx_Voice::ControlTicks stretchTicks { tickAt, frames, ticks };
        for (uint64_t pending = activeVoices; pending != 0; pending &= pending - 1)
        {
            const int i = __builtin_ctzll (pending);
            Nyx_Voice& voice = *voices[static_cast<size_t> (i)];
            if (voice.note >= 0)
                voice.ProcessBlock (mix, length, stretchTicks);
            if (voice.note < 0)
                activeVoices &= ~(uint64_t { 1 } << i);
        }

        float* const outLeft = left + done;
        float* const outRight = right + done;
        if (resonanceHeard)
        {
            for (int k = 0; k < length; ++k)
            {
                float l = SoftClip (mix[2 * k]);
                float r = SoftClip (mix[2 * k + 1]);
                resonance->Process (l, r);
                outLeft[k] = l * masterGain;
                outRight[k] = r * masterGain;
            }
        }
        else
        {
            FinishSums (mix, length, masterGain, outLeft, outRight);
        }

        done += length;
    }
}
