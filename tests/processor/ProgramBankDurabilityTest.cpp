// The user's programs survive what the file system and other programs do to the bank: a full
// disk (which the options and settings files survive too), a write cut off by a kill, a bank this user cannot read, a bank reached through a
// symbolic link or protected against writing, and two instances saving at the same time.
#include "ProcessorFixture.h"

#include "EmbeddedResources.h"
#include "OutsideXml.h"
#include "SafeFileWriter.h"
#include "SafePropertiesFile.h"
#include "support/HelperProcess.h"
#include "support/RealtimeCheck.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    juce::MemoryBlock bytesOf (const juce::File& file)
    {
        juce::MemoryBlock bytes;
        file.loadFileAsData (bytes);
        return bytes;
    }

    // The names of the programs a bank file holds, in file order; empty when it holds no bank.
    juce::StringArray programNames (const juce::File& file)
    {
        juce::StringArray names;
        if (const auto bank = Tamber::ParseXmlFile (file))
            if (bank->hasTagName ("Tamber"))
                for (auto* p : bank->getChildWithTagNameIterator ("Program"))
                    names.add (p->getStringAttribute ("Name"));
        return names;
    }

    // Files of ours that a write leaves only while it runs.
    juce::StringArray temporaryFiles (const juce::File& folder)
    {
        juce::StringArray found;
        for (const auto& f : folder.findChildFiles (juce::File::findFiles, false, "*"))
            if (Tamber::IsTemporaryFileName (f.getFileName(), "Tamber.programs")
                || Tamber::IsTemporaryFileName (f.getFileName(), "Tamber.programs.bak")
                || Tamber::IsTemporaryFileName (f.getFileName(), "Tamber.globals")
                || Tamber::IsTemporaryFileName (f.getFileName(), "Tamber.settings"))
                found.add (f.getFileName());
        return found;
    }

    // The disk takes `limit` more bytes, then reports it is full.
    std::atomic<long> bytesUntilFull { 0 };

    ssize_t writeUntilFull (int fd, const void* data, size_t size)
    {
        const long room = bytesUntilFull.load();
        if (room <= 0)
        {
            errno = ENOSPC;
            return -1;
        }
        const size_t n = std::min (size, (size_t) room);
        bytesUntilFull -= (long) n;
        return ::write (fd, data, n);
    }
}

class BankDurabilityTest : public ProcessorTest
{
protected:
    void TearDown() override
    {
        Tamber::SetWriteCallForTests (nullptr);
        ProcessorTest::TearDown();
    }

    ZelProgramManager& manager() { return *processor->programManager; }
    juce::File bankFile() const { return juce::File (processor->programManager->BankFilePath); }
    juce::File backupFile() const { return juce::File (processor->programManager->BankFilePath + ".bak"); }
    juce::File folder() const { return juce::File (dataFolder()); }
};

