#pragma once

#include "CHexagonPad.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_gui_basics/juce_gui_basics.h>

// The pad board: 24 named hexagonal pads for the notes 36 to 59, laid out like a piano
// keyboard (white keys in the lower row, black keys in the upper one), with a notice below.
// It is its own keyboard state: a press on a pad calls noteOn on channel 1 at full velocity,
// and the state's listener (the processor) takes the note from there. No note-off is ever sent.
class PadKeyboard : public juce::Component,
                    public juce::MidiKeyboardState
{
public:
    static constexpr int firstNote = 36;
    static constexpr int numPads = 24;
    static constexpr juce::uint32 padColour = 0xff606060;
    static constexpr juce::uint32 noticeColour = 0xff606068;

    PadKeyboard();
    ~PadKeyboard() override;

    // The name drawn on the pad of a note (36..59); empty outside that range.
    static juce::String padName (int note);
    // True for the notes of the lower row (a piano's white keys).
    static bool isLowerRow (int note);

    juce::OwnedArray<CHexagonPad> pads;
    juce::Label notice;

    // Driven by the editor's timer: the notice shows for a while, then fades out.
    int noticeTicks = 0;
    float noticeAlpha = 1.0f;

    void mouseDown (const juce::MouseEvent& event) override;
    void resized() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PadKeyboard)
};
