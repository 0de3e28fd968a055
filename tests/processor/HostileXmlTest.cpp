// Outside XML with a document type declaration: an entity that refers to itself once crashed
// every start (the parser's expansion recursed until the stack overflowed), and a "SYSTEM"
// identifier made the parser read any file or device (/dev/zero without end). Every reader
// now takes such text as text it cannot read, as it already took a damaged file.
#include "ProcessorFixture.h"

#include "OutsideXml.h"

#include <cstring>
#include <string>

namespace
{
    const char* const declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

    // Each shape wrapped around a document body whose "&a;" refers to the declared entity.
    std::vector<std::string> hostileDocuments (const std::string& root, const std::string& body)
    {
        // Seven shapes: entities that refer to each other, an external identifier naming a device
        // on the doctype or on an entity, a lowercase doctype with no XML declaration, a doctype
        // after a comment, and a declaration whose unclosed text hides a CDATA opener.
        return {
            std::string (declaration) + "<!DOCTYPE " + root + " [<!ENTITY a \"&xa;\">]>" + body,
            std::string (declaration) + "<!DOCTYPE " + root + " [<!ENTITY a \"&b;\"><!ENTITY b \"&a;\">]>" + body,
            std::string (declaration) + "<!DOCTYPE " + root + " SYSTEM \"/dev/zero\">" + body,
            std::string (declaration) + "<!DOCTYPE " + root + " [<!ENTITY a SYSTEM \"/dev/zero\">]>" + body,
            "<!doctype " + root + " [<!ENTITY a \"x\">]>" + body,
            std::string (declaration) + "<!-- a comment first --><!DOCTYPE " + root + " [<!ENTITY a \"x\">]>" + body,
            // The declaration's own text opens a section that the parser does not see.
            "<?xml version=\"1.0\" <![CDATA[ ?><!DOCTYPE " + root + " [<!ENTITY a \"&b;\"><!ENTITY b \"&a;\">]>" + body,
        };
    }
}

