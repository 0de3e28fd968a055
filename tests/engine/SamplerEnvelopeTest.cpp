/*
 * Checks the sampler envelope by setting its public fields directly and counting calls to tick
 * until the stage changes. started builds an envelope already in the attack stage at value 0, so
 * no note-on is needed. ticksUntilLeaving then measures one segment at a time. Tests that skip a
 * segment set stage and value by hand before measuring the next one. Expected counts use the tick
 * rate, a quarter of the sample rate, doubled as described above expectTicks.
 */
#include "CAHDSRenv.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    // Ticks until the envelope leaves stage from, or -1 after limit ticks.
    int ticksUntilLeaving (CAHDSRenv& env, int32_t from, int limit = 1000000)
    {
        // Counting starts at 1, so the result is the tick on which the stage changed: a segment
        // that ends on its first tick gives 1, and -1 means the stage never changed within limit
        // ticks.
        for (int n = 1; n <= limit; ++n)
        {
            env.tick();
            if (env.stage != from)
                return n;
        }
        return -1;
    }

    // Returns the envelope by value. Scale 1 makes tick's output equal value, and value and
    // holdCounter are zeroed so every test begins a fresh attack from silence.
    CAHDSRenv started (float rate, int32_t mode, float a, float h, float d, float s, float r)
    {
        CAHDSRenv env (rate);
        env.mode = mode;
        env.setValues (a, h, d, s, r);
        env.scale = 1.0f;
        env.stage = CAHDSRenv::attackStage;
        env.value = 0.0f;
        env.holdCounter = 0.0f;
        return env;
    }

    // Each segment crosses its end point after twice its time in ticks; the float recursion
    // may land a tick or two either side, a little more on long segments.
    void expectTicks (int measured, double expected)
    {
        // Example: a 0.2 s attack at 44100 Hz expects 2 x 0.2 x 11025 = 4410 ticks, with 2 + 0.005
        // x 4410 = about 24 ticks allowed either way.
        EXPECT_NEAR (measured, expected, 2.0 + 0.005 * expected);
    }
}

TEST (SamplerEnvelope, FreshEnvelopeIsIdleAtAQuarterOfTheRate)
{
    CAHDSRenv env (48000.0f);
    // 48000 / 4 = 12000; every time in ticks below is counted at this quarter rate.
    EXPECT_EQ (env.tickRate, 12000.0f);
    EXPECT_EQ (env.stage, CAHDSRenv::idle);
    EXPECT_EQ (env.mode, 0);
    EXPECT_EQ (env.sustainLevel, 1.0f);
    // An idle envelope outputs 0 and is still idle after being ticked.
    EXPECT_EQ (env.tick(), 0.0f);
    EXPECT_EQ (env.stage, CAHDSRenv::idle);
}

TEST (SamplerEnvelope, AttackReachesHoldAfterTwiceItsTimeInTicks)
{
    struct Case { float rate, attack; int32_t mode; };
    // The cases cover all three curve modes and three rates; the last, 0.003 s at 96000 Hz,
    // expects 2 x 0.003 x 24000 = 144 ticks.
    const Case cases[] = { { 44100.0f, 0.01f, 0 }, { 48000.0f, 0.05f, 1 }, { 44100.0f, 0.2f, 2 }, { 96000.0f, 0.003f, 0 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.attack);
        auto env = started (c.rate, c.mode, c.attack, 0.1f, 0.1f, 0.5f, 0.1f);
        const int ticks = ticksUntilLeaving (env, CAHDSRenv::attackStage);
        EXPECT_EQ (env.stage, CAHDSRenv::holdStage);
        expectTicks (ticks, 2.0 * c.attack * 0.25 * c.rate);
        // The value is not clamped on the tick that ends the attack, so it lands at or just above
        // 1.
        EXPECT_GE (env.value, 1.0f);
        EXPECT_LT (env.value, 1.05f); // not clipped, but only just past 1
    }
}

TEST (SamplerEnvelope, HoldLastsItsTimeThenDecayAndReleaseCrossTheirEndPointsAfterTwiceTheirTimes)
{
    for (int32_t mode : { 0, 1, 2 })
    {
        SCOPED_TRACE (mode);
        const float rate = 44100.0f, tickRate = 11025.0f;
        // An attack of 0 still takes the shortest time, so the attack is run off before the hold
        // is measured; a sustain of 0 makes the decay fall all the way from 1.
        auto env = started (rate, mode, 0.0f, 0.02f, 0.1f, 0.0f, 0.3f);
        ticksUntilLeaving (env, CAHDSRenv::attackStage);

        const int holdTicks = ticksUntilLeaving (env, CAHDSRenv::holdStage);
        EXPECT_EQ (env.stage, CAHDSRenv::decayStage);
        // 0.02 s x 11025 = 220.5 ticks, allowed one tick either way.
        EXPECT_NEAR (holdTicks, 0.02 * tickRate, 1.0);

        // From about 1 down to a sustain of 0: every curve's target is set so it gets there
        // in twice the decay time.
        env.value = 1.0f;
        // value was reset to exactly 1 above, removing the attack's overshoot, so every mode
        // starts its decay from the same level.
        const int decayTicks = ticksUntilLeaving (env, CAHDSRenv::decayStage);
        EXPECT_EQ (env.stage, CAHDSRenv::sustainStage);
        expectTicks (decayTicks, 2.0 * 0.1 * tickRate);

        // Release is entered by hand from value 1, so that the count depends only on the release
        // time: 2 x 0.3 x 11025 = 6615 ticks.
        env.stage = CAHDSRenv::releaseStage;
        env.value = 1.0f;
        const int releaseTicks = ticksUntilLeaving (env, CAHDSRenv::releaseStage);
        EXPECT_EQ (env.stage, CAHDSRenv::idle);
        expectTicks (releaseTicks, 2.0 * 0.3 * tickRate);
    }
}

