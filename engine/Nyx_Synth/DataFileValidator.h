#pragma once

#include "NyxTypes.h"

#include <cstdint>

// The data file arrives from a download and is checked only by its size before it is read,
// so every value that is later used as a count, an index or a file position is checked here
// before the loader or a voice relies on it.
namespace Nyx
{
    constexpr float minimumSampleRate = 1000.0f;
    constexpr float maximumSampleRate = 768000.0f;
    constexpr int32_t roundRobinGroupCount = 4096; // group 0 is "none"
    constexpr int32_t streamingLoadingMode = 4;    // the other modes keep samples in memory

    // The text of the 8 magic bytes (up to the first zero) contains "Nyx".
    bool HasMagic (const char (&magic)[8]) noexcept;

    // Counts not negative and every modulation source index within the source array.
    bool HeaderIsUsable (const HeaderStruct& header) noexcept;

    // Byte position where the sample-record table ends.
    uint64_t TablesEnd (const HeaderStruct& header) noexcept;

    // Channels 1 or 2, frames not negative, a sane sample rate, the sample's data inside a
    // file of fileSize bytes, a loop that never sends the read position before the sample's
    // start, a root key within 0..127 (a pedal sample's voice is filed under it), a
    // round-robin group within its position table. A data offset of 0 names an external WAVE
    // file instead (checked by the loader against that file); only the in-memory loading
    // modes read those, so in the streaming mode such a record is refused.
    //
    // Key and velocity ranges are only compared with a note and a velocity, never used as
    // indices, so any values are kept: a range reaching past 0..127 still answers the notes
    // inside it. The same holds for a zone's ranges, which is why zones need no check.
    bool SampleIsUsable (const SingleSampleStruct& sample, uint64_t fileSize, int32_t loadingMode) noexcept;
}
