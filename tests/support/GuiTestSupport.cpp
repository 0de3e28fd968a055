/*
 * Implements the test helpers declared in the header: X display preparation, message-loop pumping,
 * direct and peer-routed mouse and key input, pixel probes on snapshots, and generated test
 * pictures. The direct mouse helpers share the global juce::ModifierKeys::currentModifiers with
 * the framework, setting it before each handler call so code that queries it sees the simulated
 * buttons. The peer helpers share one event clock, lastEventTime, which nextEventTime advances
 * strictly. ScopedQuickGesture switches that clock to 1 ms steps for the gesture helpers. The
 * pixel helpers all scan through forEachPixel, which clips the scanned area to the image first.
 */
#include "GuiTestSupport.h"

#include <dlfcn.h>

#include <memory>

namespace guitest
{
    // Interns the window-manager atoms on a connection opened once and kept open; later calls
    // intern the same names again, which creates nothing new.
    void prepareVirtualDisplay()
    {
        // Loaded at run time, as the framework loads it, so the tests need not link X11.
        auto* x11 = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
        // Without the library there is no X server to prepare, so the call quietly does nothing.
        if (x11 == nullptr)
            return;

        using OpenDisplay = void* (*) (const char*);
        using InternAtom = unsigned long (*) (void*, const char*, int);

        // The function-pointer types stand in for the Xlib prototypes, so Display* is passed as
        // void* and an atom as unsigned long.
        auto openDisplay = reinterpret_cast<OpenDisplay> (dlsym (x11, "XOpenDisplay"));
        auto internAtom = reinterpret_cast<InternAtom> (dlsym (x11, "XInternAtom"));

        if (openDisplay != nullptr && internAtom != nullptr)
        {
            // The connection stays open for the whole run: a virtual server resets, forgetting
            // its atoms, whenever its last client disconnects.
            static void* display = openDisplay (nullptr);

            // The last argument 0 passed to internAtom below asks the server to create each atom
            // when it does not exist yet, rather than only look it up.
            if (display != nullptr)
            {
                for (auto* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING",
                                    "WM_CHANGE_STATE", "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE",
                                    "_NET_WM_STATE_HIDDEN", "_NET_WM_WINDOW_TYPE_NORMAL" })
                    internAtom (display, name, 0);
            }
        }
    }

    // Blocks the calling thread in the framework's dispatch loop for the whole time, even when
    // nothing is pending.
    void pumpMessages (int milliseconds)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
    }

    bool pumpUntil (const std::function<bool()>& predicate, int timeoutMilliseconds)
    {
        // The deadline is taken once on the framework's millisecond counter, so the total wait
        // does not grow with the number of pumps.
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMilliseconds;

        while (! predicate())
        {
            // On timeout the predicate gets one last check, so a condition that came true during
            // the final 10 ms pump still counts as held.
            if (juce::Time::getMillisecondCounter() >= end)
                return predicate();

            pumpMessages (10);
        }

        return true;
    }

    // Outcome follows pumpUntil: false only when the delayed call has not run within the timeout.
    bool pumpPastDelay (int delayMilliseconds, int timeoutMilliseconds)
    {
        // shared: the call may still come after a wait that gave up
        auto ran = std::make_shared<bool> (false);
        // The lambda keeps its own share of the flag; if the wait times out and returns, a later
        // run still writes to live memory.
        juce::Timer::callAfterDelay (delayMilliseconds, [ran] { *ran = true; });
        return pumpUntil ([ran] { return *ran; }, timeoutMilliseconds);
    }

    //==============================================================================
    ScopedOnDesktop::ScopedOnDesktop (juce::Component& c, int windowStyleFlags)
        : component (&c)
    {
        // A zero width or height is raised to 1 and the other side kept, so 0x50 becomes 1x50 and
        // the peer is created with a usable size.
        if (c.getWidth() == 0 || c.getHeight() == 0)
            c.setSize (juce::jmax (1, c.getWidth()), juce::jmax (1, c.getHeight()));

        c.setVisible (true);
        c.addToDesktop (windowStyleFlags);
        pumpMessages (20);
    }

    ScopedOnDesktop::~ScopedOnDesktop()
    {
        // The SafePointer is null when the component was deleted while on the desktop; then there
        // is nothing to remove.
        if (component != nullptr && component->isOnDesktop())
            component->removeFromDesktop();
    }

    juce::ComponentPeer* ScopedOnDesktop::getPeer() const
    {
        return component != nullptr ? component->getPeer() : nullptr;
    }

    //==============================================================================
    namespace
    {
        juce::Time lastDownTime;
        juce::Point<float> lastDownPosition;
    }

    // Both the event time and the mouse-down time are stamped now, so these events never look like
    // a held press.
    juce::MouseEvent makeMouseEvent (juce::Component& component, juce::Point<float> position,
                                     juce::ModifierKeys modifiers, int numberOfClicks, bool wasDragged,
                                     juce::Point<float> mouseDownPosition)
    {
        // The default (-1, -1) means the press happened at the event's own position; only both
        // coordinates negative trigger this, so a real down position with one negative coordinate
        // is kept.
        if (mouseDownPosition.x < 0.0f && mouseDownPosition.y < 0.0f)
            mouseDownPosition = position;

        auto now = juce::Time::getCurrentTime();

        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, modifiers,
                                 juce::MouseInputSource::defaultPressure,
                                 juce::MouseInputSource::defaultOrientation,
                                 juce::MouseInputSource::defaultRotation,
                                 juce::MouseInputSource::defaultTiltX,
                                 juce::MouseInputSource::defaultTiltY,
                                 &component, &component, now, mouseDownPosition, now,
                                 numberOfClicks, wasDragged);
    }

    void pressMouse (juce::Component& component, juce::Point<float> position, juce::ModifierKeys modifiers)
    {
        // Set before calling the handler so that code inside mouseDown reading the global
        // modifiers sees the button held.
        juce::ModifierKeys::currentModifiers = modifiers;
        lastDownPosition = position;
        lastDownTime = juce::Time::getCurrentTime();
        component.mouseDown (makeMouseEvent (component, position, modifiers));
    }

    void dragMouse (juce::Component& component, juce::Point<float> from, juce::Point<float> to,
                    juce::ModifierKeys modifiers)
    {
        juce::ModifierKeys::currentModifiers = modifiers;
        component.mouseDrag (makeMouseEvent (component, to, modifiers, 1, true, from));
    }

    void releaseMouse (juce::Component& component, juce::Point<float> position, juce::ModifierKeys modifiers,
                       bool wasDragged, juce::Point<float> mouseDownPosition)
    {
        // The framework reports the released button in the modifiers of mouseUp.
        component.mouseUp (makeMouseEvent (component, position, modifiers, 1, wasDragged, mouseDownPosition));
        // Cleared only after mouseUp, so the handler still sees the button it releases.
        juce::ModifierKeys::currentModifiers = modifiers.withoutMouseButtons();
    }

    void clickMouse (juce::Component& component, juce::Point<float> position, juce::ModifierKeys modifiers)
    {
        // mouseDown may delete the component, as a click on a close button might; the release is
        // sent only while it still exists.
        juce::Component::SafePointer<juce::Component> safe (&component);
        pressMouse (component, position, modifiers);
        if (safe != nullptr)
            releaseMouse (component, position, modifiers);
    }

    void doubleClickMouse (juce::Component& component, juce::Point<float> position, juce::ModifierKeys modifiers)
    {
        juce::Component::SafePointer<juce::Component> safe (&component);
        clickMouse (component, position, modifiers);
        if (safe == nullptr) return;

        // The second press and release carry numberOfClicks 2, and mouseDoubleClick follows with
        // the buttons already cleared, each step checking that the component survived the one
        // before.
        juce::ModifierKeys::currentModifiers = modifiers;
        component.mouseDown (makeMouseEvent (component, position, modifiers, 2));
        if (safe == nullptr) return;
        component.mouseUp (makeMouseEvent (component, position, modifiers, 2));
        if (safe == nullptr) return;
        juce::ModifierKeys::currentModifiers = modifiers.withoutMouseButtons();
        component.mouseDoubleClick (makeMouseEvent (component, position, modifiers.withoutMouseButtons(), 2));
    }

    // Centre in local float coordinates, e.g. (50, 20) for a 100x40 component.
    juce::Point<float> centreOf (const juce::Component& component)
    {
        return component.getLocalBounds().toFloat().getCentre();
    }

    //==============================================================================
    namespace
    {
        juce::int64 lastEventTime = 0;
        int quickGestureDepth = 0;

        // Example: in a gesture with lastEventTime 1000, successive events get 1001 and 1002;
        // outside one, with the wall clock at 5000 and lastEventTime 5000, the next gets 5001.
        juce::int64 nextEventTime()
        {
            // Strictly increasing, so the framework never sees two events at one instant. Within
            // a quick gesture the events follow each other by 1 ms whatever the wall clock did
            // meanwhile; otherwise each event is stamped with the wall clock.
            lastEventTime = quickGestureDepth > 0 ? lastEventTime + 1
                                                  : juce::jmax (lastEventTime + 1, juce::Time::currentTimeMillis());
            return lastEventTime;
        }

        // Stamps the events sent during its lifetime as one quick gesture, starting at the wall
        // clock (nested gestures continue the outer one).
        struct ScopedQuickGesture
        {
            ScopedQuickGesture()
            {
                // Only the outermost gesture resets the clock: with the wall clock at 2000 and
                // lastEventTime 1500 it becomes 1999, so the first event is stamped 2000, never
                // earlier than a previous event.
                if (quickGestureDepth++ == 0)
                    lastEventTime = juce::jmax (lastEventTime, juce::Time::currentTimeMillis() - 1);
            }

            ~ScopedQuickGesture() { --quickGestureDepth; }

            JUCE_DECLARE_NON_COPYABLE (ScopedQuickGesture)
        };

        void sendToPeer (juce::Component& component, juce::Point<float> position, juce::ModifierKeys mods)
        {
            auto* peer = component.getPeer();
            jassert (peer != nullptr); // the component must be on the desktop

            if (peer == nullptr)
                return;

            // The peer takes positions relative to its own top-level component, so the local point
            // is converted through the component hierarchy.
            const auto inPeer = peer->getComponent().getLocalPoint (&component, position);
            // Also set globally, as for the direct helpers, so handlers reading the current
            // modifiers agree with the event.
            juce::ModifierKeys::currentModifiers = mods;
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, inPeer, mods,
                                    juce::MouseInputSource::defaultPressure,
                                    juce::MouseInputSource::defaultOrientation, nextEventTime());
        }
    }

    void peerMove (juce::Component& component, juce::Point<float> position)
    {
        sendToPeer (component, position, juce::ModifierKeys::currentModifiers.withoutMouseButtons());
    }

    void peerPress (juce::Component& component, juce::Point<float> position, juce::ModifierKeys modifiers,
                    juce::ModifierKeys::Flags button)
    {
        // a press is always preceded by the pointer arriving there
        sendToPeer (component, position, modifiers.withoutMouseButtons());
        // The peer detects press and release from changes of the button flags between successive
        // events, so this second event, identical but for the button, is the press.
        sendToPeer (component, position, modifiers.withFlags (button));
    }

    void peerDrag (juce::Component& component, juce::Point<float> position, juce::ModifierKeys modifiers,
                   juce::ModifierKeys::Flags button)
    {
        // The button stays in the modifiers so the peer treats the move as a drag of the held
        // button.
        sendToPeer (component, position, modifiers.withFlags (button));
    }

    void peerRelease (juce::Component& component, juce::Point<float> position, juce::ModifierKeys modifiers)
    {
        // No button flags: compared with the previous event's held button, the peer reads this as
        // the release.
        sendToPeer (component, position, modifiers.withoutMouseButtons());
    }

    void peerClick (juce::Component& component, juce::Point<float> position, juce::ModifierKeys modifiers,
                    juce::ModifierKeys::Flags button)
    {
        // The gesture scope keeps press and release 1 ms apart in event time, whatever the test
        // thread's delays.
        const ScopedQuickGesture quick;
        juce::Component::SafePointer<juce::Component> safe (&component);
        peerPress (component, position, modifiers, button);
        if (safe != nullptr)
            peerRelease (component, position, modifiers);
    }

    void peerDoubleClick (juce::Component& component, juce::Point<float> position, juce::ModifierKeys modifiers)
    {
        // The outer scope makes both inner clicks one continuous 1 ms sequence, so the second
        // press lands within the double-click interval.
        const ScopedQuickGesture quick;
        juce::Component::SafePointer<juce::Component> safe (&component);
        peerClick (component, position, modifiers);
        if (safe != nullptr)
            peerClick (component, position, modifiers);
    }

    void peerDragPath (juce::Component& component, juce::Point<float> from, juce::Point<float> to,
                       int steps, juce::ModifierKeys modifiers)
    {
        const ScopedQuickGesture quick;
        juce::Component::SafePointer<juce::Component> safe (&component);
        peerPress (component, from, modifiers);
        // Steps below 1 become 1, so the drag still reaches the end point. With from (0,0), to
        // (80,0) and 8 steps, the drags go to 10, 20, … 80, the last exactly at the end.
        steps = juce::jmax (1, steps);

        for (int i = 1; i <= steps && safe != nullptr; ++i)
            peerDrag (component, from + (to - from) * ((float) i / (float) steps), modifiers);

        if (safe != nullptr)
            peerRelease (component, to, modifiers);
    }

    void peerWheel (juce::Component& component, juce::Point<float> position, float deltaX, float deltaY)
    {
        auto* peer = component.getPeer();
        jassert (peer != nullptr);
        if (peer == nullptr)
            return;

        // Fields in order: deltaX, deltaY, not reversed, not smooth, not inertial.
        juce::MouseWheelDetails wheel { deltaX, deltaY, false, false, false };
        peer->handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse,
                                peer->getComponent().getLocalPoint (&component, position),
                                nextEventTime(), wheel);
    }

    //==============================================================================
    bool sendKey (juce::Component& component, const juce::KeyPress& key)
    {
        return component.keyPressed (key);
    }

    bool peerKey (juce::Component& component, const juce::KeyPress& key)
    {
        auto* peer = component.getPeer();
        jassert (peer != nullptr);
        if (peer == nullptr)
            return false;

        // Focus first, because the peer hands the key to the component that has keyboard focus,
        // not to the one passed here.
        component.grabKeyboardFocus();
        return peer->handleKeyPress (key);
    }

    //==============================================================================
    juce::Image snapshot (juce::Component& component)
    {
        return snapshot (component, component.getLocalBounds());
    }

    juce::Image snapshot (juce::Component& component, juce::Rectangle<int> area)
    {
        // Clipped to the component's bounds at scale 1, then converted to ARGB so every pixel read
        // returns alpha and colour in one format.
        return component.createComponentSnapshot (area, true, 1.0f).convertedToFormat (juce::Image::ARGB);
    }

    juce::Colour pixelAt (juce::Component& component, int x, int y)
    {
        // A one-pixel snapshot at (x, y), so the image's pixel (0, 0) is the component's pixel
        // there.
        auto image = snapshot (component, { x, y, 1, 1 });
        return image.getPixelAt (0, 0);
    }

    bool coloursClose (juce::Colour a, juce::Colour b, int tolerance)
    {
        // Example: a = ff102030, b = ff122e31 differ by at most 2 per channel, which passes the
        // default tolerance 2.
        return std::abs ((int) a.getAlpha() - (int) b.getAlpha()) <= tolerance
            && std::abs ((int) a.getRed() - (int) b.getRed()) <= tolerance
            && std::abs ((int) a.getGreen() - (int) b.getGreen()) <= tolerance
            && std::abs ((int) a.getBlue() - (int) b.getBlue()) <= tolerance;
    }

    namespace
    {
        template <typename Fn>
        void forEachPixel (const juce::Image& image, juce::Rectangle<int> area, Fn&& fn)
        {
            // An empty area means the whole image; any other is clipped to it, so (-5, -5, 10, 10)
            // on a 100x100 image scans only (0, 0, 5, 5).
            area = area.isEmpty() ? image.getBounds() : area.getIntersection (image.getBounds());
            const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);

            for (int y = area.getY(); y < area.getBottom(); ++y)
                for (int x = area.getX(); x < area.getRight(); ++x)
                    fn (x, y, data.getPixelColour (x, y));
        }
    }

    int countPixelsDifferentFrom (const juce::Image& image, juce::Colour colour, juce::Rectangle<int> area, int tolerance)
    {
        int count = 0;
        // Counts the complement of countPixelsCloseTo, so over the same area and tolerance the two
        // add up to the area's pixel count.
        forEachPixel (image, area, [&] (int, int, juce::Colour c) { if (! coloursClose (c, colour, tolerance)) ++count; });
        return count;
    }

    int countPixelsCloseTo (const juce::Image& image, juce::Colour colour, juce::Rectangle<int> area, int tolerance)
    {
        int count = 0;
        forEachPixel (image, area, [&] (int, int, juce::Colour c) { if (coloursClose (c, colour, tolerance)) ++count; });
        return count;
    }

    juce::Rectangle<int> boundsOfPixelsDifferentFrom (const juce::Image& image, juce::Colour background, int tolerance)
    {
        // The any flag marks whether a differing pixel has been found; the first one seeds the
        // box, and each later one widens it by union.
        juce::Rectangle<int> found;
        bool any = false;

        forEachPixel (image, {}, [&] (int x, int y, juce::Colour c)
        {
            if (coloursClose (c, background, tolerance))
                return;

            const juce::Rectangle<int> pixel (x, y, 1, 1);
            // Example: differing pixels at (3, 4) and (7, 2) give the box (3, 2, 5, 3).
            found = any ? found.getUnion (pixel) : pixel;
            any = true;
        });

        return found;
    }

    bool savePng (const juce::Image& image, const juce::File& file)
    {
        // juce::FileOutputStream appends to an existing file, so it is deleted first to get a
        // fresh PNG rather than one written after the old bytes.
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat png;
        return out.openedOk() && png.writeImageToStream (image, out);
    }

    //==============================================================================
    juce::Colour frameColour (int frame)
    {
        static const juce::uint32 table[] = { 0xffff0000, 0xff00ff00, 0xff0000ff, 0xffffff00, 0xffff00ff,
                                              0xff00ffff, 0xff800000, 0xff008000, 0xff000080, 0xff808000,
                                              0xff800080, 0xff008080, 0xffff8000, 0xff80ff00, 0xff0080ff,
                                              0xffff0080 };
        constexpr int size = (int) (sizeof (table) / sizeof (table[0]));
        // The double modulo maps negative frames into the table too: with 16 entries, frame -1
        // gives (-1 + 16) % 16 = 15, and frame 17 gives 1.
        return juce::Colour (table[((frame % size) + size) % size]);
    }

    juce::Image makePictureStrip (int frames, int frameWidth, int frameHeight, bool vertical,
                                  const std::vector<juce::Colour>& colours)
    {
        // At least one frame, so the image never gets a zero dimension from frames; frame sizes
        // are used as given.
        frames = juce::jmax (1, frames);
        juce::Image strip (juce::Image::ARGB, vertical ? frameWidth : frameWidth * frames,
                           vertical ? frameHeight * frames : frameHeight, true);
        juce::Graphics g (strip);

        for (int i = 0; i < frames; ++i)
        {
            // Given colours cover the first frames and frameColour the rest: 3 frames with one
            // colour give that colour, then frameColour(1) and frameColour(2).
            g.setColour (i < (int) colours.size() ? colours[(size_t) i] : frameColour (i));
            g.fillRect (vertical ? juce::Rectangle<int> (0, i * frameHeight, frameWidth, frameHeight)
                                 : juce::Rectangle<int> (i * frameWidth, 0, frameWidth, frameHeight));
        }

        return strip;
    }

    juce::Image makeSolidPicture (int width, int height, juce::Colour colour)
    {
        // Sides below 1 become 1, so the picture always has at least one pixel to fill.
        juce::Image picture (juce::Image::ARGB, juce::jmax (1, width), juce::jmax (1, height), true);
        picture.clear (picture.getBounds(), colour);
        return picture;
    }

    juce::MemoryBlock encodePng (const juce::Image& image)
    {
        juce::MemoryOutputStream out;
        juce::PNGImageFormat png;
        png.writeImageToStream (image, out);
        return out.getMemoryBlock();
    }

    //==============================================================================
    void ignoreXErrors()
    {
        // The static lambda runs once per process; repeated calls only read the stored result, so
        // the handler is installed once.
        static const bool installed = []
        {
            auto* x11 = dlopen ("libX11.so.6", RTLD_LAZY);
            if (x11 == nullptr)
                return false;

            using Handler = int (*) (void*, void*);
            using SetHandler = Handler (*) (Handler);
            auto* setHandler = reinterpret_cast<SetHandler> (dlsym (x11, "XSetErrorHandler"));
            if (setHandler == nullptr)
                return false;

            // A capture-less lambda converts to the plain function pointer Xlib expects; returning
            // 0 lets Xlib carry on after each error instead of ending the process.
            setHandler ([] (void*, void*) { return 0; });
            return true;
        }();
        (void) installed;
    }
}
