#pragma once

#include <functional>

namespace ZelStandalone
{
    // The exit status of an application whose display went away, as Xlib's own ending gives.
    inline constexpr int displayLostExitStatus = 1;

    // When the connection to the X display breaks (the server ended or dropped us), Xlib calls
    // its IO error handler on the thread whose X call found the connection broken and then ends
    // the process, so nothing a quit stores would be stored. This handler, which takes the place
    // of the framework's, first calls `saveSession` on that thread, once, and then ends the
    // process with displayLostExitStatus without another X call and without running any
    // destructor: the other threads, the audio thread among them, run on until then.
    //
    // `saveSession` must not use X. Should it do so all the same, or a second thread find the
    // connection broken meanwhile, that call ends the process (the second thread waits a while
    // for the first to finish saving). Install from the message thread once the framework has
    // opened its display (it installs its own handler then); an empty function still ends the
    // process at once, saving nothing.
    void SaveSessionWhenTheDisplayIsLost (std::function<void()> saveSession);
}
