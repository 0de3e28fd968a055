// Text from outside (bank file, options file, host state) that is not UTF-8, or that holds a
// processing instruction or deep nesting, must never reach the framework's XML parser as it is:
// the parser runs past the end of a broken character, loops forever on an instruction followed
// by text and recurses once per level of nesting. Each reader is fed such text; under the
// sanitizers an over-read fails the test, a hang times out and a stack overflow crashes it.
#include "ProcessorFixture.h"

#include "OutsideXml.h"
#include "SafePropertiesFile.h"

#include <cstring>
#include <string>

TEST (OutsideXml, WholeUtf8SequencesOnly)
{
    struct Case { std::string bytes; bool whole; };
    const Case cases[] = {
        { "", true },
        { "plain <xml/>", true },
        { "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80", true },
        { std::string ("zero\0inside", 11), true },
        { "\x80", false },                // continuation byte without a lead
        { "caf\xe9 ", false },            // Windows-1252
        { "\xc3" "A", false },            // lead followed by no continuation
        { "end\xe2\x82", false },         // cut inside a character
        { "end\xf0", false },
        { "\xf8\x88\x80\x80\x80", false }, // five-byte form
        { "\xff\xff\xff\xff", false },
        { "\xed\x9f\xbf \xee\x80\x80 \xf4\x8f\xbf\xbf", true }, // around the surrogates, U+10FFFF
        { "<\xc1\x8fml/>", false },      // overlong 'O': the framework cut the name on writing
        { "\xc0\x80", false },            // overlong zero
        { "\xe0\x9f\xbf", false },        // overlong three-byte form
        { "\xf0\x8f\xbf\xbf", false },    // overlong four-byte form
        { "\xed\xa0\x80", false },        // a surrogate
        { "\xf4\x90\x80\x80", false },    // past U+10FFFF
        { "\xf5\x80\x80\x80", false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (Tamber::IsWholeUtf8 (c.bytes.data(), c.bytes.size()), c.whole) << testing::PrintToString (c.bytes);
}

TEST (OutsideXml, OnlyALeadingDeclarationIsAllowedAsAnInstruction)
{
    struct Case { const char* text; bool instruction; };
    const Case cases[] = {
        { "", false },
        { "<a>no instruction ? here</a>", false },
        { "<?xml version=\"1.0\"?><a/>", false },
        { " \n<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<a/>", false },
        { "<a><?p?>b</a>", true },
        { "<?xml version=\"1.0\"?><a><?p?></a>", true },
        { "<?xml-stylesheet href=\"s\"?><a/>", true },
        { "<a/><?p", true },
    };

    for (const auto& c : cases)
        EXPECT_EQ (Tamber::HasProcessingInstruction (c.text, std::strlen (c.text)), c.instruction) << c.text;
}

TEST (OutsideXml, ElementDepthIsCountedAsTheParserDescends)
{
    struct Case { const char* text; int depth; };
    const Case cases[] = {
        { "", 0 },
        { "<a/>", 0 },
        { "<a></a>", 1 },
        { "<a><b/><c><d x='1'/></c></a>", 2 },
        { "<a x=\"/>\" y='>'><b>", 2 },                         // quoted "/>" and ">" end nothing
        { "<a><!-- <b> --><![CDATA[<c>]]><?p <d>?></a>", 1 },
        { "<!DOCTYPE a [<!ENTITY e \"<b>\">]><a/>", 1 },         // read on, not skipped: refused anyway
        { "<S><n><y a=\"<!--\"<!<T><-->&t;</", 4 },             // "<!" in an element: a tag without a name
        { "<a></a></a></a><b><c>", 2 },                          // surplus closing tags
        { "<a", 0 },                                            // never read to its end
        // A quote that does not follow "name =" is no value to the parser: what follows it is
        // markup, read as elements; a character no tag may hold ends the tag.
        { "<E><L\"<S>&t;\"/></", 2 },
        { "<a=\"<b>\">", 1 },
        { "<a x \"<b>\">", 1 },
        { "<a x=y><b>", 1 },
        { "<a <b>", 1 },
        { "<a x = '>' <!-- c -->><b>", 2 },                    // blanks and comments between parts
        { "<a/ ><b>", 1 },
        { "<y<!-->-->>P</", 1 },                                // "<!-->" opens a comment only
        { "< a><b>", 2 },
        { "<caf\xc3\xa9 x\xc3\xa9=\"<b>\"><c>", 2 },            // a letter beyond ASCII is part of a name
        { "<a \xe2\x82\xac=\"<b>\"><c>", 2 },                   // a sign is not
    };

    for (const auto& c : cases)
        EXPECT_EQ (Tamber::ElementDepth (c.text, std::strlen (c.text)), c.depth) << c.text;
}

// Nested elements far beyond what the parser's recursion takes.
static std::string deeplyNested (const std::string& open = "<a>")
{
    std::string text;
    for (int i = 0; i < 20000; ++i)
        text += open;
    return text;
}

// Nesting hidden from a count that took every quote for a value: the parser recursed once per
// level and overflowed the stack.
TEST (OutsideXml, NestingBehindAStrayQuoteIsRefused)
{
    for (const std::string& text : { "<a\"" + deeplyNested() + "\"/>", "<a x=\"1\" \"" + deeplyNested ("<b x='\"'>") })
    {
        EXPECT_GT (Tamber::ElementDepth (text.data(), text.size()), Tamber::maximumElementDepth);
        EXPECT_EQ (Tamber::ParseUtf8Xml (text.data(), text.size()), nullptr);
    }
}

class OutsideXmlReadersTest : public ProcessorTest
{
protected:
    void SetUp() override
    {
        ProcessorTest::SetUp();
        prepare();
    }

    juce::File bankFile() const { return juce::File (processor->programManager->BankFilePath); }
    juce::File optionsFile() const { return juce::File (dataFolder() + "Tamber.globals"); }

    static void writeBytes (const juce::File& file, const std::string& bytes)
    {
        ASSERT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));
    }

    // A state block in the framework's form around text, which may be any bytes.
    static std::string stateBlock (const std::string& text)
    {
        const auto length = (uint32_t) text.size() + 1;
        std::string block ("VC2!");
        block.append (reinterpret_cast<const char*> (&length), 4);
        return block + text + std::string (1, '\0');
    }
};

