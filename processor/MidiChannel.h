#pragma once

// The "MidiChannel" option: 1 to 16 receive that channel only; any value above 16 receives
// every channel. The stored default is `omni`.
namespace Tamber::MidiChannel
{
    constexpr int first = 1;
    constexpr int last = 16;
    constexpr int omni = 17;

    constexpr bool receivesEveryChannel (int setting) noexcept { return setting > last; }
    constexpr bool isSingleChannel (int setting) noexcept { return setting >= first && setting <= last; }

    // Whether a message on `channel` (1 to 16, 0 for a system message) reaches the instrument.
    // Any other setting at or below 16 (a damaged value, 0 or less) lets no channel through.
    constexpr bool receives (int setting, int channel) noexcept
    {
        return receivesEveryChannel (setting) || channel == setting;
    }
}
