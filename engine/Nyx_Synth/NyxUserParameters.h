#pragma once

#include "NyxControllerLaws.h"
#include "NyxTypes.h"

#include <cstdint>
#include <vector>

// The data file's user-parameter slots: each of the header's seven slots names a key zone and
// a four-character code that selects a zone field or a global setting, so the data file
// decides what the instrument's cymbal parameters change.
namespace Nyx
{
    constexpr int32_t userSlotCount = 7;

    // A code's value: its four ASCII characters with the first in the most significant byte
    // (stored little-endian, so the file shows the characters in reverse order).
    constexpr int32_t FourCharCode (const char (&text)[5]) noexcept
    {
        return static_cast<int32_t> ((static_cast<uint32_t> (static_cast<unsigned char> (text[0])) << 24)
                                     | (static_cast<uint32_t> (static_cast<unsigned char> (text[1])) << 16)
                                     | (static_cast<uint32_t> (static_cast<unsigned char> (text[2])) << 8)
                                     | static_cast<uint32_t> (static_cast<unsigned char> (text[3])));
    }

    // The engine settings the user codes write besides the header and the zones. The bend
    // ranges and the portamento coefficient also come from the header at every load; the
    // resonance amount, pedal velocity and pressure smoothing are user-only and go back to
    // their defaults at every load and rebuild.
    struct UserGlobals
    {
        float pressureSmoothingAmount = 0.5f;
        PressureSmoothing pressureSmoothing = PressureSmoothingFor (0.5f);
        float bendUpRange = 0.0f;   // octaves
        float bendDownRange = 0.0f; // octaves
        float pedalVelocity = 0.5f; // 0 to 1; pedal samples play at truncate (x 127)
        float portamentoCoefficient = 0.0f;
        float resonanceAmount = 0.5f;

        // Resonance amount, pedal velocity and pressure smoothing back to 0.5.
        void ResetAdjustable() noexcept
        {
            pressureSmoothingAmount = 0.5f;
            pressureSmoothing = PressureSmoothingFor (0.5f);
            pedalVelocity = 0.5f;
            resonanceAmount = 0.5f;
        }
    };

    // Where a user code writes. Bind it to the engine's own members; it holds references only.
    struct UserParameterTarget
    {
        HeaderStruct& header;
        std::vector<KeyZoneStruct>& zones;
        UserGlobals& globals;
        float& resonanceInputGain;
    };

    // Writes the field named by the code in user slot `slot` (0 to 6). Nothing happens for a
    // slot outside 0 to 6, a zone index (taken as unsigned) not below the number of zones
    // held, also for the global codes, or a code outside the table. Returns whether a field
    // was written. Not thread-safe: call it where the render call cannot run at the same
    // time (see UserParameterInbox).
    bool ApplyUserParameter (const UserParameterTarget& target, int32_t slot, float value) noexcept;
}
