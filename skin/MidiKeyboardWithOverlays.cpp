/*
 * Extends the framework keyboard in two ways. The mouse handlers drop popup clicks before the
 * framework sees them, so those clicks never start or stop notes; the release instead reports the
 * note under the pointer to onRightClick. mouseMove puts up the value bubble. The two key-drawing
 * overrides add gradient shading around the framework's own drawing, then paint the first matching
 * overlay rectangle on top. The overlays, colours and flags are public fields that are read on
 * each paint or mouse move.
 */
#include "MidiKeyboardWithOverlays.h"

#include "PopupClick.h"

MidiKeyboardWithOverlays::MidiKeyboardWithOverlays (juce::MidiKeyboardState& state,
                                                    juce::KeyboardComponentBase::Orientation orientation)
    : juce::MidiKeyboardComponent (state, orientation)
{
    // The bubble is added hidden; showAt brings it up over a key.
    addChildComponent (bubble);
    bubble.setColour (juce::BubbleComponent::backgroundColourId, juce::Colours::white);
}

MidiKeyboardWithOverlays::~MidiKeyboardWithOverlays()
{
    // Detaches the bubble from the keyboard before the member itself is destroyed.
    removeChildComponent (&bubble);
}

int MidiKeyboardWithOverlays::noteUnderPointer (juce::Point<float> position)
{
    // the framework's own search: it undoes the orientation, adds the scroll offset and gives
    // -1 off the keys, over a child (the scroll buttons, the bubble) or where another component
    // covers the keyboard
    return getNoteAndVelocityAtPosition (position).note;
}

std::optional<int> MidiKeyboardWithOverlays::bubbleValue (int pointerY, float keyHeight)
{
    // The last row of a key is keyHeight - 1, so that row maps to 127. For a 100-pixel key, y 0
    // gives 0, y 50 gives 50 * 127 / 99 = 64, and y 99 gives 127.
    const auto divisor = (int) (keyHeight - 1.0f);

    // A key under 2 pixels tall would give a divisor of 0 or less, so no value is shown.
    if (divisor < 1)
        return std::nullopt;

    return (pointerY * 127) / divisor;
}

//==============================================================================
void MidiKeyboardWithOverlays::mouseMove (const juce::MouseEvent& e)
{
    if (showVelocityBubble)
    {
        const auto note = noteUnderPointer (e.getPosition().toFloat());

        if (note >= 0)
        {
            // The bubble is anchored to the whole rectangle of the key, rounded to whole pixels.
            const auto key = getRectangleForKey (note);

            if (const auto value = bubbleValue (e.y, key.getHeight()))
            {
                juce::AttributedString text;
                text.append (juce::String (*value), juce::Font(), juce::Colours::black);
                text.setJustification (juce::Justification::left);
                text.setWordWrap (juce::AttributedString::byWord);

                const juce::Rectangle<int> where (juce::roundToInt (key.getX()), juce::roundToInt (key.getY()),
                                                  juce::roundToInt (key.getWidth()), juce::roundToInt (key.getHeight()));
                // Shown for 1000 ms and dismissed by a click. deleteSelfAfterUse is false because
                // the bubble is a member.
                bubble.showAt (where, text, 1000, true, false);
            }
        }
    }

    // The base handler still runs after the bubble, for every move.
    juce::MidiKeyboardComponent::mouseMove (e);
}

void MidiKeyboardWithOverlays::mouseDown (const juce::MouseEvent& e)
{
    // Dropping the popup press here and in mouseDrag keeps the framework from sounding a note for
    // it.
    if (IsPopupClick (e))
        return;

    juce::MidiKeyboardComponent::mouseDown (e);
}

void MidiKeyboardWithOverlays::mouseDrag (const juce::MouseEvent& e)
{
    if (IsPopupClick (e))
        return;

    juce::MidiKeyboardComponent::mouseDrag (e);
}

void MidiKeyboardWithOverlays::mouseUp (const juce::MouseEvent& e)
{
    if (! IsPopupClick (e))
    {
        // A normal release goes to the framework, which ends the note that its press started.
        juce::MidiKeyboardComponent::mouseUp (e);
        return;
    }

    // the press switched nothing on, so there is nothing to switch off
    if (onRightClick)
        onRightClick (noteUnderPointer (e.getPosition().toFloat()));
}

//==============================================================================
void MidiKeyboardWithOverlays::drawOverlay (int note, juce::Graphics& g, juce::Colour defaultColour) const
{
    for (const auto& overlay : overlays)
    {
        // Overlays are scanned in list order for the note being drawn.
        if (overlay.note != note)
            continue;

        // Only a fully zero colour means the default; any other value, even another transparent
        // one, is used as given.
        g.setColour (overlay.colour.getARGB() == 0 ? defaultColour : overlay.colour);
        g.fillRect (overlay.area);
        return; // only the first entry of a note counts
    }
}

