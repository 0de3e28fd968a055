#include "CrashHandler.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <execinfo.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

namespace
{
    constexpr int maxFrames = 128;
    constexpr size_t pathCapacity = 4096;

    // Prepared by InstallCrashHandler; the handler only reads them (and cuts folderPath at its
    // slashes while it creates the folders).
    char folderPath[pathCapacity];
    char logPath[pathCapacity];
    char tempPath[pathCapacity];
    char osLine[512];
    long utcOffsetSeconds = 0;

    // The frames' text is written by the platform into this memory file and copied from there
    // into the log with CR LF line ends. Unlike a pipe it cannot fill up and block.
    int framesFile = -1;

    void* frames[maxFrames];
    char outBuffer[32768];
    char readBuffer[4096];

    std::atomic<bool> handling { false };

    bool copyString (char* target, size_t capacity, const juce::String& text)
    {
        const auto* utf8 = text.toRawUTF8();
        const size_t length = std::strlen (utf8);
        if (length + 1 > capacity)
            return false;
        std::memcpy (target, utf8, length + 1);
        return true;
    }

    // Buffered writes to one descriptor; a failed write ends the writing (the log is skipped).
    struct Output
    {
        int fd = -1;
        size_t used = 0;
        bool failed = false;

        void flush()
        {
            size_t done = 0;
            while (! failed && done < used)
            {
                const ssize_t n = ::write (fd, outBuffer + done, used - done);
                if (n > 0)
                    done += (size_t) n;
                else if (n < 0 && errno == EINTR)
                    continue;
                else
                    failed = true;
            }
            used = 0;
        }

        void put (char c)
        {
            if (used == sizeof (outBuffer))
                flush();
            outBuffer[used++] = c;
        }

        void text (const char* s)
        {
            while (*s != 0)
                put (*s++);
        }

        void line (const char* s)
        {
            text (s);
            text ("\r\n");
        }

        void number (long long value, int minDigits = 1)
        {
            char digits[24];
            int count = 0;
            const bool negative = value < 0;
            unsigned long long v = negative ? 0ull - (unsigned long long) value : (unsigned long long) value;
            do { digits[count++] = (char) ('0' + v % 10); v /= 10; } while (v != 0);
            while (count < minDigits)
                digits[count++] = '0';
            if (negative)
                put ('-');
            while (count > 0)
                put (digits[--count]);
        }
    };

    // "13 Dec 2026 6:05:09" from seconds since 1970 in local time (days-to-date after the
    // well-known civil calendar conversion; localtime would take the time-zone lock).
    void putTimeStamp (Output& out, long long localSeconds)
    {
        static const char* const months[] = { "Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                               "Jul", "Aug", "Sep", "Oct", "Nov", "Dec" };
        long long days = localSeconds / 86400;
        long long secondOfDay = localSeconds % 86400;
        if (secondOfDay < 0)
        {
            secondOfDay += 86400;
            --days;
        }

        const long long z = days + 719468;
        const long long era = (z >= 0 ? z : z - 146096) / 146097;
        const long long dayOfEra = z - era * 146097;
        const long long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
        const long long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
        const long long mp = (5 * dayOfYear + 2) / 153;
        const long long day = dayOfYear - (153 * mp + 2) / 5 + 1;
        const long long month = mp < 10 ? mp + 3 : mp - 9;
        const long long year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);

        out.number (day);
        out.put (' ');
        out.text (months[month - 1]);
        out.put (' ');
        out.number (year, 4);
        out.put (' ');
        out.number (secondOfDay / 3600);
        out.put (':');
        out.number (secondOfDay / 60 % 60, 2);
        out.put (':');
        out.number (secondOfDay % 60, 2);
    }

    const char* describe (int signalNumber)
    {
        switch (signalNumber)
        {
            case SIGFPE:  return "SIGFPE (arithmetic error)";
            case SIGILL:  return "SIGILL (illegal instruction)";
            case SIGSEGV: return "SIGSEGV (invalid memory access)";
            case SIGBUS:  return "SIGBUS (bus error)";
            case SIGABRT: return "SIGABRT (abort)";
            case SIGSYS:  return "SIGSYS (bad system call)";
            default:      return nullptr;
        }
    }

    // Creates every missing folder on the way to the data folder.
    void makeFolders()
    {
        for (char* p = folderPath + 1; ; ++p)
        {
            if (*p == '/' || *p == 0)
            {
                const char kept = *p;
                *p = 0;
                ::mkdir (folderPath, 0755);
                *p = kept;
                if (kept == 0)
                    return;
            }
        }
    }

