/*
 * Unit tests for the drum voice's building blocks: the attack-decay envelope, the four-pole
 * low-pass, the tone-and-noise drum module and the FM percussion module. Two helpers support them:
 * one measures a pitch from rising zero crossings, and one gives the envelope's squared output
 * used as a gain bound. Each test sets a module up through SetParameter or direct field writes,
 * triggers it, and steps ProcessSample or Step. It then checks the result against a closed-form
 * law for the pitch, decay time, cutoff, balance, bend, clipping or gain. Tests build their own
 * modules, so no state passes from one test to another.
 */
#include "DrumModule.h"
#include "PercussionModule.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
    // Frequency of a signal from its rising zero crossings, interpolated between samples and
    // averaged from the first to the last crossing.
    double MeasureFrequency (const std::vector<float>& signal, double sampleRate)
    {
        // Fractional sample positions of the first and last crossings; -1 until a crossing is
        // found.
        double first = -1.0, last = -1.0;
        int crossings = 0;

        for (size_t i = 1; i < signal.size(); ++i)
        {
            const float a = signal[i - 1], b = signal[i];
            if (a < 0.0f && b >= 0.0f)
            {
                // Linear interpolation of where the segment from a to b meets zero: a = -0.2, b =
                // 0.6 gives 0.2 / 0.8 = 0.25, so the crossing sits a quarter of the way past
                // sample i - 1.
                const double at = static_cast<double> (i - 1) + a / static_cast<double> (a - b);
                if (crossings == 0)
                    first = at;
                last = at;
                ++crossings;
            }
        }

        // With fewer than two crossings there is no full cycle, so 0 is returned and no division
        // by zero occurs.
        if (crossings < 2)
            return 0.0;

        // crossings - 1 whole cycles span last - first samples: 11 crossings 1000 samples apart at
        // 44100 Hz give 10 × 44100 / 1000 = 441 Hz.
        return (crossings - 1) * sampleRate / (last - first);
    }

    float EnvelopeOutput (const CADenv& env)
    {
        // An idle envelope counts as silent whatever value it still holds; otherwise the output is
        // the square of the value.
        return env.state == CADenv::Idle ? 0.0f : env.value * env.value;
    }

    // A tone-only voice: no noise, no click, open filter, no bend, 10 s decay.
    void MakeToneOnly (DrumModule& m, float pitchValue)
    {
        m.SetParameter (DrumModule::Balance, 1.0f);
        m.SetParameter (DrumModule::Click, 0.0f);
        m.SetParameter (DrumModule::Filter, 1.0f);
        // A bend value of 0.5 leaves the pitch unbent, as the bend test below shows.
        m.SetParameter (DrumModule::Bend, 0.5f);
        m.SetParameter (DrumModule::Decay, 1.0f);
        m.SetParameter (DrumModule::Pitch, pitchValue);
    }
}

TEST (CADenv, AttackStartsAtZeroAndTurnsToDecayOnThe46thSampleAt44k)
{
    CADenv env (44100.0f, 0.005f);
    env.Trigger (1.0f);

    // The attack starts from zero, so the first Step after Trigger returns exactly 0.
    EXPECT_EQ (env.Step(), 0.0f) << "first sample after a note";

    for (int sample = 2; sample <= 45; ++sample)
    {
        const float e = env.Step();
        ASSERT_EQ (env.state, CADenv::Attack) << "sample " << sample;
        // The value rises by 1 / 44.1 per sample, so sample n gives ((n - 1) / 44.1)^2; sample 23,
        // for example, gives 0.5^2 = 0.25.
        ASSERT_NEAR (e, std::pow ((sample - 1) / 44.1f, 2.0f), 1e-4f) << "sample " << sample;
    }

    const float turn = env.Step();
    EXPECT_EQ (env.state, CADenv::Decay) << "sample 46 turns to decay";
    // The attack overshoots to 45 / 44.1 and one decay step is taken in the same sample.
    EXPECT_NEAR (env.value + env.decayStep, 45.0f / 44.1f, 1e-4f);
    // The output at the turn is the square of the overshoot less one decay step of 1 / 220.5:
    // (1.0204 - 0.0045)^2 ≈ 1.032.
    EXPECT_NEAR (turn, std::pow (45.0f / 44.1f - 1.0f / 220.5f, 2.0f), 1e-4f);
    EXPECT_GT (turn, 1.0f) << "the output briefly exceeds 1";

    // A retrigger mid-decay restarts from zero at once, no fade from the current value.
    for (int i = 0; i < 100; ++i)
        env.Step();
    ASSERT_EQ (env.state, CADenv::Decay);
    env.Trigger (0.5f);
    EXPECT_EQ (env.Step(), 0.0f);
    EXPECT_EQ (env.state, CADenv::Attack);
    // The trigger level is kept as the new peak.
    EXPECT_EQ (env.peak, 0.5f);
}

