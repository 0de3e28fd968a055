#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace Tamber
{
    // True when this process is the standalone application (not a plug-in inside a host).
    bool IsRunningStandalone();

    // Tests build skins as the application would see them; an empty value restores the real
    // answer.
    void SetRunningStandaloneForTesting (std::optional<bool> standalone);

    // The text a skin's restriction tokens are matched against: "Standalone " in the
    // application, followed in every case by the platform's name and a space.
    juce::String SkinPlatformText (bool standalone);
}
