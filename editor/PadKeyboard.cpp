/*
 * Builds one pad per note from firstNote on, each named from the table and listened to by the
 * board, and lays the pads out like a piano's keys on two rows.
 */
#include "PadKeyboard.h"

namespace
{
    const char* const padNames[PadKeyboard::numPads] = {
        "Bass",     "Perc",     "Snare",  "Snare",   "Snare",   "L.Tom",
        "C.HiHat",  "L.Tom",    "P.HiHat", "M.Tom",  "O.HiHat", "M.Tom",
        "H.Tom",    "Crash 1",  "H.Tom",  "Ride",    "Crash 2", "RideBell",
        "Splash 1", "Splash 2", "CowBell", "Crash 3", "Crash 4", "Splash 3"
    };
}

juce::String PadKeyboard::padName (int note)
{
    const int i = note - firstNote;
    return (i >= 0 && i < numPads) ? juce::String (padNames[i]) : juce::String();
}

// Adding 12 before the second modulo maps negative notes into 0..11, so -1 gives 11.
bool PadKeyboard::isLowerRow (int note)
{
    // The white keys of a piano, by position in the octave.
    switch (((note % 12) + 12) % 12)
    {
        case 0: case 2: case 4: case 5: case 7: case 9: case 11: return true;
        default: return false;
    }
}

PadKeyboard::PadKeyboard()
{
    notice.setText ("This Pad board is for testing purposes only. Please connect a MIDI controller to play in real time.",
                    juce::dontSendNotification);
    notice.setJustificationType (juce::Justification::centred);
    notice.setColour (juce::Label::textColourId, juce::Colour (noticeColour));
    addAndMakeVisible (notice);

    for (int i = 0; i < numPads; ++i)
    {
        auto* pad = new CHexagonPad();
        pad->note = firstNote + i;
        pad->setName (padName (pad->note));
        pad->brightness = CHexagonPad::restBrightness;
        pad->setColour (juce::TextButton::buttonColourId, juce::Colour (padColour));
        // This listener registration is how mouseDown here sees presses on the pads themselves.
        pad->addMouseListener (this, false);
        addAndMakeVisible (pad);
        pads.add (pad);
    }
}

PadKeyboard::~PadKeyboard()
{
    // The listeners come off before the pads array is destroyed.
    for (auto* pad : pads)
        pad->removeMouseListener (this);
}

void PadKeyboard::mouseDown (const juce::MouseEvent& event)
{
    // As the pads' mouse listener the board hears their presses; presses on its own background
    // (or on the notice) come here too and play nothing.
    for (auto* pad : pads)
        if (event.eventComponent == pad)
        {
            noteOn (1, pad->note, 1.0f);
            return;
        }
}

void PadKeyboard::resized()
{
    const int w = getWidth();
    const int s = w / 14;
    const int h = w / 28;

    int x = 5;
    bool previousLower = false;
    for (auto* pad : pads)
    {
        // Each note moves x by half a pad, and two lower-row notes in a row (E to F, B to C) add
        // another half. With w = 1400 (s = 100, h = 50), note 40 sits at x = 205 and note 41 at
        // 305.
        const bool lower = isLowerRow (pad->note);
        if (lower && previousLower)
            x += h;
        pad->setBounds (x, lower ? s + 10 : 10, s, s);
        x += h;
        previousLower = lower;
    }

    // The notice sits below both rows: the upper row starts at 10, the lower one at s + 10.
    notice.setBounds (5, 2 * s + 20, w - 10, 20);
}
