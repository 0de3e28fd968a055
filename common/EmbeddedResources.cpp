/*
 * Maps file names to compiled-in resource names, looks up embedded bytes under them, and turns a
 * byte block into text with one character per byte.
 */
#include "EmbeddedResources.h"

#include "BinaryData.h"

#include <string>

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

    juce::String Latin1Text (const char* data, int size)
    {
        if (data == nullptr || size <= 0)
            return {};

        std::u32string characters;
        characters.reserve ((size_t) size);

        // The cast through unsigned char keeps high bytes positive: byte 0xE9 becomes code 233,
        // not a sign-extended negative value.
        for (int i = 0; i < size && data[i] != 0; ++i)
            characters.push_back ((char32_t) (unsigned char) data[i]);

        // c_str() supplies the terminating zero that the UTF-32 pointer reads up to.
        return juce::String (juce::CharPointer_UTF32 (reinterpret_cast<const juce::CharPointer_UTF32::CharType*> (characters.c_str())));
    }
}
