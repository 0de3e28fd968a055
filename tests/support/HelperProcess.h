#pragma once

#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

// Runs one test of this test executable again in a child process, for what one process cannot
// show: two instances working on one folder, or a user other than the one running the tests.
// The helper tests are named DISABLED_..., so an ordinary run skips them; the child runs only
// the named one, with the given variables added to its environment.
namespace helperprocess
{
    struct Options
    {
        std::vector<std::pair<std::string, std::string>> environment;
        uid_t uid = (uid_t) -1; // run as this user (and its group) when set; needs root
        gid_t gid = (gid_t) -1;
    };

    // The exit status a child gives when it could not start the helper at all.
    constexpr int cannotStart = 126;

    // Starts the helper; returns its process id, or -1.
    pid_t Start (const std::string& fullTestName, const Options& options);

    // Waits for it; returns its exit status, or 128 + the signal that ended it.
    int Wait (pid_t child);

    // The value of a helper's variable, or nullptr when the test runs as an ordinary test.
    const char* Variable (const char* name);
}