void MidiKeyboardWithOverlays::drawWhiteNote (int note, juce::Graphics& g, juce::Rectangle<float> area,
                                              bool isDown, bool isOver, juce::Colour lineColour, juce::Colour textColour)
{
    // The gradient is drawn under the framework's key, inset 2 pixels on each side. It runs from
    // the darker shade at y 0 to the plain white colour at y equal to the key's height.
    if (gradientKeys)
    {
        const auto white = findColour (whiteNoteColourId);
        g.setGradientFill (juce::ColourGradient (white.darker (0.4f), 0.0f, 0.0f,
                                                 white, 0.0f, area.getHeight(), false));
        g.fillRect (area.getX() + 2.0f, area.getY() + 2.0f,
                    juce::jmax (0.0f, area.getWidth() - 4.0f), juce::jmax (0.0f, area.getHeight() - 4.0f));
    }

    // The framework's key is drawn over the gradient, and the overlay goes on top of both.
    juce::MidiKeyboardComponent::drawWhiteNote (note, g, area, isDown, isOver, lineColour, textColour);
    drawOverlay (note, g, whiteOverlayColour);

    if (showNoteNumbers)
    {
        g.setColour (textColour);
        // The font height is 80% of the key width, at most 10; a 10-pixel key width gives 8.
        g.setFont (juce::Font (juce::jmin (getKeyWidth() * 0.8f, 10.0f)).withHorizontalScale (0.8f));
        // 16 pixels above the lower edge, clear of the framework's octave label
        const juce::Rectangle<float> textArea (area.getX() + 1.0f, area.getY(),
                                               juce::jmax (0.0f, area.getWidth() - 1.0f),
                                               juce::jmax (0.0f, area.getHeight() - 16.0f));
        g.drawText (juce::String (note), textArea, juce::Justification::centredBottom, false);
    }
}

void MidiKeyboardWithOverlays::drawBlackNote (int note, juce::Graphics& g, juce::Rectangle<float> area,
                                              bool isDown, bool isOver, juce::Colour noteFillColour)
{
    // Without shading, a black key is just the framework's drawing plus the overlay.
    if (! gradientKeys)
    {
        juce::MidiKeyboardComponent::drawBlackNote (note, g, area, isDown, isOver, noteFillColour);
        drawOverlay (note, g, blackOverlayColour);
        return;
    }

    // The fill colour takes the keyboard's key-down and hover overlay colours, layered in that
    // order.
    auto c = noteFillColour;
    if (isDown) c = c.overlaidWith (findColour (keyDownOverlayColourId));
    if (isOver) c = c.overlaidWith (findColour (mouseOverKeyOverlayColourId));

    g.setColour (c);
    g.fillRoundedRectangle (area, 4.0f);

    // A held key gets only an outline in the plain fill colour; a key that is not held gets a
    // lighter shine instead.
    if (isDown)
    {
        g.setColour (noteFillColour);
        g.drawRoundedRectangle (area, 4.0f, 1.0f);
    }
    else
    {
        const auto w = area.getWidth();
        const auto h = area.getHeight();
        juce::Rectangle<float> shine;

        // On a horizontal 10-pixel-wide key, the shine runs from 1.75 to 8.25 across and covers
        // the top 87.5% of the height. The vertical cases inset across the height instead and keep
        // 87.5% of the width: at the right when facing left, at the left when facing right.
        switch (getOrientation())
        {
            case horizontalKeyboard:
                shine = area.reduced (0.175f * w, 0.0f);
                shine = shine.withWidth (juce::jmax (0.0f, shine.getWidth())).withHeight (juce::jmin (h, 0.875f * h));
                break;
            case verticalKeyboardFacingLeft:
                shine = area.reduced (0.0f, 0.175f * h);
                shine = shine.withHeight (juce::jmax (0.0f, shine.getHeight()));
                shine = shine.withTrimmedLeft (shine.getWidth() - juce::jmin (w, 0.875f * w));
                break;
            case verticalKeyboardFacingRight:
            default:
                shine = area.reduced (0.0f, 0.175f * h);
                shine = shine.withHeight (juce::jmax (0.0f, shine.getHeight())).withWidth (juce::jmin (w, 0.875f * w));
                break;
        }

        // The gradient's end points are fixed at y 0 and y h, not at the key's own position.
        g.setGradientFill (juce::ColourGradient (c, 0.0f, 0.0f, c.brighter (0.4f), 0.0f, h, false));
        g.fillRoundedRectangle (shine, 3.0f);
    }

    // The overlay is drawn last, so it tints the shaded key.
    drawOverlay (note, g, blackOverlayColour);
}
