// The block form of a sample voice's render step. ProcessSample stays the reference: every
// loop here performs its single-precision (and double-precision position) operations in the
// same order, so the sums and the state it leaves are bit for bit those of calling
// ProcessSample once per sample. What it saves is the per-sample traffic through memory and
// the indirections: position, read position, envelope counter, amplitude and the filter's
// states live in registers for the whole stretch, and the read and filter kinds are chosen
// once per stretch instead of at every sample. The left and right channels travel as the two
// low lanes of one SSE2 register where the target has it: each lane does exactly the scalar
// operation, so the pair form changes no result.
#include "Nyx_Voice.h"

#include <cstdint>
#include <limits>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace
{
#if defined(__SSE2__)
    // A left and right value in lanes 0 and 1 (the upper lanes carry nothing of use).
    using Pair = __m128;

    inline Pair MakePair (float left, float right) noexcept { return _mm_unpacklo_ps (_mm_set_ss (left), _mm_set_ss (right)); }
    inline float LeftOf (Pair p) noexcept { return _mm_cvtss_f32 (p); }
    inline float RightOf (Pair p) noexcept { return _mm_cvtss_f32 (_mm_shuffle_ps (p, p, _MM_SHUFFLE (1, 1, 1, 1))); }

    // l[i] + (l[i + 1] - l[i]) x f and the same of r, from one 8-byte read of each channel.
    inline Pair InterpolatePair (const float* l, const float* r, int32_t i, float f) noexcept
    {
        const __m128 both = _mm_unpacklo_ps (_mm_loadl_pi (_mm_setzero_ps(), reinterpret_cast<const __m64*> (l + i)),
                                             _mm_loadl_pi (_mm_setzero_ps(), reinterpret_cast<const __m64*> (r + i)));
        const __m128 next = _mm_movehl_ps (both, both);
        return _mm_add_ps (both, _mm_mul_ps (_mm_sub_ps (next, both), _mm_set1_ps (f)));
    }

    // (value x pan) x gain, per channel.
    inline Pair PanAndGain (Pair value, Pair pan, Pair gain) noexcept { return _mm_mul_ps (_mm_mul_ps (value, pan), gain); }
    inline Pair Broadcast (float x) noexcept { return _mm_set1_ps (x); }

    inline void AddInto (float* sums, Pair value) noexcept
    {
        __m64* const at = reinterpret_cast<__m64*> (sums);
        _mm_storel_pi (at, _mm_add_ps (_mm_loadl_pi (_mm_setzero_ps(), at), value));
    }
#else
    struct Pair { float left, right; };

    inline Pair MakePair (float left, float right) noexcept { return { left, right }; }
    inline float LeftOf (Pair p) noexcept { return p.left; }
    inline float RightOf (Pair p) noexcept { return p.right; }

    inline Pair InterpolatePair (const float* l, const float* r, int32_t i, float f) noexcept
    {
        return { l[i] + (l[i + 1] - l[i]) * f, r[i] + (r[i + 1] - r[i]) * f };
    }

    inline Pair PanAndGain (Pair value, Pair pan, Pair gain) noexcept
    {
        return { value.left * pan.left * gain.left, value.right * pan.right * gain.right };
    }
    inline Pair Broadcast (float x) noexcept { return { x, x }; }

    inline void AddInto (float* sums, Pair value) noexcept
    {
        sums[0] += value.left;
        sums[1] += value.right;
    }
#endif

    // Which states a filter's outputs name, as selectOutputs left them.
    enum class FilterOutput { low, band, high, input, other };

    FilterOutput OutputOf (const StereoSVF12& f) noexcept
    {
        if (f.outLeft == &f.lowLeft && f.outRight == &f.lowRight)
            return FilterOutput::low;
        if (f.outLeft == &f.bandLeft && f.outRight == &f.bandRight)
            return FilterOutput::band;
        if (f.outLeft == &f.highLeft && f.outRight == &f.highRight)
            return FilterOutput::high;
        if (f.outLeft == &f.inLeft && f.outRight == &f.inRight)
            return FilterOutput::input;
        return FilterOutput::other;
    }

    // The filter's step with its states held by value: StereoSVF12::CalcStereo and CalcMono
    // written out so that the states stay in registers across the stretch.
    struct LocalFilter
    {
        explicit LocalFilter (const StereoSVF12& f) noexcept
            : cutoff (f.cutoff), damping (f.damping), inputGain (f.inputGain),
              inLeft (f.inLeft), lowLeft (f.lowLeft), bandLeft (f.bandLeft), highLeft (f.highLeft),
              inRight (f.inRight), lowRight (f.lowRight), bandRight (f.bandRight), highRight (f.highRight)
        {
        }

        void StoreInto (StereoSVF12& f) const noexcept
        {
            f.inLeft = inLeft;
            f.lowLeft = lowLeft;
            f.bandLeft = bandLeft;
            f.highLeft = highLeft;
            f.inRight = inRight;
            f.lowRight = lowRight;
            f.bandRight = bandRight;
            f.highRight = highRight;
        }

        void Step (float& left, float& right, bool mono, FilterOutput output) noexcept
        {
            inLeft = left;
            inRight = right;

            lowLeft += cutoff * bandLeft;
            highLeft = inputGain * inLeft - lowLeft - damping * bandLeft;
            bandLeft += cutoff * highLeft;

            if (mono)
            {
                lowRight = lowLeft;
                bandRight = bandLeft;
                highRight = highLeft;
            }
            else
            {
                lowRight += cutoff * bandRight;
                highRight = inputGain * inRight - lowRight - damping * bandRight;
                bandRight += cutoff * highRight;
            }

            switch (output)
            {
                case FilterOutput::low:  left = lowLeft;  right = lowRight;  break;
                case FilterOutput::band: left = bandLeft; right = bandRight; break;
                case FilterOutput::high: left = highLeft; right = highRight; break;
                default:                 left = inLeft;   right = inRight;   break;
            }
        }

        float cutoff; // the control tick moves it
        const float damping, inputGain;
        float inLeft, lowLeft, bandLeft, highLeft;
        float inRight, lowRight, bandRight, highRight;
    };
}

