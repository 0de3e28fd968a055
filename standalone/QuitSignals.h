#pragma once

#include <functional>

namespace ZelStandalone
{
    // On this platform the framework never turns a system quit into a quit request: a desktop
    // logout or `kill` sends SIGTERM or SIGHUP and would end the process without saving. The
    // handlers only write a byte to a pipe; the message loop reads it and calls `onQuitRequest`
    // on the message thread. Call once, from the message thread, with the message loop set up.
    void RouteQuitSignalsToMessageThread (std::function<void()> onQuitRequest);
}
