/*
 * Tests how the processor loads, applies and stores its global options in the temporary home's
 * Tamber.globals, and how it sets up the program bank Tamber.programs on first start or when the
 * bank cannot be read. OptionsTest writes an options file in the PROPERTIES/VALUE form before a
 * processor is built; each test then builds one or more processors and checks their atomic fields
 * or the files they leave. Writes are delayed: a change marks the options as needing a save and
 * the file is written at the latest when the processor is destroyed. The last test uses the
 * playing processor fixture to see an option reach the running synthesizer.
 */
#include "ProcessorFixture.h"

#include "EmbeddedResources.h"

#include <thread>

class OptionsTest : public TempHomeTest
{
protected:
    juce::File optionsFile() const { return juce::File (dataFolder() + "Tamber.globals"); }

    // Each call writes a whole new file, so a case's key does not carry into the next case.
    void storeOptions (std::initializer_list<std::pair<const char*, const char*>> values)
    {
        juce::XmlElement root ("PROPERTIES");
        for (const auto& v : values)
        {
            auto* e = root.createNewChildElement ("VALUE");
            e->setAttribute ("name", v.first);
            e->setAttribute ("val", v.second);
        }
        ASSERT_TRUE (optionsFile().getParentDirectory().createDirectory());
        ASSERT_TRUE (root.writeTo (optionsFile()));
    }
};

TEST_F (OptionsTest, FirstStartCreatesOptionsAndFactoryBankAndRecallsItsFirstProgram)
{
    TamberAudioProcessor processor;

    // Defaults when no options file exists: channel 17, program changes received, no phase reset,
    // no octave shift.
    EXPECT_EQ (processor.midiChannel.load(), 17);
    EXPECT_TRUE (processor.receiveMidiPC.load());
    EXPECT_FALSE (processor.resetAllPhases.load());
    EXPECT_EQ (processor.octaveShift.load(), 0);

    auto options = juce::parseXML (optionsFile());
    ASSERT_NE (options, nullptr);
    EXPECT_EQ (options->getTagName(), "PROPERTIES");
    // The first start writes the options file with no entries.
    EXPECT_EQ (options->getNumChildElements(), 0);

    // The bank holds the factory bank byte for byte; its backup the fallback's default program.
    int size = 0;
    const char* factory = Tamber::FindEmbeddedFile ("VLNX_FactoryBank.xml", size);
    ASSERT_NE (factory, nullptr);
    juce::MemoryBlock bank;
    ASSERT_TRUE (juce::File (dataFolder() + "Tamber.programs").loadFileAsData (bank));
    EXPECT_EQ (bank, juce::MemoryBlock (factory, (size_t) size));
    EXPECT_TRUE (juce::File (dataFolder() + "Tamber.programs.bak").loadFileAsString().contains ("DEFAULT PROGRAM"));

    // Factory program 0 is in the parameters.
    auto factoryBank = juce::parseXML (juce::String::fromUTF8 (factory, size));
    ASSERT_NE (factoryBank, nullptr);
    auto* first = factoryBank->getChildElement (0);
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    for (auto* stored : first->getChildIterator())
    {
        const int index = Tamber::FindParameterIndex (stored->getStringAttribute ("ID"));
        ASSERT_GE (index, 0);
        // The stored value is passed through the parameter's own conversion both ways, so any
        // snapping it applies is expected too; compared within 1e-6.
        const auto expected = processor.parameter (index)->convertTo0to1 (
            processor.parameter (index)->convertFrom0to1 ((float) stored->getDoubleAttribute ("Value")));
        EXPECT_NEAR (processor.parameter (index)->getValue(), expected, 1e-6) << Tamber::Parameters[index].ID;
    }
}

TEST_F (OptionsTest, StoredOptionsAreParsedAsTheProcessorReadsThem)
{
    struct Case { const char* key; const char* text; int channel; int shift; bool receivePC; };
    // Channel text is taken as an integer without range checks ("99" stays 99, "abc" gives 0) and
    // empty text keeps the default 17; OctaveShift "2" and "7" give 12, "1" gives -12 and "-3"
    // gives 0; only "1" keeps program changes on.
    const Case cases[] = {
        { "MidiChannel", "5", 5, 0, true },   { "MidiChannel", "17", 17, 0, true },
        { "MidiChannel", "99", 99, 0, true }, { "MidiChannel", "0", 0, 0, true },
        { "MidiChannel", "abc", 0, 0, true }, { "MidiChannel", "", 17, 0, true },
        { "OctaveShift", "2", 17, 12, true }, { "OctaveShift", "7", 17, 12, true },
        { "OctaveShift", "-3", 17, 0, true }, { "OctaveShift", "1", 17, -12, true },
        { "ReceiveMidiPC", "true", 17, 0, false }, { "ReceiveMidiPC", "1", 17, 0, true },
    };

    for (const auto& c : cases)
    {
        storeOptions ({ { c.key, c.text } });
        TamberAudioProcessor processor;
        EXPECT_EQ (processor.midiChannel.load(), c.channel) << c.key << "=" << c.text;
        EXPECT_EQ (processor.octaveShift.load(), c.shift) << c.key << "=" << c.text;
        EXPECT_EQ (processor.receiveMidiPC.load(), c.receivePC) << c.key << "=" << c.text;
    }

    storeOptions ({ { "DownloadAlert", "" } });
    TamberAudioProcessor processor;
    // An empty stored value returns the default passed to GetGlobalOption.
    EXPECT_EQ (processor.GetGlobalOption ("DownloadAlert", "0"), "0");
}

