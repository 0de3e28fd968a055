#pragma once

#include <csignal>

// The standalone application's crash log: on a fatal signal the process writes "CrashLog.txt"
// (time, operating system, the crashing thread's stack) into the user's data folder and kills
// itself. Plug-in hosts keep their own handling, so only the application installs it.

// The signal handler. Runs inside a fatal signal; never returns.
void handleCrash (int signalNumber);

namespace Tamber
{
    // The signals that are logged, in the order they are installed.
    inline constexpr int crashSignals[] = { SIGFPE, SIGILL, SIGSEGV, SIGBUS, SIGABRT, SIGSYS };

    // Routes every crash signal to handleCrash, without restarting interrupted system calls.
    // Everything the handler needs is prepared here, since inside a fatal signal nothing may
    // allocate, lock or load a library. Also gives the calling thread an alternate signal
    // stack, so that a stack overflow on that thread is still logged.
    // Call from the message thread; calling again prepares the paths afresh.
    void InstallCrashHandler();
}
