#include "DataScrambler.h"

#include <cstring>

namespace Nyx
{
    void XorWithKey (void* bytes, size_t count, size_t keyIndex, const char* key) noexcept
    {
        auto* p = static_cast<uint8_t*> (bytes);
        size_t k = keyIndex % scrambleKeyLength;

        // Walk up to a key boundary, then whole 16-byte rounds: preloads of a few hundred
        // kilobytes and the generator's 180 MB both go through here.
        while (count > 0 && k != 0)
        {
            *p++ ^= static_cast<uint8_t> (key[k]);
            k = (k + 1) % scrambleKeyLength;
            --count;
        }

        uint64_t keyWords[2];
        std::memcpy (keyWords, key, sizeof (keyWords));
        while (count >= scrambleKeyLength)
        {
            uint64_t words[2];
            std::memcpy (words, p, sizeof (words));
            words[0] ^= keyWords[0];
            words[1] ^= keyWords[1];
            std::memcpy (p, words, sizeof (words));
            p += scrambleKeyLength;
            count -= scrambleKeyLength;
        }

        for (size_t i = 0; i < count; ++i)
            p[i] ^= static_cast<uint8_t> (key[i]);
    }
}
