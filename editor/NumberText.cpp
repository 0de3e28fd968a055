#include "NumberText.h"

#include <charconv>
#include <cmath>

namespace
{
    // std::to_chars never consults the locale; printf does, and the framework sets the C locale
    // from the environment on Linux, where a comma-decimal locale would write "30,00 Hz".
    juce::String toChars (double value, std::chars_format format, int precision)
    {
        if (! std::isfinite (value))
            return std::isnan (value) ? "nan" : (value < 0 ? "-inf" : "inf");

        char buffer[400];
        const auto result = std::to_chars (buffer, buffer + sizeof (buffer), value, format, precision);

        if (result.ec != std::errc())
            return {};

        return juce::String (buffer, (size_t) (result.ptr - buffer));
    }
}

namespace Tamber
{
    juce::String ShortNumberText (double value)
    {
        return toChars (value, std::chars_format::general, 6);
    }

    juce::String FixedNumberText (double value, int decimals)
    {
        return toChars (value, std::chars_format::fixed, decimals);
    }

    double LeadingDecimalValue (const juce::String& text)
    {
        const auto utf8 = text.toStdString();
        double value = 0.0;
        const auto result = std::from_chars (utf8.data(), utf8.data() + utf8.size(), value, std::chars_format::fixed);
        return result.ec == std::errc() && std::isfinite (value) ? value : 0.0;
    }
}
