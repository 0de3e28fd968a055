#pragma once

#include "NyxTypes.h"

#include <cstdint>
#include <string>

// Reading of the external RIFF WAVE files that sample records with a data offset of 0 take
// their audio from (only in the in-memory loading modes). The file is outside input: every
// chunk size is checked against the file before it is used, chunks the reader does not know
// are skipped by their size, and a format it cannot convert is refused rather than guessed.
namespace Nyx
{
    enum class WaveResult
    {
        read,
        cannotOpen,  // missing, unreadable, or not a regular file
        notWave,     // no "RIFF" ... "WAVE" at the start
        truncated,   // a chunk claims more bytes than the file holds, or fmt is too short
        noFormat,    // no "fmt " chunk
        noData,      // no "data" chunk
        unsupported, // not 16- or 24-bit integer or 32-bit float (plain, or extensible with that
                     // sub-format), 1 or 2 channels, consistent block size
        mismatch     // bits or channels differ from the sample record's
    };

    // What one reading found: the format block and where the data chunk's bytes lie.
    struct RiffWave
    {
        uint16_t formatTag = 0;
        // How the samples are stored: the format tag, or for the extensible format (tag
        // 0xFFFE) the tag its sub-format stands for; 0 for a sub-format of another family.
        uint16_t encoding = 0;
        uint16_t channels = 0;
        uint32_t sampleRate = 0;
        uint16_t blockAlign = 0;
        uint16_t bitsPerSample = 0;
        uint64_t dataStart = 0; // byte position of the data chunk's first byte
        uint64_t dataBytes = 0;

        int64_t frames() const noexcept { return blockAlign == 0 ? 0 : static_cast<int64_t> (dataBytes / blockAlign); }
    };

    // The record's WAVE path, when it is a zero-terminated, non-empty text within its field.
    bool WavePathOf (const SingleSampleStruct& record, std::string& path);

    // Reads the chunk structure of the WAVE file at path and checks that it can be converted
    // for record (same bits and channels). Reads no sample data.
    WaveResult ReadRiffWave (const std::string& path, const SingleSampleStruct& record, RiffWave& wave);

    // Converts frames [first, first + count) of the record's WAVE file into channel1 (and
    // channel2 for two channels) from their index first: 32-bit floats as stored, 24- and
    // 16-bit integers scaled so full scale is 1. Frames the data chunk does not hold are left
    // as they are. Nothing is written unless the file's chunks and format check out.
    WaveResult ReadWaveFrames (const SingleSampleStruct& record, int64_t first, int64_t count,
                               float* channel1, float* channel2);
}
