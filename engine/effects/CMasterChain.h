#pragma once

#include "CLimiter1176.h"
#include "CMasterLevel.h"
#include "CMutingSystem.h"
#include "CPingPongDelay.h"
#include "CymbalEQClass.h"
#include "FX_Reverb.h"

#include <memory>

// The master chain for one sample rate: cymbal equaliser (which also mixes the cymbals into
// the drums), limiter, ping-pong delay, reverb, output level and muting gain, in that order.
// The processor owns one and replaces it whole when the rate changes; tests drive it as it is.
//
// Threading: built and replaced while the render call is stopped. ProcessBlock, ProcessSample
// and the requests' hand-over (ApplyPendingRequests) belong to the audio thread; the stages'
// own request forms (the delay's and reverb's requestClear, the muting system's MuteQ) may be
// called from any thread.
class CMasterChain
{
public:
    explicit CMasterChain (float sampleRate);

    CMasterChain (const CMasterChain&) = delete;
    CMasterChain& operator= (const CMasterChain&) = delete;

    // Audio thread, at the start of a block: carries out the delay's and reverb's requests.
    void ApplyPendingRequests() noexcept;

    // Runs n samples of the drum mix (left, right, in place) with the cymbal pair through the
    // chain. Each stage runs over the whole stretch in turn: the stages meet only through the
    // signal, so this gives every sample what the one-sample chain gives it. The exception is a
    // change the muting system applies (the limiter switch), which acts from the next sample
    // on: the stretch is then cut after the sample that runs it.
    void ProcessBlock (float* left, float* right, const float* cymbalLeft, const float* cymbalRight, int n) noexcept;

    // One sample through every stage.
    void ProcessSample (float& left, float& right, float cymbalLeft, float cymbalRight) noexcept;

    // The device stopped: delay and reverb memories cleared at once (the render call is stopped).
    void ClearMemories() noexcept;

    // The limiter's on/off switch, through the muting system so that it changes in silence.
    // False when the muting queue is full.
    bool SwitchLimiter (float displayValue, int parameterIndex) noexcept;

    std::unique_ptr<CymbalEQClass> cymbalEQ;
    std::unique_ptr<CLimiter1176> limiter;
    std::unique_ptr<CPingPongDelay> pingPongDelay;
    std::unique_ptr<FX_Reverb> reverb;
    std::unique_ptr<CMasterLevel> masterLevel;
    std::unique_ptr<CMutingSystem> mutingSystem;

private:
    static void applyLimiterSwitch (void* chain, int index, float displayValue);
    // The equaliser, the limiter, the delay and the reverb over n samples; asSamples: bit for
    // bit as one sample at a time, the signs of zeros included.
    void ProcessStages (float* left, float* right, const float* cymbalLeft, const float* cymbalRight, int n,
                        bool asSamples) noexcept;
};
