/*
 * Decodes the framework's text form of a memory block, a decimal byte count, ".", then six bits
 * per character, with limits on size. The byte count is checked against how many characters the
 * text actually carries before any memory is allocated. The bits are then written least
 * significant first into a zeroed block.
 */
#include "StoredBlockText.h"

namespace ZelStandalone
{
    namespace
    {
        constexpr const char* alphabet = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+";

        // Each alphabet character falls between '+' and 'z', so this check decides which
        // characters carry bits. A character in that range but missing from the alphabet decodes
        // as 0.
        bool inAlphabetRange (juce::juce_wchar c) noexcept { return c >= '+' && c <= 'z'; }

        int positionInAlphabet (juce::juce_wchar c) noexcept
        {
            for (int i = 0; i < 64; ++i)
                if (alphabet[i] == c)
                    return i;

            return 0;
        }
    }

    juce::String EncodeStoredBlock (const juce::MemoryBlock& block)
    {
        return block.toBase64Encoding();
    }

    bool DecodeStoredBlock (const juce::String& text, juce::MemoryBlock& block)
    {
        block.reset();

        const int dot = text.indexOfChar ('.');
        if (dot < 0)
            return false;

        // The count is read digit by digit so that neither a sign nor an overflow can turn a
        // damaged count into a plausible one.
        const auto countText = text.substring (0, dot).trim();
        if (countText.isEmpty() || countText.length() > 10 || ! countText.containsOnly ("0123456789"))
            return false;

        const auto announced = countText.getLargeIntValue();
        if (announced <= 0)
            return false;

        // The payload starts just after the ".", counted in UTF-8 bytes because it is read as raw
        // bytes.
        const auto* payload = text.toRawUTF8() + text.substring (0, dot + 1).getNumBytesAsUTF8();
        juce::int64 sixBitGroups = 0;
        for (auto* p = payload; *p != 0; ++p)
            if (inAlphabetRange ((juce::juce_wchar) (unsigned char) *p))
                ++sixBitGroups;

        // Each counted character carries six bits. For example, "3." followed by four characters
        // gives 24 bits, which allows at most 3 bytes, so a count of 4 is rejected.
        if (announced > sixBitGroups * 6 / 8)
            return false;

        const auto size = (size_t) announced;
        // The true argument zeroes the block, so only the bits that are set need to be ORed in.
        block.setSize (size, true);
        auto* bytes = static_cast<uint8_t*> (block.getData());
        const size_t totalBits = size * 8;
        size_t bit = 0;

        for (auto* p = payload; *p != 0 && bit < totalBits; ++p)
        {
            const auto c = (juce::juce_wchar) (unsigned char) *p;
            if (! inAlphabetRange (c))
                continue;

            const int value = positionInAlphabet (c);
            // Bits go in least significant first. For example, a first character worth 5 sets bits
            // 0 and 2 of byte 0.
            for (int i = 0; i < 6 && bit < totalBits; ++i, ++bit)
                if ((value >> i) & 1)
                    bytes[bit >> 3] = (uint8_t) (bytes[bit >> 3] | (1u << (bit & 7)));
        }

        return true;
    }
}