    void copyFramesInto (Output& out, int frameCount)
    {
        if (framesFile < 0 || frameCount <= 0)
            return;
        if (::ftruncate (framesFile, 0) != 0 || ::lseek (framesFile, 0, SEEK_SET) != 0)
            return;
        ::backtrace_symbols_fd (frames, frameCount, framesFile);
        if (::lseek (framesFile, 0, SEEK_SET) != 0)
            return;

        for (;;)
        {
            const ssize_t n = ::read (framesFile, readBuffer, sizeof (readBuffer));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return;
            for (ssize_t i = 0; i < n; ++i)
            {
                if (readBuffer[i] == '\n')
                    out.put ('\r');
                out.put (readBuffer[i]);
            }
        }
    }

    void writeLog (int signalNumber)
    {
        timespec now {};
        ::clock_gettime (CLOCK_REALTIME, &now);
        const int frameCount = ::backtrace (frames, maxFrames);

        makeFolders();
        Output out;
        // A file of our own, never one that something planted at the name points to: a stale
        // temporary file (or a link there) goes first, unlink removing a link and not what it
        // names, and the new file is made only if the name is free, without following a link.
        ::unlink (tempPath);
        out.fd = ::open (tempPath, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (out.fd < 0)
            return;

        out.text ("Stack trace recorded on ");
        putTimeStamp (out, (long long) now.tv_sec + utcOffsetSeconds);
        out.text ("\r\n");
        out.line (osLine);
        out.line ("");
        copyFramesInto (out, frameCount);
        out.text ("\r\n\r\n");
        out.text ("Fatal signal ");
        out.number (signalNumber);
        if (const char* name = describe (signalNumber))
        {
            out.text (": ");
            out.text (name);
        }
        out.flush();

        const bool written = ! out.failed && ::fsync (out.fd) == 0;
        ::close (out.fd);
        if (written)
            ::rename (tempPath, logPath);
        else
            ::unlink (tempPath);
    }
}

void handleCrash (int signalNumber)
{
    // A second thread that crashes while the first writes leaves the log to the first, which
    // ends the process; it waits (bounded, in case the first is stuck) instead of writing too.
    if (handling.exchange (true))
    {
        const timespec step { 0, 50 * 1000 * 1000 };
        for (int i = 0; i < 100; ++i)
            ::nanosleep (&step, nullptr);
    }
    else
    {
        writeLog (signalNumber);
    }

    ::kill (::getpid(), SIGKILL);
    for (;;)
        ::pause();
}

namespace Tamber
{
    void InstallCrashHandler()
    {
        const auto folder = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                                .getFullPathName() + "/Corvane/Tamber";
        const bool pathsFit = copyString (folderPath, pathCapacity, folder)
                              && copyString (logPath, pathCapacity, folder + "/CrashLog.txt")
                              && copyString (tempPath, pathCapacity, folder + "/CrashLog.txt.writing");
        if (! pathsFit)
            folderPath[0] = logPath[0] = tempPath[0] = 0; // the handler then only kills

        utsname system {};
        const juce::String release = ::uname (&system) == 0 ? juce::String (system.release) : juce::String ("unknown");
        copyString (osLine, sizeof (osLine), "Operating system: Linux " + release.substring (0, 400));

        // Fixed now: the daylight-saving switch between start and crash is not worth the
        // time-zone lock inside the handler.
        const time_t now = ::time (nullptr);
        tm local {};
        utcOffsetSeconds = ::localtime_r (&now, &local) != nullptr ? local.tm_gmtoff : 0;

        static bool once = false;
        if (! once)
        {
            once = true;
            framesFile = ::memfd_create ("tamber-crash-frames", MFD_CLOEXEC);

            // The first back trace loads the unwinder and allocates; do it now, not in a crash.
            void* warmUp[4];
            const int n = ::backtrace (warmUp, 4);
            if (framesFile >= 0)
            {
                ::backtrace_symbols_fd (warmUp, n, framesFile);
                [[maybe_unused]] const int truncated = ::ftruncate (framesFile, 0);
            }

            // Room for the handler when the thread's own stack is used up. Never freed: the
            // handler may run until the process ends.
            const size_t size = std::max<size_t> ((size_t) SIGSTKSZ, 256 * 1024);
            void* memory = ::mmap (nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (memory != MAP_FAILED)
            {
                stack_t alternate {};
                alternate.ss_sp = memory;
                alternate.ss_size = size;
                ::sigaltstack (&alternate, nullptr);
            }
        }

        for (int signalNumber : crashSignals)
        {
            struct sigaction action {};
            action.sa_handler = handleCrash;
            sigemptyset (&action.sa_mask);
            ::sigaction (signalNumber, &action, nullptr);

            // Interrupting: a system call cut short by the signal is not restarted. The handler
            // runs on the alternate stack where the thread has one.
            struct sigaction installed {};
            ::sigaction (signalNumber, nullptr, &installed);
            installed.sa_flags = (installed.sa_flags & ~SA_RESTART) | SA_ONSTACK;
            ::sigaction (signalNumber, &installed, nullptr);
        }
    }
}