TEST (CADenv, DecayValueSetsTheDecayTime)
{
    struct Case { float rate; float value; };
    const Case cases[] = { { 44100.0f, 0.0f }, { 44100.0f, 0.1f }, { 44100.0f, 0.3f }, { 96000.0f, 0.1f } };

    for (const auto& c : cases)
    {
        CADenv env (c.rate, 0.005f);
        env.SetDecayFromValue (c.value);
        env.Trigger (1.0f);

        int samples = 0;
        // The sample cap keeps an envelope that never reaches Idle from hanging the test.
        do { env.Step(); ++samples; } while (env.state != CADenv::Idle && samples < 10000000);

        // 1 ms attack (overshooting to the first step past 1), then the decay time from that peak.
        const double seconds = c.value * c.value * 9.999 + 0.001;
        // The attack rounds up to whole samples: 44.1 becomes 45 at 44.1 kHz, with a peak of 45 /
        // 44.1; at 96 kHz it is exactly 96 samples with a peak of 1.
        const double attackSamples = std::ceil (0.001 * c.rate);
        const double peak = attackSamples / (0.001 * c.rate);
        const double expected = attackSamples + peak * seconds * c.rate;
        // The tolerance allows 2 samples plus 0.2 % of the expected length.
        EXPECT_NEAR (samples, expected, 2.0 + expected * 0.002) << "rate " << c.rate << " value " << c.value;
    }
}

TEST (CLowPass4, CutoffIsClampedAndScaledToTheSampleRate)
{
    struct Case { float rate; float value; float cutoff; };
    // These cases fit cutoff = clamp (value² × 44100 / rate, 0.001, 0.975). Value 1 at 48 kHz
    // gives 0.91875, while at 44.1 kHz the raw 1 clamps to 0.975; value 0.5 gives 0.25.
    const Case cases[] = {
        { 44100.0f, 0.0f, 0.001f },
        { 44100.0f, 1.0f, 0.975f },
        { 48000.0f, 0.0f, 0.001f },
        { 48000.0f, 1.0f, 0.91875f },
        { 44100.0f, 0.5f, 0.25f },
        { 96000.0f, 1.0f, 0.459375f },
    };

    for (const auto& c : cases)
    {
        RandomSource noise;
        DrumModule drum (c.rate, noise);
        PercussionModule percussion (c.rate);
        drum.SetParameter (DrumModule::Filter, c.value);
        percussion.SetParameter (DrumModule::Filter, c.value);

        EXPECT_FLOAT_EQ (drum.filter.cutoff, c.cutoff) << "rate " << c.rate << " value " << c.value;
        // The percussion module follows the same cutoff law as the drum module.
        EXPECT_FLOAT_EQ (percussion.filter.cutoff, c.cutoff) << "rate " << c.rate << " value " << c.value;
        // No resonance anywhere, so the feedback path stays silent.
        EXPECT_EQ (drum.filter.feedback1, 0.0f);
        EXPECT_EQ (drum.filter.feedback2, 0.0f);
    }
}

