// The options file is written only when an option changed, and never replaced by a cut-off
// file: a start that changes nothing leaves it alone, and a write the disk cannot take leaves
// the old file and keeps the change pending. Instances that run side by side keep each other's
// changes.
#include "ProcessorFixture.h"

#include "OutsideXml.h"
#include "SafeFileWriter.h"
#include "SafePropertiesFile.h"
#include "support/HelperProcess.h"

#include <cerrno>
#include <cstdio>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    ino_t inodeOf (const juce::File& file)
    {
        struct stat info {};
        return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 ? info.st_ino : 0;
    }

    ssize_t diskFull (int, const void*, size_t)
    {
        errno = ENOSPC;
        return -1;
    }
}

// Named, so that these helpers meet no namesake when the tests are compiled in batches.
namespace options_durability_test
{
    bool waitForFile (const juce::File& file)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds (60);
        while (! file.existsAsFile())
        {
            if (std::chrono::steady_clock::now() > end)
                return false;
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
        return true;
    }

    // The values of the options file as the framework reads it.
    juce::StringPairArray storedOptions (const juce::File& file)
    {
        juce::StringPairArray values;
        if (const auto xml = Tamber::ParseXmlFile (file))
            for (auto* value : xml->getChildWithTagNameIterator ("VALUE"))
                values.set (value->getStringAttribute ("name"), value->getStringAttribute ("val"));
        return values;
    }
}

class OptionsDurabilityTest : public TempHomeTest
{
protected:
    void TearDown() override
    {
        Tamber::SetWriteCallForTests (nullptr);
        TempHomeTest::TearDown();
    }

    juce::File optionsFile() const { return juce::File (dataFolder() + "Tamber.globals"); }
};

TEST_F (OptionsDurabilityTest, AStartThatChangesNothingDoesNotWriteTheFile)
{
    {
        TamberAudioProcessor first;
        first.SetGlobalOption ("MidiChannel", "5");
    }
    const auto written = optionsFile().loadFileAsString();
    const auto inode = inodeOf (optionsFile());
    ASSERT_NE (inode, (ino_t) 0);

    for (int start = 0; start < 2; ++start)
    {
        TamberAudioProcessor again;
        EXPECT_EQ (again.midiChannel.load(), 5);
        again.SetGlobalOption ("MidiChannel", "5"); // the same value: no change
        again.prepareToPlay (48000.0, 256);
    }

    EXPECT_EQ (inodeOf (optionsFile()), inode) << "the options file was replaced";
    EXPECT_EQ (optionsFile().loadFileAsString(), written);
}

TEST_F (OptionsDurabilityTest, AWriteTheDiskCannotTakeLeavesTheOldFileAndStaysPending)
{
    auto processor = std::make_unique<TamberAudioProcessor>();
    processor->SetGlobalOption ("MidiChannel", "5");
    ASSERT_TRUE (processor->globalOptions->saveIfNeeded());
    const auto before = optionsFile().loadFileAsString();

    Tamber::SetWriteCallForTests (&diskFull);
    processor->SetGlobalOption ("MidiChannel", "9");
    EXPECT_FALSE (processor->globalOptions->saveIfNeeded());
    EXPECT_TRUE (processor->globalOptions->needsToBeSaved());
    EXPECT_EQ (optionsFile().loadFileAsString(), before);

    // The destruction's final write fails the same way; the next start reads the old file.
    processor.reset();
    Tamber::SetWriteCallForTests (nullptr);
    EXPECT_EQ (optionsFile().loadFileAsString(), before);
    TamberAudioProcessor again;
    EXPECT_EQ (again.midiChannel.load(), 5);
}

