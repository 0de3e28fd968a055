/*
 * Makes private scratch folders and writes fuzz inputs to files. Each folder comes from mkdtemp,
 * under the system temp folder or under /dev/shm when it is writable, and its path is added to one
 * function-local static list that removes every folder when the process exits normally.
 * pointHomeAtScratchFolder builds on makeScratchFolder. Any failure goes through fail, which
 * prints a message and aborts.
 */
#include "FuzzSupport.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>
#include <unistd.h>

namespace fuzzsupport
{
    namespace
    {
        // Removes the folders at exit.
        struct ScratchFolders
        {
            std::vector<std::string> paths;

            ~ScratchFolders()
            {
                for (const auto& path : paths)
                {
                    std::error_code ignored;
                    // Errors are ignored so that a folder already gone does not stop the removal
                    // of the others.
                    std::filesystem::remove_all (path, ignored);
                }
            }
        };

        std::string makeScratchFolderIn (const std::filesystem::path& parent, const char* namePrefix)
        {
            // Made by the first folder, so it is destroyed after whatever the targets built
            // over that folder for the whole run.
            static ScratchFolders folders;

            // mkdtemp replaces the trailing "XXXXXX" in place, so pattern becomes the new folder's
            // unique path.
            auto pattern = (parent / (std::string (namePrefix) + "-XXXXXX")).string();
            if (mkdtemp (pattern.data()) == nullptr)
                fail ("cannot make a scratch folder");

            folders.paths.push_back (pattern);
            return pattern;
        }
    }

    std::string makeScratchFolderInMemory (const char* namePrefix)
    {
        std::error_code error;
        // When /dev/shm is missing or not writable, the folder goes in the ordinary temp folder
        // instead.
        if (std::filesystem::is_directory ("/dev/shm", error) && access ("/dev/shm", W_OK) == 0)
            return makeScratchFolderIn ("/dev/shm", namePrefix);
        return makeScratchFolder (namePrefix);
    }

    std::string makeScratchFolder (const char* namePrefix)
    {
        return makeScratchFolderIn (std::filesystem::temp_directory_path(), namePrefix);
    }

    std::string pointHomeAtScratchFolder()
    {
        const auto home = makeScratchFolder ("tamber-fuzz-home");
        if (setenv ("HOME", home.c_str(), 1) != 0)
            fail ("cannot set HOME");
        return home;
    }

    void writeFile (const std::string& path, const uint8_t* data, size_t size)
    {
        std::FILE* f = std::fopen (path.c_str(), "wb");
        if (f == nullptr)
            fail ("cannot open the input file for writing");
        // With size 0 nothing is written, and the "wb" open has already left the file empty.
        const bool written = size == 0 || std::fwrite (data, 1, size, f) == size;
        // fclose runs even after a failed write, and a failed flush at close also counts as a
        // failure.
        if (std::fclose (f) != 0 || ! written)
            fail ("cannot write the input file");
    }

    void fail (const char* what)
    {
        std::fprintf (stderr, "fuzz check failed: %s\n", what);
        std::abort();
    }
}
