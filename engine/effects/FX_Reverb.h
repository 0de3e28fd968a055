#pragma once

#include "CDelayLine.h"

#include <array>
#include <atomic>

// Mono-in, stereo-out reverb: four input allpasses in series feed two cross-coupled loops
// (two allpasses, a damping filter and a delay each); the wet output is taken after the
// damping filters.
//
// Room size. Every line is allocated once, here, at the length of the largest size factor
// (1.5); MakeRevBuffers and Reset only set lengths, zero the lines and restart their write
// positions, so nothing the render call reads is ever reallocated and no thread allocates
// after construction.
//
// Threading: the settings are plain fields written only by the audio thread while the
// render call runs (the processor applies parameter laws at the start of a block).
// MakeRevBuffers (the size law) and Reset belong to the audio thread between blocks, or to
// any thread while the render call is stopped, so no sample is ever rendered while the lines
// change size and the mix needs no silence for a resize in progress. From any other thread
// use requestClear(): it never waits, and the render call carries it out when it calls
// applyPendingRequests() at the start of its next block.
class FX_Reverb
{
public:
    static constexpr float minSizeFactor = 0.5f;
    static constexpr float maxSizeFactor = 1.5f;

    explicit FX_Reverb (float sampleRate);

    void ProcessSample (float& left, float& right) noexcept;

    // The same as n ProcessSample calls. Runs of silent input into emptied lines are skipped
    // (the mix is then left as it is, where the per-sample form adds zeros).
    void ProcessBlock (float* left, float* right, int n) noexcept;

    // n ProcessSample calls bit for bit, a zero's sign included: no silent run is skipped,
    // and the counts of zero writes are left unknown, as ProcessSample leaves them.
    void ProcessBlockAsSamples (float* left, float* right, int n) noexcept;

    // Each line gets max(1, trunc((scale x base) x factor)) samples, zeroed, written from 0.
    // The factor is limited to 0.5..1.5 (the parameter's range).
    void MakeRevBuffers (float sizeFactor) noexcept;

    // Zeroes the lines and restarts them at 0; lengths and damping states stay.
    void Reset() noexcept;

    // Any thread; never waits.
    void requestClear() noexcept;

    // Audio thread, at the start of a block. True if a clear was carried out.
    bool applyPendingRequests() noexcept;

    // The parameter laws: v is the parameter's value, 0..1. The size maps 0..1 onto the
    // factors 0.5..1.5; MakeRevBuffers keeps any other value inside them, so no stored value
    // can ask for lines longer than those allocated at construction.
    void SetLevel (float v) noexcept  { level = v * v; }
    void SetDecay (float v) noexcept  { decay = v * 0.85f; }
    void SetDamp (float v) noexcept
    {
        dampLeft = v;
        undampLeft = 1.0f - v;
        dampRight = v;
        undampRight = 1.0f - v;
    }
    void SetSize (float v) noexcept   { MakeRevBuffers (v + minSizeFactor); }

    float scale;
    float level = 0.25f;
    float decay = 0.0f;
    CDelayLine diffuser1, diffuser2, diffuser3, diffuser4;
    CDelayLine leftAllpass1, leftAllpass2;
    CDelayLine rightAllpass1, rightAllpass2;
    CDelayLine leftDelay;
    CDelayLine rightDelay;
    float dampLeftState = 0.0f, dampLeft = 0.0f, undampLeft = 0.0f;
    float dampRightState = 0.0f, dampRight = 0.0f, undampRight = 0.0f;

private:
    int lengthFor (float base, float sizeFactor) const noexcept;
    void ProcessBlocks (float* left, float* right, int n, bool skipSilence) noexcept;
    void ProcessStretch (float* left, float* right, int count) noexcept;
    void UpdateZeroWrites (int count) noexcept;
    std::array<CDelayLine*, 10> AllLines() noexcept;

    // For each line (in AllLines order), how many of its latest writes were exact zeros, as
    // far as the block form knows; a line whose count reaches its length holds only zeros.
    // The block form sets the counts after each stretch from the lines' newest slots; clearing
    // and resizing set them to `linesEmpty`. ProcessSample does not keep them and only marks
    // them unknown (the block form then starts them from 0).
    static constexpr int linesEmpty = 1 << 30;
    std::array<int, 10> zeroWrites {};
    bool zeroWritesKept = false;

    std::atomic<bool> clearPending { false };
};
