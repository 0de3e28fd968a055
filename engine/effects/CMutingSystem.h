#pragma once

#include "BoundedMpscQueue.h"

#include <array>

// Makes changes that would click on a running signal happen in silence. 50 ms after the
// last request the render call fades the main output out over 50 ms, runs every queued
// change in arrival order while the gain is 0, and fades back in over 50 ms. A request
// during a fade-out joins that gap (no second fade); one during a fade-in starts a new
// fade-out, from the gain reached, once its countdown has run.
//
// Threading: MuteQ may be called from any number of threads at once; it never waits or
// allocates. Requests travel through a fixed-capacity lock-free queue; the render call
// (ProcessSample, audio thread) takes them over into a list it alone owns, re-arms the
// countdown itself for each and runs the changes, so the changes always run on the audio
// thread and every other field belongs to the audio thread.
class CMutingSystem
{
public:
    // A queued change: apply(context, index, value) runs once on the audio thread while the
    // output is silent. It must be quick and must not block. Plain data, so queueing it
    // allocates nothing.
    struct Change
    {
        void (*apply) (void* context, int index, float value) = nullptr;
        void* context = nullptr;
        int index = 0;
        float value = 0.0f;
    };

    // Requests that may wait at once, in the hand-over queue and again in the render call's
    // own list. Every program recall queues one change, so this is far above any real burst.
    static constexpr int queueCapacity = 256;

    explicit CMutingSystem (float sampleRate) noexcept;

    CMutingSystem (const CMutingSystem&) = delete;
    CMutingSystem& operator= (const CMutingSystem&) = delete;

    // Any thread. Queues `change` for the next silent gap, which follows 50 ms after the
    // last request. False when the queue is full or `change` has nothing to call; the
    // change is then not queued.
    bool MuteQ (const Change& change) noexcept;

    // Audio thread, once per sample on the main stereo output, after the output level.
    void ProcessSample (float& left, float& right) noexcept;

    // Audio thread, at the start of a block: takes over the waiting requests. True when no
    // change is queued, so none can run during the coming block and the caller may run the
    // block through ProcessBlock (and the stages before it block-wise). False when one is
    // queued: a change switches the chain (the limiter's bypass) from the very next sample, so
    // the caller cuts the block after the sample that runs it (SamplesThroughNextChange).
    bool PrepareBlock() noexcept;

    // After PrepareBlock: the same as n ProcessSample calls, except that requests made
    // meanwhile wait for the next PrepareBlock. With a change queued it runs ProcessSample.
    void ProcessBlock (float* left, float* right, int n) noexcept;

    // After PrepareBlock: true when ProcessBlock would multiply each of the next values by one
    // gain (nothing queued or fading, a finite gain of at least 1), with that gain in g. A
    // caller that applies it itself calls SkipSteadyBlock (n) in place of ProcessBlock.
    bool SteadyGain (float& g) const noexcept;
    void SkipSteadyBlock (int n) noexcept;

    // After PrepareBlock, while a change is queued: how many of the next n samples run up to
    // and including the one whose step runs the queued changes (n if none does), and those
    // samples' steps, which give what ProcessSample gives except that requests made meanwhile
    // wait for the next PrepareBlock. A caller may run the stages before the muting system
    // over such a stretch at once: the changes act from the sample after it.
    bool HasQueuedChanges() const noexcept { return queued > 0; }
    int SamplesThroughNextChange (int n) const noexcept;
    void ProcessStretch (float* left, float* right, int n) noexcept;

    float gain = 1.0f;
    float step;              // a full fade takes 50 ms
    int state = 0;           // 0 steady or fading in, 1 fading out
    int countdown = 0;       // samples left before the fade-out starts
    int delaySamples;        // what each request loads into countdown

private:
    void takeOverRequests() noexcept;

    // ProcessSample after taking over the requests.
    void Step (float& left, float& right) noexcept;

    // One sample's course of the state, the gain and the countdown, as Step takes it: true when
    // the fade-out has reached silence with changes queued, which then run at this sample (the
    // state is back to steady by then). SamplesThroughNextChange runs it on copies.
    bool Advance (int& st, float& g, int& cd, bool changesQueued) const noexcept;

    BoundedMpscQueue<Change, queueCapacity> requests;
    std::array<Change, queueCapacity> queue;   // the render call's pending changes, in order
    int queued = 0;
};
