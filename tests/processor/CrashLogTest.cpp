// The crash log. Every crash happens in a child process (a helper test run again by itself),
// which is the only process that ever has the handler installed.
#include "CrashHandler.h"
#include "PluginProcessor.h"
#include "support/HelperProcess.h"
#include "support/TempHome.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <sys/mman.h>
#include <sys/utsname.h>

namespace
{
    [[noreturn]] void writeToProtectedPage()
    {
        void* page = mmap (nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        *static_cast<volatile int*> (page) = 1;
        std::abort(); // not reached
    }

    [[noreturn]] void crash (const std::string& how);
}

// External linkage, so that the exported symbol names the frames. The empty statement after
// each call uses the frame's memory, so the compiler cannot turn the recursion into a loop.
__attribute__ ((noinline)) int tamberCrashTestRecursion (int depth)
{
    volatile int keep = depth;
    if (depth == 0)
        writeToProtectedPage();
    const int result = tamberCrashTestRecursion (depth - 1);
    asm volatile ("" : : "r" (&keep) : "memory");
    return result + keep;
}

__attribute__ ((noinline)) int tamberCrashTestOverflow (int depth)
{
    volatile char room[1024];
    room[0] = (char) depth;
    if (depth > 100000000)
        return room[0];
    const int result = tamberCrashTestOverflow (depth + 1);
    asm volatile ("" : : "r" (room) : "memory");
    return result + room[0];
}

namespace
{
    void crash (const std::string& how)
    {
        if (how == "segv")
            writeToProtectedPage();
        if (how == "abort")
            std::abort();
        if (how == "fpe")
            std::raise (SIGFPE);
        if (how == "deep")
            tamberCrashTestRecursion (400);
        if (how == "overflow")
            tamberCrashTestOverflow (0);
        std::exit (3);
    }

    bool isCrashHandlerInstalled (int signalNumber)
    {
        struct sigaction current {};
        sigaction (signalNumber, nullptr, &current);
        return current.sa_handler == handleCrash && (current.sa_flags & SA_RESTART) == 0;
    }