TEST_F (BankDurabilityTest, AWriteThatFailsPartwayLeavesBankAndBackupWholeAndReportsIt)
{
    ASSERT_GE (manager().SaveProgram ("Mine"), 0);
    const auto bank = bytesOf (bankFile());
    const auto backup = bytesOf (backupFile());

    // The disk fills up inside the backup, at its end, inside the bank, at its end.
    for (long room : { 0L, 100L, (long) backup.getSize() - 1, (long) backup.getSize() + 4000, (long) backup.getSize() + (long) bank.getSize() })
    {
        SCOPED_TRACE (room);
        const auto bankBefore = bytesOf (bankFile());
        const auto backupBefore = bytesOf (backupFile());

        bytesUntilFull = room;
        Tamber::SetWriteCallForTests (&writeUntilFull);
        EXPECT_EQ (manager().SaveProgram ("Does not fit"), -1);
        Tamber::SetWriteCallForTests (nullptr);

        EXPECT_EQ (bytesOf (bankFile()), bankBefore);
        // The backup is either as it was or the whole bank as it was.
        const auto backupAfter = bytesOf (backupFile());
        EXPECT_TRUE (backupAfter == backupBefore || backupAfter == bankBefore);
        EXPECT_EQ (temporaryFiles (folder()), juce::StringArray());
        EXPECT_TRUE (programNames (bankFile()).contains ("Mine"));
        EXPECT_FALSE (programNames (bankFile()).contains ("Does not fit"));
    }

    // A rename and a factory reload that cannot write change nothing either.
    bytesUntilFull = 0;
    Tamber::SetWriteCallForTests (&writeUntilFull);
    processor->changeProgramName (0, "Renamed");
    manager().ReloadFactoryBank();
    Tamber::SetWriteCallForTests (nullptr);
    EXPECT_EQ (bytesOf (bankFile()), bank);
    EXPECT_EQ (temporaryFiles (folder()), juce::StringArray());

    // With room again the save goes through.
    EXPECT_GE (manager().SaveProgram ("Fits now"), 0);
    EXPECT_TRUE (programNames (bankFile()).contains ("Fits now"));
    EXPECT_EQ (bytesOf (backupFile()), bank);
}

// A real file system that fills up: a small memory file system mounted over the data folder.
// Needs the right to mount (root, as the suite runs in CI); elsewhere the injected failure
// above covers the same logic.
class FullDiskTest : public TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        ASSERT_TRUE (juce::File (dataFolder()).createDirectory());
        if (geteuid() != 0 || ::mount ("tmpfs", dataFolder().c_str(), "tmpfs", 0, "size=512k") != 0)
            GTEST_SKIP() << "FullDiskTest needs to mount a small tmpfs (root); the injected-failure test covers the logic";
        mounted = true;
    }

    void TearDown() override
    {
        processor.reset();
        settings.reset();
        if (mounted)
            ::umount2 (dataFolder().c_str(), MNT_DETACH);
        TempHomeTest::TearDown();
    }

    // Fills the file system, then frees `freeBytes` (rounded to pages by the file system).
    void leaveFree (long freeBytes)
    {
        const auto path = dataFolder() + "filler";
        const int fd = ::open (path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE (fd, 0);
        std::vector<char> block (4096, 'x');
        long written = 0;
        for (;;)
        {
            const ssize_t n = ::write (fd, block.data(), block.size());
            if (n <= 0)
                break;
            written += n;
        }
        ASSERT_EQ (::ftruncate (fd, std::max (0L, written - freeBytes)), 0);
        ::close (fd);
    }

    // A processor that has saved a program of its own ("Mine"), a MIDI channel of 5 in the
    // options file and a window position in the application's settings file.
    void saveOneOfEachFile()
    {
        processor = std::make_unique<TamberAudioProcessor>();
        ASSERT_GE (processor->programManager->SaveProgram ("Mine"), 0);
        processor->SetGlobalOption ("MidiChannel", "5");
        ASSERT_TRUE (processor->globalOptions->saveIfNeeded());
        settings = std::make_unique<SafePropertiesFile> (juce::File (dataFolder() + "Tamber.settings"), 3000);
        settings->setValue ("windowX", 10);
        ASSERT_TRUE (settings->saveIfNeeded());
    }

    std::unique_ptr<TamberAudioProcessor> processor;
    std::unique_ptr<SafePropertiesFile> settings;
    bool mounted = false;
};

