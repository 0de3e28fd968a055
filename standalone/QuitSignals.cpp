/*
 * SIGTERM and SIGHUP become a call on the message thread through a pipe. The signal handler only
 * writes one byte. The message loop watches the read end, empties the pipe and runs the callback.
 * A later call finds the pipe already open and returns, and so does a failed pipe().
 */
#include "QuitSignals.h"

#include <juce_events/juce_events.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace ZelStandalone
{
    namespace
    {
        // Stays open for the life of the process: a signal arriving during shutdown must still
        // find a valid descriptor, never one reused for something else.
        int quitPipe[2] = { -1, -1 };

        extern "C" void writeQuitByte (int)
        {
            // write can change errno, which the interrupted code may be about to read.
            const int savedErrno = errno;
            const char byte = 'q';
            [[maybe_unused]] const auto written = ::write (quitPipe[1], &byte, 1);
            errno = savedErrno;
        }
    }

    void RouteQuitSignalsToMessageThread (std::function<void()> onQuitRequest)
    {
        if (quitPipe[0] >= 0 || ::pipe (quitPipe) != 0)
            return;

        for (int fd : quitPipe)
        {
            ::fcntl (fd, F_SETFL, ::fcntl (fd, F_GETFL) | O_NONBLOCK);
            ::fcntl (fd, F_SETFD, FD_CLOEXEC);
        }

        juce::LinuxEventLoop::registerFdCallback (quitPipe[0], [onQuitRequest] (int fd)
        {
            char drained[64];
            while (::read (fd, drained, sizeof (drained)) > 0) {}
            onQuitRequest();
        });

        struct sigaction action {};
        action.sa_handler = writeQuitByte;
        sigemptyset (&action.sa_mask);
        action.sa_flags = SA_RESTART;
        ::sigaction (SIGTERM, &action, nullptr);
        ::sigaction (SIGHUP, &action, nullptr);
    }
}
