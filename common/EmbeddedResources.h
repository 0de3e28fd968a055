#pragma once

#include <juce_core/juce_core.h>

namespace Tamber
{
    // The name under which a file of resources/embedded is compiled in: every "." becomes "_",
    // then every "-" is removed ("background.png" -> "background_png").
    juce::String ResourceNameForFile (const juce::String& fileName);

    // The embedded bytes of a file, looked up under ResourceNameForFile; null with size 0 when
    // nothing of that name is compiled in. The block is followed by one zero byte that the size
    // does not count.
    const char* FindEmbeddedFile (const juce::String& fileName, int& sizeInBytes);

    // Embedded bytes as text, one character per byte (bytes 128 to 255 become the characters of
    // the same code), up to `size` or the first zero byte. Converted in one pass: appending to a
    // text one character at a time re-encodes it each time.
    juce::String Latin1Text (const char* data, int size);
}
