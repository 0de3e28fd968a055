/*
 * Checks before start-up that DISPLAY is set and that Xlib can open it, returning either an empty
 * string or the reason.
 */
#include "DisplayCheck.h"

#include <X11/Xlib.h>

#include <cstdlib>

std::string whyNoDisplay()
{
    const char* name = std::getenv ("DISPLAY");
    if (name == nullptr || *name == '\0')
        return "no graphical display: the DISPLAY variable is not set";

    Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return std::string ("cannot open the graphical display \"") + name + "\"";

    XCloseDisplay (display);
    return {};
}
