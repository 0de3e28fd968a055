// A kill at any moment of a save never leaves a cut-off file: a child saves the program bank, the
// options file and the standalone application's settings file over and over and is killed at a
// random moment, many times; after each kill every file is a whole one, the one it was before
// the save that was cut off or the one that save wrote.
#include "ProcessorFixture.h"

#include "OutsideXml.h"
#include "SafePropertiesFile.h"
#include "support/HelperProcess.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <random>
#include <thread>

namespace
{
    // Every version a file goes through carries its number and a body made from that number,
    // a few kilobytes long so that a write takes more than one system call: a file whose body
    // does not match its number was cut off or mixed from two writes.
    juce::String bodyFor (juce::int64 version)
    {
        juce::String body;
        for (int i = 0; i < 200; ++i)
            body << juce::String (version * 31 + i) << ";";
        return body;
    }

    // The settings file lies where the application keeps it, beside the bank and options.
    juce::File settingsFileIn (const std::string& dataFolder) { return juce::File (dataFolder + "Tamber.settings"); }

    void markVersion (juce::PropertySet& file, juce::int64 version)
    {
        file.setValue ("SaveVersion", version);
        file.setValue ("SaveBody", bodyFor (version));
    }

    // The values of a properties file, read as the framework writes them; empty when the file
    // is no whole properties document.
    juce::StringPairArray propertiesIn (const juce::File& file)
    {
        juce::StringPairArray values;
        if (const auto xml = Tamber::ParseXmlFile (file))
            if (xml->hasTagName ("PROPERTIES"))
                for (auto* value : xml->getChildWithTagNameIterator ("VALUE"))
                    values.set (value->getStringAttribute ("name"), value->getStringAttribute ("val"));
        return values;
    }

    // The version a properties file holds, or -1 when it is not a whole file of ours.
    juce::int64 wholePropertiesVersion (const juce::StringPairArray& values)
    {
        const auto version = values.containsKey ("SaveVersion") ? values["SaveVersion"].getLargeIntValue() : -1;
        return version >= 0 && values["SaveBody"] == bodyFor (version) ? version : -1;
    }

    // The version in a bank's first program name ("Save N"), 0 for a bank not renamed yet, -1
    // when the file is not a whole bank.
    juce::int64 wholeBankVersion (const juce::File& file)
    {
        const auto bank = Tamber::ParseXmlFile (file);
        if (bank == nullptr || ! bank->hasTagName ("Tamber") || bank->getNumChildElements() != 8)
            return -1;

        const auto name = bank->getChildElement (0)->getStringAttribute ("Name");
        return name.startsWith ("Save ") ? name.fromFirstOccurrenceOf (" ", false, false).getLargeIntValue() : 0;
    }

    bool waitForFile (const juce::File& file, std::chrono::seconds limit)
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (! file.existsAsFile())
        {
            if (std::chrono::steady_clock::now() > end)
                return false;
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
        return true;
    }
}

// The child: saves the three files in turn, numbering the versions from TAMBER_HELPER_FIRST,
// until it is killed. After its first round it makes the file "looping" in HOME.
TEST (SaveLoopHelper, DISABLED_SavesUntilKilled)
{
    const char* home = helperprocess::Variable ("TAMBER_HELPER_HOME");
    const char* first = helperprocess::Variable ("TAMBER_HELPER_FIRST");
    ASSERT_TRUE (home != nullptr && first != nullptr) << "run by KilledSaveTest only";
    setenv ("HOME", home, 1);

    TamberAudioProcessor processor;
    SafePropertiesFile settings (settingsFileIn (juce::File (processor.programManager->BankFilePath).getParentDirectory()
                                                     .getFullPathName().toStdString() + "/"), 3000);
    settings.reload();

    // Bounded, so that a parent that never kills cannot leave it running for ever.
    for (juce::int64 version = std::atoll (first), last = version + 100000; version < last; ++version)
    {
        processor.changeProgramName (0, "Save " + juce::String (version));

        markVersion (*processor.globalOptions, version);
        processor.globalOptions->save();

        // What the application stores when it quits or the state changes.
        juce::MemoryBlock state;
        processor.getStateInformation (state);
        settings.setValue ("filterState", state.toBase64Encoding());
        markVersion (settings, version);
        settings.save();

        if (version == std::atoll (first))
            juce::File (juce::String (home) + "/looping").create();
    }
}

class KilledSaveTest : public TempHomeTest {};

TEST_F (KilledSaveTest, EveryFileIsTheOldOrTheNewWholeFileAfterAKillAtAnyMoment)
{
    // A few dozen kills under the test suite; TAMBER_KILL_ROUNDS asks for a longer run.
    const char* roundsText = std::getenv ("TAMBER_KILL_ROUNDS");
    const int rounds = roundsText != nullptr ? std::max (1, std::atoi (roundsText)) : 20;

    const juce::File looping (home + "/looping");
    const juce::File bank (dataFolder() + "Tamber.programs"), options (dataFolder() + "Tamber.globals"),
                     settings (settingsFileIn (dataFolder()));
    std::mt19937 random (12345);
    juce::int64 lastBank = 0, lastOptions = 0, lastSettings = 0;

    for (int round = 0; round < rounds; ++round)
    {
        SCOPED_TRACE (round);
        looping.deleteFile();

        // Each round numbers its versions above every earlier one, so a file that goes back to
        // an older version than one already seen would show.
        helperprocess::Options child;
        child.environment = { { "TAMBER_HELPER_HOME", home },
                              { "TAMBER_HELPER_FIRST", std::to_string ((round + 1) * 1000000LL) } };
        const auto pid = helperprocess::Start ("SaveLoopHelper.DISABLED_SavesUntilKilled", child);
        ASSERT_GT (pid, 0);

        if (! waitForFile (looping, std::chrono::seconds (60)))
        {
            ::kill (pid, SIGKILL);
            helperprocess::Wait (pid);
            FAIL() << "the child never saved";
        }

        // A moment anywhere in the next saves: one round of the three files takes milliseconds.
        std::this_thread::sleep_for (std::chrono::microseconds (std::uniform_int_distribution<int> (0, 20000) (random)));
        ASSERT_EQ (::kill (pid, SIGKILL), 0);
        EXPECT_EQ (helperprocess::Wait (pid), 128 + SIGKILL) << "the child ended before the kill";

        const auto bankVersion = wholeBankVersion (bank);
        const auto optionsVersion = wholePropertiesVersion (propertiesIn (options));
        const auto settingsValues = propertiesIn (settings);
        const auto settingsVersion = wholePropertiesVersion (settingsValues);
        EXPECT_GE (bankVersion, lastBank) << "the bank is cut off or older than before";
        EXPECT_GE (optionsVersion, lastOptions) << "the options file is cut off or older than before";
        EXPECT_GE (settingsVersion, lastSettings) << "the settings file is cut off or older than before";

        // The settings file's state is whole too: the processor takes it back.
        juce::MemoryBlock state;
        EXPECT_TRUE (state.fromBase64Encoding (settingsValues["filterState"]) && state.getSize() > 8);

        lastBank = std::max (lastBank, bankVersion);
        lastOptions = std::max (lastOptions, optionsVersion);
        lastSettings = std::max (lastSettings, settingsVersion);
    }

    // The next start reads the last whole files.
    TamberAudioProcessor next;
    EXPECT_EQ (next.getProgramName (0), "Save " + juce::String (lastBank));
    EXPECT_EQ (next.globalOptions->getValue ("SaveVersion").getLargeIntValue(), lastOptions);
}
