/*
 * Replaces a file by writing into a new, exclusively created file beside the target's real path,
 * copying the old permission bits, flushing, closing and renaming it over the target, then
 * flushing the folder. Each failing stage records its errno and a phrase naming the stage, and the
 * temporary file is unlinked, so the message tells where it stopped. Every write goes through a
 * shared atomic function pointer that tests can swap. Temporary names carry one marker, which the
 * cleanup functions match to find what an interrupted write left behind.
 */
#include "SafeFileWriter.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    // Loaded once at the start of each writeAll, so a swap made during a write applies from the
    // next call.
    std::atomic<Tamber::WriteCall> writeCall { &::write };

    // openTemporaryBeside builds names with this marker and IsTemporaryFileName looks for it, so
    // both always agree.
    const char* const temporaryMarker = ".tamber-tmp-";

    // Gives, for example, "cannot flush /a/b: " followed by the system's text for the code.
    juce::String describe (const juce::String& what, const juce::String& path, int code)
    {
        return what + " " + path + ": " + juce::String (std::strerror (code));
    }

    // The file a chain of symbolic links ends at; the path itself when it is no link. A link to
    // a file that does not exist yet resolves to where that file would be.
    juce::String resolveLinks (const juce::String& path)
    {
        juce::String current = path;

        // The hop limit ends a loop of links; after 40 hops the last path reached is returned as
        // it is.
        for (int hops = 0; hops < 40; ++hops)
        {
            struct stat info {};
            if (::lstat (current.toRawUTF8(), &info) != 0 || ! S_ISLNK (info.st_mode))
                return current;

            char target[PATH_MAX];
            // readlink writes no terminating zero, so one byte is kept free for the one set below.
            const ssize_t length = ::readlink (current.toRawUTF8(), target, sizeof (target) - 1);
            if (length <= 0)
                return current;
            target[length] = 0;

            const juce::String next = juce::String::fromUTF8 (target, (int) length);
            // A relative link target counts from the link's own folder: /x/a pointing to "b/c"
            // becomes /x/b/c.
            current = next.startsWithChar ('/') ? next
                                                : juce::File (current).getParentDirectory().getChildFile (next).getFullPathName();
        }

        return current;
    }

    bool writeAll (int fd, const char* data, size_t size, int& code)
    {
        const auto call = writeCall.load();
        size_t done = 0;

        while (done < size)
        {
            const ssize_t n = call (fd, data + done, size - done);
            // An interrupted call wrote nothing, so it is simply repeated from the same offset.
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
            {
                // A write that takes nothing without an error is a full disk by another name.
                code = n < 0 ? errno : ENOSPC;
                return false;
            }
            // A short write moves the offset by what was taken, and the rest is offered again.
            done += (size_t) n;
        }

        return true;
    }

    int openTemporaryBeside (const juce::File& target, juce::String& temporaryPath)
    {
        // Unique between processes (the id), threads (the counter) and runs (the clock).
        static std::atomic<juce::uint32> counter { 0 };

        for (int attempt = 0; attempt < 16; ++attempt)
        {
            // For a target "Tamber.programs" this gives ".Tamber.programs.tamber-tmp-" followed by
            // the hex process id, counter and clock ticks.
            const auto unique = juce::String::toHexString ((juce::int64) ::getpid()) + "-"
                                + juce::String::toHexString ((int) counter.fetch_add (1)) + "-"
                                + juce::String::toHexString (juce::Time::getHighResolutionTicks());
            temporaryPath = target.getParentDirectory()
                                .getChildFile ("." + target.getFileName() + temporaryMarker + unique)
                                .getFullPathName();

            // The final permissions are set once the bytes are in; the umask applies meanwhile.
            const int fd = ::open (temporaryPath.toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            // O_EXCL makes an existing name fail with EEXIST, so only a collision tries a new
            // name; any other failure returns at once with errno set.
            if (fd >= 0 || errno != EEXIST)
                return fd;
        }

        // After 16 collisions the caller reports EEXIST.
        errno = EEXIST;
        return -1;
    }
}