TEST_F (OutsideXmlReadersTest, StateWithBrokenTextRestoresNothingButStillAnnounces)
{
    const float before = processor->parameter (0)->getValue();
    const std::string value = "<Parameter ID=\"sld_Volume\" Value=\"0.25\"/>";
    const std::string broken[] = {
        "<Tamber><Program>" + value + "</Program>\xff", // an over-read where the text ends
        "<Tamber><Program>" + value + "</Program></Tamber>\xff",
        "<Tamber><?p?>b<Program>" + value + "</Program></Tamber>", // a hang
        "<Tamber><Program Name=\"caf\xe9\">" + value + "</Program></Tamber>",
        "<Tamber><Program>" + value + "</Program>\xf0",
    };

    MessageLog log;
    processor->addActionListener (&log);
    for (const auto& text : broken)
    {
        const auto block = stateBlock (text);
        processor->setStateInformation (block.data(), (int) block.size());
    }
    pumpMessages();
    processor->removeActionListener (&log);

    EXPECT_EQ (log.messages.size(), (int) std::size (broken));
    EXPECT_EQ (processor->parameter (0)->getValue(), before);

    // Whole UTF-8 beyond ASCII is restored as before.
    const auto good = stateBlock ("<Tamber><Program Name=\"caf\xc3\xa9 \xe2\x99\xaa\">" + value + "</Program></Tamber>");
    processor->setStateInformation (good.data(), (int) good.size());
    EXPECT_EQ (processor->parameter (0)->getValue(), 0.25f);
}

TEST_F (OutsideXmlReadersTest, BankFileThatIsNotUtf8IsReadAsWindows1252)
{
    auto& manager = *processor->programManager;
    writeBytes (bankFile(), "<Tamber><Program ID=\"0\" Name=\"Caf\xe9\"/><Program ID=\"1\" Name=\"Cut\"/></Tamber>\xf0");

    ASSERT_TRUE (manager.LoadProgramBankFromFile());
    const auto programs = manager.GetProgramList();
    ASSERT_EQ (programs.size(), 2);
    EXPECT_EQ (programs[0].Name, juce::String (juce::CharPointer_UTF8 ("Caf\xc3\xa9")));
    EXPECT_EQ (programs[1].Name, "Cut");

    // Renaming and recalling read the same file the same way.
    processor->changeProgramName (1, "Renamed");
    EXPECT_EQ (processor->getProgramName (1), "Renamed");
    manager.RecallProgramAtIndex (0);
    EXPECT_EQ (processor->getCurrentProgram(), 0);

    // A bank cut off inside a character and an element is unreadable, and read without running
    // past its end.
    writeBytes (bankFile(), "<Tamber><Program ID=\"0\" Name=\"A\"><Parameter ID=\"sld_Volume\" Value=\"0.25\"/>\xff");
    EXPECT_FALSE (manager.LoadProgramBankFromFile());
    EXPECT_EQ (manager.GetProgramList()[0].Name, "DEFAULT PROGRAM");

    // So is a bank with an instruction among the programs.
    writeBytes (bankFile(), "<Tamber><?p?>b<Program ID=\"0\" Name=\"A\"/></Tamber>");
    EXPECT_FALSE (manager.LoadProgramBankFromFile());

    // And a bank nested too deeply for the parser.
    writeBytes (bankFile(), "<Tamber><Program ID=\"0\" Name=\"A\">" + deeplyNested());
    EXPECT_FALSE (manager.LoadProgramBankFromFile());
}

