#pragma once

#include <cstdint>

// Attack-hold-decay-sustain-release envelope of a sample voice, ticked every fourth output
// sample. Each segment is exponential and aims past its end point, so it crosses that point
// after twice the segment time.
class CAHDSRenv
{
public:
    enum Stage : int32_t { idle = 0, attackStage = 1, holdStage = 2, decayStage = 3, sustainStage = 4, releaseStage = 5 };
    static constexpr int32_t noEnvelopeMode = 3;

    // tickRate becomes 0.25 x sampleRate; idle, mode 0, times 0 and sustain 1.
    explicit CAHDSRenv (float sampleRate) noexcept;

    // Recomputes the segment coefficients for the current mode and tickRate. Leaves stage,
    // value, scale and holdCounter alone. A time below 0.001 s counts as 0.001 s.
    void setValues (float attackTime, float holdTime, float decayTime, float sustainLevel, float releaseTime) noexcept;

    // Advances one tick and returns the output.
    inline float tick() noexcept;

    int32_t stage = idle;
    int32_t mode = 0;
    float value = 0.0f;
    float tickRate;
    float scale = 0.0f;
    float holdStep = 0.0f;
    float holdCounter = 0.0f;
    float attackTicks = 0.0f, decayTicks = 0.0f, releaseTicks = 0.0f;
    float attackCoefficient = 0.0f, decayCoefficient = 0.0f, releaseCoefficient = 0.0f;
    float sustain = 0.0f;
    float attackOffset = 0.0f, decayOffset = 0.0f, releaseOffset = 0.0f;
    float attack = 0.0f, hold = 0.0f, decay = 0.0f, sustainLevel = 1.0f, release = 0.0f;
};

// Defined here so the voices' block loops inline it: it runs for two envelopes of every
// sounding voice at every fourth sample.
inline float CAHDSRenv::tick() noexcept
{
    if (mode == noEnvelopeMode)
        return scale;

    switch (stage)
    {
        case attackStage:
            value = value * attackCoefficient + attackOffset;
            if (value >= 1.0f)
                stage = holdStage;
            break;

        case holdStage:
            holdCounter += holdStep;
            if (holdCounter >= 1.0f)
                stage = decayStage;
            break;

        case decayStage:
            value = value * decayCoefficient + decayOffset;
            if (sustain >= value)
                stage = sustainStage;
            break;

        case sustainStage:
            value = sustain;
            if (value <= 0.0f)
                stage = idle;
            break;

        case releaseStage:
            value = value * releaseCoefficient + releaseOffset;
            if (value <= 0.0f)
                stage = idle;
            break;

        default:
            return 0.0f;
    }

    return value * scale;
}
