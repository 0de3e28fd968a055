#include "FuzzSupport.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace fuzzsupport
{
    namespace
    {
        // Removes the folders at exit. Made by the first folder, so it is destroyed after
        // whatever the targets built over that folder for the whole run.
        struct ScratchFolders
        {
            std::vector<std::string> paths;

            ~ScratchFolders()
            {
                for (const auto& path : paths)
                {
                    std::error_code ignored;
                    std::filesystem::remove_all (path, ignored);
                }
            }
        };
    }

    std::string makeScratchFolder (const char* namePrefix)
    {
        static ScratchFolders folders;

        auto pattern = (std::filesystem::temp_directory_path() / (std::string (namePrefix) + "-XXXXXX")).string();
        if (mkdtemp (pattern.data()) == nullptr)
            fail ("cannot make a scratch folder");

        folders.paths.push_back (pattern);
        return pattern;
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
        const bool written = size == 0 || std::fwrite (data, 1, size, f) == size;
        if (std::fclose (f) != 0 || ! written)
            fail ("cannot write the input file");
    }

    void fail (const char* what)
    {
        std::fprintf (stderr, "fuzz check failed: %s\n", what);
        std::abort();
    }
}
