// The embedded factory bank: the bank file layout, the eight programs and the values as listed.

#include "EmbeddedResources.h"
#include "TamberParameters.h"

#include <gtest/gtest.h>

namespace
{
    namespace Index = Tamber::ParamIndex;

    // Decodes the embedded bank as UTF-8 with the size the lookup reports.
    juce::String factoryBankText()
    {
        int size = 0;
        const char* data = Tamber::FindEmbeddedFile ("VLNX_FactoryBank.xml", size);
        return juce::String::fromUTF8 (data, size);
    }

    std::unique_ptr<juce::XmlElement> factoryBank()
    {
        // Null when the text does not parse, which the tests check before use.
        return juce::XmlDocument::parse (factoryBankText());
    }

    // Names in the order they appear, so comparisons check order as well as presence.
    juce::StringArray attributeNames (const juce::XmlElement& e)
    {
        juce::StringArray names;
        for (int i = 0; i < e.getNumAttributes(); ++i)
            names.add (e.getAttributeName (i));
        return names;
    }

    // The text the framework writes for a float value.
    juce::String valueText (float value)
    {
        // Round trip through the framework's own attribute writing: the float is widened to double
        // first, so 0.79f gives "0.7900000214576721" and 1.0f gives "1.0".
        juce::XmlElement e ("x");
        e.setAttribute ("v", (double) value);
        return e.getStringAttribute ("v");
    }
}

TEST (FactoryBankTest, LayoutOfABankFileWithTabsAndCrLf)
{
    const auto text = factoryBankText();

    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<Tamber>\r\n\t<Program "));
    EXPECT_TRUE (text.endsWith ("\t</Program>\r\n</Tamber>\r\n"));
    // Counts LF, CR and CR LF pairs by the length each removal takes away; "a\r\nb\r\n" gives 2, 2
    // and 2, and the counts agree only when every CR and LF belongs to a pair.
    const int newlines = text.length() - text.removeCharacters ("\n").length();
    const int returns = text.length() - text.removeCharacters ("\r").length();
    const int pairs = (text.length() - text.replace ("\r\n", "").length()) / 2;
    EXPECT_EQ (newlines, pairs);
    EXPECT_EQ (returns, pairs);

    // Splitting at LF leaves each CR at a line's end, which the startsWith checks below do not
    // see.
    auto lines = juce::StringArray::fromTokens (text, "\n", {});
    for (const auto& line : lines)
    {
        // Program tags sit one tab deep, parameter tags two.
        if (line.trimStart().startsWith ("<Program") || line.trimStart().startsWith ("</Program"))
            EXPECT_TRUE (line.startsWith ("\t<") || line.startsWith ("\t</")) << line;
        if (line.trimStart().startsWith ("<Parameter"))
            EXPECT_TRUE (line.startsWith ("\t\t<Parameter ")) << line;
    }
}

TEST (FactoryBankTest, EightProgramsEachHoldingEveryParameterInTableOrder)
{
    const auto bank = factoryBank();
    ASSERT_NE (bank, nullptr);
    EXPECT_EQ (bank->getTagName(), "Tamber");

    const char* names[] = { "Welcome to Tamber", "Deeper drums", "Drum Box A", "Drum Box B",
                            "Early Analog", "Analog9", "Almost acoustic", "Turbo Boost" };
    ASSERT_EQ (bank->getNumChildElements(), 8);

    for (int p = 0; p < 8; ++p)
    {
        const auto* program = bank->getChildElement (p);
        EXPECT_EQ (program->getTagName(), "Program");
        EXPECT_EQ (attributeNames (*program), juce::StringArray ({ "ID", "Name", "Description", "Favorite", "ProgramChange" }));
        // The ID attribute is the program's position, "0" to "7".
        EXPECT_EQ (program->getStringAttribute ("ID"), juce::String (p));
        EXPECT_EQ (program->getStringAttribute ("Name"), names[p]);
        EXPECT_EQ (program->getStringAttribute ("Description"), "");
        EXPECT_EQ (program->getStringAttribute ("Favorite"), "0");
        EXPECT_EQ (program->getStringAttribute ("ProgramChange"), "-1");
        // Every program holds one row per parameter, matched below by index to the parameter
        // table's ID and name.
        ASSERT_EQ (program->getNumChildElements(), Tamber::NumParameters);

        for (int i = 0; i < Tamber::NumParameters; ++i)
        {
            const auto* parameter = program->getChildElement (i);
            EXPECT_EQ (parameter->getTagName(), "Parameter");
            EXPECT_EQ (attributeNames (*parameter), juce::StringArray ({ "ID", "Name", "Value" }));
            EXPECT_EQ (parameter->getStringAttribute ("ID"), Tamber::Parameters[i].ID);
            EXPECT_EQ (parameter->getStringAttribute ("Name"), Tamber::Parameters[i].Name);

            // Each value is in the text form the framework writes for its float.
            const auto text = parameter->getStringAttribute ("Value");
            // Every value is a 0 to 1 fraction once read as a float.
            const auto value = (float) text.getDoubleValue();
            EXPECT_TRUE (value >= 0.0f && value <= 1.0f) << text;
            // The text must be exactly what the framework writes for the parsed float, so no value
            // carries extra or fewer digits.
            EXPECT_EQ (text, valueText (value)) << "program " << p << " row " << i;
        }
    }
}

TEST (FactoryBankTest, ValuesAsListed)
{
    const auto bank = factoryBank();
    ASSERT_NE (bank, nullptr);

    struct Case { int program; int row; float value; const char* text; };
    // Cases with a null text check only the parsed float, not its spelling.
    const Case cases[] = {
        { 0, Index::Volume, 0.87500006f, "0.8750000596046448" },
        { 0, Index::ModuleVolume, 0.79f, "0.7900000214576721" },
        { 0, Index::ModuleVolume + 5, 0.49500003f, "0.495000034570694" },
        { 0, Index::DelayLevel, 0.0f, "0.0" },
        { 0, Index::DelaySpread, 0.0050000004f, nullptr },
        { 4, Index::Volume, 1.0f, "1.0" },
        { 2, Index::ModuleBend + 5, 0.0f, "0.0" },
        { 5, Index::ModuleSens + 3, 0.120000005f, nullptr },
        { 5, Index::ModuleDecay + 2, 0.035f, nullptr },
        { 7, Index::ModuleDecay + 5, 1.0f, nullptr },
        { 3, Index::CrashTune, 0.0f, nullptr },
        { 6, Index::ModuleBalance + 5, 0.47000003f, nullptr },
        { 7, Index::ReverbSize, 0.70500004f, nullptr },
        { 1, Index::LimiterRelease, 0.05f, nullptr },
        { 7, Index::CymbalsMidGain, 0.23400001f, nullptr },
    };

    for (const auto& c : cases)
    {
        const auto text = bank->getChildElement (c.program)->getChildElement (c.row)->getStringAttribute ("Value");
        // Compared as floats, so "0.0" and "0" would both meet the value; the text check below
        // decides the spelling.
        EXPECT_EQ ((float) text.getDoubleValue(), c.value) << "program " << c.program << " row " << c.row;
        if (c.text != nullptr)
            EXPECT_EQ (text, c.text);
    }

    // Limiter on/off is "1.0" in programs 6 and 7 and "0.0" in programs 0 to 5.
    for (int p = 0; p < 8; ++p)
        EXPECT_EQ (bank->getChildElement (p)->getChildElement (Index::LimiterOnOff)->getStringAttribute ("Value"),
                   p >= 6 ? "1.0" : "0.0") << p;
}
