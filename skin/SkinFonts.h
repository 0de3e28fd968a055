#pragma once

#include <juce_graphics/juce_graphics.h>

namespace Tamber
{
    // The family that draws glyphs when a font's own family is not installed. The skin asks for
    // families that Linux systems lack (Verdana, Arial); without a fallback such a font draws
    // nothing at all.
    inline constexpr const char* fallbackFontFamily = "DejaVu Sans";
    inline constexpr const char* fallbackFontStyle = "Book";

    // Installs the fallback family for the whole process. Call once at start-up, before the first
    // text is drawn (the framework caches typefaces).
    void InstallFallbackFont();
}