namespace Tamber
{
    bool WriteFileSafely (const juce::File& requested, const void* data, size_t size, juce::String* error)
    {
        juce::String ignored;
        // Cleared first, so a successful call leaves the caller's string empty.
        juce::String& why = error != nullptr ? *error : ignored;
        why.clear();

        // The checks and the rename apply to the file the links end at, which leaves the link in
        // place.
        const juce::File target (resolveLinks (requested.getFullPathName()));
        const auto targetPath = target.getFullPathName();

        struct stat existing {};
        // Any stat failure counts as no file there, so no permissions are copied afterwards.
        const bool exists = ::stat (targetPath.toRawUTF8(), &existing) == 0;

        if (exists && S_ISDIR (existing.st_mode))
        {
            why = describe ("cannot replace", targetPath, EISDIR);
            return false;
        }

        // A named pipe, a device or a socket stays what it is: the rename would put a regular
        // file in its place (and a device node replaced is the device gone for every program).
        if (exists && ! S_ISREG (existing.st_mode))
        {
            why = "will not replace " + targetPath + ": not a regular file (a named pipe, a device or a socket)";
            return false;
        }

        // 0222 is any write bit: mode 0444 is refused, 0644 passes.
        if (exists && (existing.st_mode & 0222) == 0)
        {
            why = describe ("will not replace the write-protected", targetPath, EACCES);
            return false;
        }

        juce::String temporaryPath;
        const int fd = openTemporaryBeside (target, temporaryPath);
        if (fd < 0)
        {
            why = describe ("cannot create a temporary file for", targetPath, errno);
            return false;
        }

        int code = 0;
        bool ok = writeAll (fd, static_cast<const char*> (data), size, code);
        const char* step = "cannot write";

        // The mask keeps the setuid, setgid and sticky bits with the permissions; it is set before
        // fsync so the mode reaches the disk with the bytes.
        if (ok && exists && ::fchmod (fd, existing.st_mode & 07777) != 0)
        {
            code = errno;
            ok = false;
            step = "cannot keep the permissions of";
        }

        if (ok && ::fsync (fd) != 0)
        {
            code = errno;
            ok = false;
            step = "cannot flush";
        }

        // close runs even after a failure so the descriptor is never leaked; its error is kept
        // only when no earlier step failed, so the first failure is reported.
        if (::close (fd) != 0 && ok)
        {
            code = errno;
            ok = false;
            step = "cannot finish writing";
        }

        if (ok && ::rename (temporaryPath.toRawUTF8(), targetPath.toRawUTF8()) != 0)
        {
            code = errno;
            ok = false;
            step = "cannot replace";
        }

        if (! ok)
        {
            ::unlink (temporaryPath.toRawUTF8());
            why = describe (step, targetPath, code);
            return false;
        }

        // The rename itself reaches the disk with the folder's entry.
        const int folder = ::open (target.getParentDirectory().getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        // A failed folder flush is not reported: the file has already been replaced.
        if (folder >= 0)
        {
            ::fsync (folder);
            ::close (folder);
        }

        return true;
    }

    bool WriteFileSafely (const juce::File& target, const juce::String& text, juce::String* error)
    {
        // The UTF-8 byte count, without the terminating zero.
        return WriteFileSafely (target, text.toRawUTF8(), text.getNumBytesAsUTF8(), error);
    }

    bool IsTemporaryFileName (const juce::String& name, const juce::String& targetName)
    {
        // Ours: ".Tamber.programs.tamber-tmp-1a2b...", and those of the files named after the
        // target (".Tamber.programs.bak.tamber-tmp-...").
        if (name.startsWith ("." + targetName) && name.contains (temporaryMarker))
            return true;

        // The framework's writer: "Tamber_temp1a2b.programs", or hidden with a leading dot.
        const auto dot = targetName.lastIndexOfChar ('.');
        // dot > 0 keeps a name such as ".hidden" whole as its stem; "Tamber.programs" splits into
        // "Tamber" and ".programs".
        const auto stem = dot > 0 ? targetName.substring (0, dot) : targetName;
        const auto extension = dot > 0 ? targetName.substring (dot) : juce::String();
        const auto plain = name.startsWithChar ('.') ? name.substring (1) : name;

        if (! plain.startsWith (stem + "_temp") || ! plain.endsWith (extension))
            return false;

        // 5 is the length of "_temp": in "Tamber_temp1a2b.programs" the middle is "1a2b".
        const auto middle = plain.substring (stem.length() + 5, plain.length() - extension.length());
        return middle.isNotEmpty() && middle.containsOnly ("0123456789abcdefABCDEF");
    }

    int RemoveStaleTemporaryFiles (const juce::File& folder, const juce::String& targetName, int minimumAgeSeconds)
    {
        const auto now = juce::Time::getCurrentTime();
        int removed = 0;

        // Only files directly in the folder are looked at, not its subfolders.
        for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFiles))
        {
            const auto file = entry.getFile();
            if (! IsTemporaryFileName (file.getFileName(), targetName))
                continue;

            // Age comes from the modification time; a file dated in the future has a negative age
            // and is kept.
            if ((now - file.getLastModificationTime()).inSeconds() < minimumAgeSeconds)
                continue;

            // A file that cannot be deleted is skipped and not counted.
            if (file.deleteFile())
                ++removed;
        }

        return removed;
    }

    void SetWriteCallForTests (WriteCall call) noexcept
    {
        // A null call puts the system's write back.
        writeCall = call != nullptr ? call : &::write;
    }
}
