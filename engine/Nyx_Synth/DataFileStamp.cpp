/*
 * Turns what fstat or stat reports about a regular file into a DataFileStamp, and compares two
 * such stamps. Anything that is not a regular file, or cannot be looked at, gives the default
 * stamp, which is unknown and unsettled. Whether a stamp is settled is worked out once, when it is
 * taken, from the current wall-clock time.
 */
#include "DataFileStamp.h"

#include <sys/stat.h>
#include <time.h>

namespace
{
    Nyx::DataFileStamp fromStat (const struct stat& s) noexcept
    {
        Nyx::DataFileStamp stamp;
        stamp.known = true;
        stamp.device = static_cast<uint64_t> (s.st_dev);
        stamp.fileNumber = static_cast<uint64_t> (s.st_ino);
        stamp.size = static_cast<uint64_t> (s.st_size);
        stamp.modifiedSeconds = static_cast<int64_t> (s.st_mtim.tv_sec);
        stamp.modifiedNanoseconds = static_cast<int64_t> (s.st_mtim.tv_nsec);
        stamp.changedSeconds = static_cast<int64_t> (s.st_ctim.tv_sec);
        stamp.changedNanoseconds = static_cast<int64_t> (s.st_ctim.tv_nsec);

        // If the clock cannot be read, settled stays false and the stamp never matches anything.
        timespec now {};
        if (::clock_gettime (CLOCK_REALTIME, &now) == 0)
        {
            // Age since the last change, in nanoseconds. A file changed 0.4 s ago gives 400000000,
            // which is not over 1000000000, so its stamp is unsettled.
            const int64_t age = (static_cast<int64_t> (now.tv_sec) - stamp.changedSeconds) * 1000000000
                              + (static_cast<int64_t> (now.tv_nsec) - stamp.changedNanoseconds);
            stamp.settled = age > 1000000000;
        }
        return stamp;
    }
}

namespace Nyx
{
    DataFileStamp DataFileStamp::OfOpenFile (int descriptor) noexcept
    {
        struct stat s {};
        // A directory, pipe or device gives an unknown stamp even when fstat succeeds.
        if (descriptor < 0 || ::fstat (descriptor, &s) != 0 || ! S_ISREG (s.st_mode))
            return {};
        return fromStat (s);
    }

    DataFileStamp DataFileStamp::OfPath (const std::string& path) noexcept
    {
        struct stat s {};
        if (path.empty() || ::stat (path.c_str(), &s) != 0 || ! S_ISREG (s.st_mode))
            return {};
        return fromStat (s);
    }

    bool DataFileStamp::SameFileAs (const DataFileStamp& o) const noexcept
    {
        // Only this stamp has to be settled. The other only has to be known and alike in every
        // field.
        return known && settled && o.known && device == o.device && fileNumber == o.fileNumber && size == o.size
            && modifiedSeconds == o.modifiedSeconds && modifiedNanoseconds == o.modifiedNanoseconds
            && changedSeconds == o.changedSeconds && changedNanoseconds == o.changedNanoseconds;
    }
}
