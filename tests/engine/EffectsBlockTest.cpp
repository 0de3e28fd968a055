// The block forms of the master chain against their per-sample forms: the same construction,
// settings, requests and input give the same output and leave the same state. Where a block
// form skips provably silent work, a zero may differ in sign, so those stages compare values
// with ==; the others compare bits.
#include "CLimiter1176.h"
#include "CMasterChain.h"
#include "CMasterLevel.h"
#include "CMutingSystem.h"
#include "CPingPongDelay.h"
#include "CymbalEQClass.h"
#include "FX_Reverb.h"
#include "RandomSource.h"
#include "TimeConstant.h"

#include "support/RealtimeCheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <string>
#include <vector>

#if defined(__SSE2__)
 #include <xmmintrin.h>
#endif

namespace
{
    // The render call flushes denormals; blocks are compared with and without it.
    class DenormalMode
    {
    public:
        // Saves the SSE control word and then sets or clears its flush-to-zero (0x8000) and
        // denormals-are-zero (0x0040) bits together. Without SSE2 the flag is ignored, so a
        // flushed case runs like an unflushed one.
        explicit DenormalMode (bool flush)
        {
#if defined(__SSE2__)
            saved = _mm_getcsr();
            _mm_setcsr (flush ? (saved | 0x8040u) : (saved & ~0x8040u));
#else
            (void) flush;
#endif
        }
        // Puts back the control word saved on entry. The mode therefore ends with the case, even
        // when an ASSERT returns from the helper early.
        ~DenormalMode()
        {
#if defined(__SSE2__)
            _mm_setcsr (saved);
#endif
        }
        // Copying is deleted, so exactly one object owns the saved word and restores it once.
        DenormalMode (const DenormalMode&) = delete;
        DenormalMode& operator= (const DenormalMode&) = delete;

    private:
        // Stays 0 and unused in builds without SSE2.
        unsigned saved = 0;
    };

    // Divides next() by RandomSource::maxValue, so the result lies in [0, 1] whenever next() stays
    // within that bound.
    float unit (RandomSource& r) { return static_cast<float> (r.next()) / static_cast<float> (RandomSource::maxValue); }
    // Maps unit() to [-1, 1].
    float noise (RandomSource& r) { return unit (r) * 2.0f - 1.0f; }
    // True for about percent out of 100 draws, judged on next() % 100.
    bool chance (RandomSource& r, int percent) { return r.next() % 100 < percent; }

    // Silence into the fresh stage, sound, a long silence, short sound, another silence,
    // sound again. The silences are exact zeros of both signs; the sound has a random level,
    // in one part down in the denormal range.
    std::vector<float> testSignal (RandomSource& r, float rate)
    {
        // Lengths in seconds. Even parts (0, 2, 4) are silent and odd parts are sound. At 44100 Hz
        // the long silence of 1.6 s becomes 70560 samples.
        const float lengths[] = { 0.1f, 0.25f, 1.6f, 0.05f, 1.1f, 0.15f };
        std::vector<float> x;
        for (int part = 0; part < 6; ++part)
        {
            // Truncated to whole samples, so the total length is rarely a multiple of any block
            // length.
            const int count = static_cast<int> (lengths[part] * rate);
            // Sound parts get a level of 10^(-3u), which lies between 0.001 and 1. The last part
            // instead uses 1e-39, which is below the smallest normal float and so exercises the
            // denormal path.
            const float amplitude = part == 5 ? 1e-39f : std::pow (10.0f, -3.0f * unit (r));
            for (int i = 0; i < count; ++i)
                x.push_back (part % 2 == 0 ? (chance (r, 10) ? -0.0f : 0.0f) : noise (r) * amplitude);
        }
        // A closing tenth of a second of half-scale noise, so the signal ends with normal sound
        // rather than silence or denormals.
        for (int i = 0; i < static_cast<int> (0.1f * rate); ++i)
            x.push_back (noise (r) * 0.5f);
        return x;
    }

    // Where the driver is: settings and requests change between blocks, on average once in
    // a given number of samples whatever the block length.
    struct Moment
    {
        // True only for the block that starts at sample 0.
        bool first;
        // The block length, which happens() compares against.
        int block;
    };

