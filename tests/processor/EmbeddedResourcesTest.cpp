// The embedded resources: the generated lookup finds every file of resources/embedded under the
// name that the callers form from its file name, with its exact bytes and a zero byte after.

#include "BinaryData.h"
#include "EmbeddedResources.h"

#include <gtest/gtest.h>

#include <cstring>

// Dots become underscores and hyphens are dropped: "arrow-left.w128.png" gives
// "arrowleft_w128_png", "--.-" gives "_", and an empty name stays empty.
TEST (EmbeddedResourcesTest, FileNamesBecomeResourceNames)
{
    const std::pair<const char*, const char*> cases[] = {
        { "background.png", "background_png" },
        { "VLNX_FactoryBank.xml", "VLNX_FactoryBank_xml" },
        { "help_eula.htm", "help_eula_htm" },
        { "arrow-left.w128.png", "arrowleft_w128_png" },
        { "--.-", "_" },
        { "", "" },
    };

    for (const auto& [file, resource] : cases)
        EXPECT_EQ (Tamber::ResourceNameForFile (file), resource) << file;
}

TEST (EmbeddedResourcesTest, EveryEmbeddedFileIsFoundWithItsBytesAndATrailingZero)
{
    const juce::File folder (juce::String (TAMBER_SOURCE_DIR) + "/resources/embedded");
    const auto files = folder.findChildFiles (juce::File::findFiles, false, "*");
    ASSERT_FALSE (files.isEmpty());
    // Equal counts plus every file being found below means the generated list has neither missing
    // nor extra entries.
    EXPECT_EQ (files.size(), BinaryData::namedResourceListSize);

    for (const auto& file : files)
    {
        // The manual's pages are embedded as the build filled them in (web address, version).
        const auto source = file.hasFileExtension ("htm")
                              ? juce::File (juce::String (TAMBER_BINARY_DIR) + "/resources/pages").getChildFile (file.getFileName())
                              : file;
        juce::MemoryBlock expected;
        ASSERT_TRUE (source.loadFileAsData (expected)) << source.getFullPathName();

        // Starts at -1, so a lookup that leaves the size unset fails the size check.
        int size = -1;
        const char* data = Tamber::FindEmbeddedFile (file.getFileName(), size);

        ASSERT_NE (data, nullptr) << file.getFileName();
        ASSERT_EQ ((size_t) size, expected.getSize()) << file.getFileName();
        EXPECT_EQ (std::memcmp (data, expected.getData(), expected.getSize()), 0) << file.getFileName();
        // Reads one byte past the file's length; it must be the zero the lookup promises.
        EXPECT_EQ (data[size], 0) << file.getFileName();
    }
}

TEST (EmbeddedResourcesTest, NamesNotFormedByTheRuleFindNothing)
{
    // The file name itself, the right name in lower case, with a trailing space, empty, and null:
    // none is a name formed by the rule.
    const char* names[] = { "VLNX_FactoryBank.xml", "vlnx_factorybank_xml", "VLNX_FactoryBank_xml ", "", nullptr };

    for (const auto* name : names)
    {
        // Any value but 0; the lookup must reset it to 0 on a miss.
        int size = 123;
        EXPECT_EQ (BinaryData::getNamedResource (name, size), nullptr) << (name != nullptr ? name : "null");
        EXPECT_EQ (size, 0);
    }
}

TEST (EmbeddedResourcesTest, BytesBecomeTextOneCharacterPerByteUpToTheSizeOrAZero)
{
    // Each byte becomes the character of the same number, so 0xe9 and 0xff give U+00E9 and U+00FF;
    // the zero ends the text and the 'x' after it is dropped.
    const char bytes[] = { 'a', (char) 0xe9, (char) 0xff, 'z', 0, 'x' };
    const juce::String expected = juce::String ("a") + juce::String::charToString ((juce::juce_wchar) 0xe9)
                                + juce::String::charToString ((juce::juce_wchar) 0xff) + "z";

    EXPECT_EQ (Tamber::Latin1Text (bytes, (int) sizeof (bytes)), expected);   // stops at the zero
    EXPECT_EQ (Tamber::Latin1Text (bytes, 2), expected.substring (0, 2));       // stops at the size
    EXPECT_TRUE (Tamber::Latin1Text (bytes, 0).isEmpty());
    // A null pointer gives empty text whatever the size.
    EXPECT_TRUE (Tamber::Latin1Text (nullptr, 4).isEmpty());
}
