// The options file is written only when an option changed, and never replaced by a cut-off
// file: a start that changes nothing leaves it alone, and a write the disk cannot take leaves
// the old file and keeps the change pending.
#include "ProcessorFixture.h"

#include "OutsideXml.h"
#include "SafeFileWriter.h"

#include <cerrno>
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
    ASSERT_EQ (::chmod (optionsFile().getFullPathName().toRawUTF8(), 0644), 0);
    EXPECT_EQ (optionsFile().loadFileAsString(), written);
}