TEST (CLowPass4, PassesDcAtUnityGainAndSmoothsASingleStep)
{
    CLowPass4 filter (44100.0f);
    filter.SetCutoffFromValue (0.3f);

    // Four cascaded stages each pass only part of the step, so the first output is tiny.
    const float first = filter.Process (1.0f);
    EXPECT_GT (first, 0.0f);
    EXPECT_LT (first, 0.01f) << "four poles barely move on the first sample";

    float out = first;
    for (int i = 0; i < 5000; ++i)
        out = filter.Process (1.0f);
    // After 5000 samples the output settles at 1, which shows unity gain at DC.
    EXPECT_NEAR (out, 1.0f, 1e-5f);
}

TEST (DrumModule, BalanceSetsToneAndNoise)
{
    struct Case { float value; float tone; float noise; };
    // These cases fit tone = min (1, 2v) and noise = min (1, 2 (1 - v)): 0.75 gives tone 1 and
    // noise 0.5.
    const Case cases[] = { { 0.0f, 0.0f, 1.0f }, { 0.25f, 0.5f, 1.0f }, { 0.5f, 1.0f, 1.0f }, { 0.75f, 1.0f, 0.5f }, { 1.0f, 1.0f, 0.0f } };

    RandomSource noise;
    DrumModule m (44100.0f, noise);

    for (const auto& c : cases)
    {
        m.SetParameter (DrumModule::Balance, c.value);
        EXPECT_FLOAT_EQ (m.tone, c.tone) << "value " << c.value;
        EXPECT_FLOAT_EQ (m.noise, c.noise) << "value " << c.value;
    }
}

TEST (DrumModule, FirstSampleAfterANoteIsSilent)
{
    RandomSource noise;
    DrumModule m (44100.0f, noise);
    m.SetParameter (DrumModule::Filter, 1.0f);  // the construction cutoff of 0 passes nothing
    float l = 0, r = 0, s = 0;

    // The module runs 500 samples first, so the note starts on a voice that has already been
    // running.
    for (int i = 0; i < 500; ++i)
        m.ProcessSample (l, r, s);

    m.Trigger (127, false);
    m.ProcessSample (l, r, s);
    EXPECT_EQ (l, 0.0f);
    EXPECT_EQ (r, 0.0f);
    EXPECT_EQ (s, 0.0f);

    float peak = 0.0f;
    for (int i = 0; i < 200; ++i)
    {
        m.ProcessSample (l, r, s);
        peak = std::max (peak, std::fabs (l));
    }
    EXPECT_GT (peak, 0.05f) << "the note sounds after its first sample";
}

TEST (DrumModule, ToneOnlyModulePlaysItsPitch)
{
    struct Case { float rate; float pitchValue; };
    const Case cases[] = { { 44100.0f, 0.1f }, { 44100.0f, 0.9f }, { 48000.0f, 0.9f } };

    for (const auto& c : cases)
    {
        RandomSource noise;
        DrumModule m (c.rate, noise);
        MakeToneOnly (m, c.pitchValue);
        m.Trigger (127, true);

        std::vector<float> out;
        float l, r, s;
        // Half a second is rendered; the first 200 samples are left out of the measurement.
        for (int i = 0; i < static_cast<int> (c.rate / 2); ++i)
        {
            m.ProcessSample (l, r, s);
            if (i >= 200)
                out.push_back (l);
        }

        // Pitch law: value² × 2970 + 30 Hz. Value 0.9 gives 0.81 × 2970 + 30 = 2435.7 Hz, and
        // value 0.1 gives 59.7 Hz; the tolerance is 0.3 %.
        const double expected = c.pitchValue * c.pitchValue * 2970.0 + 30.0;
        EXPECT_NEAR (MeasureFrequency (out, c.rate), expected, expected * 0.003)
            << "rate " << c.rate << " pitch value " << c.pitchValue;
    }
}

