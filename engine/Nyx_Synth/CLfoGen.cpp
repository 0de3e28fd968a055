#include "CLfoGen.h"

#include <cmath>
#include <initializer_list>

CLfoGen::CLfoGen (uint64_t noiseSeed) noexcept
    : table (triangleTable),
      noise (noiseSeed)
{
    phaseIncrement = static_cast<int32_t> (inverseControlRate * 256.0f * phaseScale);
    CreateTables();
}

void CLfoGen::CreateTables() noexcept
{
    for (int i = 0; i < 256; ++i)
    {
        const float x = static_cast<float> (i);
        sineTable[i] = std::sin (x * (1.0f / 256.0f) * 6.2831855f);

        if (i < 64)
            triangleTable[i] = x / 64.0f;
        else if (i < 128)
            triangleTable[i] = (128.0f - x) / 64.0f;
        else if (i < 192)
            triangleTable[i] = -(x - 128.0f) / 64.0f;
        else
            triangleTable[i] = (x - 256.0f) / 64.0f;

        squareTable[i] = i < 128 ? 1.0f : -1.0f;
        risingRampTable[i] = 2.0f * x / 255.0f - 1.0f;
        fallingRampTable[i] = 1.0f - 2.0f * x / 255.0f;
    }

    // The guard entries: what the interpolation reads past the last step of a cycle.
    sineTable[256] = std::sin (6.2831855f);
    triangleTable[256] = 0.0f;
    squareTable[256] = 1.0f;
    risingRampTable[256] = -1.0f;
    fallingRampTable[256] = 1.0f;

    for (float* t : { sineTable, triangleTable, squareTable, risingRampTable, fallingRampTable })
        for (int i = 0; i < tableLength; ++i)
            t[i] *= 0.5f;
}

void CLfoGen::SetWaveform (int32_t newWaveform) noexcept
{
    waveform = newWaveform;
    switch (newWaveform)
    {
        case triangle:      table = triangleTable; break;
        case sine:          table = sineTable; break;
        case risingRamp:    table = risingRampTable; break;
        case fallingRamp:   table = fallingRampTable; break;
        case square:
        case sampleAndHold: table = squareTable; break;
        default:            break;
    }
}

void CLfoGen::SetRate (float rateHz, float rateModulation) noexcept
{
    float increment = (rateModulation * rateHz + 1.0f) * rateHz * 256.0f * inverseControlRate * phaseScale;

    // 2147483520 is the largest float below 2^31. Written so that a NaN lands on the lower
    // bound rather than in an undefined conversion.
    constexpr float highest = 2147483520.0f, lowest = -2147483648.0f;
    if (! (increment < highest))
        increment = highest;
    if (! (increment > lowest))
        increment = lowest;

    phaseIncrement = static_cast<int32_t> (increment);
}

float CLfoGen::Step() noexcept
{
    const uint32_t old = phase;
    phase = old + static_cast<uint32_t> (phaseIncrement);
    const uint32_t index = old >> 24;

    if (waveform <= square)
    {
        const float f = static_cast<float> (old & 0xFFFFFFu) * fractionScale;
        return table[index] * (1.0f - f) + table[index + 1] * f;
    }

    // Redraws while the phase is in the first 1/256 of the cycle or at index 127, and holds
    // the value for the rest.
    if (old < 16777216u || index == 127)
        heldValue = static_cast<float> (noise.next() & 0x7FFF) * 3.051757e-05f - 0.5f;
    return heldValue;
}
