/*
 * Turns a controller-64 value into a plan of flags for the engine to carry out, and maps a voice
 * level to a release-sample velocity.
 */
#include "NyxSustainPedal.h"

#include "NyxControllerLaws.h"

#include <algorithm>

Nyx::SustainPedalPlan Nyx::PlanSustainPedal (const HeaderStruct& header, bool pedalDown, int32_t value,
                                             float pedalVelocity) noexcept
{
    SustainPedalPlan plan;
    if (header.sustainGate != 0)
        return plan;

    const bool down = value >= 64;
    if (down == pedalDown)
        return plan;

    const bool mono = IsMonophonicMode (header.voiceMode);
    plan.changed = true;
    plan.down = down;
    plan.moveDampers = header.resonanceMode >= 2;
    // resonanceMode 1 recatches the unheld voices without moving the dampers.
    plan.recatchUnheld = down && header.resonanceMode > 0;
    plan.releaseUnheldMono = ! down && mono;
    plan.releaseUnheldPoly = ! down && ! mono;
    if (! mono)
    {
        plan.pedalSampleTrigger = down ? 2 : 3;
        plan.pedalSampleVelocity = TruncateToInt (pedalVelocity * 127.0f);
    }
    return plan;
}

int32_t Nyx::PedalReleaseVelocity (float voiceLevel) noexcept
{
    // Level 0.3 gives 75; level 0.6 gives 150, clamped to 127.
    return std::clamp (TruncateToInt (voiceLevel * 250.0f), 0, 127);
}
