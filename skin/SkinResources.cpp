/*
 * Answers requests for skin resources from an installed lookup function when one is set, otherwise
 * from the compiled-in files; on either path a missing or empty resource gives null with size 0.
 */
#include "SkinResources.h"

#include "EmbeddedResources.h"

namespace Tamber
{
    namespace
    {
        SkinResourceLookup& testLookup()
        {
            static SkinResourceLookup lookup;
            return lookup;
        }
    }

    const char* FindSkinResource (const juce::String& fileName, int& sizeInBytes)
    {
        sizeInBytes = 0;

        // A non-empty lookup function takes over completely; an empty one falls through to the
        // compiled-in search.
        if (auto& lookup = testLookup())
        {
            // The installed lookup receives the name converted by ResourceNameForFile, while
            // FindEmbeddedFile below is given the file name as it stands.
            auto* data = lookup (ResourceNameForFile (fileName), sizeInBytes);
            if (data == nullptr)
                sizeInBytes = 0;
            return sizeInBytes > 0 ? data : nullptr;
        }

        auto* data = FindEmbeddedFile (fileName, sizeInBytes);
        return sizeInBytes > 0 ? data : nullptr;
    }

    void SetSkinResourcesForTesting (SkinResourceLookup lookup)
    {
        testLookup() = std::move (lookup);
    }
}
