#pragma once

#include <cstdint>

// A small seedable uniform generator over 0..2147483647 for the audio thread.
// The C library's rand() takes a lock in glibc; this one is a plain 64-bit linear
// congruential step whose high bits are returned, so it costs a multiply and an add.
class RandomSource
{
public:
    static constexpr int32_t maxValue = 2147483647;

    explicit RandomSource (uint64_t seed = 0x853c49e6748fea9bULL) noexcept : state (seed) {}

    void seed (uint64_t newSeed) noexcept { state = newSeed; }

    // Uniform in 0..maxValue.
    int32_t next() noexcept
    {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<int32_t> (state >> 33);
    }

private:
    uint64_t state;
};
