#include "SkinPlatform.h"

#include <juce_events/juce_events.h>

namespace Tamber
{
    namespace
    {
        std::optional<bool> standaloneForTesting;
    }

    bool IsRunningStandalone()
    {
        if (standaloneForTesting.has_value())
            return *standaloneForTesting;

        return juce::JUCEApplicationBase::isStandaloneApp();
    }

    void SetRunningStandaloneForTesting (std::optional<bool> standalone)
    {
        standaloneForTesting = standalone;
    }

    juce::String SkinPlatformText (bool standalone)
    {
        // Skins ask for the platform by name; this build runs on Linux and says so, so that a
        // skin can show or hide a widget for it.
        return juce::String (standalone ? "Standalone " : "") + "Linux ";
    }
}