    // Never fires on the first block. Otherwise it fires when next() % meanSamples falls below the
    // block length, which has a probability of about block/meanSamples. For example, blocks of
    // 1000 with a mean of 5000 give a 20% chance per block, which is one change per 5000 samples
    // on average.
    bool happens (RandomSource& r, const Moment& m, int meanSamples)
    {
        return ! m.first && r.next() % meanSamples < m.block;
    }

    struct Case
    {
        // Sample rate handed to both stage constructors.
        float rate;
        int block;
        // Whether DenormalMode sets the flush bits for this case.
        bool flushDenormals;
    };

    // Every rate meets every block length; denormals are flushed in every other case. A stage
    // whose block form treats its first or last samples apart adds the lengths that reach
    // those paths alone.
    std::vector<Case> cases (std::initializer_list<int> extraBlocks = {})
    {
        // 1 reproduces per-sample stepping, 7 is odd and not a power of two, and 1000 is the
        // largest length. Extra lengths are appended after these.
        std::vector<int> blocks { 1, 7, 64, 256, 1000 };
        blocks.insert (blocks.end(), extraBlocks.begin(), extraBlocks.end());
        std::vector<Case> all;
        for (float rate : { 44100.0f, 48000.0f, 96000.0f })
            for (int block : blocks)
                all.push_back ({ rate, block, all.size() % 2 == 1 });
        return all;
    }

    // Text for SCOPED_TRACE, so a failure names its rate, block length and flush mode.
    std::string describe (const Case& c)
    {
        return "rate " + std::to_string (static_cast<int> (c.rate)) + ", block " + std::to_string (c.block)
             + (c.flushDenormals ? ", denormals flushed" : "");
    }

    ::testing::AssertionResult sameBits (const float* expected, const float* actual, int n)
    {
        // memcmp per sample, so +0 and -0 differ while NaNs with identical bits match. Only the
        // first mismatch is reported.
        for (int i = 0; i < n; ++i)
            if (std::memcmp (expected + i, actual + i, sizeof (float)) != 0)
                return ::testing::AssertionFailure() << "sample " << i << ": " << expected[i] << " vs " << actual[i];
        return ::testing::AssertionSuccess();
    }

    // Equal values: a skipped silent stretch may leave +0 where the per-sample form gives -0.
    ::testing::AssertionResult sameValues (const float* expected, const float* actual, int n)
    {
        // A sample passes if the values compare equal (so +0 matches -0) or if the bits are
        // identical (so an identical NaN, which never compares equal, still passes).
        for (int i = 0; i < n; ++i)
            if (! (expected[i] == actual[i]) && std::memcmp (expected + i, actual + i, sizeof (float)) != 0)
                return ::testing::AssertionFailure() << "sample " << i << ": " << expected[i] << " vs " << actual[i];
        return ::testing::AssertionSuccess();
    }

    ::testing::AssertionResult sameLine (const CDelayLine& expected, const CDelayLine& actual)
    {
        // Length and write position are checked first. That way the buffer comparison reads the
        // same number of entries from both lines.
        if (expected.length != actual.length || expected.writeIndex != actual.writeIndex)
            return ::testing::AssertionFailure() << "length or write position differs";
        return sameValues (expected.buffer.data(), actual.buffer.data(), expected.length);
    }

