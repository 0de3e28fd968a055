#pragma once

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
// after it keep their order (a delay of a block or two).
class ProgramChangeHandOver : private juce::Timer
{
public:
    struct Event
    {
        uint8_t bytes[3];
        int size;   // the message's real length; longer messages keep only three bytes
    };

    static constexpr size_t capacity = 4096;

    // `recall` runs on the message thread with the program number.
    explicit ProgramChangeHandOver (std::function<void (int)> recall);
    ~ProgramChangeHandOver() override;

    //== Render call ==============================================================================
    // True from a request until its recall has been carried out.
    bool isWaiting() const noexcept
    {
        return requested.load (std::memory_order_relaxed) != completed.load (std::memory_order_acquire);
    }

    void request (int program) noexcept;

    // Holds an event back behind the pending recall. False when the hold is full (the event is
    // then lost, and counted).
    bool hold (const uint8_t* data, int size) noexcept;

    // Once the recall is done, hands the held events to `handle` in order. Stops early when an
    // event starts a new recall: the rest stay held behind it.
    template <typename Handle>
    void releaseHeld (Handle&& handle)
    {
        while (first < last && ! isWaiting())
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
    // Carries out a waiting recall now (the timer does this every few milliseconds).
    void serve();

private:
    void timerCallback() override { serve(); }

    std::function<void (int)> recall;
    SpscQueue<int, 16> programs;
    std::atomic<uint32_t> requested { 0 };
    std::atomic<uint32_t> completed { 0 };
    std::atomic<int> dropped { 0 };

    // The held events belong to the render call alone.
    std::array<Event, capacity> held {};
    size_t first = 0, last = 0;
};
