/*
 * Gives tests throw-away HOME folders: one per process from the test main and, through
 * TempHomeTest, a fresh one per test that TearDown removes before restoring the previous HOME.
 */
#include "TempHome.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace testhome
{
    std::string pointHomeAtNewFolder()
    {
        auto pattern = (std::filesystem::temp_directory_path() / "tamber-test-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in the string's own buffer, so pattern then holds the
        // folder's real name.
        if (mkdtemp (pattern.data()) == nullptr)
            throw std::runtime_error ("cannot create a temporary HOME");
        setenv ("HOME", pattern.c_str(), 1);
        return pattern;
    }

    void removeFolder (const std::string& path)
    {
        std::error_code ignored;
        std::filesystem::remove_all (path, ignored);
    }
}

void TempHomeTest::SetUp()
{
    if (const char* h = std::getenv ("HOME"))
        previousHome = h;
    home = testhome::pointHomeAtNewFolder();
}

void TempHomeTest::TearDown()
{
    testhome::removeFolder (home);
    setenv ("HOME", previousHome.c_str(), 1);
}

std::string TempHomeTest::dataFolder() const
{
    return home + "/.config/Corvane/Tamber/";
}