TEST_F (OptionsDurabilityTest, AnOptionsFileThatCannotBeReadIsLeftAlone)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "AnOptionsFileThatCannotBeReadIsLeftAlone: root reads every file, so the test needs an ordinary user";

    {
        TamberAudioProcessor first;
        first.SetGlobalOption ("MidiChannel", "5");
    }
    const auto written = optionsFile().loadFileAsString();
    ASSERT_EQ (::chmod (optionsFile().getFullPathName().toRawUTF8(), 0), 0);
    {
        TamberAudioProcessor processor;
        EXPECT_EQ (processor.midiChannel.load(), 17);
    }

    // One that may be written but not read: a change would be written over values this
    // instance could not read, so it stays pending.
    ASSERT_EQ (::chmod (optionsFile().getFullPathName().toRawUTF8(), 0200), 0);
    {
        TamberAudioProcessor processor;
        processor.SetGlobalOption ("OctaveShift", "2");
        EXPECT_FALSE (processor.globalOptions->saveIfNeeded());
    }
    ASSERT_EQ (::chmod (optionsFile().getFullPathName().toRawUTF8(), 0644), 0);
    EXPECT_EQ (optionsFile().loadFileAsString(), written);
}

//==================================================================================================
// Instances side by side: each runs in a process of its own, as two application instances do.

// The child: starts an instance (which reads the options), says "<name>.ready" in HOME and
// waits for "<name>.go"; then sets its option to 1, 2, ... up to TAMBER_HELPER_LAST, writing
// after each value but the last, which its destruction writes. An instance keeps the values it
// read at its start for everything it did not change itself.
//
// With TAMBER_HELPER_ALONE set no other instance writes meanwhile, and every write succeeds.
// Otherwise a write may find the lock held past the brief wait of the window's thread (on a busy
// machine the other instance can be kept off the processor while it holds the lock); such a
// write must keep its change pending, for the next write or the one at the close to carry.
TEST (OptionsHelper, DISABLED_SetsItsOptionWhileAnotherInstanceRuns)
{
    using options_durability_test::waitForFile;
    const char* home = helperprocess::Variable ("TAMBER_HELPER_HOME");
    const char* name = helperprocess::Variable ("TAMBER_HELPER_NAME");
    const char* key = helperprocess::Variable ("TAMBER_HELPER_KEY");
    const char* last = helperprocess::Variable ("TAMBER_HELPER_LAST");
    const bool alone = helperprocess::Variable ("TAMBER_HELPER_ALONE") != nullptr;
    ASSERT_TRUE (home != nullptr && name != nullptr && key != nullptr && last != nullptr) << "run by OptionsDurabilityTest only";
    setenv ("HOME", home, 1);

    auto processor = std::make_unique<TamberAudioProcessor>();
    const auto readAtStart = processor->globalOptions->getAllProperties();
    ASSERT_TRUE (juce::File (juce::String (home) + "/" + name + ".ready").create());
    ASSERT_TRUE (waitForFile (juce::File (juce::String (home) + "/" + name + ".go")));

    int heldElsewhere = 0;
    for (int value = 1, lastValue = std::atoi (last); value <= lastValue; ++value)
    {
        processor->SetGlobalOption (key, juce::String (value));
        if (value == lastValue || processor->globalOptions->saveIfNeeded())
            continue;

        ++heldElsewhere;
        ASSERT_FALSE (alone) << value << ": " << processor->globalOptions->lastSaveError();
        ASSERT_TRUE (processor->globalOptions->lastSaveError().startsWith ("another instance keeps"))
            << value << ": " << processor->globalOptions->lastSaveError();
        ASSERT_TRUE (processor->globalOptions->needsToBeSaved()) << value << ": a write that failed dropped its change";
    }
    if (heldElsewhere > 0)
        std::printf ("%s: %d of its writes found the lock held; their changes stayed pending\n", name, heldElsewhere);

    auto held = processor->globalOptions->getAllProperties();
    auto expected = readAtStart;
    held.remove (juce::StringRef (key));
    expected.remove (juce::StringRef (key));
    EXPECT_EQ (held, expected) << "the instance took up another instance's change";

    processor.reset();
}

