#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <type_traits>

// A fixed-capacity queue that any number of threads push into and one thread pops from,
// without locks and without allocating (a bounded ring of sequenced cells). A push fails
// when the ring is full instead of waiting or dropping silently. The consumer never waits:
// a cell whose producer has claimed it but not finished writing reads as "empty for now"
// and is taken on a later pop.
template <typename T, size_t Capacity>
class BoundedMpscQueue
{
    static_assert (Capacity >= 2 && (Capacity & (Capacity - 1)) == 0, "capacity must be a power of two");
    static_assert (std::is_trivially_copyable_v<T>, "elements are copied into and out of the cells");

public:
    static constexpr size_t capacity = Capacity;

    BoundedMpscQueue() noexcept
    {
        for (size_t i = 0; i < Capacity; ++i)
            cells[i].sequence.store (i, std::memory_order_relaxed);
    }

    BoundedMpscQueue (const BoundedMpscQueue&) = delete;
    BoundedMpscQueue& operator= (const BoundedMpscQueue&) = delete;

    // Any thread. False when the queue is full.
    bool tryPush (const T& value) noexcept
    {
        size_t pos = enqueuePos.load (std::memory_order_relaxed);

        for (;;)
        {
            Cell& cell = cells[pos & mask];
            const size_t seq = cell.sequence.load (std::memory_order_acquire);
            const auto diff = static_cast<std::intptr_t> (seq) - static_cast<std::intptr_t> (pos);

            if (diff == 0)
            {
                // The cell is free for this position: claim it.
                if (enqueuePos.compare_exchange_weak (pos, pos + 1, std::memory_order_relaxed))
                {
                    cell.value = value;
                    cell.sequence.store (pos + 1, std::memory_order_release);
                    return true;
                }
            }
            else if (diff < 0)
            {
                return false;   // the consumer has not yet freed this cell: full
            }
            else
            {
                pos = enqueuePos.load (std::memory_order_relaxed);   // another producer took it
            }
        }
    }

    // The one consumer thread only. False when nothing (complete) is waiting.
    bool tryPop (T& out) noexcept
    {
        Cell& cell = cells[dequeuePos & mask];
        const size_t seq = cell.sequence.load (std::memory_order_acquire);

        if (seq != dequeuePos + 1)
            return false;

        out = cell.value;
        cell.sequence.store (dequeuePos + Capacity, std::memory_order_release);
        ++dequeuePos;
        return true;
    }

private:
    static constexpr size_t mask = Capacity - 1;

    struct Cell
    {
        std::atomic<size_t> sequence;
        T value;
    };

    std::array<Cell, Capacity> cells;
    alignas (64) std::atomic<size_t> enqueuePos { 0 };
    alignas (64) size_t dequeuePos = 0;
};
