#pragma once

#include "NyxTypes.h"

#include <cstdint>

// The sustain pedal's decisions that need no voices: whether a controller-64 value changes
// the pedal at all, and what each edge does in the header's modes. The engine carries out the
// plan on its voices.
namespace Nyx
{
    struct SustainPedalPlan
    {
        bool changed = false;            // false: the message does nothing at all
        bool down = false;               // the new pedal state
        bool moveDampers = false;        // resonanceMode >= 2: the resonance's pedal follows
        bool recatchUnheld = false;      // down, resonanceMode > 0: unheld voices back to decay
        bool releaseUnheldMono = false;  // up, monophonic: release every voice whose key is up
        bool releaseUnheldPoly = false;  // up, polyphonic: the per-key walk with release samples
        int32_t pedalSampleTrigger = 0;  // polyphonic: 2 (down) or 3 (up) for the pedal samples; 0 none
        int32_t pedalSampleVelocity = 0; // truncate (pedalVelocity x 127): 63 at the default 0.5
    };

    // value is controller 64's data byte: 64 and above is down. Ignored entirely when the
    // header's sustainGate is not 0, and when the state does not change.
    SustainPedalPlan PlanSustainPedal (const HeaderStruct& header, bool pedalDown, int32_t value,
                                       float pedalVelocity) noexcept;

    // Velocity of the release samples a lifted pedal plays for a key: 250 x the level of the
    // key's last voice, truncated, within 0 to 127.
    int32_t PedalReleaseVelocity (float voiceLevel) noexcept;
}
