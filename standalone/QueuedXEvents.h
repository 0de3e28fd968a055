#pragma once

namespace ZelStandalone
{
    // Hands the framework every X event that Xlib has read but nobody has dispatched.
    //
    // The framework reads input from its display connection only when the connection's socket
    // has data. Xlib, however, reads that socket whenever it waits for a reply or looks for one
    // kind of event (a repaint looks for its shared-memory completion that way), and keeps every
    // other event it finds in a queue of its own. The socket is then empty, and a click or a key
    // that came in meanwhile waits, unhandled, until the next event arrives: for a user who
    // clicked and waits, for ever.
    //
    // While started, every X call of the process that may have read the socket (every request,
    // and the framework's look for one kind of event) arranges for a check on the message thread
    // once the work in hand is done; when Xlib's queue holds events then, the framework's own
    // input handler takes them. A burst of calls costs one message: at rest, where the framework
    // asks where the pointer is a few times a second, a few messages a second. Start and stop on
    // the message thread, while the framework's display is open.
    void StartDispatchingQueuedXEvents();
    void StopDispatchingQueuedXEvents();
}
