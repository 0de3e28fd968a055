// Whatever sits where the instrument reads a file of the user's (a named pipe that nobody writes,
// a link to a device that never ends, a file larger than any the program writes), every reader
// comes back at once and takes it as a file that cannot be read, as it takes one without read
// permission, and nothing is written over it. Each read runs in a child process that a watchdog
// kills, so a reader that waits or reads without end fails the test instead of hanging it.
#include "PluginProcessor.h"
#include "OutsideXml.h"
#include "SafePropertiesFile.h"
#include "support/HelperProcess.h"
#include "support/TempHome.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <chrono>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace outside_file_readers_test
{
    // Far longer than any of these reads takes, even under a sanitizer on a loaded machine.
    constexpr int watchdogSeconds = 60;

    const char* const dataFolderBelowHome = "/.config/Corvane/Tamber/";

    // What is put at a reader's path. The zero device is linked to as a node of its own in the
    // test's folder where the test may make one (as root): a writer that broke would replace
    // what the link names, and as root that could be the system's /dev/zero.
    enum class Planted { namedPipe, linkToDevZero, tooLarge };

    const char* nameOf (Planted planted)
    {
        switch (planted)
        {
            case Planted::namedPipe: return "NamedPipe";
            case Planted::linkToDevZero: return "LinkToDevZero";
            case Planted::tooLarge: return "TooLarge";
        }
        return "";
    }

    // Puts it at path; an empty text when it is there, or why it cannot be made here.
    std::string plant (Planted planted, const std::string& path)
    {
        const auto made = [] (bool ok) { return ok ? std::string() : std::string (std::strerror (errno)); };
        switch (planted)
        {
            case Planted::namedPipe: return made (::mkfifo (path.c_str(), 0644) == 0);
            case Planted::linkToDevZero:
            {
                if (::geteuid() != 0)
                    return made (::symlink ("/dev/zero", path.c_str()) == 0);
                const juce::File at (path);
                const auto device = at.getSiblingFile ("zero-device-for-" + at.getFileName()).getFullPathName().toStdString();
                if (::mknod (device.c_str(), S_IFCHR | 0666, ::makedev (1, 5)) != 0)
                    return "cannot make a device node here: " + std::string (std::strerror (errno));
                return made (::symlink (device.c_str(), path.c_str()) == 0);
            }
            case Planted::tooLarge:
                // A sparse file: it takes no room on the disk.
                return made (juce::File (path).create().wasOk()
                             && ::truncate (path.c_str(), (off_t) Tamber::maximumOutsideFileSize + 1) == 0);
        }
        return "unknown";
    }

    // A device node cannot be made everywhere (a container may forbid it even to root).
#define OUTSIDE_FILE_READERS_TEST_PLANT_OR_SKIP(planted, path)                                                             \
    if (const auto why = outside_file_readers_test::plant (planted, path); ! why.empty())        \
    {                                                                                            \
        if (planted == outside_file_readers_test::Planted::linkToDevZero)                        \
            GTEST_SKIP() << why;                                                                 \
        FAIL() << path << ": " << why;                                                           \
    }

    // What the path holds and what it names, as far as a reader or writer could change them.
    struct Node
    {
        struct stat here {}, named {};
        std::string linkTarget;

        static Node at (const std::string& path)
        {
            Node node;
            ::lstat (path.c_str(), &node.here);
            ::stat (path.c_str(), &node.named);
            char target[256] {};
            if (::readlink (path.c_str(), target, sizeof (target) - 1) > 0)
                node.linkTarget = target;
            return node;
        }

        bool operator== (const Node& o) const
        {
            const auto same = [] (const struct stat& a, const struct stat& b) {
                return a.st_mode == b.st_mode && a.st_ino == b.st_ino && a.st_size == b.st_size && a.st_rdev == b.st_rdev;
            };
            return same (here, o.here) && same (named, o.named) && linkTarget == o.linkTarget;
        }
    };

    // A reader of the user's files, what is planted for it and what it must make of that, checked
    // inside the child that reads.
    struct Reader
    {
        const char* name;
        const char* path; // below HOME
        void (*prepare) (const std::string& home);
        void (*expectUnreadable) (const std::string& home);
    };

    void nothingToPrepare (const std::string&) {}

    const char* const damagedBank = "not a bank";

    void prepareDamagedBank (const std::string& home)
    {
        juce::File (home + dataFolderBelowHome + "Tamber.programs").replaceWithText (damagedBank);
    }

    const Reader readers[] = {
        { "XmlFile", "/.config/Corvane/Tamber/Tamber.programs", nothingToPrepare, [] (const std::string& home) {
             const auto path = home + dataFolderBelowHome + "Tamber.programs";
             const auto read = Tamber::ReadXmlFile (juce::File (path));
             EXPECT_EQ (read.status, Tamber::XmlFileStatus::cannotRead);
             EXPECT_TRUE (read.error.contains (path)) << read.error;
             EXPECT_EQ (read.bytes.getSize(), 0u);
         } },
        // The program bank: the factory programs play from memory, and nothing is saved over it.
        { "Bank", "/.config/Corvane/Tamber/Tamber.programs", nothingToPrepare, [] (const std::string&) {
             TamberAudioProcessor processor;
             EXPECT_TRUE (processor.programManager->IsBankUnreadable());
             EXPECT_EQ (processor.getNumPrograms(), 8);
             EXPECT_EQ (processor.programManager->SaveProgram ("Would overwrite"), -1);
         } },
        // The copies kept of damaged banks, read to find whether a damaged bank is kept already:
        // the damaged bank is still kept.
        { "KeptBankCopies", "/.config/Corvane/Tamber/Tamber.programs.unreadable-planted", prepareDamagedBank,
          [] (const std::string& home) {
             { TamberAudioProcessor processor; }
             bool kept = false;
             for (const auto& f : juce::File (home + dataFolderBelowHome).findChildFiles (juce::File::findFiles, false, "Tamber.programs.unreadable-*"))
                 kept = kept || (! f.getFileName().endsWith ("planted") && f.loadFileAsString() == damagedBank);
             EXPECT_TRUE (kept);
         } },
        // The options: their defaults, and a change is saved (not over a pipe or a device).
        { "Options", "/.config/Corvane/Tamber/Tamber.globals", nothingToPrepare, [] (const std::string&) {
             TamberAudioProcessor processor;
             EXPECT_EQ (processor.GetGlobalOption ("MidiChannel", "default"), "default");
             processor.SetGlobalOption ("MidiChannel", "5");
         } },
        // The application's settings: none, and a change is saved at once (not over a pipe or
        // a device).
        { "Settings", "/.config/Tamber/Tamber.settings", nothingToPrepare, [] (const std::string& home) {
             SafePropertiesFile settings (juce::File (home + "/.config/Tamber/Tamber.settings"), 0);
             EXPECT_EQ (settings.reload(), Tamber::XmlFileStatus::cannotRead);
             EXPECT_TRUE (settings.getAllProperties().getAllKeys().isEmpty());
             settings.setValue ("windowX", 10);
         } },
    };

    // The child's exit status, or -1 when it was still running when the watchdog fired (it is
    // killed then).
    int waitWithWatchdog (pid_t child)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds (watchdogSeconds);
        for (;;)
        {
            int status = 0;
            const pid_t done = ::waitpid (child, &status, WNOHANG);
            if (done == child)
                return WIFEXITED (status) ? WEXITSTATUS (status) : 128 + WTERMSIG (status);
            if (done < 0)
                return helperprocess::cannotStart;
            if (std::chrono::steady_clock::now() > end)
            {
                ::kill (child, SIGKILL);
                ::waitpid (child, &status, 0);
                return -1;
            }
            std::this_thread::sleep_for (std::chrono::milliseconds (10));
        }
    }

    using Case = std::tuple<size_t, Planted>; // an index into readers, what is planted

    class OutsideFileReaders : public TempHomeTest,
                               public ::testing::WithParamInterface<Case>
    {
    };

