#include "CMasterLevel.h"

#include "TimeConstant.h"

#include <cmath>

CMasterLevel::CMasterLevel (float sampleRate) noexcept
    : releaseCoef (timeConstantCoefficient (5000.0f, sampleRate))
{
}

void CMasterLevel::ProcessSample (float& left, float& right) noexcept
{
    gain = target * take + (gain + 0.000001f) * keep;
    left *= gain;
    right *= gain;

    const float p = std::fabs ((left + right) * 0.5f);
    if (p > peak)
        peak = p;
    else
        peak = p + (peak - p) * releaseCoef;

    meterLevel.store (peak, std::memory_order_relaxed);
}