    std::string readFile (const std::string& path)
    {
        std::ifstream in (path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    // The log's lines, split at CR LF.
    std::vector<std::string> linesOf (const std::string& text)
    {
        std::vector<std::string> lines;
        size_t start = 0;
        for (;;)
        {
            const auto end = text.find ("\r\n", start);
            lines.push_back (text.substr (start, end == std::string::npos ? std::string::npos : end - start));
            if (end == std::string::npos)
                return lines;
            start = end + 2;
        }
    }

    // The frame lines: from the fourth line up to the two empty lines before the description.
    std::vector<std::string> framesOf (const std::vector<std::string>& lines)
    {
        if (lines.size() < 6)
            return {};
        return { lines.begin() + 3, lines.end() - 3 };
    }

    std::string kernelRelease()
    {
        utsname system {};
        uname (&system);
        return system.release;
    }

    // The time stamp of a moment as a clock that is `offset` seconds ahead of UTC shows it.
    std::string timeStamp (time_t utc, long offset)
    {
        static const char* const months[] = { "Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                               "Jul", "Aug", "Sep", "Oct", "Nov", "Dec" };
        const time_t shifted = utc + offset;
        tm t {};
        gmtime_r (&shifted, &t);
        char text[64];
        std::snprintf (text, sizeof (text), "Stack trace recorded on %d %s %d %d:%02d:%02d",
                       t.tm_mday, months[t.tm_mon], t.tm_year + 1900, t.tm_hour, t.tm_min, t.tm_sec);
        return text;
    }
}

//==================================================================================================
// The child: installs the handler (through the processor's construction inside an application,
// or directly) and crashes the way it is told.

TEST (CrashHelper, DISABLED_InstallsAndCrashes)
{
    const char* home = helperprocess::Variable ("TAMBER_HELPER_HOME");
    const char* how = helperprocess::Variable ("TAMBER_HELPER_CRASH");
    const char* via = helperprocess::Variable ("TAMBER_HELPER_VIA");
    ASSERT_TRUE (home != nullptr && how != nullptr && via != nullptr) << "run by the crash-log tests only";
    // The test main's own HOME would outlive this process, which never returns to remove it.
    std::error_code ignored;
    std::filesystem::remove (std::getenv ("HOME"), ignored);
    setenv ("HOME", home, 1);

    std::unique_ptr<TamberAudioProcessor> processor;
    if (std::strcmp (via, "processor") == 0)
    {
        // As inside the application: its factory hook is set.
        juce::JUCEApplicationBase::createInstance = [] () -> juce::JUCEApplicationBase* { return nullptr; };
        processor = std::make_unique<TamberAudioProcessor>();
        for (int s : Tamber::crashSignals)
            if (! isCrashHandlerInstalled (s))
                std::_Exit (4);
    }
    else
    {
        Tamber::InstallCrashHandler();
    }

    crash (how);
}

class CrashLogTest : public TempHomeTest
{
protected:
    // Runs the helper; returns its exit status (128 + signal when a signal ended it).
    int crashChild (const std::string& how, const std::string& via = "direct",
                    std::vector<std::pair<std::string, std::string>> environment = {})
    {
        helperprocess::Options options;
        options.environment = { { "TAMBER_HELPER_HOME", home }, { "TAMBER_HELPER_CRASH", how },
                                { "TAMBER_HELPER_VIA", via } };
        options.environment.insert (options.environment.end(), environment.begin(), environment.end());
        return helperprocess::Wait (helperprocess::Start ("CrashHelper.DISABLED_InstallsAndCrashes", options));
    }

    std::string logPath() const { return dataFolder() + "CrashLog.txt"; }
    std::string log() const { return readFile (logPath()); }

    // Names of everything in the data folder that has to do with the crash log.
    std::vector<std::string> crashFiles() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator (dataFolder()))
            if (entry.path().filename().string().rfind ("CrashLog", 0) == 0)
                names.push_back (entry.path().filename().string());
        return names;
    }
};

constexpr int killedBySigkill = 128 + SIGKILL;

TEST_F (CrashLogTest, ApplicationsProcessorInstallsTheHandlerAndASegfaultWritesAWellFormedLog)
{
    // A zone 5:30 ahead of UTC, written as a rule so that no zone database is needed.
    constexpr long offset = 5 * 3600 + 30 * 60;
    const time_t before = time (nullptr);
    ASSERT_EQ (crashChild ("segv", "processor", { { "TZ", "<+0530>-05:30" } }), killedBySigkill);
    const time_t after = time (nullptr);

    const auto text = log();
    ASSERT_FALSE (text.empty());
    EXPECT_EQ (text.find ("\r\n\r\n\r\n\r\n"), std::string::npos) << "at most two empty lines in a row";
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] == '\n')
            ASSERT_TRUE (i > 0 && text[i - 1] == '\r') << "bare LF at " << i;
        if (text[i] == '\r')
            ASSERT_TRUE (i + 1 < text.size() && text[i + 1] == '\n') << "bare CR at " << i;
    }
    EXPECT_NE (text.back(), '\n');
    EXPECT_NE (text.substr (0, 3), "\xEF\xBB\xBF");

    const auto lines = linesOf (text);
    ASSERT_GE (lines.size(), 7u);
    EXPECT_TRUE (std::regex_match (lines[0], std::regex (
        "Stack trace recorded on ([1-9]|[12][0-9]|3[01]) (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) "
        "[0-9]{4} ([0-9]|1[0-9]|2[0-3]):[0-5][0-9]:[0-5][0-9]"))) << lines[0];
    bool timeMatches = false;
    for (time_t t = before; t <= after; ++t)
        timeMatches = timeMatches || lines[0] == timeStamp (t, offset);
    EXPECT_TRUE (timeMatches) << lines[0] << " is not local time between " << timeStamp (before, offset)
                              << " and " << timeStamp (after, offset);

    EXPECT_EQ (lines[1], "Operating system: Linux " + kernelRelease());
    EXPECT_EQ (lines[2], "");
    const auto frames = framesOf (lines);
    ASSERT_GE (frames.size(), 1u);
    for (const auto& f : frames)
        EXPECT_FALSE (f.empty());
    EXPECT_EQ (lines[lines.size() - 3], "");
    EXPECT_EQ (lines[lines.size() - 2], "");
    EXPECT_THAT (lines.back(), ::testing::HasSubstr ("SIGSEGV"));

    EXPECT_EQ (crashFiles(), std::vector<std::string> { "CrashLog.txt" }) << "the temporary file stays behind";
}

TEST_F (CrashLogTest, EachCrashSignalIsLoggedIntoAFolderMadeForIt)
{
    const struct { const char* how; const char* named; } cases[] = {
        { "segv", "SIGSEGV" }, { "abort", "SIGABRT" }, { "fpe", "SIGFPE" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.how);
        std::filesystem::remove_all (home + "/.config");
        ASSERT_EQ (crashChild (c.how), killedBySigkill);
        const auto lines = linesOf (log());
        EXPECT_THAT (lines.back(), ::testing::HasSubstr (c.named));
        EXPECT_GE (framesOf (lines).size(), 1u);
    }
}

