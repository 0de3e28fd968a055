#include "CLfoGen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace
{
    // truncate ((1/500) x 256 x 2^24) in single precision: 1/500 rounds up, so the product is
    // 8589935 rather than the exact 8589934.592.
    constexpr int32_t oneHertzIncrement = 8589935;

    const float* tableOf (const CLfoGen& lfo, int32_t waveform)
    {
        switch (waveform)
        {
            case CLfoGen::triangle:    return lfo.triangleTable;
            case CLfoGen::sine:        return lfo.sineTable;
            case CLfoGen::risingRamp:  return lfo.risingRampTable;
            case CLfoGen::fallingRamp: return lfo.fallingRampTable;
            default:                   return lfo.squareTable;
        }
    }
}

TEST (LfoGen, TablesSpanHalfAUnitWithTheirGuardEntries)
{
    CLfoGen lfo;
    struct Case { int32_t waveform; int index; float expected; };
    const Case cases[] = {
        { CLfoGen::triangle, 0, 0.0f },    { CLfoGen::triangle, 32, 0.25f },  { CLfoGen::triangle, 64, 0.5f },
        { CLfoGen::triangle, 128, 0.0f },  { CLfoGen::triangle, 192, -0.5f }, { CLfoGen::triangle, 255, -0.5f / 64.0f },
        { CLfoGen::triangle, 256, 0.0f },
        { CLfoGen::sine, 0, 0.0f },        { CLfoGen::sine, 256, 0.5f * 1.7484555e-07f },
        { CLfoGen::square, 0, 0.5f },      { CLfoGen::square, 127, 0.5f },    { CLfoGen::square, 128, -0.5f },
        { CLfoGen::square, 255, -0.5f },   { CLfoGen::square, 256, 0.5f },
        { CLfoGen::risingRamp, 0, -0.5f }, { CLfoGen::risingRamp, 255, 0.5f }, { CLfoGen::risingRamp, 256, -0.5f },
        { CLfoGen::fallingRamp, 0, 0.5f }, { CLfoGen::fallingRamp, 255, -0.5f }, { CLfoGen::fallingRamp, 256, 0.5f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "waveform " << c.waveform << " index " << c.index);
        EXPECT_FLOAT_EQ (tableOf (lfo, c.waveform)[c.index], c.expected);
    }

    EXPECT_NEAR (lfo.sineTable[64], 0.5f, 1e-6f);
    EXPECT_NEAR (lfo.sineTable[192], -0.5f, 1e-6f);
    EXPECT_NEAR (lfo.risingRampTable[128], 0.5f * (256.0f / 255.0f - 1.0f), 1e-6f);

    for (int32_t w = CLfoGen::triangle; w <= CLfoGen::square; ++w)
        for (int i = 0; i < CLfoGen::tableLength; ++i)
        {
            ASSERT_GE (tableOf (lfo, w)[i], -0.5f);
            ASSERT_LE (tableOf (lfo, w)[i], 0.5f);
        }
}

TEST (LfoGen, WaveformNumbersSelectTheirTablesAndUnknownNumbersKeepTheLastOne)
{
    CLfoGen lfo;
    EXPECT_EQ (lfo.waveform, CLfoGen::triangle);
    EXPECT_EQ (lfo.table, lfo.triangleTable);

    const std::pair<int32_t, const float*> cases[] = {
        { 1, lfo.sineTable }, { 2, lfo.risingRampTable }, { 3, lfo.fallingRampTable },
        { 4, lfo.squareTable }, { 0, lfo.triangleTable }, { 5, lfo.squareTable },
    };
    for (const auto& [waveform, table] : cases)
    {
        lfo.SetWaveform (waveform);
        EXPECT_EQ (lfo.table, table) << waveform;
    }

    lfo.SetWaveform (1);
    lfo.SetWaveform (-1);
    EXPECT_EQ (lfo.waveform, -1);
    EXPECT_EQ (lfo.table, lfo.sineTable);
    lfo.SetWaveform (9);
    EXPECT_EQ (lfo.table, lfo.sineTable);
}

