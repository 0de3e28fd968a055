#include "XmlOpeningTag.h"

#include "TextScan.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <cstring>

namespace
{
    using Tamber::TextScan::FindFrom;
    using Tamber::TextScan::StartsWith;

    // The parser's blanks are the ASCII ones, read byte by byte.
    bool isBlank (char c) noexcept
    {
        return c == ' ' || (c >= 9 && c <= 13);
    }

    // Bytes in the UTF-8 sequence that starts with lead (1 for a byte that starts none).
    size_t sequenceLength (uint8_t lead) noexcept
    {
        return lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : lead >= 0xc0 ? 2 : 1;
    }

    // The length of the character at text[at] when the parser takes it as part of a name, else
    // 0. Its rule: ASCII letters, digits, '_', '-', ':' and '.'; nothing from 128 to 159; above
    // that any character the framework calls a letter or digit.
    size_t nameCharacterLength (const char* text, size_t size, size_t at) noexcept
    {
        const auto lead = static_cast<uint8_t> (text[at]);
        if (lead < 0x80)
            return ((lead >= 'a' && lead <= 'z') || (lead >= 'A' && lead <= 'Z') || (lead >= '0' && lead <= '9')
                    || lead == '_' || lead == '-' || lead == ':' || lead == '.')
                       ? 1
                       : 0;

        const size_t length = sequenceLength (lead);
        if (length == 1 || length > size - at)
            return 0;

        juce::juce_wchar c = lead & (0x7f >> length);
        for (size_t n = 1; n < length; ++n)
        {
            const auto next = static_cast<uint8_t> (text[at + n]);
            if ((next & 0xc0) != 0x80)
                return 0;
            c = (c << 6) | (next & 0x3f);
        }

        return c >= 160 && juce::CharacterFunctions::isLetterOrDigit (c) ? length : 0;
    }

    size_t endOfName (const char* text, size_t size, size_t at) noexcept
    {
        while (at < size)
        {
            const size_t length = nameCharacterLength (text, size, at);
            if (length == 0)
                break;
            at += length;
        }
        return at;
    }

    // Past blanks, comments and instructions, as the parser skips them between the parts of a
    // tag; size when one of them is never closed (the parser then runs out of text).
    size_t skipBlanks (const char* text, size_t size, size_t at) noexcept
    {
        for (;;)
        {
            while (at < size && isBlank (text[at]))
                ++at;

            const bool comment = StartsWith (text, size, at, "<!--");
            if (! comment && ! StartsWith (text, size, at, "<?"))
                return at;

            // The closing is looked for after the whole opening: "<!-->" does not close itself.
            const char* closing = comment ? "-->" : "?>";
            const size_t end = FindFrom (text, size, at + (comment ? 4 : 2), closing);
            if (end == size)
                return size;
            at = end + std::strlen (closing);
        }
    }
}

namespace Tamber
{
    OpeningTagRead ReadOpeningTag (const char* text, size_t size, size_t at) noexcept
    {
        size_t i = at + 1;
        size_t nameEnd = endOfName (text, size, i);
        if (nameEnd == i)
        {
            i = skipBlanks (text, size, i);
            nameEnd = endOfName (text, size, i);
            if (nameEnd == i)
                return { i, false }; // no name: no element at all
        }
        i = nameEnd;

        for (;;)
        {
            i = skipBlanks (text, size, i);
            if (i >= size)
                return { size, false };

            if (text[i] == '/' && i + 1 < size && text[i + 1] == '>')
                return { i + 2, false };

            if (text[i] == '>')
                return { i + 1, true };

            if (nameCharacterLength (text, size, i) == 0)
                return { i, false }; // a character no tag may hold here

            // An attribute: its name, '=' (the parser takes the next character whatever it is)
            // and a quoted value.
            i = skipBlanks (text, size, endOfName (text, size, i));
            if (i >= size)
                return { size, false };

            const bool equals = text[i] == '=';
            i += juce::jmin (sequenceLength (static_cast<uint8_t> (text[i])), size - i);
            if (! equals)
                return { i, false };

            i = skipBlanks (text, size, i);
            if (i >= size || (text[i] != '"' && text[i] != '\''))
                return { i, false };

            const char quote = text[i];
            const auto* closing = static_cast<const char*> (std::memchr (text + i + 1, quote, size - i - 1));
            if (closing == nullptr)
                return { size, false };
            i = static_cast<size_t> (closing - text) + 1;
        }
    }
}
