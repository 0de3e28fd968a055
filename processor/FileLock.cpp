#include "FileLock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

FileLock::~FileLock()
{
    if (fd >= 0)
    {
        ::flock (fd, LOCK_UN);
        ::close (fd);
    }
}

namespace
{
    juce::String reason (int code)
    {
        return juce::String (std::strerror (code));
    }

    const char* kindOf (mode_t mode)
    {
        if (S_ISDIR (mode))  return "a directory";
        if (S_ISLNK (mode))  return "a link";
        if (S_ISFIFO (mode)) return "a FIFO";
        if (S_ISSOCK (mode)) return "a socket";
        if (S_ISCHR (mode) || S_ISBLK (mode)) return "a device";
        return "not a regular file";
    }

    // A descriptor of the regular file at `path` to lock, or -1 with `error` when the path cannot
    // serve as a lock. An existing file is opened read-only; a missing one is created exclusively.
    // The path is looked at before it is opened, so a FIFO or a device there is never opened, and
    // nothing is opened or created through a link.
    int openLockFile (const juce::String& path, juce::String& error)
    {
        const auto* name = path.toRawUTF8();

        // Another instance may create or remove the file between a look and the opening: look again.
        for (int round = 0; round < 8; ++round)
        {
            struct stat info {};
            if (::lstat (name, &info) != 0)
            {
                if (errno != ENOENT)
                {
                    error = "cannot look at the lock file " + path + ": " + reason (errno);
                    return -1;
                }

                // O_EXCL with O_NOFOLLOW: a link that appeared meanwhile, dangling or not, fails
                // with EEXIST instead of creating its target.
                const int fd = ::open (name, O_RDONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
                if (fd >= 0)
                    return fd;
                if (errno == EEXIST)
                    continue;

                error = "cannot create the lock file " + path + ": " + reason (errno);
                return -1;
            }

            if (! S_ISREG (info.st_mode))
            {
                error = "the lock file " + path + " is " + kindOf (info.st_mode);
                return -1;
            }

            // O_NONBLOCK: should a FIFO take the file's place after the look, the opening still
            // comes back at once, and the check below refuses it.
            const int fd = ::open (name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
            if (fd < 0)
            {
                if (errno == ENOENT)
                    continue;

                error = "cannot open the lock file " + path + ": " + reason (errno);
                return -1;
            }

            struct stat opened {};
            if (::fstat (fd, &opened) == 0 && S_ISREG (opened.st_mode))
                return fd;

            ::close (fd);
            error = "the lock file " + path + " is " + kindOf (opened.st_mode);
            return -1;
        }

        error = "the lock file " + path + " keeps appearing and disappearing";
        return -1;
    }

    enum class Locking { locked, timedOut, failed };

    // Tries the lock until the deadline.
    Locking lockBy (int fd, juce::uint32 deadline, int& code)
    {
        for (;;)
        {
            if (::flock (fd, LOCK_EX | LOCK_NB) == 0)
                return Locking::locked;

            if (errno != EWOULDBLOCK && errno != EINTR)
            {
                code = errno;
                return Locking::failed;
            }

            if (juce::Time::getMillisecondCounter() >= deadline)
                return Locking::timedOut;

            juce::Thread::sleep (1);
        }
    }
}

juce::File FileLock::GateFor (const juce::File& lockFile)
{
    return lockFile.withFileExtension ("gate");
}

std::unique_ptr<FileLock> FileLock::Acquire (const juce::File& lockFile, int timeoutMs, juce::String& error, Failure* failure)
{
    auto fail = [&] (Failure why, const juce::String& text) -> std::unique_ptr<FileLock> {
        error = text;
        if (failure != nullptr)
            *failure = why;
        return nullptr;
    };

    const auto path = lockFile.getFullPathName();
    juce::String openError;
    const int fd = openLockFile (path, openError);
    if (fd < 0)
        return fail (Failure::cannotServeAsLock, openError);

    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) juce::jmax (0, timeoutMs);

    // Waiters queue at a gate before they try the lock itself, so an instance that saves again
    // and again cannot take the lock back before a waiting one gets its turn: while one waits at
    // the lock, the other waits at the gate. Each lock has a gate of its own, so waiting for one
    // file (a long save into a large bank) never holds up a save of another (the options).
    // A gate that cannot serve only costs that fairness: the lock itself is then tried at once.
    juce::String gateError;
    const int gate = openLockFile (GateFor (lockFile).getFullPathName(), gateError);
    int code = 0;
    auto locking = Locking::locked;
    if (gate >= 0 && lockBy (gate, deadline, code) == Locking::timedOut)
        locking = Locking::timedOut;
    if (locking == Locking::locked)
        locking = lockBy (fd, deadline, code);

    if (gate >= 0)
    {
        ::flock (gate, LOCK_UN);
        ::close (gate);
    }

    if (locking == Locking::locked)
    {
        if (failure != nullptr)
            *failure = Failure::none;
        return std::unique_ptr<FileLock> (new FileLock (fd));
    }

    ::close (fd);
    return locking == Locking::timedOut ? fail (Failure::heldElsewhere, "another instance keeps " + path + " locked")
                                        : fail (Failure::cannotServeAsLock, "cannot lock " + path + ": " + reason (code));
}
