/*
 * Tests StereoSVF12, a two-channel state-variable filter. The caller sets inLeft and inRight,
 * calls step(), and reads the result through the outLeft and outRight pointers. selectOutputs aims
 * those pointers at the low, high or band states, or at the raw inputs, for types 1, 2, 3 and 0.
 * cutoff is a coefficient set directly. setResonance derives damping and input gain and caches the
 * resonance, so repeating a value does nothing.
 */
#include "StereoSVF12.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    // Feeds a constant pair and returns the settled outputs.
    std::pair<float, float> settleOnDc (StereoSVF12& f, float left, float right, int steps = 20000)
    {
        // 20000 steps lets a low cutoff settle fully on a constant input.
        for (int i = 0; i < steps; ++i)
        {
            f.inLeft = left;
            f.inRight = right;
            f.step();
        }
        // Reads through the selected output pointers, so the result depends on selectOutputs.
        return { *f.outLeft, *f.outRight };
    }

    // Peak output over the last half of a run of a sine at frequency hz.
    float sinePeak (StereoSVF12& f, float hz, float rate)
    {
        float peak = 0.0f;
        // Half a second of samples; only the second half counts, which skips the start-up
        // transient.
        const int steps = static_cast<int> (rate / 2);
        for (int i = 0; i < steps; ++i)
        {
            f.inLeft = f.inRight = std::sin (6.2831853f * hz * static_cast<float> (i) / rate);
            f.step();
            if (i > steps / 2)
                peak = std::max (peak, std::fabs (*f.outLeft));
        }
        return peak;
    }

    // For this rate, coefficient (1000) is 2 sin(pi x 1000 / 44100), about 0.14236.
    constexpr float rate = 44100.0f;

    // A cutoff coefficient for about hz.
    float coefficient (float hz) { return 2.0f * std::sin (3.14159265f * hz / rate); }
}

TEST (VoiceFilter, StartsAsAStereoLowPassWithUnitGain)
{
    StereoSVF12 f (rate);
    // The product is 1 after construction, which makes the scaling in the next test neutral.
    EXPECT_FLOAT_EQ (f.freqScale * f.quarterRate, 1.0f);
    EXPECT_EQ (f.damping, 1.0f);
    EXPECT_EQ (f.inputGain, 1.0f);
    EXPECT_EQ (f.outLeft, &f.lowLeft);
    EXPECT_EQ (f.outRight, &f.lowRight);
}

TEST (VoiceFilter, LowPassPassesDcWithGainOneAtResonanceZero)
{
    StereoSVF12 f (rate);
    f.cutoff = coefficient (500.0f) * f.freqScale * f.quarterRate;
    f.setResonance (0.0f);
    f.selectOutputs (1);
    // Distinct left and right levels show the channels are filtered separately.
    const auto [left, right] = settleOnDc (f, 1.0f, -0.5f);
    EXPECT_NEAR (left, 1.0f, 1e-4f);
    EXPECT_NEAR (right, -0.5f, 1e-4f);
}

TEST (VoiceFilter, HighPassAndBandPassRemoveDc)
{
    // Type 2 is high-pass and type 3 band-pass; both must settle to zero on a constant input.
    for (int32_t type : { 2, 3 })
    {
        SCOPED_TRACE (type);
        StereoSVF12 f (rate);
        f.cutoff = coefficient (500.0f);
        f.selectOutputs (type);
        const auto [left, right] = settleOnDc (f, 1.0f, 1.0f);
        EXPECT_NEAR (left, 0.0f, 1e-4f);
        EXPECT_NEAR (right, 0.0f, 1e-4f);
    }
}

TEST (VoiceFilter, FilterTypesSeparateLowAndHighFrequencies)
{
    struct Case { int32_t type; float hz; bool passes; };
    // The cutoff is near 1000 Hz; passing means a peak above 0.7, and blocking a peak below 0.1.
    const Case cases[] = {
        { 1, 100.0f, true }, { 1, 8000.0f, false },
        { 2, 100.0f, false }, { 2, 8000.0f, true },
        { 3, 1000.0f, true }, { 3, 50.0f, false },
        { 0, 8000.0f, true }, // no filter: the inputs
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "type " << c.type << " at " << c.hz << " Hz");
        StereoSVF12 f (rate);
        f.cutoff = coefficient (1000.0f);
        f.selectOutputs (c.type);
        const float peak = sinePeak (f, c.hz, rate);
        if (c.passes)
            EXPECT_GT (peak, 0.7f);
        else
            EXPECT_LT (peak, 0.1f);
    }
}

TEST (VoiceFilter, ResonanceSetsDampingAndInputGainOnlyWhenItChanges)
{
    StereoSVF12 f (rate);
    f.setResonance (0.5f);
    // sqrt(1 - 2 atan(sqrt(1000 x 0.0625)) / pi)
    EXPECT_NEAR (f.damping, 0.28293f, 1e-4f);
    // sqrt(0.28293) is about 0.53191.
    EXPECT_NEAR (f.inputGain, std::sqrt (f.damping), 1e-7f);
    EXPECT_EQ (f.cachedResonance, 0.5f);

    // A low-pass then passes DC at the input gain.
    f.cutoff = coefficient (500.0f);
    EXPECT_NEAR (settleOnDc (f, 1.0f, 1.0f).first, f.inputGain, 1e-4f);

    // Written directly while the resonance cache still holds 0.5.
    f.damping = 0.9f; // cached: the same resonance leaves it alone
    f.setResonance (0.5f);
    EXPECT_EQ (f.damping, 0.9f);

    // Resonance 0 restores the neutral damping and gain of construction.
    f.setResonance (0.0f);
    EXPECT_EQ (f.damping, 1.0f);
    EXPECT_EQ (f.inputGain, 1.0f);
}

TEST (VoiceFilter, MonoStepFiltersTheLeftChannelIntoBothOutputs)
{
    StereoSVF12 f (rate);
    // With CalcMono selected, step() filters only the left input and copies every state to the
    // right.
    f.process = &StereoSVF12::CalcMono;
    f.cutoff = coefficient (2000.0f);
    f.selectOutputs (3);
    for (int i = 0; i < 500; ++i)
    {
        f.inLeft = std::sin (0.3f * static_cast<float> (i));
        f.inRight = 5.0f; // ignored
        f.step();
        ASSERT_EQ (*f.outLeft, *f.outRight);
        ASSERT_EQ (f.lowRight, f.lowLeft);
        ASSERT_EQ (f.highRight, f.highLeft);
    }
    // Rules out outputs that match only because both are zero.
    EXPECT_NE (*f.outLeft, 0.0f);
}

TEST (VoiceFilter, ClearingSilencesTheStates)
{
    StereoSVF12 f (rate);
    f.cutoff = coefficient (1000.0f);
    // 100 steps are enough to leave nonzero states for clearState to erase.
    settleOnDc (f, 1.0f, 1.0f, 100);
    f.clearState();
    f.inLeft = f.inRight = 0.0f;
    f.step();
    // With zero input, one step after clearing gives zero output.
    EXPECT_EQ (*f.outLeft, 0.0f);
    EXPECT_EQ (f.bandRight, 0.0f);
}
