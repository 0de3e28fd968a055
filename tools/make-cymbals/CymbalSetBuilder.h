#pragma once

#include "CymbalPlan.h"

#include "DataFileWriter.h"

// Puts the planned cymbal set together as data-file content: the header with its user
// slots, the four key zones, one record per take and the synthesised takes.
namespace cymbals
{
    Nyx::HeaderStruct MakeHeader();
    std::vector<Nyx::KeyZoneStruct> MakeZones();

    // Velocity range of a layer: the 0..127 range split evenly, softest layer first.
    int32_t LayerVelocityLow (int32_t layer, int32_t layers) noexcept;
    int32_t LayerVelocityHigh (int32_t layer, int32_t layers) noexcept;

    // Records of every take in file order (instrument, layer, take), without sample data.
    std::vector<Nyx::SampleSource> MakeRecords();

    // The whole set; the takes are synthesised on up to threads threads.
    Nyx::DataFileContent BuildCymbalSet (unsigned threads);

    // A four-character code with its first character in the most significant byte.
    constexpr int32_t FourCharCode (const char (&c)[5]) noexcept
    {
        return static_cast<int32_t> ((static_cast<uint32_t> (static_cast<uint8_t> (c[0])) << 24)
                                     | (static_cast<uint32_t> (static_cast<uint8_t> (c[1])) << 16)
                                     | (static_cast<uint32_t> (static_cast<uint8_t> (c[2])) << 8)
                                     | static_cast<uint32_t> (static_cast<uint8_t> (c[3])));
    }
}
