#pragma once

#include "DataFileWriter.h"

#include <cstdint>
#include <string>
#include <vector>

// RIFF WAVE files for the tests of the in-memory loading modes, built chunk by chunk so a
// test can add foreign chunks or make one lie about its size.
namespace wavetest
{
    struct Chunk
    {
        std::string id; // four characters
        std::vector<uint8_t> body;
        int64_t declaredSize = -1; // -1: the body's size
    };

    // The 16-byte format block.
    Chunk Format (uint16_t tag, uint16_t channels, uint16_t bits, uint32_t rate = 1000);
    Chunk Format (uint16_t tag, uint16_t channels, uint16_t bits, uint32_t rate, uint16_t blockAlign);

    // The 40-byte extensible format block (tag 0xFFFE) whose sub-format is subFormat (1 PCM,
    // 3 float) in the plain tags' GUID family, or in another family when plainFamily is false.
    Chunk ExtensibleFormat (uint16_t subFormat, uint16_t channels, uint16_t bits, uint16_t validBits,
                            uint16_t extensionSize = 22, bool plainFamily = true);

    // Sample data: frames x channels values in -1..1, interleaved, at bits (16 and 24 as
    // integers, 32 as floats).
    Chunk Data (const std::vector<float>& interleaved, uint16_t bits);

    // "RIFF", the size, form (normally "WAVE"), then the chunks, each padded to an even size.
    std::vector<uint8_t> Riff (const std::vector<Chunk>& chunks, const char* form = "WAVE");

    // The value the engine reads for x stored at bits: what the integer formats keep of it.
    float Stored (float x, uint16_t bits);

    // A test signal of frames x channels: distinct, within -0.9..0.9.
    std::vector<float> Signal (int frames, int channels);

    void Write (const std::string& path, const std::vector<uint8_t>& bytes);

    // Turns sample record `sample` of a written data file into one that takes its audio from
    // wavePath: data offset 0, the path, and bits (the file keeps its own data, never read).
    void PointRecordAtWave (const std::string& dataFile, size_t zoneCount, size_t sample,
                            const std::string& wavePath, int32_t bits);
}