TEST_F (FullDiskTest, SavesOnAFullDiskFailWithoutLosingAProgram)
{
    ASSERT_NO_FATAL_FAILURE (saveOneOfEachFile());
    auto& manager = *processor->programManager;
    const juce::File bank (manager.BankFilePath), backup (manager.BankFilePath + ".bak");

    const long bankSize = (long) bank.getSize();
    juce::StringArray saved { "Mine" };

    // From nothing free to room for the backup and a bank one program larger.
    for (long free = 0; free <= 2 * bankSize + 16384; free += 8192)
    {
        SCOPED_TRACE (free);
        leaveFree (free);
        const auto bankBefore = bytesOf (bank);
        const auto name = "Saved with " + juce::String (free) + " free";

        const int result = manager.SaveProgram (name);

        const auto names = programNames (bank);
        for (const auto& n : saved)
            EXPECT_TRUE (names.contains (n)) << n;
        if (result >= 0)
        {
            EXPECT_TRUE (names.contains (name));
            EXPECT_EQ (bytesOf (backup), bankBefore);
            saved.add (name);
        }
        else
        {
            EXPECT_EQ (bytesOf (bank), bankBefore);
            EXPECT_GT (programNames (backup).size(), 0) << "the backup is cut off";
        }
        EXPECT_EQ (temporaryFiles (juce::File (dataFolder())), juce::StringArray());

        // The options file and the application's settings file, with the processor state it
        // keeps, never become cut-off ones either.
        processor->SetGlobalOption ("OctaveShift", juce::String (free % 3));
        processor->globalOptions->saveIfNeeded();
        juce::MemoryBlock state;
        processor->getStateInformation (state);
        settings->setValue ("filterState", state.toBase64Encoding());
        const bool settingsSaved = settings->saveIfNeeded();
        for (const auto* file : { &processor->globalOptions->getFile(), &settings->getFile() })
        {
            const auto stored = Tamber::ParseXmlFile (*file);
            ASSERT_NE (stored, nullptr) << file->getFileName();
            EXPECT_TRUE (stored->hasTagName ("PROPERTIES"));
        }
        SafePropertiesFile reread (settings->getFile(), 3000);
        EXPECT_EQ (reread.reload(), Tamber::XmlFileStatus::parsed);
        // Its state is there once a save found room, and then whole.
        const auto storedText = reread.getValue ("filterState");
        if (settingsSaved || storedText.isNotEmpty())
        {
            juce::MemoryBlock storedState;
            EXPECT_TRUE (storedState.fromBase64Encoding (storedText));
            EXPECT_EQ (storedState, state);
        }
    }

    EXPECT_GT (saved.size(), 1) << "no save found room: the file system is too small for the test";
}

// A data folder that turns read-only (a real one: as root a folder's permissions stop nothing):
// every save fails and says so, every file stays as it was, and the next start reads them.
TEST_F (FullDiskTest, OnAReadOnlyDataFolderEverySaveFailsAndEveryFileStaysAsItWas)
{
    ASSERT_NO_FATAL_FAILURE (saveOneOfEachFile());
    auto& manager = *processor->programManager;

    const juce::File files[] = { juce::File (manager.BankFilePath), juce::File (manager.BankFilePath + ".bak"),
                                 processor->globalOptions->getFile(), settings->getFile() };
    std::vector<juce::MemoryBlock> before;
    for (const auto& f : files)
        before.push_back (bytesOf (f));

    ASSERT_EQ (::mount ("tmpfs", dataFolder().c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr), 0);

    EXPECT_EQ (manager.SaveProgram ("Lost"), -1);
    processor->changeProgramName (0, "Lost");
    processor->SetGlobalOption ("MidiChannel", "9");
    EXPECT_FALSE (processor->globalOptions->saveIfNeeded());
    EXPECT_TRUE (processor->globalOptions->needsToBeSaved());
    settings->setValue ("windowX", 20);
    EXPECT_FALSE (settings->saveIfNeeded());
    processor.reset(); // its last write of the options fails the same way

    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ (bytesOf (files[i]), before[i]) << files[i].getFileName();

    processor = std::make_unique<TamberAudioProcessor>();
    EXPECT_EQ (processor->midiChannel.load(), 5);
    EXPECT_TRUE (programNames (files[0]).contains ("Mine"));
}

