#pragma once

#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <functional>
#include <optional>

// The on-screen piano keyboard of the skin: the framework keyboard with shaded keys, coloured
// overlay rectangles per note, optional note numbers on the white keys, an optional bubble that
// shows a 0..127 value for the pointer's height on a key, and a right-click callback. A right
// click (or control-click) never plays a note.
//
// The keyboard plays into a note state it does not own; the state must outlive it.
class MidiKeyboardWithOverlays : public juce::MidiKeyboardComponent
{
public:
    struct KeyOverlay
    {
        int note = 0;
        juce::Rectangle<float> area;      // in the keyboard's own coordinates
        juce::Colour colour;              // 0x00000000: the default colour of the key's kind
    };

    MidiKeyboardWithOverlays (juce::MidiKeyboardState& state, juce::KeyboardComponentBase::Orientation orientation);
    ~MidiKeyboardWithOverlays() override;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void drawWhiteNote (int note, juce::Graphics&, juce::Rectangle<float> area,
                        bool isDown, bool isOver, juce::Colour lineColour, juce::Colour textColour) override;
    void drawBlackNote (int note, juce::Graphics&, juce::Rectangle<float> area,
                        bool isDown, bool isOver, juce::Colour noteFillColour) override;

    // The note under a point of the keyboard: -1 off the keys, over a child or covered.
    int noteUnderPointer (juce::Point<float> position);
    // The bubble's value for a pointer height on a key: 0 at the top, 127 at the last row; none
    // for a key shorter than 2 pixels.
    static std::optional<int> bubbleValue (int pointerY, float keyHeight);

    std::function<void (int note)> onRightClick;
    bool gradientKeys = true;
    juce::Array<KeyOverlay> overlays;
    juce::Colour whiteOverlayColour { 0x80ff0000 };
    juce::Colour blackOverlayColour { 0x80ffff00 };
    bool showNoteNumbers = false;
    bool showVelocityBubble = false;
    juce::BubbleMessageComponent bubble;

private:
    void drawOverlay (int note, juce::Graphics&, juce::Colour defaultColour) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiKeyboardWithOverlays)
};
