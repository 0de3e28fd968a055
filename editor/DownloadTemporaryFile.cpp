/*
 * Creates a temporary file with its own name beside a download target, writes into it through the
 * descriptor it opened, and then either renames it over the target or unlinks it when the object
 * is destroyed. Each name is the target's file name plus ".download-", the process id and a random
 * hex word, opened with O_EXCL and locked with flock for as long as the descriptor stays open. The
 * static FindAllFor and RemoveStale scan the target's directory for such names and delete those
 * that no descriptor holds locked and that have been idle for staleAfterSeconds. Every unlink
 * first checks, by device and inode, that the path still names the file that was opened.
 */
#include "DownloadTemporaryFile.h"

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    juce::String PrefixFor (const juce::File& target)
    {
        return target.getFileName() + ".download";
    }

    juce::uint64 RandomWord()
    {
        juce::uint64 word = 0;
        // A short read or a failure of getrandom falls back to the tick counter.
        if (getrandom (&word, sizeof (word), 0) != (ssize_t) sizeof (word))
            word = (juce::uint64) juce::Time::getHighResolutionTicks(); // O_EXCL still keeps names apart
        return word;
    }

    bool SameFile (const struct stat& a, const struct stat& b)
    {
        return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
    }
}

DownloadTemporaryFile::DownloadTemporaryFile (const juce::File& target)
{
    // For target "Cymbals.bin" in process 4242, the prefix is "Cymbals.bin.download-4242-", and
    // the random word's hex digits follow it.
    const auto prefix = PrefixFor (target) + "-" + juce::String ((int) getpid()) + "-";

    // A name already taken (by chance) is never opened: the next try draws another.
    for (int attempt = 0; attempt < 16; ++attempt)
    {
        const auto candidate = target.getSiblingFile (prefix + juce::String::toHexString ((juce::int64) RandomWord()));
        const int d = ::open (candidate.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (d < 0)
        {
            // A collision draws a new word; any other error returns at once with fd still -1, and
            // so does a run of 16 collisions, so IsOpen() reports false.
            if (errno == EEXIST)
                continue;
            return;
        }

        // Nobody else knows the name yet, so the lock is free; it marks the file as in use.
        (void) ::flock (d, LOCK_EX | LOCK_NB);
        fd = d;
        file = candidate;
        return;
    }
}

DownloadTemporaryFile::~DownloadTemporaryFile()
{
    // Remove runs before close because it needs the open descriptor to fstat the file.
    if (! placed)
        Remove();
    if (fd >= 0)
        ::close (fd);
}

bool DownloadTemporaryFile::Write (const void* data, size_t size)
{
    auto* bytes = static_cast<const char*> (data);
    while (size > 0 && fd >= 0)
    {
        const ssize_t done = ::write (fd, bytes, size);
        // An interrupted write is retried, and a short write advances through the rest of the
        // buffer.
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0)
            return false;
        bytes += done;
        size -= (size_t) done;
    }
    // This is false once the descriptor is closed, for example after PlaceAt, unless size was 0.
    return size == 0;
}

juce::int64 DownloadTemporaryFile::GetSize() const
{
    struct stat s {};
    if (fd < 0 || ::fstat (fd, &s) != 0)
        return -1;
    return (juce::int64) s.st_size;
}

bool DownloadTemporaryFile::PlaceAt (const juce::File& target)
{
    if (fd < 0 || ::rename (file.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) != 0)
        return false;

    // Setting placed keeps the destructor from unlinking the file, which now sits at the target's
    // name.
    placed = true;
    ::close (fd);
    fd = -1;
    return true;
}

void DownloadTemporaryFile::Remove()
{
    // Only the file this transfer created: the name is checked to still lead to it.
    struct stat mine {}, atPath {};
    if (fd >= 0 && ::fstat (fd, &mine) == 0
        && ::lstat (file.getFullPathName().toRawUTF8(), &atPath) == 0 && SameFile (mine, atPath))
        ::unlink (file.getFullPathName().toRawUTF8());
}

juce::Array<juce::File> DownloadTemporaryFile::FindAllFor (const juce::File& target)
{
    const auto prefix = PrefixFor (target);
    juce::Array<juce::File> found;
    // The wildcard also matches names such as "Cymbals.bin.downloaded", so only the bare prefix or
    // the prefix followed by "-" is kept.
    for (const auto& f : target.getParentDirectory().findChildFiles (juce::File::findFiles, false, prefix + "*"))
        if (f.getFileName() == prefix || f.getFileName().startsWith (prefix + "-"))
            found.add (f);
    return found;
}

void DownloadTemporaryFile::RemoveStale (const juce::File& target)
{
    const auto now = std::time (nullptr);

    for (const auto& f : FindAllFor (target))
    {
        const auto path = f.getFullPathName();
        // O_NOFOLLOW skips symlinks, and O_NONBLOCK keeps the open of a FIFO from blocking.
        const int d = ::open (path.toRawUTF8(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (d < 0)
            continue;

        struct stat opened {}, atPath {};
        const bool stale = ::fstat (d, &opened) == 0 && S_ISREG (opened.st_mode)
                           && now - opened.st_mtime >= staleAfterSeconds
                           && ::flock (d, LOCK_EX | LOCK_NB) == 0; // no running transfer holds it
        // The path is checked again, so a file swapped in after the open is not removed.
        if (stale && ::lstat (path.toRawUTF8(), &atPath) == 0 && SameFile (opened, atPath))
            ::unlink (path.toRawUTF8());
        ::close (d);
    }
}
