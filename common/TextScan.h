#pragma once

#include <cstddef>
#include <cstring>

// Byte scanning over text that need not end with a zero, for the readers that look at outside
// XML before the framework's parser does.
namespace Tamber::TextScan
{
    inline bool StartsWith (const char* text, size_t size, size_t at, const char* prefix) noexcept
    {
        const size_t length = std::strlen (prefix);
        return at <= size && size - at >= length && std::memcmp (text + at, prefix, length) == 0;
    }

    // Index of the first occurrence of terminator at or after from; size when none.
    inline size_t FindFrom (const char* text, size_t size, size_t from, const char* terminator) noexcept
    {
        const size_t length = std::strlen (terminator);
        for (size_t i = from; i + length <= size; ++i)
            if (std::memcmp (text + i, terminator, length) == 0)
                return i;
        return size;
    }

    // Index just past the first occurrence of terminator at or after from; size when none.
    inline size_t SkipPast (const char* text, size_t size, size_t from, const char* terminator) noexcept
    {
        const size_t at = FindFrom (text, size, from, terminator);
        return at == size ? size : at + std::strlen (terminator);
    }
}
