// The manual's two pages as the build embeds them: readable by the help view, every link and
// picture found, and the pictures at the sizes the pages were laid out for.
#include "EditorFixture.h"

#include "EmbeddedResources.h"
#include "ZelHtmlTextEdit.h"

namespace
{
    const char* const pages[] = { "help.htm", "help_eula.htm" };

    juce::String EmbeddedText (const juce::String& fileName)
    {
        int size = 0;
        const char* data = Tamber::FindEmbeddedFile (fileName, size);
        return data != nullptr ? juce::String (juce::CharPointer_UTF8 (data), (size_t) size) : juce::String();
    }

    // Every value of the attribute (written name="value") in the page's tags.
    juce::StringArray AttributeValues (const juce::String& page, const juce::String& name)
    {
        juce::StringArray values;
        const auto key = name + "=\"";
        for (int at = page.indexOf (key); at >= 0; at = page.indexOf (at + 1, key))
        {
            const int start = at + key.length();
            values.add (page.substring (start, page.indexOfChar (start, '"')));
        }
        return values;
    }
}

TEST (HelpPages, AreAsciiWithTheirBuildTimeValuesFilledIn)
{
    for (const auto* name : pages)
    {
        SCOPED_TRACE (name);
        int size = 0;
        const char* data = Tamber::FindEmbeddedFile (name, size);
        ASSERT_NE (data, nullptr);
        ASSERT_GT (size, 1000);

        for (int i = 0; i < size; ++i)
            ASSERT_TRUE (data[i] > 0) << "byte " << i << " is not ASCII: the view reads one character per byte";

        // A placeholder left unfilled would show as text or break a link.
        EXPECT_FALSE (juce::String (data, (size_t) size).containsChar ('@'));
    }
}

TEST (HelpPages, LinkToEachOtherAndToTheWebAddressOnly)
{
    const auto manualLinks = AttributeValues (EmbeddedText ("help.htm"), "href");
    const auto licenceLinks = AttributeValues (EmbeddedText ("help_eula.htm"), "href");
    EXPECT_TRUE (manualLinks.contains ("help_eula.htm"));
    EXPECT_TRUE (licenceLinks.contains ("help.htm"));

    juce::StringArray allLinks (manualLinks);
    allLinks.addArray (licenceLinks);
    for (const auto& link : allLinks)
    {
        SCOPED_TRACE (link);
        if (link.startsWithIgnoreCase ("http"))
        {
            EXPECT_EQ (link, TAMBER_WEB_ADDRESS);
        }
        else
        {
            int size = 0;
            EXPECT_NE (Tamber::FindEmbeddedFile (link, size), nullptr) << "a link to a page that is not embedded";
        }
    }
}

TEST (HelpPages, PicturesAreEmbeddedAtTheirSizesAndSmall)
{
    struct Expected { const char* fileName; int width, height; };
    const Expected photos[] = {
        { "CymbalSection.JPG", 440, 189 },
        { "DrumMap.JPG", 1012, 158 },
        { "DrumModule.JPG", 621, 81 },
        { "FX.JPG", 325, 357 },
        { "PercModule.JPG", 122, 76 },
    };

    const auto manual = AttributeValues (EmbeddedText ("help.htm"), "src");
    for (const auto& photo : photos)
    {
        SCOPED_TRACE (photo.fileName);
        EXPECT_TRUE (manual.contains (photo.fileName)) << "the manual does not show it";

        int size = 0;
        const char* data = Tamber::FindEmbeddedFile (photo.fileName, size);
        ASSERT_NE (data, nullptr);
        EXPECT_LT (size, 1024 * 1024);

        const auto image = juce::ImageFileFormat::loadFrom (data, (size_t) size);
        EXPECT_EQ (image.getWidth(), photo.width);
        EXPECT_EQ (image.getHeight(), photo.height);
    }
}

// The view drops a picture it cannot find and a link it cannot read without a word: load each
// page into a view as the help page does and count what it placed.
TEST (HelpPages, TheHelpViewPlacesEveryPictureAndLink)
{
    guitest::ignoreXErrors();
    ZelHtmlTextEdit view;
    view.setSize (1014, 448);
    view.setMobileStyle (true);

    for (const auto* name : pages)
    {
        SCOPED_TRACE (name);
        const auto page = EmbeddedText (name);
        view.Reset (true);
        view.appendHtml (page);

        const auto pictures = AttributeValues (page, "src");
        ASSERT_EQ (view.images.size(), pictures.size());
        for (auto* picture : view.images)
        {
            EXPECT_TRUE (picture->getImage().isValid()) << picture->getName();
            EXPECT_GT (picture->getWidth(), 0) << picture->getName();
        }

        const auto links = AttributeValues (page, "href");
        ASSERT_EQ (view.links.size(), links.size());
        for (int i = 0; i < links.size(); ++i)
        {
            EXPECT_EQ (view.links[i].url, links[i]);
            EXPECT_FALSE (view.links[i].range.isEmpty()) << "a link with no text to click";
        }
    }
}
