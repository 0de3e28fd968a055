// The lock files beside the options and the bank never cost a change: whatever stands at a lock's
// path, an options change reaches the file; a lock another account left behind serves as well as
// our own; waiting for the bank's lock never holds up an options save; and a change that could
// not be written is tried again, or named when it is given up.
#include "ProcessorFixture.h"

#include "FileLock.h"
#include "OutsideXml.h"
#include "SafeFileWriter.h"
#include "SafePropertiesFile.h"
#include "support/HelperProcess.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

// Named, so that these helpers meet no namesake when the tests are compiled in batches.
namespace lock_path_test
{
    constexpr uid_t nobody = 65534;

    ssize_t noRoomLeft (int, const void*, size_t)
    {
        errno = ENOSPC;
        return -1;
    }

    juce::String storedValue (const juce::File& file, const juce::String& key)
    {
        if (const auto xml = Tamber::ParseXmlFile (file))
            for (auto* value : xml->getChildWithTagNameIterator ("VALUE"))
                if (value->getStringAttribute ("name") == key)
                    return value->getStringAttribute ("val");
        return {};
    }

    // Tells a brief lock wait (200 ms) from the bounded one (10 s) with room for a crowded machine
    // on either side: a brief wait plus scheduling delays and a few synced writes stays under it.
    constexpr auto farShortOfTheBoundedWait = std::chrono::seconds (5);

    bool waitFor (const std::function<bool()>& condition, int seconds = 60)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds (seconds);
        while (! condition())
        {
            if (std::chrono::steady_clock::now() > end)
                return false;
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
        return true;
    }

    mode_t kindAt (const juce::File& path)
    {
        struct stat info {};
        return ::lstat (path.getFullPathName().toRawUTF8(), &info) == 0 ? (info.st_mode & S_IFMT) : 0;
    }