    // Runs the reference and the block form of one stage over the test signal in blocks of
    // `c.block`, with the stage's settings and requests changed between blocks, compares
    // every block's output and the final state, then lets both run on per sample (the block
    // form's object included) to compare the continuation.
    template <typename Stage>
    void compareBlockWithSamples (const Case& c, uint64_t seed)
    {
        // The trace stays attached to every failure reported below, the continuation included.
        SCOPED_TRACE (describe (c));
        // Set for the whole case and restored by the destructor on any exit.
        DenormalMode denormals (c.flushDenormals);
        // One stream feeds both the signal and the changes. Each change is drawn once and written
        // to both objects, so the two runs see identical settings.
        RandomSource random (seed);

        // Two instances built identically: the first always runs per sample and the second runs
        // the block form.
        Stage reference (c.rate), block (c.rate);
        // Four independent signals. Only the equaliser stage reads the cymbal inputs.
        const std::vector<float> inL = testSignal (random, c.rate), inR = testSignal (random, c.rate);
        const std::vector<float> cymL = testSignal (random, c.rate), cymR = testSignal (random, c.rate);

        const int total = static_cast<int> (inL.size());
        // Processing happens in place, on separate copies for each form.
        std::vector<float> refL (inL), refR (inR), blkL (inL), blkR (inR);

        // Whole states (the lines included) are compared every few thousand samples.
        const int stateEvery = std::max (1, 4096 / c.block);
        for (int start = 0, index = 0; start < total; start += c.block, ++index)
        {
            // The final block is shorter whenever the total is not a multiple of the block length.
            const int n = std::min (c.block, total - start);
            // Changes and requests are applied before the block, so both forms start each block
            // from the same settings.
            Stage::betweenBlocks (reference, block, random, Moment { start == 0, c.block });
            reference.runSamples (refL.data() + start, refR.data() + start, cymL.data() + start, cymR.data() + start, n);
            block.runBlock (blkL.data() + start, blkR.data() + start, cymL.data() + start, cymR.data() + start, n);
            // ASSERT ends the case at the first differing block, before later blocks can pile up
            // follow-on mismatches.
            ASSERT_TRUE (Stage::compare (refL.data() + start, blkL.data() + start, n)) << "left, block at " << start;
            ASSERT_TRUE (Stage::compare (refR.data() + start, blkR.data() + start, n)) << "right, block at " << start;
            // The final block is always checked, whatever stateEvery is.
            if (index % stateEvery == 0 || start + n == total)
            {
                ASSERT_TRUE (Stage::sameState (reference, block)) << "after the block at " << start;
            }
        }

        // Identical continuation, per sample on both objects.
        std::vector<float> l1 (4096), r1 (4096), cl (4096), cr (4096);
        // Full-scale noise with no silence, so no silent stretch can be skipped during the
        // continuation.
        for (size_t i = 0; i < l1.size(); ++i)
        {
            l1[i] = noise (random);
            r1[i] = noise (random);
            cl[i] = noise (random);
            cr[i] = noise (random);
        }
        // Separate copies give both objects the same input, while the cymbal buffers are shared
        // read-only.
        std::vector<float> l2 (l1), r2 (r1);
        reference.runSamples (l1.data(), r1.data(), cl.data(), cr.data(), 4096);
        // The block form's object now runs per sample. This shows that the state left by the block
        // form carries on exactly, and the comparison here is by bits for every stage.
        block.runSamples (l2.data(), r2.data(), cl.data(), cr.data(), 4096);
        EXPECT_TRUE (sameBits (l1.data(), l2.data(), 4096));
        EXPECT_TRUE (sameBits (r1.data(), r2.data(), 4096));
    }

    // ------------------------------------------------------------------ stages

    struct EqStage
    {
        explicit EqStage (float rate) : eq (rate) {}

        // Settings are always set on the first block, then changed on average once every 5000
        // samples.
        static void betweenBlocks (EqStage& a, EqStage& b, RandomSource& r, const Moment& m)
        {
            if (! m.first && ! happens (r, m, 5000))
                return;
            // In some cases both cutoffs stay 0, which keeps the filters at rest however loud
            // the cymbals are: every silent block is then skipped right after sound.
            if (m.first)
                a.atRest = chance (r, 50);
            const float hi = a.atRest ? 0.0f : unit (r), mid = a.atRest ? 0.0f : unit (r);
            const float gain = unit (r), volume = unit (r);
            for (CymbalEQClass* eq : { &a.eq, &b.eq })
            {
                // Each cutoff is a unit draw scaled by the filter's own freqScale and quarterRate.
                // The high-pass additionally takes a quarter of that range.
                eq->hiPass.cutoff = hi * 0.25f * eq->hiPass.freqScale * eq->hiPass.quarterRate;
                eq->midBand.cutoff = mid * eq->midBand.freqScale * eq->midBand.quarterRate;
                // The level is 4g² - 1, which lies in [-1, 3]. For example, g = 0.5 gives 0.
                eq->midBand.level = gain * gain * 4.0f - 1.0f;
                // The volume lies in [0, 2].
                eq->volume = 2.0f * volume;
            }
        }

        void runSamples (float* l, float* r, const float* cl, const float* cr, int n)
        {
            for (int i = 0; i < n; ++i)
                eq.ProcessSample (l[i], r[i], cl[i], cr[i]);
        }
        void runBlock (float* l, float* r, const float* cl, const float* cr, int n) { eq.ProcessBlock (l, r, cl, cr, n); }

        // Compared by value, since the block form may skip silent work and leave +0 where the
        // per-sample form leaves -0.
        static ::testing::AssertionResult compare (const float* a, const float* b, int n) { return sameValues (a, b, n); }

