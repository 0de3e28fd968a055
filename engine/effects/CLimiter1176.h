#pragma once

#include "CEnvFollower.h"
#include "TimeConstant.h"

// Stereo peak limiter on the whole mix: the gain brings the detected level of L + R down
// to the threshold, with no fixed ratio. A bypassed limiter leaves the mix untouched,
// its input and output gains included.
//
// Threading: plain fields, written only by the audio thread while the render call runs.
// `bypass` is switched through CMutingSystem, so it changes while the output is silent.
class CLimiter1176
{
public:
    explicit CLimiter1176 (float sampleRate) noexcept;

    void ProcessSample (float& left, float& right) noexcept;

    // The same as n ProcessSample calls (bypass included).
    void ProcessBlock (float* left, float* right, int n) noexcept;

    // The parameter laws: v is the parameter's value, 0..1. The on/off switch sets `bypass`
    // to (value == 0) through the muting system (CMasterChain::SwitchLimiter).
    void SetInput (float v) noexcept    { inputGain = 2.0f * v; }
    void SetOutput (float v) noexcept   { outputGain = 2.0f * v; }
    void SetAttack (float v) noexcept   { follower.attackCoef = timeConstantCoefficient (v * 195.0f + 5.0f, follower.rate); }
    void SetRelease (float v) noexcept  { follower.releaseCoef = timeConstantCoefficient (v * 1950.0f + 50.0f, follower.rate); }

    CEnvFollower follower;
    float inputGain = 1.0f;
    float outputGain = 1.0f;
    float threshold = 0.25f;
    bool bypass = false;
};
