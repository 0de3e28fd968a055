/*
 * Opens an X display once, keeps it open, and interns the window-manager atoms on it.
 */
#include "WindowProtocolAtoms.h"

#include <X11/Xlib.h>

#include <initializer_list>

namespace ZelStandalone
{
    bool MakeWindowProtocolAtoms()
    {
        // Static, so the connection is never closed and a later call returns true at once.
        static Display* keptOpen = nullptr;
        if (keptOpen != nullptr)
            return true;

        keptOpen = XOpenDisplay (nullptr);
        if (keptOpen == nullptr)
            return false;

        for (const char* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING",
                                  "WM_CHANGE_STATE", "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE",
                                  "_NET_WM_STATE_HIDDEN" })
            XInternAtom (keptOpen, name, False);

        // Waits until the server has created the atoms.
        XSync (keptOpen, False);
        return true;
    }
}
