#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace Tamber
{
    // The bytes of a file the skin names ("background.png"), from the resources compiled into the
    // program under the resource name of that file ("background_png"); null with size 0 when
    // there is none.
    const char* FindSkinResource (const juce::String& fileName, int& sizeInBytes);

    // Tests give the skin resources of their own: the lookup receives the resource name (after
    // the naming rule) and answers like the compiled-in table. An empty function restores the
    // compiled-in resources.
    using SkinResourceLookup = std::function<const char* (const juce::String& resourceName, int& sizeInBytes)>;
    void SetSkinResourcesForTesting (SkinResourceLookup lookup);
}
