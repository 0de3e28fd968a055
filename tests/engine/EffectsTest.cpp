// The equaliser, limiter, ping-pong delay and output level of the master chain.
#include "CLimiter1176.h"
#include "CMasterLevel.h"
#include "CPingPongDelay.h"
#include "CymbalEQClass.h"
#include "RandomSource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
    float noise (RandomSource& r)
    {
        // Maps next() from 0..maxValue onto -1..1, so 0 gives -1 and maxValue gives 1.
        return static_cast<float> (r.next()) / static_cast<float> (RandomSource::maxValue) * 2.0f - 1.0f;
    }
}

// ---------------------------------------------------------------- cymbal equaliser

TEST (CymbalEQClass, MidGainHalfWithHighPassZeroIsFlat)
{
    for (float rate : { 44100.0f, 96000.0f })
    {
        SCOPED_TRACE (rate);
        CymbalEQClass eq (rate);
        const float v = 0.5f;
        // The mid-gain law with v = 0.5 gives 0.25 x 4 - 1 = 0, a flat mid band.
        eq.midBand.level = v * v * 4.0f - 1.0f;
        // The mid-frequency law at 0.7; with the band's level at 0 this value should not matter.
        eq.midBand.cutoff = 0.7f * eq.midBand.freqScale * eq.midBand.quarterRate;
        // The high-pass law at 0, so the high-pass does nothing.
        eq.hiPass.cutoff = 0.0f * 0.25f * eq.hiPass.freqScale * eq.hiPass.quarterRate;

        for (float volume : { 1.0f, 0.4f })
        {
            eq.volume = volume;
            RandomSource random (7);
            for (int i = 0; i < 4000; ++i)
            {
                const float cL = noise (random), cR = noise (random);
                // The drum mix starts at zero, so the output holds only the cymbal contribution.
                float l = 0.0f, r = 0.0f;
                eq.ProcessSample (l, r, cL, cR);
                // Exact equality: a flat equaliser must scale the cymbals by the volume and change
                // nothing else.
                ASSERT_EQ (l, cL * volume) << "sample " << i;
                ASSERT_EQ (r, cR * volume) << "sample " << i;
            }
        }
    }
}

TEST (CymbalEQClass, AddsToTheMixAndItsHighPassRemovesSteadyCymbals)
{
    CymbalEQClass eq (44100.0f);
    eq.midBand.level = 0.0f;
    // The high-pass law at v = 0.5.
    eq.hiPass.cutoff = 0.5f * 0.25f * eq.hiPass.freqScale * eq.hiPass.quarterRate;
    eq.volume = 1.0f;

    float l = 0.0f, r = 0.0f;
    for (int i = 0; i < 3000; ++i)
    {
        // The drum mix is reset on every call because ProcessSample adds the cymbals to it; the
        // cymbal input is a constant 1, which the high-pass removes after 3000 samples.
        l = 0.3f;
        r = -0.2f;
        eq.ProcessSample (l, r, 1.0f, 1.0f);
    }
    EXPECT_NEAR (l, 0.3f, 1e-4f) << "the drums pass; the steady cymbal signal is filtered out";
    EXPECT_NEAR (r, -0.2f, 1e-4f);
}

// ---------------------------------------------------------------- limiter

TEST (CLimiter1176, SteadyHalfLevelSettlesAtHalfGain)
{
    CLimiter1176 limiter (44100.0f);
    float l = 0.0f, r = 0.0f;
    for (int i = 0; i < 44100; ++i)
    {
        // A detector sum of 0.5 settles at a gain of 0.5, so each side comes out at 0.125 and L +
        // R at 0.25, the threshold the next test uses.
        l = r = 0.25f;   // the detector sees L + R = 0.5
        limiter.ProcessSample (l, r);
    }
    EXPECT_NEAR (l / 0.25f, 0.5f, 1e-3f);
    EXPECT_NEAR (r / 0.25f, 0.5f, 1e-3f);
}

