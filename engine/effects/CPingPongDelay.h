#pragma once

#include "CDelayLine.h"

#include <atomic>

// Mono-in, stereo-out ping-pong delay. The input enters the left line; what leaves the left
// line enters the right line unscaled; what leaves the right line returns into the left
// line scaled by `feedback`. Each line holds half a second.
//
// Threading: the settings are plain fields written only by the audio thread while the
// render call runs (the processor applies parameter laws at the start of a block). Clear()
// belongs to the audio thread, or to any thread while the render call is stopped; from any
// other thread use requestClear(), which the render call carries out when it calls
// applyPendingRequests() at the start of its next block. Nothing is allocated after
// construction.
class CPingPongDelay
{
public:
    explicit CPingPongDelay (float sampleRate);

    void ProcessSample (float& left, float& right) noexcept;

    // The same as n ProcessSample calls. Runs of silent input while both lines are empty are
    // skipped (the mix is then left as it is, where the per-sample form adds zeros).
    void ProcessBlock (float* left, float* right, int n) noexcept;

    // n ProcessSample calls bit for bit, a zero's sign included: no silent stretch is
    // skipped, and the count of zero writes is left unknown, as ProcessSample leaves it.
    void ProcessBlockAsSamples (float* left, float* right, int n) noexcept;

    // smoothedTime = time, both lines zeroed, writing restarts at 0.
    void Clear() noexcept;

    // Any thread; never waits.
    void requestClear() noexcept;

    // Audio thread, at the start of a block: carries out a pending clear. True if it did.
    bool applyPendingRequests() noexcept;

    // The parameter laws: v is the parameter's value, 0..1.
    void SetLevel (float v) noexcept     { level = v * v; }
    void SetTime (float v) noexcept      { time = v; }
    void SetFeedback (float v) noexcept  { feedback = v * 0.95f; }
    void SetSpread (float v) noexcept    { spread = v; }

    CDelayLine lineLeft;
    CDelayLine lineRight;
    float level = 0.0f;
    float time = 0.0f;       // fraction of the line length
    float feedback = 0.0f;
    float spread = 0.0f;     // right-line time factor
    float outLeft = 0.0f;
    float outRight = 0.0f;
    float smoothedTime = 0.0f;
    float timeCoef;
    float smoothedLevel = 0.0f;
    float levelKeep = 0.99f;
    float levelTake = 1.0f - 0.99f;

private:
    void ProcessBlocks (float* left, float* right, int n, bool skipSilence) noexcept;
    int ProcessStretch (float* left, float* right, int count, bool skipSilence) noexcept;

    std::atomic<bool> clearPending { false };

    // How many of the latest samples wrote exact zeros into both lines, as far as the block
    // form knows: it sets the count after each stretch from the lines' newest slots, Clear()
    // sets it to `linesEmpty`, and ProcessSample, which does not keep it, to 0. Once it
    // reaches the line length, both lines hold only zeros.
    static constexpr int linesEmpty = 1 << 30;
    int zeroWrites = linesEmpty;
};
