/*
 * Sizes and clears the delay line's buffer, keeping its length within 1 and the capacity.
 */
#include "CDelayLine.h"

#include <algorithm>

// The buffer holds one sample more than the length, and Clear zeroes length + 1 samples.
CDelayLine::CDelayLine (int capacity)
    : buffer (static_cast<std::size_t> (std::max (1, capacity)) + 1, 0.0f),
      length (std::max (1, capacity))
{
}

void CDelayLine::SetLength (int newLength) noexcept
{
    length = std::clamp (newLength, 1, capacity());
    Clear();
}

void CDelayLine::Clear() noexcept
{
    std::fill (buffer.begin(), buffer.begin() + length + 1, 0.0f);
    writeIndex = 0;
}