TEST (CLimiter1176, BringsLoudInputDownToTheThresholdAndPassesQuietInput)
{
    // For { 2.0, 2.0, 1.0 } the detector sees (2 + 2) x 2 = 8, which is limited to 0.25. For {
    // 0.05, 2.0, 0.5 } it sees 0.1 x 2 = 0.2, below 0.25, and the output gain brings that to 0.1.
    struct Case { float input, inputGain, outputGain, expectedSum; };
    const Case cases[] = {
        { 0.5f, 1.0f, 1.0f, 0.25f },     // loud: L + R out at the threshold
        { 2.0f, 2.0f, 1.0f, 0.25f },
        { 2.0f, 1.0f, 1.6f, 0.4f },      // the output gain scales the limited level
        { 0.05f, 1.0f, 1.0f, 0.1f },     // below the threshold: untouched
        { 0.05f, 2.0f, 0.5f, 0.1f },     //   apart from the two gains
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "input " << c.input << " in " << c.inputGain << " out " << c.outputGain);
        CLimiter1176 limiter (48000.0f);
        limiter.inputGain = c.inputGain;
        limiter.outputGain = c.outputGain;
        float l = 0.0f, r = 0.0f;
        for (int i = 0; i < 48000; ++i)
        {
            l = r = c.input;
            limiter.ProcessSample (l, r);
        }
        // The tolerance is 0.2 % of the expected sum.
        EXPECT_NEAR (l + r, c.expectedSum, c.expectedSum * 2e-3f);
    }
}

TEST (CLimiter1176, FollowerReachesNinetyNinePercentInItsAttackAndReleaseTimes)
{
    CLimiter1176 limiter (44100.0f);
    auto& f = limiter.follower;

    for (int i = 0; i < 2205; ++i)   // 50 ms
        f.Process (1.0f);
    EXPECT_NEAR (f.envelope, 0.99f, 2e-3f);

    // Three seconds at full input first, so the release starts from an envelope of nearly 1.
    for (int i = 0; i < 44100 * 3; ++i)
        f.Process (1.0f);
    for (int i = 0; i < 44100; ++i)   // 1000 ms
        f.Process (0.0f);
    EXPECT_NEAR (f.envelope, 0.01f, 2e-4f);
}

TEST (CLimiter1176, BypassLeavesTheMixUntouchedGainsIncluded)
{
    CLimiter1176 limiter (44100.0f);
    limiter.inputGain = 2.0f;
    limiter.outputGain = 0.3f;
    // The gains are set away from 1 to show that bypass skips them as well.
    limiter.bypass = true;

    RandomSource random (3);
    for (int i = 0; i < 2000; ++i)
    {
        const float inL = noise (random) * 4.0f, inR = noise (random) * 4.0f;
        float l = inL, r = inR;
        limiter.ProcessSample (l, r);
        ASSERT_EQ (l, inL);
        ASSERT_EQ (r, inR);
    }
    EXPECT_EQ (limiter.follower.envelope, 0.0f) << "a bypassed limiter does not follow the input";
}

// ---------------------------------------------------------------- ping-pong delay

namespace
{
    struct Wet { std::vector<float> left, right; };

    // Feeds an impulse (1, 1) at sample 0 and returns the wet outputs of `length` samples.
    Wet delayImpulseResponse (CPingPongDelay& d, int length)
    {
        // The wet part is the output minus the dry input, which assumes ProcessSample adds the
        // echoes onto the samples it is given.
        Wet wet;
        for (int i = 0; i < length; ++i)
        {
            const float in = i == 0 ? 1.0f : 0.0f;
            float l = in, r = in;
            d.ProcessSample (l, r);
            wet.left.push_back (l - in);
            wet.right.push_back (r - in);
        }
        return wet;
    }

    // Any sample that is not exactly zero counts as an arrival, however small.
    std::vector<int> arrivals (const std::vector<float>& v)
    {
        std::vector<int> at;
        for (size_t i = 0; i < v.size(); ++i)
            if (v[i] != 0.0f)
                at.push_back (static_cast<int> (i));
        return at;
    }

