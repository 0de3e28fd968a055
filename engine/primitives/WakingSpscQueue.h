#pragma once

#include "SpscQueue.h"
#include "WakeSignal.h"

#include <cstddef>

// A single-producer single-consumer queue whose consumer is a thread that sleeps until work
// arrives: every push wakes it through the WakeSignal it sleeps on. Like the plain queue, no
// side ever waits, allocates or locks, so the audio thread may push.
template <typename T, size_t Capacity>
class WakingSpscQueue : public SpscQueue<T, Capacity>
{
public:
    explicit WakingSpscQueue (WakeSignal& consumerSignal) noexcept : consumer (consumerSignal) {}

    bool push (const T& value) noexcept
    {
        const bool queued = SpscQueue<T, Capacity>::push (value);
        // Also when full: the consumer then has work waiting in any case.
        consumer.Notify();
        return queued;
    }

private:
    WakeSignal& consumer;
};
