#pragma once

#include <cstdint>
#include <string>

namespace Nyx
{
    // What the file system says about a data file: enough to tell that a file is the very one
    // read before, unchanged. Any write changes the change time (which no program can set
    // back), a replacement by rename changes the file number, so a file that matches its
    // stamp holds what it held then. File times move in coarse steps, though: a write in the
    // same step as the stamp would leave it alike. So a stamp taken less than a second after
    // the file's last change is not trusted ("settled" false), and nothing matches it.
    struct DataFileStamp
    {
        bool known = false;
        bool settled = false;
        uint64_t device = 0;
        uint64_t fileNumber = 0;
        uint64_t size = 0;
        int64_t modifiedSeconds = 0, modifiedNanoseconds = 0;
        int64_t changedSeconds = 0, changedNanoseconds = 0;

        // The stamp of an open file, or of the file at a path now; unknown when it cannot be
        // looked at.
        static DataFileStamp OfOpenFile (int descriptor) noexcept;
        static DataFileStamp OfPath (const std::string& path) noexcept;

        // This stamp settled, the other known, and both alike in every field.
        bool SameFileAs (const DataFileStamp& other) const noexcept;
    };
}