    void configure (CPingPongDelay& d, float time, float spread, float feedback)
    {
        d.level = 1.0f;
        // The time is set before Clear because Clear sets the smoothed time to it.
        d.time = time;
        d.spread = spread;
        d.feedback = feedback;
        d.Clear();                 // the smoothed time starts at the target
        d.smoothedLevel = 1.0f;    // and the level is already there
    }
}

TEST (CPingPongDelay, LinesHoldHalfASecond)
{
    // Half a second: 44100 gives 22050 and 48000 gives 24000. At a rate of 1 the line still has
    // one sample.
    EXPECT_EQ (CPingPongDelay (44100.0f).lineLeft.length, 22050);
    EXPECT_EQ (CPingPongDelay (48000.0f).lineRight.length, 24000);
    EXPECT_EQ (CPingPongDelay (1.0f).lineLeft.length, 1);
}

TEST (CPingPongDelay, ImpulseArrivesAfterTimeTimesLengthPlusOne)
{
    struct Case { float rate, time, spread; std::vector<int> left, right; };
    // 44.1 kHz: N = 22050, time 0.5 -> D = 11026. 48 kHz: N = 24000, time 0.25 -> D = 6001.
    // What leaves the right line enters the left line on the next sample, so each round
    // trip adds one sample.
    const Case cases[] = {
        // Spread 0: the right line is a one-sample delay, a mono echo on both sides.
        { 44100.0f, 0.5f, 0.0f, { 11026 }, { 11027 } },
        { 48000.0f, 0.25f, 0.0f, { 6001, 12004 }, { 6002, 12005 } },
        // Spread 1: full ping-pong.
        { 44100.0f, 0.5f, 1.0f, { 11026, 33079 }, { 22052 } },
        { 48000.0f, 0.25f, 1.0f, { 6001, 18004 }, { 12002, 24005 } },
        // Time 0: one sample on each line.
        { 48000.0f, 0.0f, 1.0f, { 1, 4, 7 }, { 2, 5 } },
    };

    // With time 0 and spread 1, each line is one sample and the hand-over adds one more, so
    // arrivals come every 3 samples: left at 1, 4, 7 and right at 2, 5.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.rate << " Hz, time " << c.time << ", spread " << c.spread);
        CPingPongDelay d (c.rate);
        configure (d, c.time, c.spread, 0.5f);
        // The run ends one sample after the last expected arrival, so that arrival is counted and
        // no later one is checked.
        const auto wet = delayImpulseResponse (d, std::max (c.left.back(), c.right.back()) + 1);
        EXPECT_EQ (arrivals (wet.left), c.left);
        EXPECT_EQ (arrivals (wet.right), c.right);

        // The first echo carries the input's mono sum; each return through the right line
        // is scaled by the feedback.
        const auto first = static_cast<size_t> (c.left[0]);
        EXPECT_NEAR (wet.left[first], 1.0f, 1e-3f);
        EXPECT_NEAR (wet.right[static_cast<size_t> (c.right[0])], 1.0f, 1e-3f);
        // The second left arrival has passed back once through the right line at the feedback of
        // 0.5 set by configure.
        if (c.left.size() > 1)
            EXPECT_NEAR (wet.left[static_cast<size_t> (c.left[1])], 0.5f, 1e-3f);
    }
}

TEST (CPingPongDelay, FullTimeStaysInsideTheLine)
{
    // At time 1 the read position would fall one sample before the oldest sample; the
    // delay is held at the line's length instead (the sanitizer build checks the reads).
    for (float spread : { 0.0f, 1.0f })
    {
        SCOPED_TRACE (spread);
        CPingPongDelay d (44100.0f);
        configure (d, 1.0f, spread, 0.0f);
        // The run is long enough to catch the right arrival at 44100 with spread 1, plus a few
        // samples after it.
        const auto wet = delayImpulseResponse (d, 22050 * 2 + 3);
        EXPECT_EQ (arrivals (wet.left), std::vector<int> ({ 22050 }));
        // With spread 0 the right line delays by one sample, so the right echo follows the left
        // one at 22051.
        EXPECT_EQ (arrivals (wet.right), std::vector<int> ({ spread == 0.0f ? 22051 : 44100 }));
    }
}