TEST_F (OutsideXmlReadersTest, OptionsFileThatCannotBeParsedSafelyIsReplacedAndGivesDefaults)
{
    const std::string brokenFiles[] = {
        "",
        "<PROPERTIES><VALUE name=\"MidiChannel\" val=\"5\"/>\xff", // an over-read where the text ends
        "<PROPERTIES><VALUE name=\"MidiChannel\" val=\"5\"/><VALUE name=\"OctaveShift\" val=\"2\"/></PROPERTIES>\xff",
        "<PROPERTIES><VALUE name=\"MidiChannel\" val=\"5\"/><VALUE name=\"R\xdc\" val=\"1\"/></PROPERTIES>",
        std::string ("CPRP\x78\x9c\x03\x00\x00\x00\x00\x01", 12), // the framework's compressed form
        "<PROPERTIES><?p?>b<VALUE name=\"MidiChannel\" val=\"5\"/></PROPERTIES>",
        // a value the framework parses again when it writes the file
        "<PROPERTIES><VALUE name=\"MidiChannel\" val=\"5\"/><VALUE name=\"x\" val=\"&lt;a&gt;&lt;?p?&gt;b&lt;/a&gt;\"/></PROPERTIES>",
        "<PROPERTIES><VALUE name=\"MidiChannel\" val=\"5\"/><VALUE name=\"x\">" + deeplyNested(),
        "<PROPERTIES><VALUE name=\"MidiChannel\" val=\"5\"/><VALUE name=\"x\" val=\"" + deeplyNested ("&lt;a&gt;") + "\"/></PROPERTIES>",
    };

    for (const auto& bytes : brokenFiles)
    {
        processor.reset();
        writeBytes (optionsFile(), bytes);
        processor = std::make_unique<TamberAudioProcessor>();

        EXPECT_EQ (processor->midiChannel.load(), 17);
        EXPECT_EQ (processor->octaveShift.load(), 0);
        auto rewritten = juce::parseXML (optionsFile());
        ASSERT_NE (rewritten, nullptr);
        EXPECT_EQ (rewritten->getTagName(), "PROPERTIES");
    }

    // A byte-order mark is no reason to drop a file.
    processor.reset();
    writeBytes (optionsFile(), "\xef\xbb\xbf<PROPERTIES><VALUE name=\"MidiChannel\" val=\"5\"/></PROPERTIES>");
    processor = std::make_unique<TamberAudioProcessor>();
    EXPECT_EQ (processor->midiChannel.load(), 5);
}

// A value stored as XML whose elements follow text, with elements of their own below, is read
// like any other; the framework's one-line form wrote a null line break for it.
TEST_F (OutsideXmlReadersTest, AnOptionsValueWithElementsAfterTextIsRead)
{
    processor.reset();
    writeBytes (optionsFile(), "<PROPERTIES><VALUE name=\"MidiChannel\" val=\"5\"/>"
                               "<VALUE name=\"x\"><a>t<b>u<c><d/></c></b></a></VALUE></PROPERTIES>");
    processor = std::make_unique<TamberAudioProcessor>();
    EXPECT_EQ (processor->midiChannel.load(), 5);
}

// A value that parses as XML is stored as elements below the file's own two levels. One nested
// almost as deep as the reader takes made a file deeper than that, which the next start threw
// away with every option in it.
class OptionsFileTest : public TempHomeTest
{
};

TEST_F (OptionsFileTest, AValueNestedNearTheReadersLimitSurvivesSavingAndReading)
{
    const juce::File file (juce::String (dataFolder()) + "Tamber.globals");

    for (const int depth : { 62, 63, Tamber::maximumElementDepth })
    {
        std::string value;
        for (int i = 0; i < depth; ++i)
            value += "<a>";
        for (int i = 0; i < depth; ++i)
            value += "</a>";
        // The written form closes an element that holds nothing at once: one level fewer.
        const auto text = juce::String (value).replace ("<a></a>", "<a>x</a>");

        {
            SafePropertiesFile options (file, 0);
            options.setValue ("MidiChannel", "5");
            options.setValue ("Deep", text);
            ASSERT_TRUE (options.save());
        }

        SafePropertiesFile options (file, 0);
        EXPECT_EQ (options.reload(), Tamber::XmlFileStatus::parsed) << depth;
        EXPECT_EQ (options.getValue ("MidiChannel"), "5") << depth;
        EXPECT_EQ (options.getValue ("Deep"), text) << depth;
    }
}

// Every '&' must start a whole reference; an unterminated one made the framework's parser read
// past the end of its text.
TEST (OutsideXml, AnUnterminatedReferenceIsNotSafe)
{
    struct Case { const char* text; bool unterminated; };
    for (const auto& c : { Case { "<a>&lt;b&gt;</a>", false }, Case { "<a x=\"&#65;&amp;\"/>", false },
                           Case { "<a>&#x", true }, Case { "<a>& b</a>", true }, Case { "<a>&amp</a>", true },
                           Case { "<a>&;</a>", true } })
    {
        const auto size = std::strlen (c.text);
        EXPECT_EQ (Tamber::HasUnterminatedReference (c.text, size), c.unterminated) << c.text;
        EXPECT_EQ (Tamber::ParseUtf8Xml (c.text, size) == nullptr, c.unterminated) << c.text;
    }
}
