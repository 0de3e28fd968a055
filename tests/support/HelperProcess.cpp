/*
 * Re-runs one test of the running test binary in a forked child and reports how it ended. Start
 * builds argv and the environment (the parent's variables, then the options' ones) before forking,
 * may switch the child to another user, and execs the binary that /proc/self/exe points to. Wait
 * turns the child's end into one exit code, and Variable reads what a child was given.
 */
#include "HelperProcess.h"

#include <cstdlib>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace helperprocess
{
    pid_t Start (const std::string& fullTestName, const Options& options)
    {
        // Everything the child needs is made before the fork: between fork and exec a child of
        // a threaded process may only make async-signal-safe calls.
        std::vector<std::string> arguments { "/proc/self/exe", "--gtest_also_run_disabled_tests",
                                             "--gtest_filter=" + fullTestName };
        std::vector<std::string> variables;
        for (char** e = environ; *e != nullptr; ++e)
            variables.emplace_back (*e);
        for (const auto& v : options.environment)
            variables.push_back (v.first + "=" + v.second);

        std::vector<char*> argv, envp;
        for (auto& a : arguments)
            argv.push_back (a.data());
        argv.push_back (nullptr);
        for (auto& v : variables)
            envp.push_back (v.data());
        envp.push_back (nullptr);

        // readlink writes no terminating zero, so one byte is kept free for the zero set below.
        char executable[4096];
        const ssize_t length = readlink ("/proc/self/exe", executable, sizeof (executable) - 1);
        if (length <= 0)
            return -1;
        executable[length] = 0;

        const pid_t child = fork();
        if (child != 0)
            return child;

        if (options.uid != (uid_t) -1)
        {
            // The order matters: once setuid drops root, setgroups and setgid would fail.
            if (setgroups (0, nullptr) != 0 || setgid (options.gid) != 0 || setuid (options.uid) != 0)
                _exit (cannotStart);
        }

        execve (executable, argv.data(), envp.data());
        _exit (cannotStart);
    }

    int Wait (pid_t child)
    {
        int status = 0;
        if (child <= 0 || waitpid (child, &status, 0) != child)
            return cannotStart;
        if (WIFEXITED (status))
            return WEXITSTATUS (status);
        // A child killed by signal 9, for example, gives 137.
        return WIFSIGNALED (status) ? 128 + WTERMSIG (status) : cannotStart;
    }

    const char* Variable (const char* name)
    {
        return std::getenv (name);
    }
}
