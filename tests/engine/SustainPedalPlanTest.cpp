/*
 * Tests the pure planning step for a sustain pedal message. PlanSustainPedal takes a header with
 * voice mode, resonance mode and sustain gate, the current pedal state, the incoming controller
 * value and the pedal velocity setting. It returns a plan of actions for the caller to carry out.
 * The tests check which actions each mode turns on for down and up edges, that gated or repeated
 * states report no change, and how PedalReleaseVelocity turns a level into a velocity held to 0 to
 * 127.
 */
#include "NyxSustainPedal.h"

#include <gtest/gtest.h>

namespace
{
    // Zeroes every other header field, so only these three reach the planner; the default gate of
    // 0 lets edges through.
    Nyx::HeaderStruct headerWith (int32_t voiceMode, int32_t resonanceMode, int32_t sustainGate = 0)
    {
        Nyx::HeaderStruct h {};
        h.voiceMode = voiceMode;
        h.resonanceMode = resonanceMode;
        h.sustainGate = sustainGate;
        return h;
    }
}

TEST (SustainPedalPlan, EachEdgeInEachMode)
{
    struct Case
    {
        const char* name;
        int32_t voiceMode, resonanceMode;
        bool pedalDown;
        int32_t value;
        bool down, dampers, recatch, releaseMono, releasePoly;
        int32_t trigger;
    };
    // By these cases, 64 and above counts as down and 63 and below as up. Voice modes 2 and 3
    // release unheld mono voices and trigger no pedal sample. Modes 0 and 1 use trigger 2 on down
    // and 3 on up. Resonance mode 2 moves dampers, and any nonzero resonance mode re-catches on a
    // down edge.
    const Case cases[] = {
        { "poly, resonance, down", 0, 2, false, 127, true, true, true, false, false, 2 },
        { "poly, resonance, up", 1, 2, true, 0, false, true, false, false, true, 3 },
        { "poly, re-catch only, down", 0, 1, false, 64, true, false, true, false, false, 2 },
        { "poly, nothing, down", 1, 0, false, 100, true, false, false, false, false, 2 },
        { "poly, nothing, up", 0, 0, true, 63, false, false, false, false, true, 3 },
        { "mono, resonance, down", 2, 2, false, 127, true, true, true, false, false, 0 },
        { "mono, up", 2, 0, true, 0, false, false, false, true, false, 0 },
        { "legato, up", 3, 2, true, 10, false, true, false, true, false, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Every case's value crosses from the given pedal state, so each plan must report a
        // change.
        const auto plan = Nyx::PlanSustainPedal (headerWith (c.voiceMode, c.resonanceMode), c.pedalDown, c.value, 0.5f);
        EXPECT_TRUE (plan.changed);
        EXPECT_EQ (plan.down, c.down);
        EXPECT_EQ (plan.moveDampers, c.dampers);
        EXPECT_EQ (plan.recatchUnheld, c.recatch);
        EXPECT_EQ (plan.releaseUnheldMono, c.releaseMono);
        EXPECT_EQ (plan.releaseUnheldPoly, c.releasePoly);
        EXPECT_EQ (plan.pedalSampleTrigger, c.trigger);
        // Pedal samples sound at truncate (0.5 x 127) = 63 with the default pedal velocity.
        EXPECT_EQ (plan.pedalSampleVelocity, c.trigger != 0 ? 63 : 0);
    }
}

TEST (SustainPedalPlan, GateAndRepeatedStatesDoNothing)
{
    // A gate of 1 blocks this down edge.
    EXPECT_FALSE (Nyx::PlanSustainPedal (headerWith (0, 2, 1), false, 127, 0.5f).changed);
    // A gate of -1 blocks this up edge.
    EXPECT_FALSE (Nyx::PlanSustainPedal (headerWith (0, 2, -1), true, 0, 0.5f).changed);
    // Values 64 and 127 with the pedal already down, and 63 and 0 with it already up, are not
    // edges.
    EXPECT_FALSE (Nyx::PlanSustainPedal (headerWith (0, 2), true, 64, 0.5f).changed);
    EXPECT_FALSE (Nyx::PlanSustainPedal (headerWith (0, 2), true, 127, 0.5f).changed);
    EXPECT_FALSE (Nyx::PlanSustainPedal (headerWith (0, 2), false, 63, 0.5f).changed);
    EXPECT_FALSE (Nyx::PlanSustainPedal (headerWith (2, 2), false, 0, 0.5f).changed);
}

TEST (SustainPedalPlan, PedalAndReleaseVelocities)
{
    // The velocity truncates 0.25 x 127 = 31.75 to 31.
    EXPECT_EQ (Nyx::PlanSustainPedal (headerWith (0, 0), false, 127, 1.0f).pedalSampleVelocity, 127);
    EXPECT_EQ (Nyx::PlanSustainPedal (headerWith (0, 0), false, 127, 0.0f).pedalSampleVelocity, 0);
    EXPECT_EQ (Nyx::PlanSustainPedal (headerWith (0, 0), false, 127, 0.25f).pedalSampleVelocity, 31);

    struct Case { float level; int32_t velocity; };
    // By these cases the release velocity is the level times 250, truncated: 0.1 gives 25, 0.5
    // gives 125 and 0.508 gives 127. It is then held to 0 to 127, so 0.6 and 1e30 give 127 and
    // -0.2 gives 0.
    const Case cases[] = { { 0.0f, 0 }, { 0.1f, 25 }, { 0.5f, 125 }, { 0.508f, 127 }, { 0.6f, 127 }, { 1e30f, 127 }, { -0.2f, 0 } };
    for (const auto& c : cases)
        EXPECT_EQ (Nyx::PedalReleaseVelocity (c.level), c.velocity) << c.level;
}
