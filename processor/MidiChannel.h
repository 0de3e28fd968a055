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
}