TEST_F (CrashLogTest, ALogThatCannotBeWrittenIsSkippedAndTheProcessStillEnds)
{
    // A file where the data folder's parent should be: no folder can be made, no log written.
    std::ofstream (home + "/.config") << "not a folder";
    EXPECT_EQ (crashChild ("segv"), killedBySigkill);
    EXPECT_FALSE (std::filesystem::exists (logPath()));
}

TEST_F (CrashLogTest, ASecondCrashReplacesTheFirstLog)
{
    ASSERT_EQ (crashChild ("abort"), killedBySigkill);
    ASSERT_THAT (log(), ::testing::HasSubstr ("SIGABRT"));
    ASSERT_EQ (crashChild ("segv"), killedBySigkill);

    EXPECT_THAT (linesOf (log()).back(), ::testing::HasSubstr ("SIGSEGV"));
    EXPECT_THAT (log(), ::testing::Not (::testing::HasSubstr ("SIGABRT")));
    EXPECT_EQ (crashFiles(), std::vector<std::string> { "CrashLog.txt" });
}

TEST_F (CrashLogTest, ALinkPlantedAtTheLogsNamesNeverLetsTheLogReachAnotherFile)
{
    // Each case plants a symbolic link in the data folder, at the temporary name or at the
    // log's own, pointing at another file of the user's (or at a name where none is yet).
    const struct { const char* at; bool victimExists; } cases[] = {
        { "CrashLog.txt.writing", true }, { "CrashLog.txt.writing", false }, { "CrashLog.txt", true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.at) + (c.victimExists ? ", to a file" : ", to no file"));
        std::filesystem::remove_all (home + "/.config");
        std::filesystem::create_directories (dataFolder());
        const auto victim = home + "/letter.txt";
        std::filesystem::remove (victim);
        if (c.victimExists)
            std::ofstream (victim) << "the user's own words";
        std::filesystem::create_symlink (victim, dataFolder() + c.at);

        ASSERT_EQ (crashChild ("segv"), killedBySigkill);

        if (c.victimExists)
            EXPECT_EQ (readFile (victim), "the user's own words");
        else
            EXPECT_FALSE (std::filesystem::exists (victim)) << "the log made a file through the link";
        EXPECT_FALSE (std::filesystem::is_symlink (logPath()));
        EXPECT_THAT (linesOf (log()).back(), ::testing::HasSubstr ("SIGSEGV"));
        EXPECT_EQ (crashFiles(), std::vector<std::string> { "CrashLog.txt" });
    }
}

TEST_F (CrashLogTest, ADeepStackGivesItsInnermost128FramesWithNames)
{
    ASSERT_EQ (crashChild ("deep"), killedBySigkill);
    const auto frames = framesOf (linesOf (log()));
    EXPECT_EQ (frames.size(), 128u);
    const auto named = std::count_if (frames.begin(), frames.end(), [] (const std::string& f)
    {
        return f.find ("tamberCrashTestRecursion") != std::string::npos;
    });
    EXPECT_GT (named, 100) << "the recursion's frames carry no names";
}

TEST_F (CrashLogTest, AStackOverflowIsLogged)
{
    ASSERT_EQ (crashChild ("overflow"), killedBySigkill);
    const auto lines = linesOf (log());
    EXPECT_THAT (lines.back(), ::testing::HasSubstr ("SIGSEGV"));
    EXPECT_EQ (framesOf (lines).size(), 128u);
}

TEST_F (CrashLogTest, AProcessorOutsideTheApplicationLeavesEverySignalAlone)
{
    ASSERT_EQ (juce::JUCEApplicationBase::createInstance, nullptr) << "this process must not look like the application";
    struct sigaction before[std::size (Tamber::crashSignals)] {};
    for (size_t i = 0; i < std::size (Tamber::crashSignals); ++i)
        sigaction (Tamber::crashSignals[i], nullptr, &before[i]);

    TamberAudioProcessor processor;

    for (size_t i = 0; i < std::size (Tamber::crashSignals); ++i)
    {
        struct sigaction after {};
        sigaction (Tamber::crashSignals[i], nullptr, &after);
        EXPECT_EQ (after.sa_handler, before[i].sa_handler) << "signal " << Tamber::crashSignals[i];
        EXPECT_EQ (after.sa_flags, before[i].sa_flags) << "signal " << Tamber::crashSignals[i];
    }
    EXPECT_FALSE (std::filesystem::exists (logPath()));
}