TEST (OutsideFileReadersHelper, DISABLED_ReadsWhatIsPlanted)
{
    const char* home = helperprocess::Variable ("TAMBER_HELPER_HOME");
    const char* reader = helperprocess::Variable ("TAMBER_HELPER_READER");
    ASSERT_TRUE (home != nullptr && reader != nullptr) << "run by OutsideFileReaders only";
    setenv ("HOME", home, 1);
    readers[(size_t) std::atoi (reader)].expectUnreadable (home);
}

TEST_P (OutsideFileReaders, ComeBackAtOnceAndTakeItAsUnreadable)
{
    const auto& reader = readers[std::get<0> (GetParam())];
    const auto planted = std::get<1> (GetParam());
    const auto path = home + reader.path;

    ASSERT_TRUE (juce::File (home + dataFolderBelowHome).createDirectory());
    ASSERT_TRUE (juce::File (path).getParentDirectory().createDirectory());
    reader.prepare (home);
    OUTSIDE_FILE_READERS_TEST_PLANT_OR_SKIP (planted, path);
    const auto before = Node::at (path);

    helperprocess::Options options;
    options.environment = { { "TAMBER_HELPER_HOME", home },
                            { "TAMBER_HELPER_READER", std::to_string (std::get<0> (GetParam())) } };
    const int status = waitWithWatchdog (helperprocess::Start ("OutsideFileReadersHelper.DISABLED_ReadsWhatIsPlanted", options));

    EXPECT_NE (status, -1) << "still reading after " << watchdogSeconds << " s";
    EXPECT_EQ (status, 0) << "the checks inside the reading process failed";
    // A regular file too large to read is the options' and settings' to replace, as any
    // unreadable file they may write; a pipe or a device never is.
    if (planted != Planted::tooLarge)
        EXPECT_TRUE (Node::at (path) == before) << "what was planted was changed";
}

