// Holds the guard's count of nesting to the parser it guards: for any text the guard would let
// through but for its depth, the parser's tree is never deeper than the count. A text that the
// count takes as shallow but the parser reads deep is one that can overflow the parser's stack.
// The parser runs here on texts up to a few times the guard's limit, far below any overflow.
#include "FuzzSupport.h"

#include "OutsideXml.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace
{
    constexpr int deepestParsed = 4 * Tamber::maximumElementDepth;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto* text = reinterpret_cast<const char*> (data);
    if (size == 0 || size > 1 << 16 || ! Tamber::IsWholeUtf8 (text, size) || std::find (text, text + size, '\0') != text + size
        || Tamber::HasProcessingInstruction (text, size) || Tamber::HasMarkupDeclaration (text, size)
        || Tamber::HasUnterminatedReference (text, size))
        return 0;

    const int counted = Tamber::ElementDepth (text, size);
    if (counted > deepestParsed)
        return 0;

    // Only a parse that ends without an error leaves a tree to measure, though the parser
    // recursed as deep on the way to an error: the fuzzer has to find texts whose errors the
    // parser forgives (an unknown entity after an error clears it).
    juce::XmlDocument document (juce::String::fromUTF8 (text, (int) size));
    if (const auto parsed = document.getDocumentElement())
        FUZZ_CHECK (Tamber::WrittenDepth (*parsed) <= counted);
    return 0;
}
