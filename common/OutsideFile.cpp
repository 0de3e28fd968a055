#include "OutsideFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    // Why a file of this kind is not read; nullptr for a regular file of a size that is read.
    const char* refusal (const struct stat& info)
    {
        if (S_ISDIR (info.st_mode))
            return std::strerror (EISDIR);
        if (! S_ISREG (info.st_mode))
            return "not a regular file (a named pipe, a device or a socket)";
        if ((juce::uint64) juce::jmax ((off_t) 0, info.st_size) > Tamber::maximumOutsideFileSize)
            return "larger than any file this program writes";
        return nullptr;
    }
}

namespace Tamber
{
    bool ReadWholeFile (const juce::File& file, juce::MemoryBlock& bytes, juce::String& error, bool& missing)
    {
        missing = false;
        bytes.reset();
        const auto path = file.getFullPathName();
        auto fail = [&] (const char* what, const char* why) {
            error = path + ": " + what + ": " + juce::String (why);
            return false;
        };

        // Something that is no regular file is not even opened: opening a device can act on it.
        struct stat info {};
        if (::stat (path.toRawUTF8(), &info) != 0)
        {
            missing = errno == ENOENT || errno == ENOTDIR;
            return fail ("cannot look at the file", std::strerror (errno));
        }

        if (const auto* why = refusal (info))
            return fail ("cannot read the file", why);

        // What was looked at may have been replaced since: the file is opened without waiting
        // (a named pipe would wait for a writer) and what was opened is looked at again.
        const int fd = ::open (path.toRawUTF8(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0)
            return fail ("cannot open the file", std::strerror (errno));

        auto failOpen = [&] (const char* why) {
            ::close (fd);
            bytes.reset();
            return fail ("cannot read the file", why);
        };

        if (::fstat (fd, &info) != 0)
            return failOpen (std::strerror (errno));
        if (const auto* why = refusal (info))
            return failOpen (why);

        // Read straight into the block, sized from the file and grown if the file grows, but
        // never past one byte more than the bound: a file that gets there is too large.
        const size_t limit = maximumOutsideFileSize + 1;
        size_t used = 0;
        bytes.setSize ((size_t) juce::jmax ((off_t) 0, info.st_size) + 1, false);
        for (;;)
        {
            if (used == bytes.getSize())
            {
                if (used == limit)
                    return failOpen ("larger than any file this program writes");
                bytes.setSize (juce::jmin (bytes.getSize() * 2, limit), false);
            }

            const ssize_t got = ::read (fd, static_cast<char*> (bytes.getData()) + used, bytes.getSize() - used);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                return failOpen (std::strerror (errno));
            if (got == 0)
                break;
            used += (size_t) got;
        }

        ::close (fd);
        bytes.setSize (used, false);
        return true;
    }

    bool ReadWholeFile (const juce::File& file, juce::MemoryBlock& bytes)
    {
        juce::String error;
        bool missing = false;
        return ReadWholeFile (file, bytes, error, missing);
    }
}