        // Compares the four state values of each channel of one filter, eight in total.
        static bool sameFilter (const CymbalEQClass::Filter& a, const CymbalEQClass::Filter& b)
        {
            const float sa[] = { a.inLeft, a.lowLeft, a.bandLeft, a.highLeft, a.inRight, a.lowRight, a.bandRight, a.highRight };
            const float sb[] = { b.inLeft, b.lowLeft, b.bandLeft, b.highLeft, b.inRight, b.lowRight, b.bandRight, b.highRight };
            return sameValues (sa, sb, 8);
        }
        static bool sameState (const EqStage& a, const EqStage& b)
        {
            // Only the filter memories are compared; the settings are written identically to both
            // objects anyway.
            return sameFilter (a.eq.midBand, b.eq.midBand) && sameFilter (a.eq.hiPass, b.eq.hiPass);
        }

        CymbalEQClass eq;
        bool atRest = false;
    };

    struct LimiterStage
    {
        explicit LimiterStage (float rate) : limiter (rate) {}

        static void betweenBlocks (LimiterStage& a, LimiterStage& b, RandomSource& r, const Moment& m)
        {
            if (! m.first && ! happens (r, m, 5000))
                return;
            // Half the draws put the release at its lower end. The attack argument lies in [5,
            // 200] and the release argument in [50, 2000].
            const float in = unit (r), out = unit (r), attack = unit (r), release = chance (r, 50) ? 0.0f : unit (r);
            // Bypassed in about one case in five of each change.
            const bool bypass = chance (r, 20);
            for (CLimiter1176* limiter : { &a.limiter, &b.limiter })
            {
                limiter->inputGain = 2.0f * in;
                limiter->outputGain = 2.0f * out;
                limiter->follower.attackCoef = timeConstantCoefficient (attack * 195.0f + 5.0f, limiter->follower.rate);
                limiter->follower.releaseCoef = timeConstantCoefficient (release * 1950.0f + 50.0f, limiter->follower.rate);
                limiter->bypass = bypass;
            }
        }

        // As the render call drives it: the caller checks the bypass.
        void runSamples (float* l, float* r, const float*, const float*, int n)
        {
            // Bypass only changes between blocks, so checking it per sample gives the same result
            // as the block form's single check.
            for (int i = 0; i < n; ++i)
                if (! limiter.bypass)
                    limiter.ProcessSample (l[i], r[i]);
        }
        void runBlock (float* l, float* r, const float*, const float*, int n)
        {
            if (! limiter.bypass)
                limiter.ProcessBlock (l, r, n);
        }

        // The limiter's block form must match bit for bit.
        static ::testing::AssertionResult compare (const float* a, const float* b, int n) { return sameBits (a, b, n); }
        static bool sameState (const LimiterStage& a, const LimiterStage& b)
        {
            // Only the envelope follower's level carries state between blocks here, and it is
            // compared bit for bit.
            return sameBits (&a.limiter.follower.envelope, &b.limiter.follower.envelope, 1);
        }

        CLimiter1176 limiter;
    };

    struct DelayStage
    {
        explicit DelayStage (float rate) : delay (rate) {}

        static void betweenBlocks (DelayStage& a, DelayStage& b, RandomSource& r, const Moment& m)
        {
            if (m.first || happens (r, m, 5000))
            {
                // Some times of a few samples only, where a sample reads what one just before
                // it wrote.
                const float shortTime = static_cast<float> (r.next() % 7) / static_cast<float> (a.delay.lineLeft.length);
                const float level = unit (r), time = chance (r, 40) ? shortTime : unit (r);
                // A feedback of 0 and a spread of 1 each come up about 30% of the time.
                const float feedback = chance (r, 30) ? 0.0f : unit (r), spread = chance (r, 30) ? 1.0f : unit (r);
                for (CPingPongDelay* d : { &a.delay, &b.delay })
                {
                    // The level is squared and the feedback is capped at 0.95.
                    d->level = level * level;
                    d->time = time;
                    d->feedback = feedback * 0.95f;
                    d->spread = spread;
                }
            }
            // A direct clear on both objects, on average once per 20000 samples.
            if (happens (r, m, 20000))
            {
                a.delay.Clear();
                b.delay.Clear();
            }
            if (happens (r, m, 20000))
            {
                a.delay.requestClear();
                b.delay.requestClear();
            }
            // Called at every boundary, so a request made just above is carried out before the
            // coming block.
            a.delay.applyPendingRequests();
            b.delay.applyPendingRequests();
        }

