/*
 * Keeps a circular buffer whose storage is sized once: new lengths are clamped to that capacity
 * and clear the line, and the zero count walks back from the write position.
 */
#include "CDelayLine.h"

#include <algorithm>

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

int CDelayLine::TrailingZeroWrites (int limit) const noexcept
{
    const float* buf = buffer.data();
    const int count = std::min (limit, length);
    int index = writeIndex;
    for (int k = 0; k < count; ++k)
    {
        // Steps back one slot, wrapping from 0 to length - 1, so the newest write is checked
        // first.
        index = index == 0 ? length - 1 : index - 1;
        if (buf[index] != 0.0f)
            return k;
    }
    return count;
}
