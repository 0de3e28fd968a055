#pragma once

// A throw-away HOME for a benchmark run, so that options, programs and settings start as on a
// first start and the user's own are never touched. Given the published data file, it places it
// in the data folder, as after the installer ran, by a symbolic link (the file is 180 MB). Not a
// hard link or a copy: either gives the file a change time of now, and the engine reads a file
// changed within the last second again at every rebuild, which a user's start never does. HOME
// points at the folder from construction on, for this process and the children it starts; the
// folder goes with the object.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace bench
{
    class BenchHome
    {
    public:
        explicit BenchHome (const std::string& publishedDataFile = {})
        {
            auto pattern = (std::filesystem::temp_directory_path() / "tamber-bench-XXXXXX").string();
            path = mkdtemp (pattern.data());
            setenv ("HOME", path.c_str(), 1);

            if (publishedDataFile.empty())
                return;

            const auto data = path + "/.config/Corvane/Tamber";
            std::filesystem::create_directories (data);
            std::error_code error;
            std::filesystem::create_symlink (std::filesystem::absolute (publishedDataFile), data + "/Cymbals.bin", error);
            withData = ! error && std::filesystem::exists (data + "/Cymbals.bin");
        }

        ~BenchHome()
        {
            std::error_code ignored;
            std::filesystem::remove_all (path, ignored);
        }

        BenchHome (const BenchHome&) = delete;
        BenchHome& operator= (const BenchHome&) = delete;

        std::string path;
        bool withData = false;
    };
}
