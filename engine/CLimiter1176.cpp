#include "CLimiter1176.h"

#include <algorithm>
#include <cmath>

CLimiter1176::CLimiter1176 (float sampleRate) noexcept
    : follower (sampleRate)
{
}

void CLimiter1176::ProcessSample (float& left, float& right) noexcept
{
    if (bypass)
        return;

    // The sum of both channels, not their mean; the tiny offset keeps the envelope positive.
    const float x = std::fabs ((left + right) * inputGain) + 0.00000001f;
    const float envelope = follower.Process (x);
    const float g = std::min (1.0f, 1.0f / (envelope / threshold + 0.00001f));
    const float gain = inputGain * outputGain * g;

    left *= gain;
    right *= gain;
}