namespace
{
    // How many of the positions x, x + step, x + 2 step, ... (each formed by adding step to
    // the one before, as the render does) are certainly below bound, counted from x itself.
    // Each addition rounds by at most half a unit in the last place; below 2^31 and over at
    // most maxRun additions that stays far below one step of at least minStep, so leaving
    // out the last two steps before bound is safe. 0 whenever that reasoning does not hold
    // (negative or huge positions, steps too small or not a number): the caller then takes
    // the checked path for the sample.
    constexpr int32_t maxRun = 4096;
    constexpr double minStep = 1.0 / 128.0;
    constexpr double largestPosition = 2147483648.0; // 2^31

    int32_t StepsBelow (double x, double bound, double step) noexcept
    {
        if (! (step >= minStep && step < largestPosition) || ! (x >= 0.0))
            return 0;
        if (! (bound <= largestPosition))
        {
            if (bound != bound) // no bound at all (a sample that does not loop)
                return maxRun;
            bound = largestPosition;
        }
        if (! (x < bound))
            return 0;
        const double q = (bound - x) / step;
        if (q >= static_cast<double> (maxRun) + 1.0)
            return maxRun;
        return std::max (static_cast<int32_t> (q) - 1, 0);
    }
}

template <Nyx_Voice::BlockRead read, bool filtered>
void Nyx_Voice::RenderBlock (float* sums, int32_t numSamples, const ControlTicks& ticks) noexcept
{
    constexpr bool chunked = read == BlockRead::monoChunk || read == BlockRead::stereoChunk;
    constexpr bool stereo = read == BlockRead::stereoChunk || read == BlockRead::stereoSample;

    // Fixed for the stretch: nothing but this voice runs in it, and the record, zone, gains
    // and filter settings change only outside it. The increment, the amplitude modulation
    // and the cutoff change only at the control ticks, which take them up again.
    const double lastFrame = static_cast<double> (record->frames - 1);
    // A loop end that no position reaches (not a number) when the record does not loop, and
    // a limit that every position fails once the amplitude envelope has ended: one
    // comparison each instead of two tests per sample.
    const double loopEnd = record->loopLength > 0 ? static_cast<double> (record->loopEnd)
                                                  : std::numeric_limits<double>::quiet_NaN();
    const auto limitFor = [lastFrame] (bool ampIdle) { return ampIdle ? -std::numeric_limits<double>::infinity() : lastFrame; };
    double limit = limitFor (ampEnv.stage == CAHDSRenv::idle);
    double step = increment;
    const Pair pan = MakePair (gainLeft, gainRight);
    float modulation = ampMod;
    const int32_t divider = envelopeDivider;
    const int32_t chunkFrames = chunked ? buffers->frameCount : 0;
    const int64_t lastWholeFrame = static_cast<int64_t> (chunkFrames) - 1;
    const bool monoFilter = filter.process == &StereoSVF12::CalcMono;
    const FilterOutput filterOutput = OutputOf (filter);
    // Without an envelope the filter envelope's tick gives its scale and changes nothing.
    const bool filterEnvFixed = filterEnv.mode == CAHDSRenv::noEnvelopeMode;

    double pos = position;
    double chunkPos = chunkPosition;
    // Samples to the next envelope tick: ProcessSample's ++counter >= divider, counted down.
    int32_t untilTick = divider - envelopeCounter;
    float gain = amp;
    Pair gainPair = Broadcast (gain);
    LocalFilter local (filter);

    const float* dataLeft = nullptr;
    const float* dataRight = nullptr;
    const auto pointAtSource = [&]
    {
        if constexpr (chunked)
        {
            dataLeft = playLeft;
            dataRight = playRight;
        }
        else
        {
            dataLeft = buffers->channel1.data();
            dataRight = stereo ? buffers->channel2.data() : nullptr;
        }
    };
    pointAtSource();

    // The envelope tick of ProcessSample, at the samples where the counter runs out.
    const auto tickEnvelopes = [&]
    {
        untilTick = divider;
        gain = ampEnv.tick() * modulation;
        gainPair = Broadcast (gain);
        filterEnvOut = filterEnvFixed ? filterEnv.scale : filterEnv.tick();
        limit = limitFor (ampEnv.stage == CAHDSRenv::idle);
    };

    // The read at position p of a whole part known to lie below the last frame held (or below
    // the chunk's last frame): no turn, no guard, nothing not loaded.
    const auto plainRead = [&] (double p) noexcept
    {
        const auto i = static_cast<int32_t> (p);
        const auto f = static_cast<float> (p - i);
        if constexpr (stereo)
        {
            return InterpolatePair (dataLeft, dataRight, i, f);
        }
        else
        {
            const float a = dataLeft[i];
            return Broadcast (a + (dataLeft[i + 1] - a) * f);
        }
    };

    Pair last = Broadcast (0.0f);

#if defined(__SSE2__)
    // Unfiltered reads go two samples at a time, each lane doing exactly the operations of
    // the one-sample step: samples j and j + 1 at the current gain, no checks.
    constexpr bool pairwise = ! filtered;
    double& readPos = chunked ? chunkPos : pos;
    const __m128 pan4 = _mm_movelh_ps (pan, pan);
    const __m128 panByChannel = _mm_unpacklo_ps (pan, pan); // [left, left, right, right]
    // Samples j and j + 1 read at the positions in both's low and high lane.
    const auto readPair = [&] (int32_t j, __m128d both) __attribute__ ((always_inline))
    {
        const __m128i whole = _mm_cvttpd_epi32 (both);
        const __m128 f = _mm_cvtpd_ps (_mm_sub_pd (both, _mm_cvtepi32_pd (whole)));
        // A run's positions are not negative, so the whole parts index as unsigned values,
        // without a sign extension each.
        const auto i0 = static_cast<uint32_t> (_mm_cvtsi128_si32 (whole));
        const auto i1 = static_cast<uint32_t> (_mm_cvtsi128_si32 (_mm_shuffle_epi32 (whole, _MM_SHUFFLE (1, 1, 1, 1))));
        const auto two = [] (const float* at) { return _mm_loadl_pi (_mm_setzero_ps(), reinterpret_cast<const __m64*> (at)); };

        __m128 out;
        if constexpr (stereo)
        {
            // Each channel's two frames of both samples in one register, [c i0, c i0+1, c i1,
            // c i1+1]; the samples then go by channel, [l0, l1, r0, r1], and are put back in
            // the sums' order [l0, r0, l1, r1] once panned and scaled.
            const auto four = [&] (const float* at) { return _mm_loadh_pi (two (at + i0), reinterpret_cast<const __m64*> (at + i1)); };
            const __m128 l = four (dataLeft), r = four (dataRight);
            const __m128 now = _mm_shuffle_ps (l, r, _MM_SHUFFLE (2, 0, 2, 0));
            const __m128 next = _mm_shuffle_ps (l, r, _MM_SHUFFLE (3, 1, 3, 1));
            const __m128 value = _mm_add_ps (now, _mm_mul_ps (_mm_sub_ps (next, now), _mm_movelh_ps (f, f)));
            const __m128 byChannel = _mm_mul_ps (_mm_mul_ps (value, panByChannel), _mm_movelh_ps (gainPair, gainPair));
            out = _mm_shuffle_ps (byChannel, byChannel, _MM_SHUFFLE (3, 1, 2, 0));
        }
        else
        {
            // [d i0, d i1, d i0+1, d i1+1]: one value per sample, then each on both sides.
            const __m128 x = _mm_unpacklo_ps (two (dataLeft + i0), two (dataLeft + i1));
            const __m128 y = _mm_add_ps (x, _mm_mul_ps (_mm_sub_ps (_mm_movehl_ps (x, x), x), f));
            out = _mm_mul_ps (_mm_mul_ps (_mm_unpacklo_ps (y, y), pan4), _mm_movelh_ps (gainPair, gainPair));
        }

        float* const at = sums + 2 * j;
        _mm_storeu_ps (at, _mm_add_ps (_mm_loadu_ps (at), out));
        last = _mm_movehl_ps (out, out);
    };
    const auto renderPair = [&] (int32_t j) __attribute__ ((always_inline))
    {
        const double r0 = readPos;
        const double r1 = r0 + step;
        readPos = r1 + step;
        if constexpr (chunked)
        {
            pos += step;
            pos += step;
        }
        readPair (j, _mm_unpacklo_pd (_mm_set_sd (r0), _mm_set_sd (r1)));
    };

    // The loops of whole periods below keep a chunked read's two positions in one register,
    // pos in the low lane and chunkPos in the high: each sample's two additions of step are
    // one packed addition, the same operation lane by lane.
    __m128d positions = _mm_setzero_pd();
    const auto beginPeriods = [&]
    {
        if constexpr (chunked)
            positions = _mm_set_pd (chunkPos, pos);
    };
    const auto endPeriods = [&]
    {
        if constexpr (chunked)
        {
            pos = _mm_cvtsd_f64 (positions);
            chunkPos = _mm_cvtsd_f64 (_mm_unpackhi_pd (positions, positions));
        }
    };
    // The four samples of a period from sample j on.
    const auto renderPeriod = [&] (int32_t j) __attribute__ ((always_inline))
    {
        if constexpr (chunked)
        {
            const __m128d steps = _mm_set1_pd (step);
            const __m128d p1 = _mm_add_pd (positions, steps);
            const __m128d p2 = _mm_add_pd (p1, steps);
            const __m128d p3 = _mm_add_pd (p2, steps);
            readPair (j, _mm_unpackhi_pd (positions, p1));
            readPair (j + 2, _mm_unpackhi_pd (p2, p3));
            positions = _mm_add_pd (p3, steps);
        }
        else
        {
            renderPair (j);
            renderPair (j + 2);
        }
    };
#else
    constexpr bool pairwise = false;
    const auto renderPair = [] (int32_t) {};
    const auto beginPeriods = [] {};
    const auto endPeriods = [] {};
    const auto renderPeriod = [] (int32_t) {};
#endif

    // What every read sample goes through, in the stretch and in the checked step alike: the
    // voice's filter, then pan and gain, added into the sums.
    const auto finishSample = [&] (Pair value, int32_t index) __attribute__ ((always_inline))
    {
        if constexpr (filtered)
        {
            float left = LeftOf (value), right = RightOf (value);
            local.Step (left, right, monoFilter, filterOutput);
            value = MakePair (left, right);
        }

        last = PanAndGain (value, pan, gainPair);
        AddInto (sums + 2 * index, last);
    };

    // n samples from sample `from` on at the current gain, with none of the checks: the caller
    // has made sure that none applies.
    const auto renderPlain = [&] (int32_t from, int32_t n) __attribute__ ((always_inline))
    {
        int32_t j = from;
        const int32_t to = from + n;
        if constexpr (pairwise)
            for (; j + 2 <= to; j += 2)
                renderPair (j);
        for (; j < to; ++j)
        {
            Pair value;
            if constexpr (chunked)
            {
                value = plainRead (chunkPos);
                chunkPos += step;
            }
            else
            {
                value = plainRead (pos);
            }
            pos += step;

            finishSample (value, j);
        }
    };

    // The nearer of the last frame and the loop end (the last frame when there is no loop):
    // a run that stops one step short of both is at most as long as one that stops short of
    // the loop end and at the last frame, and a shorter run only leaves samples to the full
    // step, which gives the same.
    const double positionBound = loopEnd < lastFrame ? loopEnd : lastFrame;

    int32_t k = 0;
    bool freed = false;

    // The engine's control tick before sample k, as ProcessSample's voice sees it there: the
    // last sample's output for the level follower, then the new increment, amplitude
    // modulation and cutoff for the samples after it.
    int32_t tick = 0;
    int32_t nextTick = ticks.count > 0 ? ticks.at[0] : numSamples;
    // The samples a run cut short by a control tick was still known to allow: the positions
    // after the tick go on in the same steps while the increment stays, so they still hold.
    int32_t carried = 0;
    const auto takeControlTick = [&]
    {
        if (k > 0)
            lastOutput = LeftOf (last) + RightOf (last);
        ControlStep (ticks.frames[tick]);
        if (! (increment == step))
            carried = 0;
        step = increment;
        modulation = ampMod;
        if constexpr (filtered)
            local.cutoff = filter.cutoff;
        ++tick;
        nextTick = tick < ticks.count ? ticks.at[tick] : numSamples;
    };

    while (k < numSamples)
    {
        if (k == nextTick)
            takeControlTick();

        // A run of samples for which the checks of the full step below are known to pass:
        // the voice sounds on, the read needs no turn, guard or zero, and the loop end is not
        // reached. Only the envelope tick stays; it may end the voice, which ends the run.
        // A run stops at the next control tick.
        int32_t run = 0;
        int32_t allowed = 0;
        if (pos < limit && divider >= 1 && untilTick >= 1)
        {
            if (carried > 0)
            {
                allowed = carried;
            }
            else
            {
                allowed = StepsBelow (pos, positionBound, step) - 1;
                if constexpr (chunked)
                    allowed = std::min (allowed, StepsBelow (chunkPos, static_cast<double> (lastWholeFrame), step));
                else
                    allowed = std::min (allowed, StepsBelow (pos, static_cast<double> (readLimit), step));
            }
            run = std::min (nextTick - k, allowed);
        }
        carried = 0;

        if (run > 0)
        {
            // The samples before the next tick, then from each tick the samples that share
            // its gain. An envelope that ends at a tick still sounds that sample; the next
            // frees the voice (the full step below sees to it).
            const int32_t start = k;
            int32_t end = k + run;
            int32_t length = std::min (end - k, untilTick - 1);
            untilTick -= length;
            for (;;)
            {
                renderPlain (k, length);
                k += length;
                if (k >= end)
                    break;
                tickEnvelopes();
                if (ampEnv.stage == CAHDSRenv::idle)
                    end = k + 1;
                length = std::min (end - k, divider);
                untilTick -= length - 1;

                // Whole periods of four samples while the next one is whole too: each period
                // two pairs, then the next tick.
                // The tick of each: the filter envelope's output was set by the tick above
                // when it has no envelope; the limit matters only once the voice ends; the
                // counter is back where it was after every whole period.
                if constexpr (pairwise)
                {
                    if (length == 4 && end - k >= 8)
                    {
                        const int32_t lastPeriod = end - 8;
                        const auto ended = [&]
                        {
                            untilTick = divider;
                            limit = limitFor (true);
                            end = k + 1;
                            length = 1;
                        };

                        if (ampEnv.mode != CAHDSRenv::noEnvelopeMode && ampEnv.stage == CAHDSRenv::releaseStage)
                        {
                            // Most of a cymbal's life: its release, a tick of CAHDSRenv::tick
                            // written out with the envelope's value in a register.
                            // A loop of its own for a filter envelope that does not move.
                            float value = ampEnv.value;
                            const float coefficient = ampEnv.releaseCoefficient, offset = ampEnv.releaseOffset;
                            const float scale = ampEnv.scale;
                            const auto release = [&] (auto fixedFilterEnvelope) __attribute__ ((always_inline))
                            {
                                beginPeriods();
                                while (k <= lastPeriod)
                                {
                                    renderPeriod (k);
                                    k += 4;
                                    value = value * coefficient + offset;
                                    gain = value * scale * modulation;
                                    gainPair = Broadcast (gain);
                                    if constexpr (! decltype (fixedFilterEnvelope)::value)
                                        filterEnvOut = filterEnv.tick();
                                    if (value <= 0.0f)
                                    {
                                        ampEnv.stage = CAHDSRenv::idle;
                                        ended();
                                        break;
                                    }
                                }
                                endPeriods();
                            };
                            if (filterEnvFixed)
                                release (std::true_type {});
                            else
                                release (std::false_type {});
                            ampEnv.value = value;
                        }
                        else
                        {
                            beginPeriods();
                            while (k <= lastPeriod)
                            {
                                renderPeriod (k);
                                k += 4;
                                gain = ampEnv.tick() * modulation;
                                gainPair = Broadcast (gain);
                                if (! filterEnvFixed)
                                    filterEnvOut = filterEnv.tick();
                                if (ampEnv.stage == CAHDSRenv::idle)
                                {
                                    ended();
                                    break;
                                }
                            }
                            endPeriods();
                        }
                    }
                }
            }
            if (k == nextTick)
                carried = allowed - (k - start);
            continue;
        }

        // The full step, with every check of ProcessSample.
        if (! (pos < limit))
        {
            freed = true;
            break;
        }

        if (--untilTick <= 0)
            tickEnvelopes();

        Pair value;
        if constexpr (chunked)
        {
            // Away from the chunk's end (a whole part below its last frame) neither
            // the turn nor the guard can apply. The read position is finite here and at most
            // one increment past the chunk's end, so the conversion is exact.
            const auto whole = static_cast<int64_t> (chunkPos);
            if (whole < lastWholeFrame)
            {
                value = plainRead (chunkPos);
            }
            else
            {
                if (chunkPos >= chunkFrames)
                {
                    chunkPosition = chunkPos;
                    TurnChunk();
                    chunkPos = chunkPosition;
                    pointAtSource();
                }

                const auto i = static_cast<int32_t> (chunkPos);
                const auto f = static_cast<float> (chunkPos - i);
                if constexpr (stereo)
                {
                    float bl, br;
                    if (i + 1 >= chunkFrames)
                    {
                        AdoptGuard();
                        bl = guardLeft;
                        br = guardRight;
                    }
                    else
                    {
                        bl = dataLeft[i + 1];
                        br = dataRight[i + 1];
                    }
                    value = MakePair (dataLeft[i] + (bl - dataLeft[i]) * f, dataRight[i] + (br - dataRight[i]) * f);
                }
                else
                {
                    const float a = dataLeft[i];
                    float b;
                    if (i + 1 >= chunkFrames)
                    {
                        AdoptGuard();
                        b = guardLeft;
                    }
                    else
                    {
                        b = dataLeft[i + 1];
                    }
                    value = Broadcast (a + (b - a) * f);
                }
            }
            chunkPos += step;
        }
        else
        {
            const auto i = static_cast<int32_t> (pos);
            if (i >= readLimit)
                value = Broadcast (0.0f); // not loaded yet
            else
                value = plainRead (pos);
        }
        pos += step;

        if (pos >= loopEnd)
        {
            pos -= record->loopLength;
            if (streaming)
            {
                position = pos;
                chunkPosition = chunkPos;
                RestartStreamAfterLoop();
                chunkPos = chunkPosition;
                pointAtSource();
            }
        }

        finishSample (value, k);
        ++k;
    }

    position = pos;
    if constexpr (chunked)
        chunkPosition = chunkPos;
    envelopeCounter = divider - untilTick;
    amp = gain;
    if (k > 0)
        lastOutput = LeftOf (last) + RightOf (last);
    if constexpr (filtered)
        local.StoreInto (filter);
    if (freed)
        Free();
}

