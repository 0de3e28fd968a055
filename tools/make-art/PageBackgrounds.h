#pragma once

#include "Lettering.h"
#include "SkinLayout.h"

// The two page backgrounds, drawn around the skin's widgets: every plate, band, seat and heading
// is placed from the widgets' own positions in the skin.
namespace TamberArt
{
    juce::Image paintMainBackground (const SkinLayout& skin, const HeadingFont& font);
    juce::Image paintSettingsBackground (const SkinLayout& skin, const HeadingFont& font);
}
