#pragma once

#include "NyxUserParameters.h"

#include <atomic>
#include <cstdint>

namespace Nyx
{
    // Hands user-parameter changes from the thread of the parameter change (usually the
    // message thread) to the audio thread, which applies them between samples. The fields a
    // code writes are read by the render call, and some come in pairs (c and 1 - c, a bend
    // range in semitones and octaves): written only by the audio thread, they never tear.
    // Per slot the latest value wins; nothing blocks or allocates on either side.
    class UserParameterInbox
    {
    public:
        // Any thread. Slots outside 0 to 6 are ignored.
        void Post (int32_t slot, float value) noexcept
        {
            if (slot < 0 || slot >= userSlotCount)
                return;
            values[slot].store (value, std::memory_order_relaxed);
            pending.fetch_or (1u << slot, std::memory_order_release);
        }

        // One relaxed load: cheap enough to test at every sample.
        bool HasPending() const noexcept { return pending.load (std::memory_order_relaxed) != 0; }

        // Audio thread, or any thread while the render call cannot run. Applies the latest
        // value posted to each slot since the last call, in slot order.
        void ApplyPending (const UserParameterTarget& target) noexcept
        {
            const uint32_t slots = pending.exchange (0, std::memory_order_acquire);
            for (int32_t slot = 0; slot < userSlotCount; ++slot)
                if ((slots & (1u << slot)) != 0)
                    ApplyUserParameter (target, slot, values[slot].load (std::memory_order_relaxed));
        }

    private:
        static_assert (std::atomic<float>::is_always_lock_free, "the audio thread must not lock");
        std::atomic<float> values[userSlotCount] {};
        std::atomic<uint32_t> pending { 0 };
    };
}