TEST (DrumModule, BendMovesThePitchFromTheEnvelopeAndFloorsAtATenthOfAHertz)
{
    // While idle the envelope output is 0, so the frequency is pitch x (1 - bend).
    struct Case { float bendValue; float hz; };
    // These cases fit bend = (value - 0.5) × 4. Value 0.25 gives bend -1, so 400 × 2 = 800 Hz;
    // value 0.75 gives bend 1, so 0 Hz, which is floored to 0.1 Hz.
    const Case cases[] = { { 0.5f, 400.0f }, { 0.25f, 800.0f }, { 0.0f, 1200.0f }, { 0.75f, 0.1f }, { 1.0f, 0.1f } };

    for (const auto& c : cases)
    {
        RandomSource noise;
        DrumModule m (44100.0f, noise);
        // The pitch is written in hertz directly, bypassing the pitch law.
        m.pitch = 400.0f;
        m.SetParameter (DrumModule::Bend, c.bendValue);

        float l, r, s;
        m.ProcessSample (l, r, s);
        // The increment is in cycles per sample, so multiplying by the rate gives hertz.
        EXPECT_FLOAT_EQ (m.osc.increment * 44100.0f, c.hz) << "bend value " << c.bendValue;
    }
}

TEST (DrumModule, ClipperBoundsAHugeInputToTheVolume)
{
    RandomSource noise;
    DrumModule m (44100.0f, noise);
    MakeToneOnly (m, 0.3f);
    m.SetParameter (DrumModule::Decay, 0.1f);
    m.tone = 1000.0f;  // far beyond anything the balance law gives
    m.volume = 0.7f;
    m.panLeft = 1.0f;
    m.panRight = 0.5f;
    m.Trigger (127, false);

    float largestRatio = 0.0f;
    float l, r, s;
    for (int i = 0; i < 4000; ++i)
    {
        m.ProcessSample (l, r, s);
        const float bound = m.volume * EnvelopeOutput (m.ampEnv);
        // The clipper limits its output to ±1 before volume and envelope, so the left sample can
        // never exceed volume × envelope output.
        ASSERT_LE (std::fabs (l), bound + 1e-6f) << "sample " << i;
        // The right channel is the left scaled by panRight / panLeft = 0.5, and the send is the
        // mean of the two channels.
        ASSERT_FLOAT_EQ (r, l * 0.5f);
        ASSERT_FLOAT_EQ (s, (l + r) * 0.5f);
        if (bound > 0.01f)
            largestRatio = std::max (largestRatio, std::fabs (l) / bound);
    }
    // A ratio reaching 1 shows the oversized tone drives the clipper fully into saturation.
    EXPECT_GT (largestRatio, 0.999f) << "a saturated clipper reaches exactly 1";
}

TEST (DrumModule, SoftClipCurve)
{
    struct Case { float in; float out; };
    // These cases fit a curve that scales x by 0.55, then gives 1.5y - 0.5y³ inside ±1 and ±1
    // beyond it: x = 1 / 0.55 gives y = 1 and an output of 1.
    const Case cases[] = {
        { 0.0f, 0.0f },
        { 1.0f / 0.55f, 1.0f },
        { -1.0f / 0.55f, -1.0f },
        { 1.0e6f, 1.0f },
        { -1.0e6f, -1.0f },
        { 0.5f / 0.55f, 0.6875f },  // 1.5 x 0.5 - 0.5 x 0.125
    };

    for (const auto& c : cases)
        EXPECT_NEAR (DrumModule::SoftClip (c.in), c.out, 1e-6f) << "input " << c.in;
}

TEST (PercussionModule, FmFrequencyZeroRunsTheModulatorAtATenthOfAHertz)
{
    PercussionModule p (48000.0f);
    p.SetParameter (DrumModule::Balance, 0.0f);
    // A balance of 0 puts the modulator on its 0.1 Hz floor, and 1 sets it to 4999 Hz.
    EXPECT_FLOAT_EQ (p.modulator.increment * 48000.0f, 0.1f);

    p.SetParameter (DrumModule::Balance, 1.0f);
    EXPECT_FLOAT_EQ (p.modulator.increment * 48000.0f, 4999.0f);
}

