#pragma once

#include "RandomSource.h"

#include <cstdint>

// Low-frequency oscillator of the sample engine, stepped once per control tick (500 per
// second). The phase is 8.24 fixed point: its upper 8 bits index a 257-entry table whose last
// entry repeats the first, so the interpolation never needs a wrap. Every table spans -0.5
// to 0.5. Waveform 5 is a sample-and-hold that draws from the engine's own generator, never
// from the C library (whose random() takes a lock).
class CLfoGen
{
public:
    enum Waveform : int32_t { triangle = 0, sine = 1, risingRamp = 2, fallingRamp = 3, square = 4, sampleAndHold = 5 };
    static constexpr int tableLength = 257;

    // Waveform 0 (triangle), phase 0, and the increment of 1 Hz. Give the two LFOs of an
    // engine different seeds so their sample-and-hold values differ.
    explicit CLfoGen (uint64_t noiseSeed = 0x2545f4914f6cdd1dULL) noexcept;

    // Fills the five tables: sine, triangle, square, rising ramp, falling ramp.
    void CreateTables() noexcept;

    // Waveforms 0 to 5 select their table (sample-and-hold keeps the square's); any other
    // number is stored but keeps the table selected before.
    void SetWaveform (int32_t newWaveform) noexcept;

    // phaseIncrement = truncate ((rateModulation x rateHz + 1) x rateHz x 256 / 500 x 2^24),
    // held inside the int32 range: from 250 Hz up the product no longer fits, and a wrapped
    // increment would run the LFO backwards or at a random speed.
    void SetRate (float rateHz, float rateModulation) noexcept;

    // Advances the phase by one tick and returns the value at the phase before the step.
    float Step() noexcept;

    float phaseScale = 16777216.0f;
    float controlRate = 500.0f;
    float inverseControlRate = 1.0f / 500.0f;
    float fractionScale = 1.0f / 16777216.0f;
    float heldValue = 0.0f;
    int32_t waveform = triangle;
    uint32_t phase = 0;
    int32_t phaseIncrement;
    const float* table;
    float sineTable[tableLength];
    float triangleTable[tableLength];
    float squareTable[tableLength];
    float risingRampTable[tableLength];
    float fallingRampTable[tableLength];
    RandomSource noise;

    // table points into this object's own arrays, so it is never copied.
    CLfoGen (const CLfoGen&) = delete;
    CLfoGen& operator= (const CLfoGen&) = delete;
};
