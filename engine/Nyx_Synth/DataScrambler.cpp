#include "DataScrambler.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace
{
    // The key turned so that its first character is the one for keyIndex: from there on every
    // 16-byte step of the data takes the whole turned key, with no walk up to a key boundary.
    struct TurnedKey
    {
        TurnedKey (size_t keyIndex, const char* key) noexcept
        {
            const size_t k = keyIndex % Nyx::scrambleKeyLength;
            for (size_t i = 0; i < Nyx::scrambleKeyLength; ++i)
                bytes[i] = static_cast<uint8_t> (key[(k + i) % Nyx::scrambleKeyLength]);
        }

        uint8_t bytes[Nyx::scrambleKeyLength];
    };

    // The bytes of a float that is infinite or not a number have every exponent bit set.
    constexpr uint32_t exponentBits = 0x7F800000u;

    bool finiteBits (uint32_t bits) noexcept { return (bits & exponentBits) != exponentBits; }

    // The data bytes past the last whole 16-byte step, one at a time.
    void xorTail (uint8_t* p, size_t count, const TurnedKey& key) noexcept
    {
        for (size_t i = 0; i < count; ++i)
            p[i] ^= key.bytes[i];
    }
}

namespace Nyx
{
    void XorWithKey (void* bytes, size_t count, size_t keyIndex, const char* key) noexcept
    {
        auto* p = static_cast<uint8_t*> (bytes);
        const TurnedKey turned (keyIndex, key);

        // Preloads of a few hundred kilobytes, every streamed chunk and the generator's 180 MB
        // go through here: 64 bytes a step.
#if defined(__SSE2__)
        const __m128i k = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (turned.bytes));
        for (; count >= 64; count -= 64, p += 64)
        {
            auto* v = reinterpret_cast<__m128i*> (p);
            const __m128i a = _mm_loadu_si128 (v), b = _mm_loadu_si128 (v + 1);
            const __m128i c = _mm_loadu_si128 (v + 2), d = _mm_loadu_si128 (v + 3);
            _mm_storeu_si128 (v, _mm_xor_si128 (a, k));
            _mm_storeu_si128 (v + 1, _mm_xor_si128 (b, k));
            _mm_storeu_si128 (v + 2, _mm_xor_si128 (c, k));
            _mm_storeu_si128 (v + 3, _mm_xor_si128 (d, k));
        }
        for (; count >= 16; count -= 16, p += 16)
        {
            auto* v = reinterpret_cast<__m128i*> (p);
            _mm_storeu_si128 (v, _mm_xor_si128 (_mm_loadu_si128 (v), k));
        }
#else
        uint64_t keyWords[2];
        std::memcpy (keyWords, turned.bytes, sizeof (keyWords));
        for (; count >= 16; count -= 16, p += 16)
        {
            uint64_t words[2];
            std::memcpy (words, p, sizeof (words));
            words[0] ^= keyWords[0];
            words[1] ^= keyWords[1];
            std::memcpy (p, words, sizeof (words));
        }
#endif
        xorTail (p, count, turned);
    }

    bool DescrambleAndCheckFinite (float* samples, size_t count, size_t keyIndex, const char* key) noexcept
    {
        if (key == nullptr)
            return AllFinite (samples, count);
#if defined(__SSE2__)
        auto* p = reinterpret_cast<uint8_t*> (samples);
        size_t bytes = count * sizeof (float);
        const TurnedKey turned (keyIndex, key);

        // One pass: each 16 bytes are descrambled, stored and tested while in a register.
        const __m128i k = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (turned.bytes));
        const __m128i exponent = _mm_set1_epi32 (static_cast<int> (exponentBits));
        __m128i notFinite = _mm_setzero_si128();
        const auto step = [&] (__m128i* v)
        {
            const __m128i x = _mm_xor_si128 (_mm_loadu_si128 (v), k);
            _mm_storeu_si128 (v, x);
            return _mm_cmpeq_epi32 (_mm_and_si128 (x, exponent), exponent);
        };
        for (; bytes >= 64; bytes -= 64, p += 64)
        {
            auto* v = reinterpret_cast<__m128i*> (p);
            const __m128i a = step (v), b = step (v + 1), c = step (v + 2), d = step (v + 3);
            notFinite = _mm_or_si128 (notFinite, _mm_or_si128 (_mm_or_si128 (a, b), _mm_or_si128 (c, d)));
        }
        for (; bytes >= 16; bytes -= 16, p += 16)
            notFinite = _mm_or_si128 (notFinite, step (reinterpret_cast<__m128i*> (p)));

        // The last floats of a count that is not a multiple of four.
        xorTail (p, bytes, turned);
        bool finite = _mm_movemask_epi8 (notFinite) == 0;
        for (size_t i = 0; i < bytes; i += sizeof (float))
        {
            uint32_t w;
            std::memcpy (&w, p + i, sizeof (w));
            finite = finite && finiteBits (w);
        }
        return finite;
#else
        XorWithKey (samples, count * sizeof (float), keyIndex, key);
        return AllFinite (samples, count);
#endif
    }

    bool AllFinite (const float* samples, size_t count) noexcept
    {
        size_t i = 0;
        bool finite = true;
#if defined(__SSE2__)
        const __m128i exponent = _mm_set1_epi32 (static_cast<int> (exponentBits));
        __m128i notFinite = _mm_setzero_si128();
        const auto test = [&] (size_t at)
        {
            const __m128i x = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (samples + at));
            return _mm_cmpeq_epi32 (_mm_and_si128 (x, exponent), exponent);
        };
        for (; i + 16 <= count; i += 16)
            notFinite = _mm_or_si128 (notFinite, _mm_or_si128 (_mm_or_si128 (test (i), test (i + 4)),
                                                               _mm_or_si128 (test (i + 8), test (i + 12))));
        for (; i + 4 <= count; i += 4)
            notFinite = _mm_or_si128 (notFinite, test (i));
        finite = _mm_movemask_epi8 (notFinite) == 0;
#endif
        for (; i < count; ++i)
        {
            uint32_t w;
            std::memcpy (&w, samples + i, sizeof (w));
            finite = finite && finiteBits (w);
        }
        return finite;
    }
}
