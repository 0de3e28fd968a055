/*
 * Turns small pieces of tag and entity text into strings, integers, floats and colours. Each
 * reader limits its result, so malformed text still gives a usable value. The readers share no
 * state and can be called in any order; entityText uses readInt for numeric references.
 */
#include "HtmlSubsetText.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace HtmlSubset
{
    juce::String entityText (const juce::String& entity)
    {
        if (entity == "nbsp")   return " ";
        if (entity == "amp")    return "&";
        if (entity == "quot")   return "\"";
        if (entity == "lt")     return "<";
        if (entity == "gt")     return ">";
        if (entity == "laquo")  return juce::String::charToString (0xAB);
        if (entity == "raquo")  return juce::String::charToString (0xBB);

        // A numeric reference is read as decimal only. '#65' gives 'A', while '#x41' reads no
        // digits, so its code is 0 and the text is empty.
        if (entity.startsWithChar ('#'))
        {
            const auto code = readInt (entity.substring (1));

            // Code 0 would end the string, and surrogates or codes beyond the last plane are no
            // characters at all.
            const bool isScalarValue = code > 0 && code <= 0x10FFFF && ! (code >= 0xD800 && code <= 0xDFFF);
            return isScalarValue ? juce::String::charToString ((juce::juce_wchar) code) : juce::String();
        }

        return {};
    }

    juce::String attributeValue (const juce::String& tag, const char* name, bool skipFirst)
    {
        const auto at = tag.indexOf (name);
        if (at < 0)
            return {};

        // For tag 'font size="3"', name 'size=' and skipFirst, start is the index of '3'; the
        // closing quote is found just after it, and the value is '3'.
        const auto start = at + (int) std::strlen (name) + (skipFirst ? 1 : 0);
        // The search starts one past start, so the first character is always taken, even when it
        // is a quote. Without skipFirst, 'size="3"' takes '"3', and removeCharacters strips the
        // quote to give '3'.
        const auto end = tag.indexOfChar (start + 1, '"');
        if (end < 0)
            return {};

        return tag.substring (start, end).removeCharacters ("\"");
    }

    int readInt (const juce::String& text)
    {
        auto p = text.getCharPointer().findEndOfWhitespace();
        bool negative = false;

        if (*p == '-' || *p == '+')
        {
            negative = *p == '-';
            ++p;
        }

        int64_t value = 0;
        constexpr int64_t limit = std::numeric_limits<int>::max();

        // Each step is capped at INT_MAX + 1 in 64-bit arithmetic, so long runs of digits cannot
        // overflow: '99999999999' stops at 2147483648.
        for (auto c = *p; c >= '0' && c <= '9'; c = *++p)
            value = std::min (limit + 1, value * 10 + (c - '0'));

        // The one extra unit lets '-2147483648' negate exactly to INT_MIN; longer negative runs
        // also saturate there.
        if (negative)
            return (int) -value;

        return (int) std::min (value, limit);
    }

    float readFloat (const juce::String& text)
    {
        auto p = text.getCharPointer().findEndOfWhitespace();
        const auto value = juce::CharacterFunctions::readDoubleValue (p);

        // Infinities map to the matching bound, and NaN fails both comparisons, so it becomes 0.
        if (! std::isfinite (value))
            return value > 0 ? 1.0e6f : (value < 0 ? -1.0e6f : 0.0f);

        // Finite values are clamped before narrowing to float; for example, 2.5e9 becomes 1e6.
        return (float) juce::jlimit (-1.0e6, 1.0e6, value);
    }

    juce::Colour readColour (const juce::String& text)
    {
        uint32_t value = 0;

        // Every hex digit shifts the value left four bits, so digits beyond eight fall off the
        // top: '#123456789' keeps 0x23456789.
        for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
        {
            const auto digit = juce::CharacterFunctions::getHexDigitValue (*p);
            if (digit >= 0)
                value = (value << 4) | (uint32_t) digit;
        }

        // 'ff8000' gives 0xFFFF8000. '80ff8000' gives 0x17FFF8000, which wraps to 0x7FFF8000.
        return juce::Colour (value + 0xFF000000u);
    }

    float perceivedBrightness (juce::Colour colour)
    {
        const auto r = colour.getFloatRed(), g = colour.getFloatGreen(), b = colour.getFloatBlue();
        // The weights sum to 1, so white gives 1 and black 0; pure green gives sqrt (0.691), about
        // 0.83.
        return std::sqrt (0.241f * r * r + 0.691f * g * g + 0.068f * b * b);
    }
}