TEST (CPingPongDelay, ClearEmptiesBothLinesAndJumpsToTheTargetTime)
{
    for (bool viaRequest : { false, true })
    {
        SCOPED_TRACE (viaRequest ? "requestClear" : "Clear");
        CPingPongDelay d (48000.0f);
        configure (d, 0.125f, 1.0f, 0.0f);
        delayImpulseResponse (d, 5000);   // one echo has left the left line, one is in the right
        // Only the target changes here; the smoothed time stays at 0.125 until a clear.
        d.time = 0.375f;

        if (viaRequest)
        {
            d.requestClear();
            EXPECT_EQ (d.smoothedTime, 0.125f) << "nothing happens before the render call applies it";
            // The first apply reports a pending clear and uses it up, so the second finds nothing.
            EXPECT_TRUE (d.applyPendingRequests());
            EXPECT_FALSE (d.applyPendingRequests());
        }
        else
        {
            d.Clear();
        }

        EXPECT_EQ (d.smoothedTime, 0.375f);
        EXPECT_EQ (d.lineLeft.writeIndex, 0);
        EXPECT_EQ (d.lineRight.writeIndex, 0);
        const auto wet = delayImpulseResponse (d, 24000 * 2);
        EXPECT_EQ (arrivals (wet.left), std::vector<int> ({ 9001 }));   // 0.375 x 24000 + 1
        // With spread 1 the right echo takes a second trip of the same length: 2 x 9001 = 18002.
        EXPECT_EQ (arrivals (wet.right), std::vector<int> ({ 18002 }));
    }
}

// ---------------------------------------------------------------- output level

TEST (CMasterLevel, OutputGainRisesFromSilenceAfterConstruction)
{
    // The gain starts at 0 and moves 1 % of the remaining way on each sample, so after n samples
    // it is 1 - 0.99^n. For n = 458 that is about 0.99.
    CMasterLevel level (44100.0f);
    std::vector<float> out;
    for (int i = 0; i < 2000; ++i)
    {
        float l = 1.0f, r = 1.0f;
        level.ProcessSample (l, r);
        out.push_back (l);
    }

    EXPECT_NEAR (out[0], 0.01f, 1e-4f) << "the first sample takes 1 % of the way";
    // The rise must be strictly monotonic over the first 600 samples.
    for (size_t i = 1; i < 600; ++i)
        ASSERT_GT (out[i], out[i - 1]) << "at sample " << i;
    EXPECT_NEAR (out[458], 0.99f, 2e-3f) << "99 % after 458 samples";
    EXPECT_NEAR (out.back(), 1.0f, 2e-4f);
}

TEST (CMasterLevel, MeterJumpsUpAndFallsToOnePercentInFiveSeconds)
{
    for (float rate : { 44100.0f, 48000.0f })
    {
        SCOPED_TRACE (rate);
        CMasterLevel level (rate);
        // Gain and target start at 1, so the gain smoothing does not affect the meter.
        level.gain = 1.0f;
        level.target = 1.0f;

        float l = 0.8f, r = 0.4f;
        level.ProcessSample (l, r);
        const float peak = level.meterLevel.load();
        // The mono sum is (0.8 + 0.4) / 2 = 0.6.
        EXPECT_NEAR (peak, 0.6f, 1e-3f) << "the peak of the mono sum, at once";

        const int fiveSeconds = static_cast<int> (rate * 5.0f);
        for (int i = 0; i < fiveSeconds; ++i)
        {
            l = r = 0.0f;
            level.ProcessSample (l, r);
            // The decay is exponential: 1 % after five seconds means the square root, 10 %, after
            // half that. The check falls on i = fiveSeconds / 2 - 1 because the peak sample came
            // before the loop.
            if (i == fiveSeconds / 2 - 1)
                EXPECT_NEAR (level.meterLevel.load() / peak, 0.1f, 2e-3f) << "half way: 10 %";
        }
        EXPECT_NEAR (level.meterLevel.load() / peak, 0.01f, 3e-4f);
    }
}
