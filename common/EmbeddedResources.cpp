#include "EmbeddedResources.h"

#include "BinaryData.h"

namespace Tamber
{
    juce::String ResourceNameForFile (const juce::String& fileName)
    {
        return fileName.replaceCharacter ('.', '_').removeCharacters ("-");
    }

    const char* FindEmbeddedFile (const juce::String& fileName, int& sizeInBytes)
    {
        return BinaryData::getNamedResource (ResourceNameForFile (fileName).toRawUTF8(), sizeInBytes);
    }
}
