#pragma once

#include <gtest/gtest.h>
#include <string>

// The framework keeps user data under $HOME/.config. Tests never touch the developer's real
// folder: the test main points HOME at a throw-away folder for the whole process, and this
// fixture gives each test a fresh, empty one of its own.
namespace testhome
{
    // Makes a new empty folder under the system's temp folder and points HOME at it.
    std::string pointHomeAtNewFolder();

    // Removes a folder made by pointHomeAtNewFolder, with everything in it.
    void removeFolder (const std::string& path);
}

class TempHomeTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // The per-user data folder of the instrument under this test's HOME.
    std::string dataFolder() const;

    std::string home;

private:
    std::string previousHome;
};