TEST_F (BankDurabilityTest, ASymbolicLinkToTheBankStaysALink)
{
    const auto elsewhere = juce::File (home).getChildFile ("elsewhere/MyBank.programs");
    ASSERT_TRUE (elsewhere.getParentDirectory().createDirectory());
    ASSERT_TRUE (bankFile().moveFileTo (elsewhere));
    ASSERT_TRUE (elsewhere.createSymbolicLink (bankFile(), true));
    ASSERT_TRUE (manager().LoadProgramBankFromFile());

    EXPECT_GE (manager().SaveProgram ("Through the link"), 0);
    processor->changeProgramName (0, "Renamed through the link");

    EXPECT_TRUE (bankFile().isSymbolicLink());
    EXPECT_TRUE (programNames (elsewhere).contains ("Through the link"));
    EXPECT_TRUE (programNames (elsewhere).contains ("Renamed through the link"));
}

TEST_F (BankDurabilityTest, AWriteProtectedBankIsNeitherOverwrittenNorMadeWritable)
{
    ASSERT_EQ (::chmod (bankFile().getFullPathName().toRawUTF8(), 0444), 0);
    const auto bank = bytesOf (bankFile());

    EXPECT_EQ (manager().SaveProgram ("Not allowed"), -1);
    processor->changeProgramName (0, "Not allowed either");
    manager().ReloadFactoryBank();

    EXPECT_EQ (bytesOf (bankFile()), bank);
    struct stat info {};
    ASSERT_EQ (::stat (bankFile().getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_EQ (info.st_mode & 07777, 0444u);
    EXPECT_EQ (temporaryFiles (folder()), juce::StringArray());
}

TEST_F (BankDurabilityTest, ASaveKeepsTheBanksPermissions)
{
    ASSERT_EQ (::chmod (bankFile().getFullPathName().toRawUTF8(), 0640), 0);
    ASSERT_GE (manager().SaveProgram ("Kept private"), 0);
    struct stat info {};
    ASSERT_EQ (::stat (bankFile().getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_EQ (info.st_mode & 07777, 0640u);
}

TEST_F (BankDurabilityTest, WritesCutOffByAKillAreClearedAtTheNextStart)
{
    processor.reset();
    const auto hourAgo = juce::Time::getCurrentTime() - juce::RelativeTime::hours (1);
    auto make = [&] (const char* name, bool old) {
        const auto f = folder().getChildFile (name);
        EXPECT_TRUE (f.replaceWithText ("cut off"));
        if (old)
            EXPECT_TRUE (f.setLastModificationTime (hourAgo));
        return f;
    };

    // Left by kills: by earlier versions' writer and by this one (bank, backup, options).
    const juce::File stale[] = { make ("Tamber_temp1a2b3c.programs", true), make (".Tamber_temp99ff.programs", true),
                                 make ("Tamber_temp42.globals", true), make (".Tamber.programs.tamber-tmp-1f-2-3a", true),
                                 make (".Tamber.programs.bak.tamber-tmp-1f-3-3b", true),
                                 make (".Tamber.globals.tamber-tmp-1f-4-3c", true) };
    // A write another instance is doing right now, and files that are not ours.
    const juce::File kept[] = { make (".Tamber.programs.tamber-tmp-2a-1-ff", false), make ("Tamber_templates.programs", true),
                                make ("Tamber_temp.programs", true), make ("Other_temp12.programs", true) };

    processor = std::make_unique<TamberAudioProcessor>();

    for (const auto& f : stale)
        EXPECT_FALSE (f.exists()) << f.getFileName();
    for (const auto& f : kept)
        EXPECT_TRUE (f.exists()) << f.getFileName();
}

TEST_F (BankDurabilityTest, ProgramNamesAreAnsweredWithoutCopyingTheList)
{
    if (! rtcheck::available())
        GTEST_SKIP() << "allocation counting is compiled out in sanitizer builds";

    ASSERT_EQ (processor->getNumPrograms(), 8);
    juce::String name;
    int count = 0;
    rtcheck::reset();
    {
        rtcheck::ScopedRealtime noAllocation;
        count = processor->getNumPrograms();
        for (int i = 0; i < count; ++i)
            name = processor->getProgramName (i);
    }
    EXPECT_EQ (rtcheck::violations(), 0) << rtcheck::firstViolation();
    EXPECT_EQ (name, manager().Programs.getLast().Name);
}

//==================================================================================================
// Two instances saving at once: each of two processes saves its own programs into one folder.

TEST (BankHelper, DISABLED_SavesProgramsIntoTheGivenHome)
{
    const char* home = helperprocess::Variable ("TAMBER_HELPER_HOME");
    const char* prefix = helperprocess::Variable ("TAMBER_HELPER_PREFIX");
    ASSERT_TRUE (home != nullptr && prefix != nullptr) << "run by BankDurabilityTest only";
    setenv ("HOME", home, 1);

    TamberAudioProcessor processor;
    const int count = std::atoi (helperprocess::Variable ("TAMBER_HELPER_COUNT"));
    for (int i = 0; i < count; ++i)
        ASSERT_GE (processor.programManager->SaveProgram (juce::String (prefix) + " " + juce::String (i)), 0) << i;
}

TEST_F (BankDurabilityTest, TwoProcessesSavingAtOnceLoseNoProgram)
{
    constexpr int each = 15;
    helperprocess::Options a, b;
    for (auto* o : { &a, &b })
        o->environment = { { "TAMBER_HELPER_HOME", home }, { "TAMBER_HELPER_COUNT", std::to_string (each) } };
    a.environment.push_back ({ "TAMBER_HELPER_PREFIX", "First" });
    b.environment.push_back ({ "TAMBER_HELPER_PREFIX", "Second" });

    const auto first = helperprocess::Start ("BankHelper.DISABLED_SavesProgramsIntoTheGivenHome", a);
    const auto second = helperprocess::Start ("BankHelper.DISABLED_SavesProgramsIntoTheGivenHome", b);
    EXPECT_EQ (helperprocess::Wait (first), 0);
    EXPECT_EQ (helperprocess::Wait (second), 0);

    ASSERT_TRUE (manager().LoadProgramBankFromFile());
    const auto names = programNames (bankFile());
    EXPECT_EQ (names.size(), 8 + 2 * each);
    for (int i = 0; i < each; ++i)
    {
        EXPECT_TRUE (names.contains ("First " + juce::String (i))) << i;
        EXPECT_TRUE (names.contains ("Second " + juce::String (i))) << i;
    }

    // Every program keeps an identifier of its own, so each can be recalled.
    std::set<int> ids;
    for (const auto& p : manager().Programs)
        ids.insert (p.ID);
    EXPECT_EQ ((int) ids.size(), manager().Programs.size());
}

//==================================================================================================
// A bank this user cannot read: never written over, the factory programs play from memory.

namespace
{
    constexpr uid_t nobody = 65534;

    // What the instrument does with the unreadable bank, checked inside the process that cannot
    // read it.
    void expectFactoryProgramsAndNoWrite (TamberAudioProcessor& processor)
    {
        auto& manager = *processor.programManager;
        EXPECT_TRUE (manager.IsBankUnreadable());
        EXPECT_TRUE (manager.BankReadError.contains ("Tamber.programs")) << manager.BankReadError;
        EXPECT_EQ (processor.getNumPrograms(), 8);

        int size = 0;
        const char* factory = Tamber::FindEmbeddedFile ("VLNX_FactoryBank.xml", size);
        const auto factoryBank = juce::parseXML (juce::String::fromUTF8 (factory, size));
        ASSERT_NE (factoryBank, nullptr);
        EXPECT_EQ (processor.getProgramName (0), factoryBank->getChildElement (0)->getStringAttribute ("Name"));
        EXPECT_EQ (processor.getCurrentProgram(), 0) << "the first factory program is recalled";

        EXPECT_EQ (manager.SaveProgram ("Would overwrite"), -1);
        processor.changeProgramName (0, "Would overwrite");
        manager.ReloadFactoryBank();
        EXPECT_TRUE (manager.IsBankUnreadable());
    }
}

TEST (BankHelper, DISABLED_StartsOverAnUnreadableBank)
{
    const char* home = helperprocess::Variable ("TAMBER_HELPER_HOME");
    ASSERT_NE (home, nullptr) << "run by BankDurabilityTest only";
    setenv ("HOME", home, 1);

    TamberAudioProcessor processor;
    expectFactoryProgramsAndNoWrite (processor);
}

TEST (UnreadableBank, IsNeverOverwrittenAndTheFactoryProgramsPlayFromMemory)
{
    // Root reads every file, so as root the instrument runs as the user "nobody" in a child.
    const bool asRoot = geteuid() == 0;

    struct Case { const char* what; mode_t mode; bool ownedByOther; };
    const Case cases[] = { { "mode 000, the user's own", 0000, false }, { "mode 0600, another user's", 0600, true } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        if (! asRoot && c.ownedByOther)
            continue; // an ordinary user cannot give a file away

        auto pattern = (std::filesystem::temp_directory_path() / "tamber-unreadable-XXXXXX").string();
        ASSERT_NE (mkdtemp (pattern.data()), nullptr);
        const std::string home = pattern;
        const std::string data = home + "/.config/Corvane/Tamber";
        ASSERT_TRUE (juce::File (data).createDirectory());

        const juce::File bank (data + "/Tamber.programs"), backup (data + "/Tamber.programs.bak");
        const std::string mine = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Tamber><Program ID=\"0\" Name=\"Mine\"/></Tamber>\n";
        ASSERT_TRUE (bank.replaceWithText (mine));
        ASSERT_TRUE (backup.replaceWithText ("older backup"));
        const auto bankText = bank.loadFileAsString();

        if (asRoot)
        {
            for (const auto& path : { home, home + "/.config", home + "/.config/Corvane", data })
            {
                ASSERT_EQ (::chmod (path.c_str(), 0755), 0);
                ASSERT_EQ (::chown (path.c_str(), nobody, nobody), 0);
            }
            ASSERT_EQ (::chown (backup.getFullPathName().toRawUTF8(), nobody, nobody), 0);
            if (! c.ownedByOther)
                ASSERT_EQ (::chown (bank.getFullPathName().toRawUTF8(), nobody, nobody), 0);
        }
        ASSERT_EQ (::chmod (bank.getFullPathName().toRawUTF8(), c.mode), 0);

        if (asRoot)
        {
            helperprocess::Options options;
            options.environment = { { "TAMBER_HELPER_HOME", home } };
            options.uid = nobody;
            options.gid = nobody;
            const int status = helperprocess::Wait (helperprocess::Start ("BankHelper.DISABLED_StartsOverAnUnreadableBank", options));
            if (status == helperprocess::cannotStart)
            {
                testhome::removeFolder (home);
                GTEST_SKIP() << "UnreadableBank: cannot run the test executable as the user nobody here";
            }
            EXPECT_EQ (status, 0) << "the checks inside the process that cannot read the bank failed";
        }
        else
        {
            const auto previous = std::string (std::getenv ("HOME"));
            setenv ("HOME", home.c_str(), 1);
            {
                TamberAudioProcessor processor;
                expectFactoryProgramsAndNoWrite (processor);
            }
            setenv ("HOME", previous.c_str(), 1);
        }

        // The user's file is as it was, and nothing else was made of it.
        ASSERT_EQ (::chmod (bank.getFullPathName().toRawUTF8(), 0644), 0);
        EXPECT_EQ (bank.loadFileAsString(), bankText);
        EXPECT_EQ (backup.loadFileAsString(), "older backup");
        EXPECT_EQ (juce::File (data).findChildFiles (juce::File::findFiles, false, "Tamber.programs.unreadable*").size(), 0);

        testhome::removeFolder (home);
    }
}