// A declaration counts wherever it appears, in either case and even inside an attribute value, but
// not inside a closed comment or CDATA section. An unclosed comment or section counts as one,
// since its end cannot be found. Escaped text such as &lt;!DOCTYPE does not count.
TEST (HostileXml, MarkupDeclarationsAreFoundOutsideCommentsAndCData)
{
    struct Case { const char* text; bool declaration; };
    const Case cases[] = {
        { "<a/>", false },
        { "<!DOCTYPE a><a/>", true },
        { "<!doctype a><a/>", true },
        { "<a><!ENTITY e \"x\"></a>", true },
        { "<a><!-- <!DOCTYPE a> --></a>", false },
        { "<a><![CDATA[<!ENTITY e \"x\">]]></a>", false },
        { "<a><!-- unclosed <!DOCTYPE", true },
        { "<a><![CDATA[ unclosed", true },
        { "<?xml version=\"1.0\" <![CDATA[ ?><!DOCTYPE a [<!ENTITY e \"&e;\">]><a>]]></a>", true },
        { "<?xml version=\"1.0\" <!-- ?><!DOCTYPE a [<!ENTITY e \"&e;\">]><a>--></a>", true },
        { "<?xml version=\"1.0\"?><!-- c --><a><![CDATA[<]]></a>", false },
        { "<a><![CDATA[x]]><!ELEMENT a ANY></a>", true },
        { "<a x=\"<!DOCTYPE\"/>", true }, // never written by this program: refused as well
        { "<a>&lt;!DOCTYPE a&gt;</a>", false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (Tamber::HasMarkupDeclaration (c.text, std::strlen (c.text)), c.declaration) << c.text;

    // Each hostile shape must be rejected both by the safety check and by the parser wrapper,
    // which returns null instead of parsing.
    for (const auto& text : hostileDocuments ("a", "<a b=\"&a;\"/>"))
    {
        EXPECT_FALSE (Tamber::IsSafeXmlText (text.data(), text.size())) << text;
        EXPECT_EQ (Tamber::ParseUtf8Xml (text.data(), text.size()), nullptr) << text;
    }
}

class HostileXmlReadersTest : public ProcessorTest
{
protected:
    juce::File bankFile() const { return juce::File (dataFolder() + "Tamber.programs"); }
    juce::File optionsFile() const { return juce::File (dataFolder() + "Tamber.globals"); }

    // Builds the state block by hand, with the header, text and a trailing zero, so hostile text
    // reaches setStateInformation without going through an XML writer.
    static std::string stateBlock (const std::string& text)
    {
        const auto length = (uint32_t) text.size() + 1;
        std::string block ("VC2!");
        block.append (reinterpret_cast<const char*> (&length), 4);
        return block + text + std::string (1, '\0');
    }
};

TEST_F (HostileXmlReadersTest, ABankWithADeclarationIsKeptAsideLikeAnyDamagedBank)
{
    const auto documents = hostileDocuments ("Tamber", "<Tamber><Program ID=\"0\" Name=\"&a;\"/></Tamber>");
    for (size_t i = 0; i < documents.size(); ++i)
    {
        SCOPED_TRACE (documents[i]);
        // Each document gets a fresh processor, so each bank load happens in the constructor, as
        // it does at start.
        processor.reset();
        ASSERT_TRUE (bankFile().replaceWithText (documents[i]));

        // At start, as at any load.
        processor = std::make_unique<TamberAudioProcessor>();
        // A rejected bank leaves the factory programs in place.
        EXPECT_EQ (processor->getNumPrograms(), 8);
        EXPECT_EQ (processor->getProgramName (0), processor->programManager->Programs[0].Name);

        bool kept = false;
        for (const auto& f : juce::File (dataFolder()).findChildFiles (juce::File::findFiles, false, "Tamber.programs.unreadable-*"))
            kept = kept || f.loadFileAsString() == juce::String (documents[i]);
        EXPECT_TRUE (kept) << "the damaged bank was not kept aside";
    }
}

TEST_F (HostileXmlReadersTest, OptionsWithADeclarationGiveTheDefaults)
{
    for (const auto& text : hostileDocuments ("PROPERTIES", "<PROPERTIES><VALUE name=\"MidiChannel\" val=\"&a;\"/>"
                                                            "<VALUE name=\"OctaveShift\" val=\"2\"/></PROPERTIES>"))
    {
        SCOPED_TRACE (text);
        processor.reset();
        ASSERT_TRUE (optionsFile().replaceWithText (text));
        processor = std::make_unique<TamberAudioProcessor>();

        // The expected values are the defaults, not the file's OctaveShift of 2.
        EXPECT_EQ (processor->midiChannel.load(), 17);
        EXPECT_EQ (processor->octaveShift.load(), 0);
        // After a rejected file, the options file is written again as a readable PROPERTIES
        // document.
        const auto rewritten = Tamber::ParseXmlFile (optionsFile());
        ASSERT_NE (rewritten, nullptr);
        EXPECT_TRUE (rewritten->hasTagName ("PROPERTIES"));
    }
}

TEST_F (HostileXmlReadersTest, AStateWithADeclarationRestoresNothingButStillAnnounces)
{
    prepare();
    const float before = processor->parameter (0)->getValue();
    const auto documents = hostileDocuments ("Tamber", "<Tamber><Program Name=\"&a;\" ProgramIndex=\"0\">"
                                                       "<Parameter ID=\"sld_Volume\" Value=\"0.25\"/></Program></Tamber>");
    MessageLog log;
    processor->addActionListener (&log);
    for (const auto& text : documents)
    {
        const auto block = stateBlock (text);
        processor->setStateInformation (block.data(), (int) block.size());
    }
    pumpMessages();
    processor->removeActionListener (&log);

    // As with damaged blocks, each rejected document still produces one announcement.
    EXPECT_EQ (log.messages.size(), (int) documents.size());
    EXPECT_EQ (processor->parameter (0)->getValue(), before);
}