TEST (SamplerEnvelope, ATimeOfZeroActsAsOneMillisecond)
{
    for (int32_t mode : { 0, 1, 2 })
    {
        SCOPED_TRACE (mode);
        CAHDSRenv zero (44100.0f), shortest (44100.0f), negative (44100.0f);
        for (CAHDSRenv* env : { &zero, &shortest, &negative })
            env->mode = mode;
        zero.setValues (0.0f, 0.0f, 0.0f, 0.4f, 0.0f);
        shortest.setValues (0.001f, 0.001f, 0.001f, 0.4f, 0.001f);
        // Negative times must give the same coefficients as zero.
        negative.setValues (-1.0f, -1.0f, -1.0f, 0.4f, -1.0f);

        for (const CAHDSRenv* env : { &zero, &negative })
        {
            // Equality here is exact, so zero and negative times must end up with the same
            // coefficients, bit for bit, as an explicit 0.001 s.
            EXPECT_EQ (env->attackCoefficient, shortest.attackCoefficient);
            EXPECT_EQ (env->holdStep, shortest.holdStep);
            EXPECT_EQ (env->decayCoefficient, shortest.decayCoefficient);
            EXPECT_EQ (env->decayOffset, shortest.decayOffset);
            EXPECT_EQ (env->releaseCoefficient, shortest.releaseCoefficient);
            EXPECT_EQ (env->releaseOffset, shortest.releaseOffset);
        }
        // The values given are kept as given.
        EXPECT_EQ (zero.attack, 0.0f);
        EXPECT_EQ (negative.release, -1.0f);
    }

    auto env = started (44100.0f, 0, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f);
    // 2 x 0.001 x 11025 = 22.05 ticks.
    expectTicks (ticksUntilLeaving (env, CAHDSRenv::attackStage), 2.0 * 0.001 * 11025.0);
}

TEST (SamplerEnvelope, SustainOfZeroEndsTheEnvelope)
{
    // Expected: about 22 attack ticks + 11 hold + 220 decay, well under 400; the 1 s release would
    // take about 22050 ticks.
    auto env = started (44100.0f, 0, 0.001f, 0.001f, 0.01f, 0.0f, 1.0f);
    int ticks = 0;
    float last = 1.0f;
    // The cap of 100000 ticks ends the loop if the envelope never goes idle; the checks below then
    // fail instead of the test hanging.
    while (env.stage != CAHDSRenv::idle && ticks < 100000)
    {
        last = env.tick();
        ++ticks;
    }
    EXPECT_EQ (env.stage, CAHDSRenv::idle);
    EXPECT_EQ (last, 0.0f);
    EXPECT_LT (ticks, 400); // attack, hold and decay, not the 1 s release
    EXPECT_EQ (env.tick(), 0.0f);
}

TEST (SamplerEnvelope, NoEnvelopeModeIgnoresReleaseAndGivesItsScale)
{
    // Every time is 0 here, yet the mode must still give a constant output.
    auto env = started (44100.0f, CAHDSRenv::noEnvelopeMode, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    env.scale = 0.7f;
    env.stage = CAHDSRenv::releaseStage;
    // Even in the release stage, each tick returns scale and never advances the stage.
    for (int i = 0; i < 10000; ++i)
        ASSERT_EQ (env.tick(), 0.7f);
    EXPECT_EQ (env.stage, CAHDSRenv::releaseStage);
}

TEST (SamplerEnvelope, ReenteringDecayBelowSustainJumpsToTheSustainLevel)
{
    auto env = started (44100.0f, 0, 0.01f, 0.01f, 0.5f, 0.6f, 0.5f);
    env.stage = CAHDSRenv::decayStage; // as the pedal's re-catch does
    // 0.2 is below the sustain of 0.6: one tick moves to sustain, and with scale 1 the next tick
    // outputs exactly 0.6.
    env.value = 0.2f;

    env.tick();
    EXPECT_EQ (env.stage, CAHDSRenv::sustainStage);
    EXPECT_EQ (env.tick(), 0.6f);
    EXPECT_EQ (env.value, 0.6f);
}

TEST (SamplerEnvelope, OutputIsValueTimesScale)
{
    auto env = started (44100.0f, 1, 0.1f, 0.1f, 0.1f, 0.5f, 0.1f);
    env.scale = 0.25f;
    for (int i = 0; i < 50; ++i)
    {
        const float out = env.tick();
        // FLOAT_EQ allows for rounding in the product; value is read after tick, so it is the
        // value that produced out.
        ASSERT_FLOAT_EQ (out, env.value * 0.25f);
    }
    // 50 ticks into a 0.1 s attack the value has risen above its start of 0.
    EXPECT_GT (env.value, 0.0f);
}

TEST (SamplerEnvelope, SetValuesLeavesTheRunningStateAlone)
{
    auto env = started (44100.0f, 0, 0.1f, 0.1f, 0.1f, 0.5f, 0.1f);
    for (int i = 0; i < 100; ++i)
        env.tick();
    const auto stage = env.stage;
    const float value = env.value, scale = env.scale, hold = env.holdCounter;

    // Every new value differs from the old, so any field that setValues reset would show up below;
    // sustain shows that the new parameters were stored.
    env.setValues (0.5f, 0.5f, 0.5f, 0.1f, 0.05f);
    EXPECT_EQ (env.stage, stage);
    EXPECT_EQ (env.value, value);
    EXPECT_EQ (env.scale, scale);
    EXPECT_EQ (env.holdCounter, hold);
    EXPECT_EQ (env.sustain, 0.1f);
}