    // Whether another open file description holds an flock on `path` now.
    bool isLockedElsewhere (const juce::File& path)
    {
        const int fd = ::open (path.getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return false;
        const bool locked = ::flock (fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
        ::close (fd);
        return locked;
    }

    // What can stand at a lock's path.
    struct Obstacle
    {
        const char* what;
        std::function<void (const juce::File& lock, const juce::File& elsewhere)> plant;
        mode_t kindAfter; // what stands at the path once the save is done
        bool needsAnOrdinaryUser = false;
    };

    const std::vector<Obstacle>& obstacles()
    {
        static const std::vector<Obstacle> all {
            { "nothing", [] (auto&, auto&) {}, S_IFREG },
            { "a directory", [] (auto& lock, auto&) { ASSERT_TRUE (lock.createDirectory()); }, S_IFDIR },
            { "a dangling link",
              [] (auto& lock, auto& elsewhere) { ASSERT_EQ (::symlink (elsewhere.getFullPathName().toRawUTF8(), lock.getFullPathName().toRawUTF8()), 0); },
              S_IFLNK },
            { "a link loop",
              [] (auto& lock, auto&) { ASSERT_EQ (::symlink (lock.getFullPathName().toRawUTF8(), lock.getFullPathName().toRawUTF8()), 0); },
              S_IFLNK },
            { "a FIFO", [] (auto& lock, auto&) { ASSERT_EQ (::mkfifo (lock.getFullPathName().toRawUTF8(), 0644), 0); }, S_IFIFO },
            // What a lock file another account left is to an ordinary user: one it may only read.
            // Root may write any file, so as root the case runs in a child as another account.
            { "a file this user may only read",
              [] (auto& lock, auto&) {
                  ASSERT_TRUE (lock.create());
                  ASSERT_EQ (::chmod (lock.getFullPathName().toRawUTF8(), 0444), 0);
              },
              S_IFREG, true },
        };
        return all;
    }
}

using namespace lock_path_test;

class LockPathTest : public TempHomeTest
{
protected:
    void TearDown() override
    {
        Tamber::SetWriteCallForTests (nullptr);
        TempHomeTest::TearDown();
    }

    juce::File data() const { return juce::File (dataFolder()); }
    juce::File optionsFile() const { return data().getChildFile ("Tamber.globals"); }

    // A child process that holds `lock` (or, with `waits`, waits for it) until releaseFile()
    // appears; returns once it does so.
    pid_t startLockHelper (const juce::File& lock, const char* name, bool waits = false) const
    {
        helperprocess::Options o;
        o.environment = { { "TAMBER_HELPER_LOCK", lock.getFullPathName().toStdString() },
                          { "TAMBER_HELPER_READY", home + "/" + name },
                          { "TAMBER_HELPER_RELEASE", releaseFile().getFullPathName().toStdString() } };
        if (waits)
            o.environment.push_back ({ "TAMBER_HELPER_WAIT", "1" });
        const auto child = helperprocess::Start ("LockPathHelper.DISABLED_HoldsOrWaitsForALock", o);
        EXPECT_TRUE (waitFor ([&] { return juce::File (home + "/" + name).exists(); })) << name;
        return child;
    }

    juce::File releaseFile() const { return juce::File (home).getChildFile ("release"); }
};

TEST_F (LockPathTest, AcquireTellsALockHeldElsewhereFromAPathThatCannotServeAsALock)
{
    const juce::File folder (home);
    const auto lockPath = folder.getChildFile ("shared.lock");
    const auto elsewhere = folder.getChildFile ("elsewhere");

    for (const auto& obstacle : obstacles())
    {
        SCOPED_TRACE (obstacle.what);
        if (obstacle.needsAnOrdinaryUser && geteuid() == 0)
            continue;
        obstacle.plant (lockPath, elsewhere);

        juce::String error;
        auto failure = FileLock::Failure::none;
        const auto began = std::chrono::steady_clock::now();
        // A deadline far beyond the time a refusal takes, even on a crowded machine, so that
        // waiting it out cannot be mistaken for a refusal.
        const auto lock = FileLock::Acquire (lockPath, 60000, error, &failure);
        const bool usable = obstacle.kindAfter == S_IFREG;

        EXPECT_EQ (lock != nullptr, usable) << error;
        EXPECT_EQ (failure, usable ? FileLock::Failure::none : FileLock::Failure::cannotServeAsLock);
        EXPECT_LT (std::chrono::steady_clock::now() - began, std::chrono::seconds (30)) << "waited for a lock nobody can hold";
        EXPECT_EQ (kindAt (lockPath), obstacle.kindAfter);
        EXPECT_FALSE (elsewhere.exists()) << "created through a link";

        // A lock that serves excludes a second holder, which waits in vain.
        if (lock != nullptr)
        {
            juce::String second;
            EXPECT_EQ (FileLock::Acquire (lockPath, 50, second, &failure), nullptr);
            EXPECT_EQ (failure, FileLock::Failure::heldElsewhere) << second;
        }

        ::chmod (lockPath.getFullPathName().toRawUTF8(), 0644);
        ASSERT_TRUE (lockPath.isDirectory() ? lockPath.deleteRecursively() : ::unlink (lockPath.getFullPathName().toRawUTF8()) == 0);
    }
}

TEST_F (LockPathTest, AnOptionsChangeIsSavedWhateverStandsAtTheLockPath)
{
    const auto lockPath = data().getChildFile ("Tamber.globals.lock");
    const auto elsewhere = juce::File (home).getChildFile ("elsewhere");

    for (const auto& obstacle : obstacles())
    {
        SCOPED_TRACE (obstacle.what);
        if (obstacle.needsAnOrdinaryUser && geteuid() == 0)
            continue; // AnotherAccountsLockFilesStopNoSave runs it as another account

        ASSERT_TRUE (data().deleteRecursively());
        ASSERT_TRUE (data().createDirectory());
        obstacle.plant (lockPath, elsewhere);
        {
            TamberAudioProcessor processor;
            processor.SetGlobalOption ("MidiChannel", "5");
            EXPECT_TRUE (processor.globalOptions->saveIfNeeded()) << processor.globalOptions->lastSaveError();
        }

        EXPECT_EQ (storedValue (optionsFile(), "MidiChannel"), "5");
        EXPECT_EQ (kindAt (lockPath), obstacle.kindAfter);
        EXPECT_FALSE (elsewhere.exists()) << "created through a link";
        ::chmod (lockPath.getFullPathName().toRawUTF8(), 0644);
    }
}

// The child: as another account, saves an option and a program into a data folder whose lock
// files root left behind.
TEST (LockPathHelper, DISABLED_SavesPastAnotherAccountsLockFiles)
{
    const char* home = helperprocess::Variable ("TAMBER_HELPER_HOME");
    ASSERT_NE (home, nullptr) << "run by LockPathTest only";
    setenv ("HOME", home, 1);

    TamberAudioProcessor processor;
    processor.SetGlobalOption ("MidiChannel", "5");
    EXPECT_TRUE (processor.globalOptions->saveIfNeeded()) << processor.globalOptions->lastSaveError();
    EXPECT_GE (processor.programManager->SaveProgram ("Mine"), 0) << "the program save was refused";
}

TEST_F (LockPathTest, AnotherAccountsLockFilesStopNoSave)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "AnotherAccountsLockFilesStopNoSave: only root can leave a lock file owned by another account; "
                        "AnOptionsChangeIsSavedWhateverStandsAtTheLockPath holds a read-only lock file instead";

    // The data folder belongs to the user; the lock files, as a run under sudo leaves them, to root.
    {
        TamberAudioProcessor first; // writes the options and the bank, and makes their locks
        first.programManager->SaveProgram ("First");
    }
    for (auto* name : { "Tamber.programs.lock", "Tamber.globals.lock" })
    {
        ASSERT_TRUE (data().getChildFile (name).existsAsFile()) << name;
        ASSERT_EQ (::chmod (data().getChildFile (name).getFullPathName().toRawUTF8(), 0644), 0);
    }
    for (auto path = data(); path.getFullPathName().startsWith (juce::String (home)); path = path.getParentDirectory())
    {
        ASSERT_EQ (::chown (path.getFullPathName().toRawUTF8(), nobody, nobody), 0);
        ASSERT_EQ (::chmod (path.getFullPathName().toRawUTF8(), 0755), 0);
    }
    for (auto* name : { "Tamber.programs", "Tamber.globals" })
        ASSERT_EQ (::chown (data().getChildFile (name).getFullPathName().toRawUTF8(), nobody, nobody), 0);

    helperprocess::Options options;
    options.environment = { { "TAMBER_HELPER_HOME", home } };
    options.uid = nobody;
    options.gid = nobody;
    const int status = helperprocess::Wait (helperprocess::Start ("LockPathHelper.DISABLED_SavesPastAnotherAccountsLockFiles", options));
    if (status == helperprocess::cannotStart)
        GTEST_SKIP() << "AnotherAccountsLockFilesStopNoSave: cannot run the test executable as the user nobody here";

    EXPECT_EQ (status, 0) << "the saves inside the process of the other account failed";
    EXPECT_EQ (storedValue (optionsFile(), "MidiChannel"), "5");
    EXPECT_NE (data().getChildFile ("Tamber.programs").loadFileAsString().indexOf ("Name=\"Mine\""), -1);
}

TEST_F (LockPathTest, ABankSaveWithADirectoryAtItsLockPathFailsAndLeavesTheBank)
{
    TamberAudioProcessor processor;
    const auto bank = data().getChildFile ("Tamber.programs");
    const auto before = bank.loadFileAsString();
    ASSERT_TRUE (before.isNotEmpty());

    const auto lockPath = data().getChildFile ("Tamber.programs.lock");
    ASSERT_EQ (::unlink (lockPath.getFullPathName().toRawUTF8()), 0);
    ASSERT_TRUE (lockPath.createDirectory());

    // Without the lock another instance's program could be written over: the save is refused.
    EXPECT_LT (processor.programManager->SaveProgram ("Mine"), 0);
    EXPECT_EQ (bank.loadFileAsString(), before);
}

// The child: holds the lock named in TAMBER_HELPER_LOCK (and, as older versions did while they
// waited, the data folder) until TAMBER_HELPER_RELEASE appears; or, with TAMBER_HELPER_WAIT,
// waits for that lock as a saving instance does.
TEST (LockPathHelper, DISABLED_HoldsOrWaitsForALock)
{
    const char* lockPath = helperprocess::Variable ("TAMBER_HELPER_LOCK");
    const char* ready = helperprocess::Variable ("TAMBER_HELPER_READY");
    const char* release = helperprocess::Variable ("TAMBER_HELPER_RELEASE");
    ASSERT_TRUE (lockPath != nullptr && ready != nullptr && release != nullptr) << "run by LockPathTest only";
    const juce::File lockFile (lockPath);

    if (helperprocess::Variable ("TAMBER_HELPER_WAIT") != nullptr)
    {
        ASSERT_TRUE (juce::File (ready).create());
        juce::String error;
        EXPECT_NE (FileLock::Acquire (lockFile, 60000, error), nullptr) << error;
        return;
    }

    const int lock = ::open (lockPath, O_RDONLY | O_CLOEXEC);
    const int folder = ::open (lockFile.getParentDirectory().getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_TRUE (lock >= 0 && folder >= 0);
    ASSERT_EQ (::flock (lock, LOCK_EX), 0);
    ASSERT_EQ (::flock (folder, LOCK_EX), 0);
    ASSERT_TRUE (juce::File (ready).create());
    EXPECT_TRUE (waitFor ([&] { return juce::File (release).exists(); }));
}

TEST_F (LockPathTest, AnOptionsSaveDoesNotWaitWhileOthersHoldAndAwaitTheBanksLock)
{
    TamberAudioProcessor processor; // its start reads and writes the bank before anyone holds it
    const auto bankLock = data().getChildFile ("Tamber.programs.lock");
    ASSERT_TRUE (bankLock.existsAsFile());

    const auto holder = startLockHelper (bankLock, "holder.ready");
    const auto waiter = startLockHelper (bankLock, "waiter.ready", true);
    ASSERT_GT (holder, 0);
    ASSERT_GT (waiter, 0);
    // The waiter stands at the bank's lock, holding the bank's gate.
    EXPECT_TRUE (waitFor ([&] { return isLockedElsewhere (FileLock::GateFor (bankLock)); }, 10));

    processor.SetGlobalOption ("MidiChannel", "5");
    const auto began = std::chrono::steady_clock::now();
    EXPECT_TRUE (processor.globalOptions->saveIfNeeded()) << processor.globalOptions->lastSaveError();
    const auto took = std::chrono::steady_clock::now() - began;

    ASSERT_TRUE (releaseFile().create());
    EXPECT_EQ (helperprocess::Wait (holder), 0);
    EXPECT_EQ (helperprocess::Wait (waiter), 0) << "the waiter never had the bank's lock";

    // A bank save waits up to ten seconds; an options save that waited behind it would show.
    EXPECT_LT (took, farShortOfTheBoundedWait);
    EXPECT_EQ (storedValue (optionsFile(), "MidiChannel"), "5");
}

// Another instance stuck while it holds the options' lock (a debugger, a stopped process) never
// holds up the thread that saves: each try waits briefly, the change stays pending, and the
// deferred write brings it to the file once the lock is free.
TEST_F (LockPathTest, AStuckHolderOfTheOptionsLockNeverHoldsUpTheSavingThread)
{
    using Clock = std::chrono::steady_clock;
    const auto file = juce::File (home).getChildFile ("shared.globals");
    const auto lock = file.getSiblingFile ("shared.globals.lock");
    ASSERT_TRUE (lock.create());
    constexpr int retryMs = 300;
    SafePropertiesFile options (file, retryMs, SafePropertiesFile::Sharing::withOtherInstances);

    const auto holder = startLockHelper (lock, "holder.ready");
    ASSERT_GT (holder, 0);
    ASSERT_TRUE (isLockedElsewhere (lock));

    options.setValue ("MidiChannel", "5");
    auto began = Clock::now();
    EXPECT_FALSE (options.save());
    EXPECT_LT (Clock::now() - began, farShortOfTheBoundedWait) << "the save waited for the stuck holder";
    EXPECT_TRUE (options.needsToBeSaved());
    EXPECT_TRUE (options.lastSaveError().contains ("locked")) << options.lastSaveError();

    // The deferred write tries again and again (every 300 ms), each try as briefly.
    auto longest = Clock::duration::zero();
    for (const auto end = Clock::now() + std::chrono::milliseconds (8 * retryMs); Clock::now() < end;)
    {
        began = Clock::now();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
        longest = std::max (longest, Clock::now() - began);
    }
    EXPECT_LT (longest, farShortOfTheBoundedWait) << "a deferred write waited for the stuck holder";
    EXPECT_TRUE (options.needsToBeSaved());
    EXPECT_EQ (storedValue (file, "MidiChannel"), "");

    ASSERT_TRUE (releaseFile().create());
    EXPECT_EQ (helperprocess::Wait (holder), 0);
    const auto released = Clock::now();
    while (storedValue (file, "MidiChannel") != "5" && Clock::now() - released < std::chrono::seconds (30))
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    EXPECT_EQ (storedValue (file, "MidiChannel"), "5");
    // The next try comes at the saving delay; a crowded machine may delay it and the synced write
    // by seconds, never by the bounded wait that only the close allows.
    EXPECT_LT (Clock::now() - released, std::chrono::milliseconds (retryMs) + farShortOfTheBoundedWait) << "not written at the next try";
    EXPECT_FALSE (options.needsToBeSaved());
}

// The same at the start of an instance whose options file is missing: the start never waits,
// and the file is written once the lock is free.
TEST_F (LockPathTest, AnOptionsFileMissingAtStartIsWrittenOnceAStuckHolderReleasesTheLock)
{
    using Clock = std::chrono::steady_clock;
    ASSERT_TRUE (data().createDirectory());
    const auto lock = data().getChildFile ("Tamber.globals.lock");
    ASSERT_TRUE (lock.create());
    const auto holder = startLockHelper (lock, "holder.ready");
    ASSERT_GT (holder, 0);

    TamberAudioProcessor processor;
    EXPECT_FALSE (optionsFile().exists());
    EXPECT_TRUE (processor.globalOptions->needsToBeSaved()) << "the first write is not pending";

    ASSERT_TRUE (releaseFile().create());
    EXPECT_EQ (helperprocess::Wait (holder), 0);
    const auto released = Clock::now();
    while (! optionsFile().existsAsFile() && Clock::now() - released < std::chrono::seconds (60))
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_TRUE (optionsFile().existsAsFile()) << "the options file was never written";
    EXPECT_FALSE (processor.globalOptions->needsToBeSaved());
}

TEST_F (LockPathTest, AChangeThatCouldNotBeWrittenIsTriedAgainUntilItIsWritten)
{
    const auto file = juce::File (home).getChildFile ("shared.globals");
    SafePropertiesFile options (file, 100, SafePropertiesFile::Sharing::withOtherInstances);

    Tamber::SetWriteCallForTests (&noRoomLeft);
    options.setValue ("MidiChannel", "5");
    // The deferred write has failed once the error is known.
    ASSERT_TRUE (waitFor ([&] {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        return options.lastSaveError().isNotEmpty();
    }));
    EXPECT_TRUE (options.needsToBeSaved());
    EXPECT_FALSE (file.exists());

    // The disk has room again: the next try writes it, with no further change.
    Tamber::SetWriteCallForTests (nullptr);
    waitFor ([&] {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        return ! options.needsToBeSaved();
    });
    EXPECT_FALSE (options.needsToBeSaved());
    EXPECT_EQ (storedValue (file, "MidiChannel"), "5");
}

TEST_F (LockPathTest, AChangeGivenUpAtTheCloseIsNamedOnStandardErrorWithTheFileAndTheReason)
{
    const auto file = juce::File (home).getChildFile ("shared.globals");
    SafePropertiesFile options (file, 3000, SafePropertiesFile::Sharing::withOtherInstances);
    options.setValue ("MidiChannel", "5");

    Tamber::SetWriteCallForTests (&noRoomLeft);
    testing::internal::CaptureStderr();
    EXPECT_FALSE (options.saveBeforeClosing());
    const auto said = juce::String (testing::internal::GetCapturedStderr());
    Tamber::SetWriteCallForTests (nullptr);

    const auto reason = options.lastSaveError();
    EXPECT_TRUE (reason.isNotEmpty());
    EXPECT_TRUE (said.contains (file.getFullPathName())) << said;
    EXPECT_TRUE (said.contains (reason)) << said;
    EXPECT_FALSE (options.needsToBeSaved()) << "given up, so the object's end says nothing twice";

    // Nothing is said when everything was written.
    options.setValue ("MidiChannel", "6");
    testing::internal::CaptureStderr();
    EXPECT_TRUE (options.saveBeforeClosing());
    EXPECT_EQ (testing::internal::GetCapturedStderr(), "");
}
