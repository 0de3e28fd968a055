#include "DisplayLoss.h"

#include <X11/Xlib.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <unistd.h>

namespace ZelStandalone
{
    namespace
    {
        std::function<void()> sessionSaver;
        std::atomic<bool> saving { false };
        thread_local bool savingOnThisThread = false;

        [[noreturn]] void endProcess()
        {
            std::fflush (nullptr);
            ::_exit (displayLostExitStatus);
        }

        int saveAndEnd (Display*)
        {
            // An X call made by the save itself: the connection stays broken, so end with what
            // has been stored so far.
            if (savingOnThisThread)
                endProcess();

            // Another thread is saving and ends the process when done; give it time, but do not
            // hang should it never get there.
            if (saving.exchange (true))
            {
                std::this_thread::sleep_for (std::chrono::seconds (30));
                endProcess();
            }

            savingOnThisThread = true;
            std::fputs ("Tamber: the connection to the display was lost; saving the settings and ending.\n", stderr);
            if (sessionSaver)
            {
                // No exception may unwind through Xlib's frames.
                try { sessionSaver(); }
                catch (...) {}
            }
            endProcess();
        }
    }

    void SaveSessionWhenTheDisplayIsLost (std::function<void()> saveSession)
    {
        sessionSaver = std::move (saveSession);
        XSetIOErrorHandler (saveAndEnd);
    }
}