INSTANTIATE_TEST_SUITE_P (EveryReader, OutsideFileReaders,
                          ::testing::Combine (::testing::Range ((size_t) 0, std::size (readers)),
                                              ::testing::Values (Planted::namedPipe, Planted::linkToDevZero, Planted::tooLarge)),
                          [] (const ::testing::TestParamInfo<Case>& info) {
                              return std::string (readers[std::get<0> (info.param)].name) + "_" + nameOf (std::get<1> (info.param));
                          });
} // namespace outside_file_readers_test

//==================================================================================================
// The offline renderer reads the options and the bank from the same folder.

namespace outside_file_readers_test
{
    class RendererReadingPlantedFiles : public TempHomeTest
    {
    protected:
        // A MIDI file with one short note.
        juce::File oneNote()
        {
            juce::MidiMessageSequence track;
            track.addEvent (juce::MidiMessage::noteOn (1, 36, (juce::uint8) 100), 0.0);
            track.addEvent (juce::MidiMessage::noteOff (1, 36), 96.0);
            juce::MidiFile midi;
            midi.setTicksPerQuarterNote (960);
            midi.addTrack (track);

            const auto file = juce::File (home).getChildFile ("note.mid");
            juce::FileOutputStream out (file);
            midi.writeTo (out);
            return file;
        }
    };

TEST_F (RendererReadingPlantedFiles, RendersWithTheDefaultsAndLeavesThemAlone)
{
    const juce::File render (TAMBER_BINARY_DIR "/tools/tamber-render/tamber-render");
    if (! render.existsAsFile())
        GTEST_SKIP() << "tamber-render is not built";

    const auto midi = oneNote();
    const auto folder = home + dataFolderBelowHome;
    ASSERT_TRUE (juce::File (folder).createDirectory());

    for (const auto planted : { Planted::namedPipe, Planted::linkToDevZero })
        for (const char* name : { "Tamber.globals", "Tamber.programs" })
        {
            SCOPED_TRACE (std::string (name) + " " + nameOf (planted));
            const auto path = folder + name;
            ::unlink (path.c_str()); // the bank or options an earlier render wrote
            OUTSIDE_FILE_READERS_TEST_PLANT_OR_SKIP (planted, path);
            const auto before = Node::at (path);
            const auto wav = juce::File (home).getChildFile ("out.wav");
            wav.deleteFile();

            juce::ChildProcess child;
            ASSERT_TRUE (child.start (juce::StringArray { render.getFullPathName(), "--midi", midi.getFullPathName(),
                                                          "--out", wav.getFullPathName() }));
            const bool finished = child.waitForProcessToFinish (watchdogSeconds * 1000);
            if (! finished)
                child.kill();
            const auto output = child.readAllProcessOutput();

            EXPECT_TRUE (finished) << "still running after " << watchdogSeconds << " s";
            EXPECT_EQ (child.getExitCode(), 0u) << output;
            EXPECT_GT (wav.getSize(), 0) << output;
            EXPECT_TRUE (Node::at (path) == before) << "what was planted was changed";
            ::unlink (path.c_str());
        }
}
} // namespace outside_file_readers_test

#undef OUTSIDE_FILE_READERS_TEST_PLANT_OR_SKIP
