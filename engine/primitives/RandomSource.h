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
        return static_cast<int32_t> (advance() >> 33);
    }

    // Takes the same step as next() but returns the whole new state, whose top 31 bits are
    // next()'s value. Block renderers store the raw states and extract the values in bulk.
    uint64_t advance() noexcept
    {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return state;
    }

private:
    uint64_t state;
};
