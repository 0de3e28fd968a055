/*
 * Builds the per-tick coefficients of an exponential AHDSR envelope. Each segment steps value =
 * value x coefficient + offset, which closes on offset / (1 - coefficient). setValues places that
 * target beyond the segment's end point and picks a coefficient that crosses the end point after
 * twice the segment time, counted in ticks.
 */
#include "CAHDSRenv.h"

#include "ExpBySquaring.h"

#include <algorithm>

namespace
{
    // Per-tick factor of a segment of T ticks whose log-ratio to its target is k.
    // k / T is formed in single precision, the power in double, the result kept as float.
    float segmentCoefficient (float k, float ticks) noexcept
    {
        const float ratio = k / ticks;
        return static_cast<float> (Nyx::ExpBySquaring (static_cast<double> (ratio)));
    }

    // ln(1 - 1/1.3), ln(0.0001/1.0001), ln(0.35/1.35), ln(0.2/1.2).
    constexpr float attackLog = -1.466337f;
    constexpr float linearishLog = -9.210441f;
    constexpr float softLog = -1.3499267f;
    constexpr float mediumLog = -1.7917595f;
}

CAHDSRenv::CAHDSRenv (float sampleRate) noexcept
    : tickRate (0.25f * sampleRate)
{
    setValues (0.0f, 0.0f, 0.0f, 1.0f, 0.0f);
}

void CAHDSRenv::setValues (float a, float h, float d, float s, float r) noexcept
{
    attack = a;
    hold = h;
    decay = d;
    sustainLevel = s;
    release = r;

    // At 48 kHz, tickRate is 12000, so a 0.01 s attack gives 240 ticks. holdStep makes holdCounter
    // reach 1 after hold x tickRate ticks.
    attackTicks = 2.0f * std::max (0.001f, a) * tickRate;
    holdStep = 1.0f / (std::max (0.001f, h) * tickRate);
    decayTicks = 2.0f * std::max (0.001f, d) * tickRate;
    releaseTicks = 2.0f * std::max (0.001f, r) * tickRate;
    sustain = s;

    attackCoefficient = segmentCoefficient (attackLog, attackTicks);
    attackOffset = (1.0f - attackCoefficient) * 1.3f;

    // This reads mode, so setValues must run again after a mode change. Mode 3 takes the last
    // branch.
    if (mode == 0)
    {
        decayCoefficient = segmentCoefficient (linearishLog, decayTicks);
        // Decay aims 0.0001 below sustain so that tick reaches sustain and switches stage.
        decayOffset = (1.0f - decayCoefficient) * (s - 0.0001f);
        releaseCoefficient = segmentCoefficient (linearishLog, releaseTicks);
        releaseOffset = (1.0f - releaseCoefficient) * -0.0001f;
    }
    else if (mode == 2)
    {
        decayCoefficient = segmentCoefficient (softLog, decayTicks);
        decayOffset = (1.0f - decayCoefficient) * (s - 0.35f);
        releaseCoefficient = segmentCoefficient (linearishLog, releaseTicks);
        releaseOffset = (1.0f - releaseCoefficient) * -0.0001f;
    }
    else
    {
        decayCoefficient = segmentCoefficient (mediumLog, decayTicks);
        decayOffset = (1.0f - decayCoefficient) * (s - 0.2f);
        releaseCoefficient = segmentCoefficient (mediumLog, releaseTicks);
        releaseOffset = (1.0f - releaseCoefficient) * -0.2f;
    }
}
