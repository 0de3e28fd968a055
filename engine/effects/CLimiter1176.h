#pragma once

#include "CEnvFollower.h"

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

    // Laws: inputGain = 2v; outputGain = 2v; bypass = (value == 0) via CMutingSystem::MuteQ.
    CEnvFollower follower;
    float inputGain = 1.0f;
    float outputGain = 1.0f;
    float threshold = 0.25f;
    bool bypass = false;
};
