#include "OutsideXml.h"

#include <cstring>
#include <limits>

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

            if (following > size - i)
                return false;

            for (; following > 0; --following)
                if ((bytes[i++] & 0xc0) != 0x80)
                    return false;
        }

        return true;
    }

    std::unique_ptr<juce::XmlElement> ParseXmlFile (const juce::File& file)
    {
        if (! file.existsAsFile())
            return nullptr;

        return juce::parseXML (file.loadFileAsString());
    }

    std::unique_ptr<juce::XmlElement> ParseUtf8Xml (const char* text, size_t size)
    {
        const auto* end = static_cast<const char*> (std::memchr (text, 0, size));
        const size_t length = end != nullptr ? static_cast<size_t> (end - text) : size;

        if (length == 0 || length > static_cast<size_t> (std::numeric_limits<int>::max()) || ! IsWholeUtf8 (text, length))
            return nullptr;

        return juce::parseXML (juce::String::fromUTF8 (text, static_cast<int> (length)));
    }
}
