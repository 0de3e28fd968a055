// tamber-screen-pixel X Y [X Y ...]: prints the colour of each screen pixel of $DISPLAY as
// rrggbb, one line a pixel, as the screen shows it now (every window drawn over the root).
// Exit status 1 with a message when the display or a pixel cannot be read, 2 on bad arguments.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>

namespace
{
    bool readCoordinate (const char* text, int& value)
    {
        char* end = nullptr;
        const long parsed = std::strtol (text, &end, 10);
        if (end == text || *end != '\0' || parsed < 0 || parsed > 1 << 16)
            return false;
        value = (int) parsed;
        return true;
    }
}

int main (int argc, char** argv)
{
    if (argc < 3 || (argc - 1) % 2 != 0)
    {
        std::fprintf (stderr, "usage: tamber-screen-pixel X Y [X Y ...]\n");
        return 2;
    }

    Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
    {
        std::fprintf (stderr, "tamber-screen-pixel: cannot open the display\n");
        return 1;
    }

    const Window root = DefaultRootWindow (display);
    const int width = DisplayWidth (display, DefaultScreen (display));
    const int height = DisplayHeight (display, DefaultScreen (display));
    int status = 0;

    for (int i = 1; i + 1 < argc; i += 2)
    {
        int x = 0, y = 0;
        if (! readCoordinate (argv[i], x) || ! readCoordinate (argv[i + 1], y))
        {
            std::fprintf (stderr, "tamber-screen-pixel: not a position: %s %s\n", argv[i], argv[i + 1]);
            status = 2;
            break;
        }
        if (x >= width || y >= height)
        {
            std::fprintf (stderr, "tamber-screen-pixel: %d,%d lies off the %dx%d screen\n", x, y, width, height);
            status = 1;
            break;
        }

        XImage* image = XGetImage (display, root, x, y, 1, 1, AllPlanes, ZPixmap);
        if (image == nullptr)
        {
            std::fprintf (stderr, "tamber-screen-pixel: cannot read the pixel at %d,%d\n", x, y);
            status = 1;
            break;
        }

        // The default visual's masks give each channel's bits (8 bits each on a 24-bit screen).
        const unsigned long pixel = XGetPixel (image, 0, 0);
        auto channel = [&] (unsigned long mask) {
            int shift = 0;
            while (mask != 0 && (mask & 1) == 0) { mask >>= 1; ++shift; }
            const unsigned long value = (pixel >> shift) & mask;
            return mask == 0 ? 0u : (unsigned) (value * 255 / mask);
        };
        std::printf ("%02x%02x%02x\n", channel (image->red_mask), channel (image->green_mask), channel (image->blue_mask));
        XDestroyImage (image);
    }

    XCloseDisplay (display);
    return status;
}
