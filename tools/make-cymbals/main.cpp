// make-cymbals: synthesises the published cymbal set and writes it as a data file.
//
//   make-cymbals OUTPUT   writes the file through OUTPUT.tmp, renamed once it is whole and
//                         has the published size

#include "CymbalPlan.h"
#include "CymbalSetBuilder.h"

#include "DataFileWriter.h"
#include "PublishedDataFile.h"

#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <thread>

// The build stops here when the plan's computed size differs from the published byte size, before
// any file is made.
static_assert (cymbals::PlannedFileSize() == Nyx::PublishedDataFile::byteSize,
               "the cymbal plan and the published data file size disagree: update PublishedDataFile.h");

namespace
{
    bool hasPublishedSize (const char* path)
    {
        struct stat info {};
        // A failing stat returns false without a message; only a wrong size prints both sizes.
        if (stat (path, &info) != 0)
            return false;
        const auto size = static_cast<uint64_t> (info.st_size);
        if (size == Nyx::PublishedDataFile::byteSize)
            return true;
        std::fprintf (stderr, "make-cymbals: %s has %llu bytes, expected %llu\n", path,
                      static_cast<unsigned long long> (size),
                      static_cast<unsigned long long> (Nyx::PublishedDataFile::byteSize));
        return false;
    }

    int write (const std::string& output)
    {
        // hardware_concurrency may return 0, which the builder treats as one thread: the caller
        // alone.
        Nyx::DataFileContent content = cymbals::BuildCymbalSet (std::thread::hardware_concurrency());

        const std::string partial = output + ".tmp";
        // The file is written under the .tmp name first, so OUTPUT appears only through the rename
        // after the size check passes. Every failure path removes the .tmp file.
        if (! Nyx::DataFileWriter::Write (partial, content, Nyx::PublishedDataFile::key))
        {
            std::fprintf (stderr, "make-cymbals: cannot write %s\n", partial.c_str());
            std::remove (partial.c_str());
            return 1;
        }

        if (! hasPublishedSize (partial.c_str()) || std::rename (partial.c_str(), output.c_str()) != 0)
        {
            std::fprintf (stderr, "make-cymbals: %s was not written whole\n", output.c_str());
            std::remove (partial.c_str());
            return 1;
        }
        return 0;
    }
}

int main (int argc, char** argv)
{
    // Exactly one argument that does not start with '-' is taken as OUTPUT. Anything else prints
    // the usage and exits with 2, while write returns 0 or 1.
    if (argc == 2 && argv[1][0] != '-')
        return write (argv[1]);

    std::fprintf (stderr, "usage: make-cymbals OUTPUT\n");
    return 2;
}
