#pragma once

#include <cstddef>
#include <vector>

// A circular buffer shared by the ping-pong delay and the reverb. Its storage is allocated
// once, at construction, for the largest length it will ever be given; later length changes
// and clears only rewrite that storage, so the audio thread may make them and nothing the
// render call reads is ever reallocated.
//
// Positions 0..length-1 are used in turn; `buffer` holds one spare slot past the largest
// length (the lines have always carried length + 1 floats).
class CDelayLine
{
public:
    // Allocates capacity + 1 floats (capacity at least 1) and starts at length = capacity.
    explicit CDelayLine (int capacity);

    CDelayLine (const CDelayLine&) = delete;
    CDelayLine& operator= (const CDelayLine&) = delete;

    // New length, limited to 1..capacity(); zeroes the line and restarts writing at 0.
    void SetLength (int newLength) noexcept;

    // Zeroes the line and restarts writing at 0; the length stays.
    void Clear() noexcept;

    int capacity() const noexcept { return static_cast<int> (buffer.size()) - 1; }

    // The sample written `length` samples ago, which the next Write overwrites.
    float Oldest() const noexcept { return buffer[static_cast<std::size_t> (writeIndex)]; }

    void Write (float x) noexcept
    {
        buffer[static_cast<std::size_t> (writeIndex)] = x;
        if (++writeIndex >= length)
            writeIndex = 0;
    }

    // Allpass on this line with coefficient 0.5: y = d - 0.5x, stored x + 0.5y.
    float Allpass (float x) noexcept
    {
        const float d = Oldest();
        const float y = d - 0.5f * x;
        Write (x + 0.5f * y);
        return y;
    }

    // How many of the latest writes, looking back at most `limit` (capped at the length), were
    // exactly zero: the block forms keep their silence counts up to date with it after a
    // stretch, and a loud line stops the look-back at its first slot.
    int TrailingZeroWrites (int limit) const noexcept;

    std::vector<float> buffer;
    int length;
    int writeIndex = 0;
};