        void runSamples (float* l, float* r, const float*, const float*, int n)
        {
            for (int i = 0; i < n; ++i)
                delay.ProcessSample (l[i], r[i]);
        }
        void runBlock (float* l, float* r, const float*, const float*, int n) { delay.ProcessBlock (l, r, n); }

        static ::testing::AssertionResult compare (const float* a, const float* b, int n) { return sameValues (a, b, n); }
        static bool sameState (const DelayStage& a, const DelayStage& b)
        {
            // Last outputs and the two smoothed values, compared by value, then both delay lines
            // in full.
            const float sa[] = { a.delay.outLeft, a.delay.outRight, a.delay.smoothedTime, a.delay.smoothedLevel };
            const float sb[] = { b.delay.outLeft, b.delay.outRight, b.delay.smoothedTime, b.delay.smoothedLevel };
            return sameValues (sa, sb, 4) && sameLine (a.delay.lineLeft, b.delay.lineLeft)
                && sameLine (a.delay.lineRight, b.delay.lineRight);
        }

        CPingPongDelay delay;
    };

    struct ReverbStage
    {
        explicit ReverbStage (float rate) : reverb (rate) {}

        static void betweenBlocks (ReverbStage& a, ReverbStage& b, RandomSource& r, const Moment& m)
        {
            if (m.first || happens (r, m, 5000))
            {
                // The decay is 0 about 30% of the time and at most 0.85. The damp and undamp
                // values sum to 1.
                const float level = unit (r), decay = chance (r, 30) ? 0.0f : unit (r), damp = unit (r);
                for (FX_Reverb* v : { &a.reverb, &b.reverb })
                {
                    v->level = level * level;
                    v->decay = decay * 0.85f;
                    v->dampLeft = v->dampRight = damp;
                    v->undampLeft = v->undampRight = 1.0f - damp;
                }
            }
            // Requests made at the last block start are carried out at this one.
            if (a.requested)
                a.requested = false;
            else
                for (FX_Reverb* v : { &a.reverb, &b.reverb })
                    v->applyPendingRequests();

            // A resize, a clear made directly or requested.
            const int event = happens (r, m, 2500) ? r.next() % 3 : -1;
            // Reassigned at every boundary, so it holds only when this boundary made a request.
            a.requested = event == 2;
            // The size lies in [0.5, 1.5]. It is drawn at every boundary but only used on a
            // resize.
            const float size = unit (r) + 0.5f;
            for (FX_Reverb* v : { &a.reverb, &b.reverb })
            {
                if (event == 0)
                    v->MakeRevBuffers (size);
                else if (event == 1)
                    v->Reset();
                else if (event == 2)
                    v->requestClear();
            }
        }

        void runSamples (float* l, float* r, const float*, const float*, int n)
        {
            for (int i = 0; i < n; ++i)
                reverb.ProcessSample (l[i], r[i]);
        }
        void runBlock (float* l, float* r, const float*, const float*, int n) { reverb.ProcessBlock (l, r, n); }

        static ::testing::AssertionResult compare (const float* a, const float* b, int n) { return sameValues (a, b, n); }
        static bool sameState (const ReverbStage& a, const ReverbStage& b)
        {
            const FX_Reverb& x = a.reverb;
            const FX_Reverb& y = b.reverb;
            // Damping states are compared by value, then all ten lines are compared by length,
            // write position and contents.
            return x.dampLeftState == y.dampLeftState && x.dampRightState == y.dampRightState
                && sameLine (x.diffuser1, y.diffuser1) && sameLine (x.diffuser2, y.diffuser2)
                && sameLine (x.diffuser3, y.diffuser3) && sameLine (x.diffuser4, y.diffuser4)
                && sameLine (x.leftAllpass1, y.leftAllpass1) && sameLine (x.leftAllpass2, y.leftAllpass2)
                && sameLine (x.rightAllpass1, y.rightAllpass1) && sameLine (x.rightAllpass2, y.rightAllpass2)
                && sameLine (x.leftDelay, y.leftDelay) && sameLine (x.rightDelay, y.rightDelay);
        }

        FX_Reverb reverb;
        // Read and written only on the reference object.
        bool requested = false;
    };

    struct MasterLevelStage
    {
        explicit MasterLevelStage (float rate) : level (rate) {}

