#pragma once

// A throw-away HOME for a benchmark run, so that options, programs and settings start as on a
// first start and the user's own are never touched. Given the published data file, it places it
// in the data folder, as after the installer ran: linked where the build and the temporary folder
// share a disk (the file is 180 MB), copied otherwise. HOME points at it from construction on,
// for this process and the children it starts; the folder goes with the object.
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
            std::filesystem::create_hard_link (publishedDataFile, data + "/Cymbals.bin", error);
            if (error)
            {
                error.clear();
                std::filesystem::copy_file (publishedDataFile, data + "/Cymbals.bin", error);
            }
            withData = ! error;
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
