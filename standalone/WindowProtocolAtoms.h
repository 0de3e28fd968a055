#pragma once

namespace ZelStandalone
{
    // The framework announces the window-manager protocols of its windows (the close request
    // above all) only through atoms that already exist on the display. On a display where no
    // window manager has made them yet, the window announces no close protocol at all (and Xlib
    // rejects the empty atom), so a manager started later cannot close it. Making the atoms
    // before the first window is created fixes both; a connection is kept open for the life of
    // the process so that the display never resets and drops them. Call before the framework's
    // first window; does nothing the second time. Returns whether the display is open (false
    // when none can be opened).
    bool MakeWindowProtocolAtoms();
}
