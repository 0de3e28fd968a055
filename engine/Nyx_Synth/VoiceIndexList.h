#pragma once

#include <array>
#include <cstdint>

namespace Nyx
{
    // The voices started for one key, in start order. Fixed room for every voice of the
    // engine, so appending on the audio thread never allocates; an index beyond that room
    // (only possible when one note starts more records than there are voices) is not kept.
    class VoiceIndexList
    {
    public:
        static constexpr int32_t capacity = 64;

        void clear() noexcept { count = 0; }
        bool empty() const noexcept { return count == 0; }
        int32_t size() const noexcept { return count; }
        int32_t back() const noexcept { return items[static_cast<size_t> (count - 1)]; }
        int32_t operator[] (int32_t i) const noexcept { return items[static_cast<size_t> (i)]; }

        void push_back (int32_t voice) noexcept
        {
            if (count < capacity)
                items[static_cast<size_t> (count++)] = voice;
        }

        bool contains (int32_t voice) const noexcept
        {
            for (int32_t i = 0; i < count; ++i)
                if (items[static_cast<size_t> (i)] == voice)
                    return true;
            return false;
        }

    private:
        std::array<int32_t, capacity> items {};
        int32_t count = 0;
    };
}
