// Fuzzes the settings file's state decoder: the processor state is kept in the settings file as
// text, which a user, a damaged disk or another version may have changed. Whatever the decoder
// accepts must fit in the characters given, agree with the framework's own decoder on the
// framework's alphabet, and come back unchanged through its encoder.
#include "FuzzSupport.h"

#include "StoredBlockText.h"

#include <cstddef>
#include <cstdint>

namespace
{
    bool isPrintableAscii (const uint8_t* data, size_t size)
    {
        for (size_t i = 0; i < size; ++i)
            if (data[i] < 0x20 || data[i] > 0x7e)
                return false;
        return true;
    }
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto* text = reinterpret_cast<const char*> (data);
    if (! juce::CharPointer_UTF8::isValidString (text, (int) size))
        return 0;

    const auto stored = juce::String::fromUTF8 (text, (int) size);
    juce::MemoryBlock decoded;
    if (! ZelStandalone::DecodeStoredBlock (stored, decoded))
    {
        FUZZ_CHECK (decoded.getSize() == 0);
        return 0;
    }

    // Six bits per character at most: a short text never makes a large block.
    FUZZ_CHECK (decoded.getSize() > 0 && decoded.getSize() <= size * 6 / 8);

    // On plain text the framework's decoder (which the encoder's output was written for) reads
    // the same bytes. It truncates wide characters, so other text is compared only with itself.
    if (isPrintableAscii (data, size))
    {
        juce::MemoryBlock framework;
        FUZZ_CHECK (framework.fromBase64Encoding (stored));
        FUZZ_CHECK (framework == decoded);
    }

    juce::MemoryBlock again;
    FUZZ_CHECK (ZelStandalone::DecodeStoredBlock (ZelStandalone::EncodeStoredBlock (decoded), again));
    FUZZ_CHECK (again == decoded);
    return 0;
}
