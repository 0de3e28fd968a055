#pragma once

#include "MessageThreadWaker.h"
#include "SpscQueue.h"

#include <juce_events/juce_events.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>

// A MIDI program change recalls a program: that reads the bank file and sets every parameter,
// which the render call must not do. The render call hands the program number to the message
// thread and holds back every MIDI event that follows it, in order, until the recall is done;
// then it plays them at the start of its next block, after the recalled values. The recall thus
// runs exactly once, on the message thread like every other program operation, and the events
// after it keep their order (a delay of a block or two). The request wakes the message thread;
// nothing runs while no recall waits.
//
// The hold is bounded in rendered audio, not in wall time: once the render call has rendered
// `maxWaitSeconds` of audio since the request without the recall being done, it stops waiting
// and plays the held events (the recall's values then arrive whenever the message thread gets
// to it). A host rendering faster than real time, or one whose message thread is busy or
// blocked, thus delays a note after a program change by at most maxWaitSeconds plus one block.
class ProgramChangeHandOver
{
public:
    struct Event
    {
        uint8_t bytes[3];
        int size;   // the message's real length; longer messages keep only three bytes
    };

    static constexpr size_t capacity = 4096;

    // The longest stretch of rendered audio that events wait behind a recall.
    static constexpr double maxWaitSeconds = 0.1;

    // `recall` runs on the message thread with the program number.
    explicit ProgramChangeHandOver (std::function<void (int)> recall);
    ~ProgramChangeHandOver();

    //== Render call ==============================================================================
    // True from a request until its recall has been carried out.
    bool isWaiting() const noexcept
    {
        return requested.load (std::memory_order_relaxed) != completed.load (std::memory_order_acquire);
    }

    // True while events must wait behind a pending recall: it is not done, and less than
    // maxWaitSeconds of audio has been rendered since it was requested.
    bool isHolding() const noexcept { return isWaiting() && waitedSamples < maxWaitSamples; }

    void request (int program) noexcept;

    // After each block: counts the rendered samples against the bound of a pending recall.
    void noteRendered (int numSamples) noexcept
    {
        if (isWaiting())
            waitedSamples += numSamples;
    }

    // While the render call is stopped: the bound in samples for this rate.
    void setSampleRate (double sampleRate) noexcept { maxWaitSamples = (int64_t) (maxWaitSeconds * sampleRate); }

    // Holds an event back behind the pending recall. False when the hold is full (the event is
    // then lost, and counted).
    bool hold (const uint8_t* data, int size) noexcept;

    // Once the recall is done (or waited for long enough), hands the held events to `handle` in
    // order. Stops early when an event starts a new recall: the rest stay held behind it.
    template <typename Handle>
    void releaseHeld (Handle&& handle)
    {
        while (first < last && ! isHolding())
        {
            const Event e = held[first++];
            handle (e.bytes, e.size);
        }

        if (first == last)
            first = last = 0;
    }

    bool hasHeldEvents() const noexcept { return first < last; }
    int droppedCount() const noexcept { return dropped.load (std::memory_order_relaxed); }

    //== Message thread ===========================================================================
    // Carries out a waiting recall now (run by the wake a request gives).
    void serve();

private:
    std::function<void (int)> recall;
    SpscQueue<int, 16> programs;
    std::atomic<uint32_t> requested { 0 };
    std::atomic<uint32_t> completed { 0 };
    std::atomic<int> dropped { 0 };

    // The held events and the wait count belong to the render call alone.
    std::array<Event, capacity> held {};
    size_t first = 0, last = 0;
    int64_t waitedSamples = 0;
    int64_t maxWaitSamples = (int64_t) (maxWaitSeconds * 44100.0);

    MessageThreadWaker waker { [this] { serve(); } };
};