        static void betweenBlocks (MasterLevelStage& a, MasterLevelStage& b, RandomSource& r, const Moment& m)
        {
            // A new target on the first block, then on average once per 10000 samples.
            if (! m.first && ! happens (r, m, 10000))
                return;
            // A target of 0 comes up about 20% of the time.
            const float target = chance (r, 20) ? 0.0f : unit (r);
            a.level.target = b.level.target = target;
        }

        void runSamples (float* l, float* r, const float*, const float*, int n)
        {
            for (int i = 0; i < n; ++i)
                level.ProcessSample (l[i], r[i]);
        }
        void runBlock (float* l, float* r, const float*, const float*, int n) { level.ProcessBlock (l, r, n); }

        static ::testing::AssertionResult compare (const float* a, const float* b, int n) { return sameBits (a, b, n); }
        static bool sameState (const MasterLevelStage& a, const MasterLevelStage& b)
        {
            // Gain, peak and meter level are compared bit for bit. The meter is read through
            // load().
            const float sa[] = { a.level.gain, a.level.peak, a.level.meterLevel.load() };
            const float sb[] = { b.level.gain, b.level.peak, b.level.meterLevel.load() };
            return sameBits (sa, sb, 3);
        }

        CMasterLevel level;
    };

    // The muting system as the render call drives it: PrepareBlock, then the block form when
    // nothing is queued and the per-sample form otherwise. Each change records when it ran.
    struct MutingStage
    {
        explicit MutingStage (float rate) : muting (rate) {}

        // Logs the sample count together with the request's index. The index is below 1000, so the
        // two stay apart: sample 5000 with index 42 gives 5000042. Values up to about 154 million
        // stay well within int.
        static void record (void* context, int index, float)
        {
            auto* self = static_cast<MutingStage*> (context);
            self->runs.push_back (self->samplesDone * 1000 + index);
        }

        static void betweenBlocks (MutingStage& a, MutingStage& b, RandomSource& r, const Moment& m)
        {
            // Never on the first block. Otherwise a request is made on average once per 10000
            // samples.
            if (! happens (r, m, 10000))
                return;
            // The same index goes to both objects, but each request carries its own object as
            // context, so each logs into its own runs.
            const int index = r.next() % 1000;
            for (MutingStage* s : { &a, &b })
                s->muting.MuteQ ({ &MutingStage::record, s, index, 0.0f });
        }

        void runSamples (float* l, float* r, const float*, const float*, int n)
        {
            // The count advances after each sample, so a callback fired during sample i logs the
            // samples done before it.
            for (int i = 0; i < n; ++i, ++samplesDone)
                muting.ProcessSample (l[i], r[i]);
        }
        void runBlock (float* l, float* r, const float* cl, const float* cr, int n)
        {
            // When PrepareBlock refuses, the block falls back to per-sample processing, as the
            // render call does. The block form therefore only runs while nothing is queued.
            if (muting.PrepareBlock())
            {
                muting.ProcessBlock (l, r, n);
                samplesDone += n;
            }
            else
            {
                runSamples (l, r, cl, cr, n);
            }
        }

        static ::testing::AssertionResult compare (const float* a, const float* b, int n) { return sameBits (a, b, n); }
        static bool sameState (const MutingStage& a, const MutingStage& b)
        {
            // Besides gain, state and countdown, the logs must match, which means every change ran
            // at the same sample with the same index.
            return a.muting.gain == b.muting.gain && a.muting.state == b.muting.state
                && a.muting.countdown == b.muting.countdown && a.runs == b.runs;
        }

        CMutingSystem muting;
        // One entry per callback, in the order the callbacks fired.
        std::vector<int> runs;
        // Sample position used by record().
        int samplesDone = 0;
    };

    // The forms the master chain runs while a muting change is queued: bit for bit what one
    // sample at a time gives, the signs of zeros included (the silences of the test signal
    // are zeros of both signs).
    struct EqAsSamplesStage : EqStage
    {
        using EqStage::EqStage;
        // These hide the base's runBlock and compare rather than override them. The template calls
        // them through the derived type, so these versions are used, while betweenBlocks and
        // sameState come from the base.
        void runBlock (float* l, float* r, const float* cl, const float* cr, int n) { eq.ProcessBlockAsSamples (l, r, cl, cr, n); }
        static ::testing::AssertionResult compare (const float* a, const float* b, int n) { return sameBits (a, b, n); }
    };

