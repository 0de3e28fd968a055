#include "FileLock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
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
    // Tries the lock until the deadline; false when it is not had by then.
    bool lockBy (int fd, juce::uint32 deadline, int& code)
    {
        for (;;)
        {
            if (::flock (fd, LOCK_EX | LOCK_NB) == 0)
                return true;

            if (errno != EWOULDBLOCK && errno != EINTR)
            {
                code = errno;
                return false;
            }

            if (juce::Time::getMillisecondCounter() >= deadline)
            {
                code = EWOULDBLOCK;
                return false;
            }

            juce::Thread::sleep (1);
        }
    }
}

std::unique_ptr<FileLock> FileLock::Acquire (const juce::File& lockFile, int timeoutMs, juce::String& error)
{
    const auto path = lockFile.getFullPathName();
    const int fd = ::open (path.toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);

    if (fd < 0)
    {
        error = "cannot open the lock file " + path + ": " + juce::String (std::strerror (errno));
        return nullptr;
    }

    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) juce::jmax (0, timeoutMs);

    // Waiters queue at a gate (a lock on the folder) before they try the lock itself, so an
    // instance that saves again and again cannot take the lock back before a waiting one gets
    // its turn: while one waits at the lock, the other waits at the gate.
    const int gate = ::open (lockFile.getParentDirectory().getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    int code = 0;
    bool locked = gate < 0 || lockBy (gate, deadline, code);
    locked = locked && lockBy (fd, deadline, code);

    if (gate >= 0)
    {
        ::flock (gate, LOCK_UN);
        ::close (gate);
    }

    if (locked)
        return std::unique_ptr<FileLock> (new FileLock (fd));

    error = code == EWOULDBLOCK ? "another instance keeps " + path + " locked"
                                : "cannot lock " + path + ": " + juce::String (std::strerror (code));
    ::close (fd);
    return nullptr;
}
