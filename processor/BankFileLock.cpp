/*
 * Acquire opens or creates the lock file and polls a non-blocking exclusive flock every 2 ms until
 * a deadline. On success it hands the descriptor to a new BankFileLock, whose destructor unlocks
 * and closes it; on every failure it closes the descriptor and fills error.
 */
#include "BankFileLock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

BankFileLock::~BankFileLock()
{
    if (fd >= 0)
    {
        ::flock (fd, LOCK_UN);
        ::close (fd);
    }
}

std::unique_ptr<BankFileLock> BankFileLock::Acquire (const juce::File& lockFile, int timeoutMs, juce::String& error)
{
    const auto path = lockFile.getFullPathName();
    const int fd = ::open (path.toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);

    if (fd < 0)
    {
        error = "cannot open the lock file " + path + ": " + juce::String (std::strerror (errno));
        return nullptr;
    }

    // A negative timeout counts as zero, so the loop then makes a single try before reporting the
    // lock as held.
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) juce::jmax (0, timeoutMs);

    for (;;)
    {
        if (::flock (fd, LOCK_EX | LOCK_NB) == 0)
            return std::unique_ptr<BankFileLock> (new BankFileLock (fd));

        // EINTR is retried like a held lock; any other error ends the wait at once.
        if (errno != EWOULDBLOCK && errno != EINTR)
        {
            error = "cannot lock " + path + ": " + juce::String (std::strerror (errno));
            break;
        }

        if (juce::Time::getMillisecondCounter() >= deadline)
        {
            error = "another instance keeps " + path + " locked";
            break;
        }

        juce::Thread::sleep (2);
    }

    ::close (fd);
    return nullptr;
}
