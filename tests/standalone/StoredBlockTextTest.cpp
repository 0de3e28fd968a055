/*
 * Tests the encoder and decoder for the framework's size-prefixed text form of a memory block. A
 * table of texts fixes which ones decode and what bytes they give. Random blocks of many lengths
 * must survive a round trip and match juce's own fromBase64Encoding.
 */
#include "StoredBlockText.h"

#include <gtest/gtest.h>

using ZelStandalone::DecodeStoredBlock;
using ZelStandalone::EncodeStoredBlock;

namespace
{
    // decodes is the expected return value, and bytes is what the block must hold afterwards; it
    // is empty for every failing case.
    struct DecodeCase { const char* text; bool decodes; std::vector<uint8_t> bytes; };

    // "4.VMjLg." is how the framework writes the four bytes "VC2!" (the processor state's magic).
    const DecodeCase decodeCases[] = {
        { "",              false, {} },
        { "abc",           false, {} },
        { "0.",            false, {} },
        { "4.VMjLg.",      true,  { 'V', 'C', '2', '!' } },
        { "4.VM\njL g.",   true,  { 'V', 'C', '2', '!' } },   // characters outside the range are skipped
        { "1.A",           false, {} },                       // six bits cannot carry a byte
        { "-5.AAAA",       false, {} },
        { "99999999999.A", false, {} },
        { "4294967297.AA", false, {} },                       // would wrap to 1 in 32 bits
        { " 3.AAAA",       true,  { 0x41, 0x10, 0x04 } },
        { "3x.AAAA",       false, {} },
    };
}

TEST (StoredBlockText, DecodesOnlyWhatTheTextCanCarry)
{
    for (const auto& c : decodeCases)
    {
        SCOPED_TRACE (c.text);
        // Starting from "junk" proves that decoding replaces the old contents, and that a failing
        // decode leaves the block empty.
        juce::MemoryBlock block ("junk", 4);
        EXPECT_EQ (DecodeStoredBlock (c.text, block), c.decodes);

        const auto* data = static_cast<const uint8_t*> (block.getData());
        EXPECT_EQ (std::vector<uint8_t> (data, data + block.getSize()), c.bytes);
    }
}

TEST (StoredBlockText, RoundTripsEveryLengthAndMatchesTheFrameworkDecoder)
{
    juce::Random random (7);
    // Sizes 1 to 69 cover every length modulo 3 many times over, and the fixed seed makes each run
    // the same.
    for (int size = 1; size < 70; ++size)
    {
        juce::MemoryBlock original ((size_t) size);
        for (int i = 0; i < size; ++i)
            original[i] = (char) random.nextInt (256);

        const auto text = EncodeStoredBlock (original);
        juce::MemoryBlock ours, framework;
        ASSERT_TRUE (DecodeStoredBlock (text, ours)) << text;
        ASSERT_TRUE (framework.fromBase64Encoding (text));
        EXPECT_EQ (ours, original);
        // The framework's decoder must agree byte for byte with ours on every text the encoder
        // wrote.
        EXPECT_EQ (ours, framework);
    }
}
