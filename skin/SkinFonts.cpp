/*
 * Sets the process-wide fallback font family and style from the two constants.
 */
#include "SkinFonts.h"

namespace Tamber
{
    void InstallFallbackFont()
    {
        juce::Font::setFallbackFontName (fallbackFontFamily);
        juce::Font::setFallbackFontStyle (fallbackFontStyle);
    }
}
