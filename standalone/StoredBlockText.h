#pragma once

#include <juce_core/juce_core.h>

namespace ZelStandalone
{
    // The settings file keeps the processor state as the framework's text form of a memory
    // block: the byte count in decimal, ".", then one character per six bits.
    juce::String EncodeStoredBlock (const juce::MemoryBlock& block);

    // Decodes that text form. Returns false, leaving `block` empty, for a text without ".",
    // a byte count that is not a positive decimal number, or one larger than the characters
    // after the "." can carry: a damaged settings file must not make the start-up allocate
    // without bound. Characters outside the alphabet's range are skipped as the framework does.
    bool DecodeStoredBlock (const juce::String& text, juce::MemoryBlock& block);
}
