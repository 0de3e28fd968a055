#pragma once

#include "NyxTypes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Nyx
{
    // One sample to be written: its record and its frames, one vector per channel.
    struct SampleSource
    {
        SingleSampleStruct record {};
        std::vector<float> channel1;
        std::vector<float> channel2;
    };

    struct DataFileContent
    {
        HeaderStruct header {};
        std::vector<KeyZoneStruct> zones;
        std::vector<SampleSource> samples;
    };

    // Writes data files in the engine's format: header, key zones, sample records, then each
    // sample's channels one after the other, in record order, scrambled when the header says
    // so. Used by the data-file generator and by tests that need small files.
    class DataFileWriter
    {
    public:
        // Size in bytes of a file with these tables and this many floats of sample data.
        static constexpr uint64_t FileSize (uint64_t zoneCount, uint64_t sampleCount, uint64_t dataFloats) noexcept
        {
            return headerBytes + zoneRecordBytes * zoneCount + sampleRecordBytes * sampleCount + 4u * dataFloats;
        }

        // Sets the header's counts and every record's dataOffset for the layout above;
        // returns the file size.
        static uint64_t Layout (DataFileContent& content) noexcept;

        // Lays the content out and writes it to path. Each record's frames and channels must
        // match its vectors. The key is the 16-character scrambling key. False when a record
        // does not match its data or the file cannot be written.
        static bool Write (const std::string& path, DataFileContent& content, const char* key);
    };
}