    struct DelayAsSamplesStage : DelayStage
    {
        using DelayStage::DelayStage;
        void runBlock (float* l, float* r, const float*, const float*, int n) { delay.ProcessBlockAsSamples (l, r, n); }
        static ::testing::AssertionResult compare (const float* a, const float* b, int n) { return sameBits (a, b, n); }
    };

    struct ReverbAsSamplesStage : ReverbStage
    {
        using ReverbStage::ReverbStage;
        void runBlock (float* l, float* r, const float*, const float*, int n) { reverb.ProcessBlockAsSamples (l, r, n); }
        static ::testing::AssertionResult compare (const float* a, const float* b, int n) { return sameBits (a, b, n); }
    };

    template <typename Stage>
    void compareAllCases (std::initializer_list<int> extraBlocks = {})
    {
        // Each case gets its own seed (1, 2, 3, ...), so a failing case replays the same way on
        // every run.
        uint64_t seed = 1;
        for (const Case& c : cases (extraBlocks))
        {
            compareBlockWithSamples<Stage> (c, seed++);
            // An ASSERT inside the helper returns only from the helper, so the loop stops here at
            // the first case that failed.
            if (::testing::Test::HasFatalFailure())
                return;
        }
    }
}

// The equaliser's high-pass runs two samples behind its mid band: blocks of two and three
// samples reach its first and last steps alone.
TEST (EffectsBlock, CymbalEqualiserMatchesPerSample) { compareAllCases<EqStage> ({ 2, 3 }); }
// Plain lengths only, since the limiter's block form has no separate first or last steps to reach.
TEST (EffectsBlock, LimiterMatchesPerSample) { compareAllCases<LimiterStage>(); }
TEST (EffectsBlock, PingPongDelayMatchesPerSample) { compareAllCases<DelayStage>(); }
TEST (EffectsBlock, ReverbMatchesPerSample) { compareAllCases<ReverbStage>(); }
TEST (EffectsBlock, MasterLevelMatchesPerSample) { compareAllCases<MasterLevelStage>(); }
TEST (EffectsBlock, MutingSystemMatchesPerSample) { compareAllCases<MutingStage>(); }

TEST (EffectsBlock, FormsRunWhileAMuteChangeIsQueuedMatchPerSampleDownToTheSignOfZero)
{
    // HasFatalFailure covers the whole test, so after a failure in one call, each later call runs
    // one case and then returns.
    compareAllCases<EqAsSamplesStage> ({ 2, 3 });
    compareAllCases<DelayAsSamplesStage>();
    compareAllCases<ReverbAsSamplesStage>();
}

// The meter's block form takes a branch-free path while every value is finite: values that are
// not must give the per-sample meter all the same (an infinite peak, then its fall).
TEST (EffectsBlock, MasterLevelMatchesPerSampleThroughInfiniteAndNaNValues)
{
    // Values that are not finite, placed in the left channel only.
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    // Bursts are written from sample 100 onward. 3e38 is finite but close to the float maximum.
    const std::vector<float> bursts[] = { { 0.5f, inf, 0.25f }, { inf, -inf, 0.1f }, { nan, 0.3f }, { 3e38f, 3e38f, 0.2f }, { -inf } };
    const auto bits = [] (float v)
    {
        uint32_t b;
        std::memcpy (&b, &v, sizeof b);
        // Different NaN payloads are collapsed into one pattern, while every other value keeps its
        // exact bits, the sign of zero included.
        return v != v ? 0x7fc00000u : b;   // which NaN a two-NaN operation keeps is the compiler's choice
    };

    for (const auto& burst : bursts)
        for (int block : { 1, 7, 64 })
        {
            SCOPED_TRACE (testing::Message() << "burst of " << burst.size() << " starting " << burst[0] << ", block " << block);
            CMasterLevel perSample (44100.0f), blockwise (44100.0f);
            // Both meters start from the same gain of 1, so the comparison does not rely on the
            // default.
            perSample.gain = blockwise.gain = 1.0f;
            // Steady non-zero levels in both channels, so the peak has something to fall back to
            // after the burst.
            std::vector<float> l (512, 0.125f), r (512, -0.0625f);
            std::copy (burst.begin(), burst.end(), l.begin() + 100);
            std::vector<float> l2 = l, r2 = r;

            for (size_t i = 0; i < l.size(); ++i)
                perSample.ProcessSample (l[i], r[i]);
            // 512 is not a multiple of 7: seventy-three blocks of 7 cover 511 samples and leave a
            // final block of 1.
            for (int start = 0; start < 512; start += block)
                blockwise.ProcessBlock (l2.data() + start, r2.data() + start, std::min (block, 512 - start));

            for (size_t i = 0; i < l.size(); ++i)
                ASSERT_TRUE (bits (l[i]) == bits (l2[i]) && bits (r[i]) == bits (r2[i])) << "sample " << i;
            // The peak and the meter state must match as well as the audio.
            EXPECT_EQ (bits (perSample.peak), bits (blockwise.peak));
            EXPECT_EQ (bits (perSample.meterLevel.load()), bits (blockwise.meterLevel.load()));
        }
}

