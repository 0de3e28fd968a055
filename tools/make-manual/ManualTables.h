#pragma once

#include <juce_core/juce_core.h>

// The parts of the user's manual that restate what the code decides: which note plays what,
// and which MIDI controller moves which control. They are written from the code itself, so
// the manual cannot drift from the instrument.
namespace ManualTables
{
    // Each section sits between a begin and an end marker comment in the page.
    struct Section
    {
        const char* beginMarker;
        const char* endMarker;
        juce::String (*write)();
    };

    juce::String DrumMap();     // notes of the drum synthesizer's note map
    juce::String CymbalMap();   // notes of the published cymbal set
    juce::String ControlMap();  // controller column of the parameter table

    const Section* Sections (int& count);

    // The page with every section's content between its markers replaced by the generated
    // one; sets error (and returns the page unchanged) when a marker is missing.
    juce::String Regenerate (const juce::String& page, juce::String& error);
}
