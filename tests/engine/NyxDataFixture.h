#pragma once

#include "DataFileWriter.h"
#include "NyxTypes.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// Small data files for the loader's tests, written with the same writer as the published
// set. Sample data is seeded noise, so any slip in offsets or descrambling shows.
namespace nyxtest
{
    // A fresh folder under the temp folder, removed with everything in it.
    class TempFolder
    {
    public:
        TempFolder();
        ~TempFolder();
        TempFolder (const TempFolder&) = delete;
        TempFolder& operator= (const TempFolder&) = delete;

        std::string file (const std::string& name) const { return folder + "/" + name; }
        const std::string& path() const { return folder; }

    private:
        std::string folder;
    };

    // A sample record at rate with frames of seeded noise per channel, keys 0..127,
    // velocities 0..127, no loop, trigger 0.
    Nyx::SampleSource MakeSample (int32_t channels, int32_t frames, float rate, uint64_t seed);

    // Index of each sample of SmallSet.
    enum SmallSetSample : size_t
    {
        monoStreamed,   // 300 frames at 1 kHz: preload 200
        stereoLooped,   // 301 frames at 1 kHz, loop from 37 to 290
        stereoRelease,  // trigger 1, 500 frames at 1 kHz: held whole
        monoShort,      // 150 frames at 1 kHz: shorter than a preload
        stereoAt44100,  // 9000 frames at 44.1 kHz: preload 8820
        monoAt48000,    // 10000 frames at 48 kHz: preload 9600
        smallSetSampleCount
    };

    // Header with magic, scrambling on and the published identity; two key zones.
    Nyx::DataFileContent SmallSet (uint64_t seed = 1);

    // Tiny samples for many quick loads: pair with a preload of 0.01 s (10 frames at 1 kHz).
    Nyx::DataFileContent TinySet (uint64_t seed = 2);

    // Writes content (laid out, scrambled with the published key) to path; fails the test
    // when it cannot.
    void WriteSet (Nyx::DataFileContent& content, const std::string& path);

    std::vector<uint8_t> ReadBytes (const std::string& path);
    // Replaces the file at path with bytes.
    void WriteBytes (const std::string& path, const std::vector<uint8_t>& bytes);

    constexpr size_t ZoneRecordOffset (size_t zone) { return Nyx::headerBytes + Nyx::zoneRecordBytes * zone; }
    constexpr size_t SampleRecordOffset (size_t zoneCount, size_t sample)
    {
        return Nyx::headerBytes + Nyx::zoneRecordBytes * zoneCount + Nyx::sampleRecordBytes * sample;
    }

    template <typename T>
    void Put (std::vector<uint8_t>& bytes, size_t offset, T value)
    {
        std::memcpy (bytes.data() + offset, &value, sizeof (T));
    }
}