TEST (PercussionModule, FmAmountSetsTheCarrierSwing)
{
    // Idle envelope and no bend: the carrier runs at pitch x fm, fm = (m + 0.5) x amount + 1.
    struct Case { float amountValue; float lowest; float highest; };
    const Case cases[] = { { 0.0f, 1.0f, 1.0f }, { 0.5f, 0.5f, 2.5f } };

    for (const auto& c : cases)
    {
        PercussionModule p (44100.0f);
        p.SetParameter (DrumModule::Bend, 0.5f);
        p.SetParameter (DrumModule::Pitch, 0.3f);
        p.SetParameter (DrumModule::Balance, 0.1f);  // about 50 Hz: 882 samples per cycle
        p.SetParameter (DrumModule::Click, c.amountValue);

        // The carrier's unmodulated increment; the ratios measured below are the fm factor.
        const float base = p.pitch * p.carrier.invRate;
        float lowest = 1e9f, highest = -1e9f;
        float l, r, s;
        // 2000 samples cover more than two cycles of the 882-sample modulator, so both extremes
        // are reached.
        for (int i = 0; i < 2000; ++i)
        {
            p.ProcessSample (l, r, s);
            lowest = std::min (lowest, p.carrier.increment / base);
            highest = std::max (highest, p.carrier.increment / base);
        }

        // The amount value 0.5 gives a ratio from 0.5 to 2.5, which the law above fits with an
        // amount of 1 and m running from -1 to 1.
        EXPECT_NEAR (lowest, c.lowest, 0.01f) << "amount value " << c.amountValue;
        EXPECT_NEAR (highest, c.highest, 0.01f) << "amount value " << c.amountValue;
    }
}

TEST (PercussionModule, UnmodulatedCarrierPlaysItsPitch)
{
    for (float rate : { 44100.0f, 96000.0f })
    {
        PercussionModule p (rate);
        p.SetParameter (DrumModule::Click, 0.0f);
        p.SetParameter (DrumModule::Bend, 0.5f);
        p.SetParameter (DrumModule::Filter, 1.0f);
        p.SetParameter (DrumModule::Decay, 1.0f);
        p.SetParameter (DrumModule::Pitch, 0.3f);
        p.Trigger (127);

        std::vector<float> out;
        float l, r, s;
        for (int i = 0; i < static_cast<int> (rate / 2); ++i)
        {
            p.ProcessSample (l, r, s);
            if (i >= 200)
                out.push_back (l);
        }

        // 0.3² × 2970 + 30 = 297.3 Hz, the same pitch law as the drum module's.
        EXPECT_NEAR (MeasureFrequency (out, rate), 297.3, 297.3 * 0.003) << "rate " << rate;
    }
}

TEST (PercussionModule, OutputFollowsTheFourthPowerOfTheEnvelopeValue)
{
    PercussionModule p (44100.0f);
    p.SetParameter (DrumModule::Click, 0.0f);
    p.SetParameter (DrumModule::Bend, 0.5f);
    p.SetParameter (DrumModule::Filter, 1.0f);
    p.SetParameter (DrumModule::Pitch, 0.3f);
    p.SetParameter (DrumModule::Decay, 0.1f);
    p.volume = 0.8f;
    p.Trigger (127);

    float l, r, s;
    p.ProcessSample (l, r, s);
    // The envelope starts at zero, so the first output is silent, as in the drum module.
    EXPECT_EQ (l, 0.0f) << "first sample after a note";

    // A full-swing triangle into the clipper gives at most 1.5 x 0.55 - 0.5 x 0.55^3.
    const float clipperPeak = 1.5f * 0.55f - 0.5f * 0.55f * 0.55f * 0.55f;
    float largestRatio = 0.0f;
    for (int i = 0; i < 6000; ++i)
    {
        p.ProcessSample (l, r, s);
        const float e = EnvelopeOutput (p.ampEnv);
        // The bound squares the envelope output, which is itself a square, so it follows the
        // fourth power of the envelope value.
        const float bound = p.volume * e * e;
        ASSERT_LE (std::fabs (l), bound * clipperPeak + 1e-6f) << "sample " << i;
        if (bound > 0.001f)
            largestRatio = std::max (largestRatio, std::fabs (l) / bound);
    }
    // Reaching 95 % of the clipper's peak shows the output really follows this bound rather than
    // staying well below it.
    EXPECT_GT (largestRatio, clipperPeak * 0.95f);
}
