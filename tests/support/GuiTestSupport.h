#pragma once

// Helpers for tests that drive real components under a (virtual) display: pumping the message
// loop, simulated mouse and key input, pixel probes on snapshots and generated pictures.
//
// Two ways to send mouse input:
// - the direct helpers (pressMouse, dragMouse, ...) build a juce::MouseEvent and call the
//   component's handler; no other component sees the event, no modal state applies;
// - the peer helpers (peerPress, peerClick, ...) inject the event into the window's peer, so the
//   framework dispatches it as real input: hit testing, mouse listeners, modal blocking, clicks
//   outside a popup, double-click counting. The component must be on the desktop (or inside a
//   component that is).
//   The framework reads a gesture's timing from the events' times: a release more than 300 ms
//   after its press counts as a drag, a second press more than 400 ms after the first as no
//   double click. The helpers that send a whole gesture at once (peerClick, peerDoubleClick,
//   peerDragPath) stamp its events 1 ms apart, so a stall of the test thread between them
//   cannot turn a click into a drag; the single-event helpers stamp the wall clock, for tests
//   that hold a press on purpose.
//
// Coordinates are always local to the component passed in.

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace guitest
{
    //==============================================================================
    // Display

    // Prepares a bare X server (Xvfb, no window manager) for the framework's windows; call once
    // before the framework starts. Such a server lacks the window-manager atoms (WM_STATE,
    // _NET_WM_WINDOW_TYPE, ...) that the framework looks up without creating; it then sends X
    // requests with atom 0 when a window is placed, and Xlib ends the process. Creating the atoms
    // first avoids that; on a desktop with a window manager they exist already.
    void prepareVirtualDisplay();

    //==============================================================================
    // Message loop

    // Runs the message loop for the given time, delivering timers, async updates and repaints.
    void pumpMessages (int milliseconds);

    // The default limit of the waits below. It only ends a hang: on a loaded machine or under
    // a sanitizer a timer or a delayed call due in milliseconds may come seconds later.
    constexpr int hangLimitMilliseconds = 10000;

    // Pumps until the predicate holds or the time is up; true when it held.
    bool pumpUntil (const std::function<bool()>& predicate, int timeoutMilliseconds = hangLimitMilliseconds);

    // Pumps until a delayed call of the given delay, started now, has run; true when it did
    // within the limit. The framework runs timers in the order they fall due, the earlier
    // started first when two fall due together, so every timer expiry and delayed call that
    // was due within that delay has run by then too, however late the machine runs them.
    // For checking that something pending did (or did not) happen, instead of a fixed pump.
    bool pumpPastDelay (int delayMilliseconds, int timeoutMilliseconds = hangLimitMilliseconds);

    //==============================================================================
    // Putting components on the desktop

    // Puts a component on the desktop as a visible top-level window for the lifetime of this
    // object and takes it off again on destruction (the component itself is not deleted).
    class ScopedOnDesktop
    {
    public:
        explicit ScopedOnDesktop (juce::Component& component, int windowStyleFlags = 0);
        ~ScopedOnDesktop();

        juce::ComponentPeer* getPeer() const;

    private:
        juce::Component::SafePointer<juce::Component> component;
        JUCE_DECLARE_NON_COPYABLE (ScopedOnDesktop)
    };

    //==============================================================================
    // Direct mouse events (handler called on the component itself)

    // A mouse event at a local position of the component. The modifiers should carry the button
    // (juce::ModifierKeys::leftButtonModifier etc.) for presses and drags.
    juce::MouseEvent makeMouseEvent (juce::Component& component, juce::Point<float> position,
                                     juce::ModifierKeys modifiers = juce::ModifierKeys::leftButtonModifier,
                                     int numberOfClicks = 1, bool wasDragged = false,
                                     juce::Point<float> mouseDownPosition = { -1.0f, -1.0f });

    void pressMouse (juce::Component& component, juce::Point<float> position,
                     juce::ModifierKeys modifiers = juce::ModifierKeys::leftButtonModifier);
    void dragMouse (juce::Component& component, juce::Point<float> from, juce::Point<float> to,
                    juce::ModifierKeys modifiers = juce::ModifierKeys::leftButtonModifier);
    void releaseMouse (juce::Component& component, juce::Point<float> position,
                       juce::ModifierKeys modifiers = juce::ModifierKeys::leftButtonModifier,
                       bool wasDragged = false, juce::Point<float> mouseDownPosition = { -1.0f, -1.0f });
    // press then release at the same place
    void clickMouse (juce::Component& component, juce::Point<float> position,
                     juce::ModifierKeys modifiers = juce::ModifierKeys::leftButtonModifier);
    // press, release, press (2 clicks), release, then mouseDoubleClick
    void doubleClickMouse (juce::Component& component, juce::Point<float> position,
                           juce::ModifierKeys modifiers = juce::ModifierKeys::leftButtonModifier);

    // Centre of a component's local bounds, as the mouse helpers take it.
    juce::Point<float> centreOf (const juce::Component& component);

    //==============================================================================
    // Mouse events through the peer (real dispatch)

    // The buttons are given without the button flag; it is added for press and drag.
    void peerMove (juce::Component& component, juce::Point<float> position);
    void peerPress (juce::Component& component, juce::Point<float> position,
                    juce::ModifierKeys modifiers = {},
                    juce::ModifierKeys::Flags button = juce::ModifierKeys::leftButtonModifier);
    void peerDrag (juce::Component& component, juce::Point<float> position,
                   juce::ModifierKeys modifiers = {},
                   juce::ModifierKeys::Flags button = juce::ModifierKeys::leftButtonModifier);
    void peerRelease (juce::Component& component, juce::Point<float> position,
                      juce::ModifierKeys modifiers = {});
    void peerClick (juce::Component& component, juce::Point<float> position,
                    juce::ModifierKeys modifiers = {},
                    juce::ModifierKeys::Flags button = juce::ModifierKeys::leftButtonModifier);
    // two clicks in quick succession at one place: the framework counts the second as a double click
    void peerDoubleClick (juce::Component& component, juce::Point<float> position,
                          juce::ModifierKeys modifiers = {});
    // a press, a drag through the given steps and a release, all through the peer
    void peerDragPath (juce::Component& component, juce::Point<float> from, juce::Point<float> to,
                       int steps = 8, juce::ModifierKeys modifiers = {});
    void peerWheel (juce::Component& component, juce::Point<float> position, float deltaX, float deltaY);

    //==============================================================================
    // Keys

    // Calls the component's own keyPressed (key listeners are not reached); true when consumed.
    bool sendKey (juce::Component& component, const juce::KeyPress& key);
    // Gives the component keyboard focus and sends the key through its peer (real dispatch,
    // including key listeners of parents and the modal component).
    bool peerKey (juce::Component& component, const juce::KeyPress& key);

    //==============================================================================
    // Pixels

    // The component as it paints itself (children included), at scale 1.
    juce::Image snapshot (juce::Component& component);
    juce::Image snapshot (juce::Component& component, juce::Rectangle<int> area);
    // The colour of one pixel of the component's snapshot.
    juce::Colour pixelAt (juce::Component& component, int x, int y);
    // True when each channel (A, R, G, B) differs by at most tolerance.
    bool coloursClose (juce::Colour a, juce::Colour b, int tolerance = 2);
    // Number of pixels in the area (the whole image when empty) whose colour is not close to
    // the given colour.
    int countPixelsDifferentFrom (const juce::Image& image, juce::Colour colour,
                                  juce::Rectangle<int> area = {}, int tolerance = 8);
    // Number of pixels close to the given colour.
    int countPixelsCloseTo (const juce::Image& image, juce::Colour colour,
                            juce::Rectangle<int> area = {}, int tolerance = 8);
    // The bounding box of the pixels that are not close to the background; empty when none.
    juce::Rectangle<int> boundsOfPixelsDifferentFrom (const juce::Image& image, juce::Colour background,
                                                      int tolerance = 8);
    // Writes a PNG for looking at a result by eye (never compared in a test).
    bool savePng (const juce::Image& image, const juce::File& file);

    //==============================================================================
    // Generated pictures

    // A distinct opaque colour for each frame index (a fixed table, repeated after its end).
    juce::Colour frameColour (int frame);
    // A strip of frames, each filled with frameColour (or the given colours when not empty),
    // laid out one above the other (vertical) or side by side.
    juce::Image makePictureStrip (int frames, int frameWidth, int frameHeight, bool vertical = true,
                                  const std::vector<juce::Colour>& colours = {});
    // A single picture filled with one colour.
    juce::Image makeSolidPicture (int width, int height, juce::Colour colour);
    // The PNG bytes of a picture, for readers that take encoded pictures.
    juce::MemoryBlock encodePng (const juce::Image& image);

    //==============================================================================
    // X errors

    // A bare virtual display has no window manager, so atoms such as WM_STATE do not exist, and
    // the framework installs its forgiving X error handler only in a standalone application:
    // Xlib's default handler would end the test process at the first window put on the desktop.
    // Installs the same do-nothing handler (once; call before putting anything on the desktop).
    void ignoreXErrors();
}
