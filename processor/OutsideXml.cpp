/*
 * Guards XML that comes from outside the program before the framework parses it. ParseXmlFile and
 * ParseUtf8Xml both end in parseSafeText, which refuses any text holding a processing instruction
 * outside an optional leading XML declaration. Only ParseUtf8Xml also requires its bytes to be
 * whole UTF-8.
 */
#include "OutsideXml.h"

#include <cstring>
#include <limits>

namespace
{
    std::unique_ptr<juce::XmlElement> parseSafeText (const juce::String& text)
    {
        // Text with any processing instruction after the declaration gives nullptr, the same
        // result as text that cannot be parsed.
        if (Tamber::HasProcessingInstruction (text.toRawUTF8(), text.getNumBytesAsUTF8()))
            return nullptr;

        return juce::parseXML (text);
    }
}

namespace Tamber
{
    bool IsWholeUtf8 (const void* data, size_t size) noexcept
    {
        const auto* bytes = static_cast<const uint8_t*> (data);
        size_t i = 0;

        while (i < size)
        {
            const uint8_t lead = bytes[i++];
            size_t following = 0;

            if (lead < 0x80)
                following = 0;
            else if ((lead & 0xe0) == 0xc0)
                following = 1;
            else if ((lead & 0xf0) == 0xe0)
                following = 2;
            else if ((lead & 0xf8) == 0xf0)
                following = 3;
            else
                return false; // a continuation byte without a lead, or no UTF-8 lead at all

            // The check is written as a subtraction so it cannot overflow: a lead byte that
            // announces 2 continuation bytes with only 1 byte left fails here.
            if (following > size - i)
                return false;

            for (; following > 0; --following)
                if ((bytes[i++] & 0xc0) != 0x80)
                    return false;
        }

        return true;
    }

    bool HasProcessingInstruction (const char* text, size_t size) noexcept
    {
        size_t i = 0;
        while (i < size && juce::CharacterFunctions::isWhitespace (text[i]))
            ++i;

        // The declaration: "<?xml" followed by a blank or its end.
        if (size - i >= 7 && std::memcmp (text + i, "<?xml", 5) == 0
            && (juce::CharacterFunctions::isWhitespace (text[i + 5]) || text[i + 5] == '?'))
        {
            // Skips past the declaration's closing "?>", so only instructions that follow it
            // count.
            for (i += 5; i + 1 < size; ++i)
                if (text[i] == '?' && text[i + 1] == '>')
                    break;
            i += 2;
        }

        for (; i + 1 < size; ++i)
            if (text[i] == '<' && text[i + 1] == '?')
                return true;

        return false;
    }

    std::unique_ptr<juce::XmlElement> ParseXmlFile (const juce::File& file)
    {
        if (! file.existsAsFile())
            return nullptr;

        return parseSafeText (file.loadFileAsString());
    }

    std::unique_ptr<juce::XmlElement> ParseUtf8Xml (const char* text, size_t size)
    {
        if (text == nullptr || size == 0)
            return nullptr;

        // The text ends at the first NUL byte when there is one, otherwise after `size` bytes.
        const auto* end = static_cast<const char*> (std::memchr (text, 0, size));
        const size_t length = end != nullptr ? static_cast<size_t> (end - text) : size;

        // The length must fit the int argument of fromUTF8.
        if (length == 0 || length > static_cast<size_t> (std::numeric_limits<int>::max()) || ! IsWholeUtf8 (text, length))
            return nullptr;

        return parseSafeText (juce::String::fromUTF8 (text, static_cast<int> (length)));
    }
}