void Nyx_Voice::ProcessBlock (float* sums, int32_t numSamples, const ControlTicks& ticks) noexcept
{
    if (numSamples <= 0 || note < 0)
        return;

    // The filter's kind and outputs are fixed while the voice sounds; only a form the local
    // step knows (all that Start sets up) is written out. Anything else keeps the reference
    // step below.
    const bool filtered = zone->filterType > 0;
    const auto knownFilter = [this]
    {
        return OutputOf (filter) != FilterOutput::other
               && (filter.process == &StereoSVF12::CalcStereo || filter.process == &StereoSVF12::CalcMono);
    };

    if (! filtered || knownFilter())
    {
        // A sample held only in part looks for its completion at every sample, as the
        // streaming thread may publish it at any time: it keeps the reference step until then.
        const bool whole = completion == nullptr;
        if (play == &Nyx_Voice::PlayStereoChunk)
            return filtered ? RenderBlock<BlockRead::stereoChunk, true> (sums, numSamples, ticks)
                            : RenderBlock<BlockRead::stereoChunk, false> (sums, numSamples, ticks);
        if (play == &Nyx_Voice::PlayMonoChunk)
            return filtered ? RenderBlock<BlockRead::monoChunk, true> (sums, numSamples, ticks)
                            : RenderBlock<BlockRead::monoChunk, false> (sums, numSamples, ticks);
        if (play == &Nyx_Voice::PlayStereoSample && whole)
            return filtered ? RenderBlock<BlockRead::stereoSample, true> (sums, numSamples, ticks)
                            : RenderBlock<BlockRead::stereoSample, false> (sums, numSamples, ticks);
        if (play == &Nyx_Voice::PlayMonoSample && whole)
            return filtered ? RenderBlock<BlockRead::monoSample, true> (sums, numSamples, ticks)
                            : RenderBlock<BlockRead::monoSample, false> (sums, numSamples, ticks);
    }

    // The reference step, with the control ticks between its samples.
    int32_t k = 0;
    for (int32_t t = 0; note >= 0; ++t)
    {
        const int32_t end = t < ticks.count ? ticks.at[t] : numSamples;
        for (; k < end && note >= 0; ++k)
            ProcessSample (sums[2 * k], sums[2 * k + 1]);
        if (t >= ticks.count || note < 0)
            break;
        ControlStep (ticks.frames[t]);
    }
}

void Nyx_Voice::ProcessBlock (float* sums, int32_t numSamples) noexcept
{
    ProcessBlock (sums, numSamples, ControlTicks {});
}
