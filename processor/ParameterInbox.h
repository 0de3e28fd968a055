#pragma once

#include <array>
#include <atomic>
#include <cstddef>

// Parameter values changed on the message thread wait here for the render call, which applies
// them to the engine at the start of its next block. Each parameter has one slot holding its
// latest value, so nothing is lost however many changes arrive between two blocks (only the
// newest value of a parameter matters to the engine) and neither side ever waits.
template <int NumSlots>
class ParameterInbox
{
public:
    // Any thread.
    void post (int index, float value) noexcept
    {
        if (index < 0 || index >= NumSlots)
            return;

        slots[(size_t) index].value.store (value, std::memory_order_relaxed);
        slots[(size_t) index].pending.store (true, std::memory_order_release);
        anyPending.store (true, std::memory_order_release);
    }

    // Render call: hands every pending (index, value) to apply, in index order.
    template <typename ApplyFn>
    void drain (ApplyFn&& apply)
    {
        if (! anyPending.exchange (false, std::memory_order_acquire))
            return;

        for (int i = 0; i < NumSlots; ++i)
        {
            auto& slot = slots[(size_t) i];
            if (slot.pending.exchange (false, std::memory_order_acquire))
                apply (i, slot.value.load (std::memory_order_relaxed));
        }
    }

    // Drops every pending value (used when the engine that would receive them is rebuilt and
    // every value is sent again anyway).
    void discard() noexcept
    {
        anyPending.store (false, std::memory_order_relaxed);
        for (auto& slot : slots)
            slot.pending.store (false, std::memory_order_relaxed);
    }

private:
    struct Slot
    {
        std::atomic<float> value { 0.0f };
        std::atomic<bool> pending { false };
    };

    std::array<Slot, NumSlots> slots;
    std::atomic<bool> anyPending { false };
};