TEST (EffectsBlock, PrepareBlockRefusesBlocksWhileAMuteChangeIsQueued)
{
    CMutingSystem muting (44100.0f);
    int applied = 0;
    auto count = [] (void* context, int, float) { ++*static_cast<int*> (context); };

    // Nothing is queued yet, so blocks are allowed.
    EXPECT_TRUE (muting.PrepareBlock());
    // The request must be accepted; the callback counts how many times it runs.
    ASSERT_TRUE (muting.MuteQ ({ count, &applied, 0, 0.0f }));
    EXPECT_FALSE (muting.PrepareBlock()) << "the request is taken over and queued";

    // 50 ms wait, then the fade-out: well within a fifth of a second.
    int samples = 0;
    // 8820 samples are 0.2 s at 44100 Hz. In steps of 64 that is at most 138 rounds, 8832 samples.
    while (applied == 0 && samples < 8820)
    {
        // Every round while the change is still pending must refuse the block form.
        EXPECT_FALSE (muting.PrepareBlock());
        float l[64] = {}, r[64] = {};
        for (int i = 0; i < 64; ++i)
            muting.ProcessSample (l[i], r[i]);
        samples += 64;
    }
    // The change runs exactly once, within the time limit.
    ASSERT_EQ (applied, 1);
    EXPECT_TRUE (muting.PrepareBlock()) << "nothing queued once the change has run";
}

TEST (EffectsBlock, BlockChainNeitherAllocatesNorLocks)
{
    // Without the check there is nothing to count, so the test is skipped rather than passed.
    if (! rtcheck::available())
        GTEST_SKIP() << "the real-time check is compiled out in sanitizer builds";

    CMasterChain chain (48000.0f);
    // Delay settings that keep the delay busy, with feedback, during the silent blocks.
    chain.pingPongDelay->level = 0.5f;
    chain.pingPongDelay->time = 0.3f;
    chain.pingPongDelay->feedback = 0.5f;
    RandomSource random (9);
    std::vector<float> l (1000), r (1000), cl (1000), cr (1000);

    // Clears earlier counts so that only this scope is judged.
    rtcheck::reset();
    {
        rtcheck::ScopedRealtime realtime;
        // 300 blocks: sound in blocks 0 to 49, silence in 50 to 99, repeated three times.
        for (int block = 0; block < 300; ++block)
        {
            // Sound, then silence, so that both the full and the skipping paths run.
            const float amplitude = block % 100 < 50 ? 1.0f : 0.0f;
            for (size_t i = 0; i < l.size(); ++i)
            {
                l[i] = noise (random) * amplitude;
                r[i] = noise (random) * amplitude;
                cl[i] = noise (random) * amplitude;
                cr[i] = noise (random) * amplitude;
            }
            if (block % 40 == 0)
            {
                // Every 40 blocks the size cycles through 0, 0.5 and 1.0 (block 0, 40 and 80 give
                // block % 3 = 0, 1 and 2), and a delay clear is requested.
                chain.reverb->SetSize (static_cast<float> (block % 3) * 0.5f);
                chain.pingPongDelay->requestClear();
            }
            // Requests are applied at the block boundary, before the block runs.
            chain.ApplyPendingRequests();

            // No muting request is ever made here, so each block must take the block path.
            ASSERT_TRUE (chain.mutingSystem->PrepareBlock()) << "no change queued: the block forms run";
            // The length grows from 1 to 300 samples, never past the 1000-sample buffers.
            chain.ProcessBlock (l.data(), r.data(), cl.data(), cr.data(), 1 + block % 1000);
        }
    }
    EXPECT_EQ (rtcheck::violations(), 0) << rtcheck::firstViolation();
}