TEST (LfoGen, OneHertzTakesFiveHundredTicksPerCycle)
{
    CLfoGen lfo;
    EXPECT_EQ (lfo.phaseIncrement, oneHertzIncrement);
    lfo.SetRate (1.0f, 0.0f);
    EXPECT_EQ (lfo.phaseIncrement, oneHertzIncrement);

    // Triangle at 1 Hz: peak a quarter cycle in, trough three quarters in, back near 0.
    float values[500];
    for (float& v : values)
        v = lfo.Step();
    EXPECT_NEAR (values[125], 0.5f, 0.01f);
    EXPECT_NEAR (values[375], -0.5f, 0.01f);
    EXPECT_NEAR (values[250], 0.0f, 0.01f);
    // 500 steps make one cycle and 204 phase units (a 40 000th of a step).
    EXPECT_EQ (lfo.phase, 204u);
}

TEST (LfoGen, InterpolatesBetweenTableEntries)
{
    CLfoGen lfo;
    lfo.SetWaveform (CLfoGen::risingRamp);
    lfo.phase = (100u << 24) | (1u << 22); // a quarter of the way from entry 100 to 101
    const float expected = lfo.risingRampTable[100] * 0.75f + lfo.risingRampTable[101] * 0.25f;
    EXPECT_FLOAT_EQ (lfo.Step(), expected);
}

TEST (LfoGen, RateSourceScalesTheRateAndTheIncrementNeverWraps)
{
    CLfoGen lfo;
    lfo.SetRate (2.0f, 0.5f); // (0.5 x 2 + 1) x 2 = 4 Hz
    EXPECT_NEAR (lfo.phaseIncrement, 4.0 * oneHertzIncrement, 4.0);

    lfo.SetRate (249.0f, 0.0f);
    EXPECT_NEAR (lfo.phaseIncrement, 249.0 * 0.512 * 16777216.0, 256.0);

    // From 250 Hz the product passes 2^31: it is held at the largest increment, so the LFO
    // still runs forwards at half a cycle per tick instead of wrapping backwards.
    for (float rate : { 250.0f, 300.0f, 1000.0f, 1e9f })
    {
        lfo.SetRate (rate, 0.0f);
        EXPECT_EQ (lfo.phaseIncrement, 2147483520) << rate;
    }
    lfo.SetRate (100.0f, 20.0f); // the rate source pushes 100 Hz up to 200 100 Hz
    EXPECT_EQ (lfo.phaseIncrement, 2147483520);
    lfo.SetRate (-1e9f, 0.0f);
    EXPECT_EQ (lfo.phaseIncrement, INT32_MIN);
}

TEST (LfoGen, SampleAndHoldRedrawsOnlyInTheFirstStepAndAtIndex127)
{
    CLfoGen lfo (1234);
    lfo.SetWaveform (CLfoGen::sampleAndHold);
    lfo.SetRate (1.0f, 0.0f);

    int drawTicks = 0, changes = 0;
    float last = lfo.heldValue;
    for (int tick = 0; tick < 3 * 500; ++tick)
    {
        const uint32_t index = lfo.phase >> 24;
        const float v = lfo.Step();
        const bool drawPoint = index == 0 || index == 127;
        drawTicks += drawPoint ? 1 : 0;
        if (v != last)
        {
            ++changes;
            ASSERT_TRUE (drawPoint) << "value changed at index " << index << ", tick " << tick;
        }
        ASSERT_GE (v, -0.5f);
        ASSERT_LT (v, 0.5f);
        last = v;
    }
    // About two ticks per index at 1 Hz: both points are met in every cycle, and nearly every
    // draw gives a new value (a repeat has a chance of 1 in 32768); between draws it holds.
    EXPECT_GE (drawTicks, 3 * 2);
    EXPECT_GE (changes, drawTicks - 1);
}

TEST (LfoGen, WaveformsAboveFiveAlsoSampleAndHoldAndSeedsGiveDifferentValues)
{
    CLfoGen a (1), b (2);
    a.SetWaveform (7);
    b.SetWaveform (CLfoGen::sampleAndHold);
    const float va = a.Step(), vb = b.Step();
    EXPECT_EQ (va, a.heldValue);
    EXPECT_EQ (vb, b.heldValue);
    EXPECT_NE (va, vb);
}
