#pragma once

#include <cstddef>
#include <cstdint>

namespace Nyx
{
    constexpr int32_t scrambleKeyLength = 16;

    // Sample data is XORed with a 16-character text key; the key index of a byte is its byte
    // offset within its channel's block, mod 16. Scrambling and descrambling are the same XOR.
    // keyIndex is the index of the key character for bytes[0]: (4 x first frame) mod 16 for a
    // stretch that starts at a frame of a channel.
    void XorWithKey (void* bytes, size_t count, size_t keyIndex, const char* key) noexcept;

    // Descrambles count floats (key null: leaves them as they are) and tells whether every
    // one of them is finite, in one pass over the data.
    bool DescrambleAndCheckFinite (float* samples, size_t count, size_t keyIndex, const char* key) noexcept;

    // Whether every one of count floats is finite (neither infinite nor not a number).
    bool AllFinite (const float* samples, size_t count) noexcept;

    // Key index of the first byte of a stretch starting at frame of a channel.
    inline size_t KeyIndexForFrame (int64_t frame) noexcept
    {
        return static_cast<size_t> ((static_cast<uint64_t> (frame) * 4u) % scrambleKeyLength);
    }
}