TEST_F (OptionsDurabilityTest, InstancesSideBySideKeepEachOthersOptions)
{
    using namespace options_durability_test;
    {
        TamberAudioProcessor earlier;
        earlier.SetGlobalOption ("AlwaysShowPads", "1");
    }

    struct Run { const char* what; int lastChannel; int lastShift; bool together; };
    const Run runs[] = {
        // Both read the file, then one sets the channel and quits, then the other sets the shift.
        { "one after the other", 5, 2, false },
        // Both write again and again at the same time: each write must see the other's last one.
        { "at the same time", 200, 200, true },
    };

    for (const auto& run : runs)
    {
        SCOPED_TRACE (run.what);
        for (auto* n : { "a", "b" })
            for (auto* suffix : { ".ready", ".go" })
                juce::File (home + "/" + n + suffix).deleteFile();

        auto start = [&] (const char* name, const char* key, int last) {
            helperprocess::Options o;
            o.environment = { { "TAMBER_HELPER_HOME", home }, { "TAMBER_HELPER_NAME", name },
                              { "TAMBER_HELPER_KEY", key }, { "TAMBER_HELPER_LAST", std::to_string (last) } };
            if (! run.together)
                o.environment.push_back ({ "TAMBER_HELPER_ALONE", "1" });
            return helperprocess::Start ("OptionsHelper.DISABLED_SetsItsOptionWhileAnotherInstanceRuns", o);
        };
        const auto a = start ("a", "MidiChannel", run.lastChannel);
        const auto b = start ("b", "OctaveShift", run.lastShift);
        ASSERT_GT (a, 0);
        ASSERT_GT (b, 0);
        EXPECT_TRUE (waitForFile (juce::File (home + "/a.ready")) && waitForFile (juce::File (home + "/b.ready")));

        ASSERT_TRUE (juce::File (home + "/a.go").create());
        if (! run.together)
            EXPECT_EQ (helperprocess::Wait (a), 0);
        ASSERT_TRUE (juce::File (home + "/b.go").create());
        if (run.together)
            EXPECT_EQ (helperprocess::Wait (a), 0);
        EXPECT_EQ (helperprocess::Wait (b), 0);

        const auto stored = storedOptions (optionsFile());
        EXPECT_EQ (stored["MidiChannel"], juce::String (run.lastChannel));
        EXPECT_EQ (stored["OctaveShift"], juce::String (run.lastShift));
        EXPECT_EQ (stored["AlwaysShowPads"], "1") << "an option neither instance changed";
    }

    TamberAudioProcessor next;
    EXPECT_EQ (next.midiChannel.load(), 200);
    EXPECT_EQ (next.octaveShift.load(), 12);
}

// The merge itself, two instances of one file: a value one instance removes stays removed, and
// the other's write neither brings it back nor drops what it did not change.
TEST_F (OptionsDurabilityTest, AMergedWriteChangesOnlyWhatThisInstanceChanged)
{
    using Sharing = SafePropertiesFile::Sharing;
    const juce::File file (home + "/shared.globals");
    SafePropertiesFile first (file, 3000, Sharing::withOtherInstances), second (file, 3000, Sharing::withOtherInstances);

    first.setValue ("Kept", "1");
    first.setValue ("Removed", "1");
    ASSERT_TRUE (first.save());
    second.reload();

    first.removeValue ("Removed");
    first.setValue ("Kept", "2");
    ASSERT_TRUE (first.save());
    second.setValue ("Added", "3");
    ASSERT_TRUE (second.save());

    const auto stored = options_durability_test::storedOptions (file);
    EXPECT_EQ (stored.getAllKeys().joinIntoString (","), "Kept,Added");
    EXPECT_EQ (stored["Kept"], "2");
    EXPECT_EQ (second.getValue ("Kept"), "1") << "an instance keeps what it read until it reads again";
}