TEST_F (OptionsTest, SettingAnOptionAppliesItAndWritesOnlyChanges)
{
    auto processor = std::make_unique<TamberAudioProcessor>();
    // The time of the file the constructor wrote, to show later that nothing was written until
    // destruction.
    const auto written = optionsFile().getLastModificationTime();

    processor->SetGlobalOption ("OctaveShift", "1");
    EXPECT_EQ (processor->octaveShift.load(), -12);
    processor->SetGlobalOption ("MidiChannel", "9");
    EXPECT_EQ (processor->midiChannel.load(), 9);
    processor->SetGlobalOption ("ReceiveMidiPC", "0");
    EXPECT_FALSE (processor->receiveMidiPC.load());
    processor->SetGlobalOption ("AlwaysShowPads", "1");
    EXPECT_EQ (processor->GetGlobalOption ("AlwaysShowPads", "0"), "1");
    // The changes are only pending a save at this point.
    EXPECT_TRUE (processor->globalOptions->needsToBeSaved());

    // The phase reset survives every engine rebuild.
    processor->SetGlobalOption ("ResetAllPhases", "1");
    // prepareToPlay rebuilds the engine, and the rebuilt synthesizer still has the phase reset on.
    processor->prepareToPlay (48000.0, 256);
    EXPECT_TRUE (processor->drumSynth->resetAllPhases);

    // Nothing is written yet; destruction within the save delay still writes.
    EXPECT_EQ (optionsFile().getLastModificationTime(), written);
    // Destroying the processor writes the pending options at once.
    processor.reset();
    const auto stored = juce::parseXML (optionsFile());
    ASSERT_NE (stored, nullptr);
    EXPECT_NE (stored->toString().indexOf ("OctaveShift"), -1);

    // Storing what is already stored changes nothing and schedules no write.
    TamberAudioProcessor again;
    // A new processor reads back the stored "1" as a shift of -12.
    EXPECT_EQ (again.octaveShift.load(), -12);
    again.SetGlobalOption ("OctaveShift", "1");
    EXPECT_FALSE (again.globalOptions->needsToBeSaved());
}

TEST_F (OptionsTest, AnUnreadableBankSurvivesStartUp)
{
    const juce::File bank (dataFolder() + "Tamber.programs");
    ASSERT_TRUE (bank.getParentDirectory().createDirectory());
    // Malformed XML where the bank should be.
    ASSERT_TRUE (bank.replaceWithText ("<Tamber><Program ID=\"0\" Name=\"Mine\"> broken"));

    TamberAudioProcessor processor;

    // The unreadable bank is kept aside, unchanged, under a name beginning
    // Tamber.programs.unreadable, and the processor still starts with its eight programs.
    const auto kept = bank.getParentDirectory().findChildFiles (juce::File::findFiles, false, "Tamber.programs.unreadable*");
    ASSERT_EQ (kept.size(), 1);
    EXPECT_EQ (kept[0].loadFileAsString(), "<Tamber><Program ID=\"0\" Name=\"Mine\"> broken");
    EXPECT_EQ (processor.getNumPrograms(), 8);
}

// The editor's switch stores the option; the synthesizer that plays now follows it from the next
// block on, without waiting for a rebuild.
TEST_F (ProcessorTest, PhaseResetOptionReachesThePlayingSynthesizerAtTheNextBlock)
{
    prepare();

    for (const char* text : { "1", "0" })
    {
        // No prepareToPlay between the changes, so the value must reach the playing synthesizer
        // within one 64-sample block.
        processor->SetGlobalOption ("ResetAllPhases", text);
        render (64);
        EXPECT_EQ (processor->drumSynth->resetAllPhases, juce::String (text) == "1") << text;
    }
}
