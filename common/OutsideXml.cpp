#include "OutsideXml.h"

#include "TextScan.h"
#include "XmlOpeningTag.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <limits>

namespace
{
    using Tamber::TextScan::FindFrom;
    using Tamber::TextScan::SkipPast;
    using Tamber::TextScan::StartsWith;

    std::unique_ptr<juce::XmlElement> parseSafeText (const juce::String& text)
    {
        if (! Tamber::IsSafeXmlText (text.toRawUTF8(), text.getNumBytesAsUTF8()))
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
            if (lead < 0x80)
                continue;

            // The well-formed sequences: no overlong form (C0, C1, E0 80-9F, F0 80-8F), no
            // surrogate (ED A0-BF) and nothing past U+10FFFF (F4 90-BF, F5-FF). The framework
            // decodes an overlong form as the character it stands for but keeps and counts its
            // bytes as they are, so a name holding one is cut when it is written back.
            size_t following = 0;
            uint8_t low = 0x80, high = 0xbf; // the range of the first continuation byte

            if (lead >= 0xc2 && lead <= 0xdf)
                following = 1;
            else if (lead >= 0xe0 && lead <= 0xef)
            {
                following = 2;
                low = lead == 0xe0 ? 0xa0 : 0x80;
                high = lead == 0xed ? 0x9f : 0xbf;
            }
            else if (lead >= 0xf0 && lead <= 0xf4)
            {
                following = 3;
                low = lead == 0xf0 ? 0x90 : 0x80;
                high = lead == 0xf4 ? 0x8f : 0xbf;
            }
            else
                return false; // a continuation byte without a lead, or no UTF-8 lead at all

            if (following > size - i || bytes[i] < low || bytes[i] > high)
                return false;

            for (++i, --following; following > 0; --following)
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

    int ElementDepth (const char* text, size_t size) noexcept
    {
        int depth = 0, deepest = 0;
        size_t i = 0;

        while (i < size)
        {
            if (text[i] != '<')
            {
                ++i;
                continue;
            }

            if (StartsWith (text, size, i, "<!--"))
                i = SkipPast (text, size, i + 4, "-->");
            else if (StartsWith (text, size, i, "<![CDATA["))
                i = SkipPast (text, size, i + 9, "]]>");
            else if (StartsWith (text, size, i, "<?"))
                i = SkipPast (text, size, i + 2, "?>");
            else if (StartsWith (text, size, i, "</"))
            {
                depth = depth > 0 ? depth - 1 : 0;
                i = SkipPast (text, size, i + 2, ">");
            }
            else
            {
                // Any other "<!" is a tag without a name to the parser, which reads on after it
                // (a declaration is no reason to skip anything: text that has one is refused).
                const auto tag = ReadOpeningTag (text, size, i);
                if (tag.descends)
                    deepest = std::max (deepest, ++depth);
                i = tag.next;
            }
        }

        return deepest;
    }

    int WrittenDepth (const juce::XmlElement& element)
    {
        int below = -1;
        for (auto* child : element.getChildIterator())
            below = std::max (below, child->isTextElement() ? 0 : WrittenDepth (*child));
        return below + 1;
    }

    bool HasMarkupDeclaration (const char* text, size_t size) noexcept
    {
        // Instructions are skipped as the parser skips them before the root: the declaration's
        // own text may hold "<!" (the parser takes it up to the first "?>" whatever it holds).
        struct Skipped { const char* opening; const char* closing; };
        const Skipped skipped[] = { { "<!--", "-->" }, { "<![CDATA[", "]]>" }, { "<?", "?>" } };

        for (size_t i = 0; i + 1 < size; ++i)
        {
            if (text[i] != '<' || (text[i + 1] != '!' && text[i + 1] != '?'))
                continue;

            const Skipped* kind = nullptr;
            for (const auto& k : skipped)
                if (StartsWith (text, size, i, k.opening))
                    kind = &k;

            if (kind == nullptr)
                return true;

            // An unclosed comment, section or instruction could hide a declaration that the
            // parser, which reads the text before the root its own way, still finds.
            const size_t closing = FindFrom (text, size, i + std::strlen (kind->opening), kind->closing);
            if (closing == size)
                return true;
            i = closing + std::strlen (kind->closing) - 1;
        }

        return false;
    }

    bool HasUnterminatedReference (const char* text, size_t size) noexcept
    {
        for (size_t i = 0; i < size && text[i] != 0; ++i)
        {
            if (text[i] != '&')
                continue;

            size_t j = i + 1;
            while (j < size && j - i <= maximumReferenceLength
                   && (std::isalnum ((unsigned char) text[j]) || text[j] == '#'))
                ++j;

            if (j == i + 1 || j >= size || text[j] != ';')
                return true;
        }
        return false;
    }

    bool IsSafeXmlText (const char* text, size_t size) noexcept
    {
        return ! HasProcessingInstruction (text, size) && ! HasMarkupDeclaration (text, size)
               && ! HasUnterminatedReference (text, size)
               && ElementDepth (text, size) <= maximumElementDepth;
    }

    std::unique_ptr<juce::XmlElement> ParseXmlFileBytes (const void* data, size_t size)
    {
        if (data == nullptr || size == 0 || size > (size_t) std::numeric_limits<int>::max())
            return nullptr;

        // As the framework reads a text file: a byte-order mark chooses UTF-16 or is skipped,
        // and text that is not UTF-8 is taken as Windows-1252.
        return parseSafeText (juce::String::createStringFromData (data, (int) size));
    }

    XmlFileRead ReadXmlFile (const juce::File& file)
    {
        XmlFileRead result;
        bool missing = false;

        if (! ReadWholeFile (file, result.bytes, result.error, missing))
        {
            result.status = missing ? XmlFileStatus::missing : XmlFileStatus::cannotRead;
            return result;
        }

        result.document = ParseXmlFileBytes (result.bytes.getData(), result.bytes.getSize());
        result.status = result.document != nullptr ? XmlFileStatus::parsed : XmlFileStatus::notXml;
        return result;
    }

    std::unique_ptr<juce::XmlElement> ParseXmlFile (const juce::File& file)
    {
        return ReadXmlFile (file).document;
    }

    std::unique_ptr<juce::XmlElement> ParseUtf8Xml (const char* text, size_t size)
    {
        if (text == nullptr || size == 0)
            return nullptr;

        const auto* end = static_cast<const char*> (std::memchr (text, 0, size));
        const size_t length = end != nullptr ? static_cast<size_t> (end - text) : size;

        if (length == 0 || length > static_cast<size_t> (std::numeric_limits<int>::max()) || ! IsWholeUtf8 (text, length))
            return nullptr;

        return parseSafeText (juce::String::fromUTF8 (text, static_cast<int> (length)));
    }
}
