#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <type_traits>

// A fixed-capacity single-producer single-consumer ring of trivially copyable values.
// Neither side ever waits, allocates or locks: push fails when the ring is full and pop
// fails when it is empty. One thread may push and one other thread may pop at a time.
template <typename T, size_t Capacity>
class SpscQueue
{
    static_assert (std::is_trivially_copyable_v<T>, "values are copied through the ring");
    static_assert (Capacity >= 2 && (Capacity & (Capacity - 1)) == 0, "capacity is a power of two");

public:
    static constexpr size_t capacity = Capacity;

    bool push (const T& value) noexcept
    {
        const auto w = writePos.load (std::memory_order_relaxed);
        if (w - readPos.load (std::memory_order_acquire) == Capacity)
            return false;

        slots[w & (Capacity - 1)] = value;
        writePos.store (w + 1, std::memory_order_release);
        return true;
    }

    bool pop (T& value) noexcept
    {
        const auto r = readPos.load (std::memory_order_relaxed);
        if (r == writePos.load (std::memory_order_acquire))
            return false;

        value = slots[r & (Capacity - 1)];
        readPos.store (r + 1, std::memory_order_release);
        return true;
    }

    // Only a hint when called from a third thread.
    bool empty() const noexcept
    {
        return readPos.load (std::memory_order_acquire) == writePos.load (std::memory_order_acquire);
    }

    // Consumer side: drops everything currently queued.
    void clear() noexcept
    {
        readPos.store (writePos.load (std::memory_order_acquire), std::memory_order_release);
    }

private:
    std::array<T, Capacity> slots {};
    alignas (64) std::atomic<size_t> writePos { 0 };
    alignas (64) std::atomic<size_t> readPos { 0 };
};
