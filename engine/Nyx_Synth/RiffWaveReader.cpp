/*
 * Checks RIFF WAVE files and converts their sample frames to floats. openRegular opens a path only
 * if it is a regular file and reports its size, and parse walks the chunks from byte 12, checking
 * each chunk length against that size. parse keeps the first "fmt " and first "data" chunk in a
 * RiffWave, then checks the format against what convert handles and against the sample record.
 * ReadRiffWave stops after that check, while ReadWaveFrames opens and parses the file again on
 * each call before it reads frames in blocks through readAt and convert.
 */
#include "RiffWaveReader.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
    // Lets unique_ptr close the file on every return path, including the early failures in parse
    // and ReadWaveFrames.
    struct FileCloser
    {
        void operator() (std::FILE* f) const noexcept { std::fclose (f); }
    };
    using File = std::unique_ptr<std::FILE, FileCloser>;

    // RIFF fields are little-endian, so both helpers build values byte by byte and give the same
    // result on any host byte order.
    uint16_t u16 (const uint8_t* p) noexcept { return static_cast<uint16_t> (p[0] | (p[1] << 8)); }
    uint32_t u32 (const uint8_t* p) noexcept
    {
        return static_cast<uint32_t> (p[0]) | (static_cast<uint32_t> (p[1]) << 8)
             | (static_cast<uint32_t> (p[2]) << 16) | (static_cast<uint32_t> (p[3]) << 24);
    }

    constexpr uint16_t pcmTag = 1;
    constexpr uint16_t floatTag = 3;
    constexpr uint16_t extensibleTag = 0xFFFE;

    // An extensible format block: the plain block, the extension's size (at least 22), the
    // valid bits, the speaker positions and the sub-format. The sub-formats of the plain tags
    // are GUIDs that start with the tag (a 32-bit value) and end with these 12 bytes.
    constexpr size_t extensibleFormatBytes = 40;
    constexpr uint8_t plainSubFormatTail[12] = { 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71 };

    // Seeks to an absolute position on every call, so callers never depend on where the last read
    // left the file. An offset above INT64_MAX is refused before the cast to off_t could make it
    // negative. A short read counts as failure.
    bool readAt (std::FILE* f, uint64_t offset, void* dest, size_t count) noexcept
    {
        if (offset > static_cast<uint64_t> (INT64_MAX) || fseeko (f, static_cast<off_t> (offset), SEEK_SET) != 0)
            return false;
        return std::fread (dest, 1, count, f) == count;
    }

    // Opens path only when it names a regular file: a data file could name a device or a pipe,
    // whose reads never end or never return.
    File openRegular (const std::string& path, uint64_t& size) noexcept
    {
        // The path is checked before opening so fopen is never called on a device or pipe.
        struct stat info {};
        if (path.empty() || ::stat (path.c_str(), &info) != 0 || ! S_ISREG (info.st_mode))
            return nullptr;
        File f (std::fopen (path.c_str(), "rb"));
        // The check is repeated on the opened handle because the path could name something else by
        // the time fopen runs.
        if (f == nullptr || ::fstat (fileno (f.get()), &info) != 0 || ! S_ISREG (info.st_mode))
            return nullptr;
        // The size comes from the handle actually opened, and every later bound in parse is
        // measured against it.
        size = static_cast<uint64_t> (info.st_size);
        return f;
    }

    Nyx::WaveResult parse (std::FILE* f, uint64_t size, const Nyx::SingleSampleStruct& record, Nyx::RiffWave& wave) noexcept
    {
        uint8_t head[12];
        if (size < 12 || ! readAt (f, 0, head, sizeof (head)) || std::memcmp (head, "RIFF", 4) != 0
            || std::memcmp (head + 8, "WAVE", 4) != 0)
            return Nyx::WaveResult::notWave;

        bool haveFormat = false, haveData = false;
        uint64_t position = 12;
        // position never exceeds size here, because the loop breaks when it would, so the
        // subtraction cannot wrap. For example, with size 20 and position 12 exactly one 8-byte
        // header still fits.
        while (size - position >= 8)
        {
            uint8_t chunk[8];
            if (! readAt (f, position, chunk, sizeof (chunk)))
                return Nyx::WaveResult::truncated;
            const uint64_t body = position + 8;
            const uint64_t length = u32 (chunk + 4);
            // Comparing against size - body instead of adding body + length avoids overflow on a
            // huge claimed length.
            if (length > size - body)
                return Nyx::WaveResult::truncated;

            // Only the first "fmt " chunk is used; a later one falls through and is skipped by its
            // size.
            if (std::memcmp (chunk, "fmt ", 4) == 0 && ! haveFormat)
            {
                uint8_t format[16];
                if (length < sizeof (format) || ! readAt (f, body, format, sizeof (format)))
                    return Nyx::WaveResult::truncated;
                wave.formatTag = u16 (format);
                wave.channels = u16 (format + 2);
                wave.sampleRate = u32 (format + 4);
                wave.blockAlign = u16 (format + 12);
                wave.bitsPerSample = u16 (format + 14);
                wave.encoding = wave.formatTag;
                if (wave.formatTag == extensibleTag)
                {
                    // The 24 bytes after the plain block: the extension size at offset 0, the
                    // sub-format's leading 32-bit value at offset 8 and its 12-byte tail at offset
                    // 12.
                    uint8_t extension[extensibleFormatBytes - sizeof (format)];
                    if (length < extensibleFormatBytes || ! readAt (f, body + sizeof (format), extension, sizeof (extension)))
                        return Nyx::WaveResult::truncated;
                    // Samples are read by their container's size; fewer valid bits only
                    // leave the lowest ones zero.
                    const uint32_t subFormat = u32 (extension + 8);
                    const bool plainFamily = u16 (extension) >= 22
                                          && std::memcmp (extension + 12, plainSubFormatTail, sizeof (plainSubFormatTail)) == 0;
                    // encoding 0 makes the check after the loop refuse the file as unsupported.
                    wave.encoding = plainFamily && (subFormat == pcmTag || subFormat == floatTag) ? static_cast<uint16_t> (subFormat) : 0;
                }
                haveFormat = true;
            }
            else if (std::memcmp (chunk, "data", 4) == 0 && ! haveData)
            {
                // A data length that is not a multiple of blockAlign is kept as it is; frames()
                // rounds it down.
                wave.dataStart = body;
                wave.dataBytes = length;
                haveData = true;
            }
            // Every other chunk ("LIST", "smpl", "fact", ...) is passed over by its size;
            // chunks start on even positions.
            position = body + length + (length & 1u);
            // This happens only when a final odd chunk has no pad byte; the loop ends without
            // reading past the file.
            if (position > size)
                break;
        }

        if (! haveFormat)
            return Nyx::WaveResult::noFormat;
        if (! haveData)
            return Nyx::WaveResult::noData;

        const bool integer = wave.encoding == pcmTag && (wave.bitsPerSample == 16 || wave.bitsPerSample == 24);
        const bool floating = wave.encoding == floatTag && wave.bitsPerSample == 32;
        // For example, 24-bit stereo needs blockAlign 2 × 3 = 6; any other value is refused, so
        // frame positions can be computed from blockAlign.
        if (! (integer || floating) || (wave.channels != 1 && wave.channels != 2)
            || wave.blockAlign != wave.channels * (wave.bitsPerSample / 8))
            return Nyx::WaveResult::unsupported;

        // Checked last, so a file the reader cannot convert reports unsupported even if it also
        // differs from the record.
        if (record.bits != wave.bitsPerSample || record.channels != wave.channels)
            return Nyx::WaveResult::mismatch;
        return Nyx::WaveResult::read;
    }

    // Integer samples are shifted into the top of a 32-bit word so their sign lands in bit 31,
    // then scaled by 2^-31. For example, 16-bit 0x8000 becomes 0x80000000, which gives -1.0, and
    // 0x7FFF becomes 0x7FFF0000, which gives about 0.99997.
    float convert (const uint8_t* b, int bits) noexcept
    {
        constexpr float scale = 1.0f / 2147483648.0f; // 2^-31
        if (bits == 32)
        {
            float x;
            std::memcpy (&x, b, sizeof (x));
            return x;
        }
        if (bits == 24)
        {
            const uint32_t v = (static_cast<uint32_t> (b[0]) << 8) | (static_cast<uint32_t> (b[1]) << 16)
                             | (static_cast<uint32_t> (b[2]) << 24);
            return static_cast<float> (static_cast<int32_t> (v)) * scale;
        }
        const uint32_t v = (static_cast<uint32_t> (b[0]) << 16) | (static_cast<uint32_t> (b[1]) << 24);
        return static_cast<float> (static_cast<int32_t> (v)) * scale;
    }
}

namespace Nyx
{
    // memchr limits the search to the field, so a path with no terminator inside it is refused
    // instead of being read past the field.
    bool WavePathOf (const SingleSampleStruct& record, std::string& path)
    {
        const void* end = std::memchr (record.wavePath, 0, sizeof (record.wavePath));
        if (end == nullptr)
            return false;
        path.assign (record.wavePath, static_cast<const char*> (end));
        return ! path.empty();
    }

    WaveResult ReadRiffWave (const std::string& path, const SingleSampleStruct& record, RiffWave& wave)
    {
        uint64_t size = 0;
        File f = openRegular (path, size);
        if (f == nullptr)
            return WaveResult::cannotOpen;
        // Reset only after the file opens, so a cannotOpen result leaves the caller's wave
        // unchanged.
        wave = RiffWave {};
        return parse (f.get(), size, record, wave);
    }

    WaveResult ReadWaveFrames (const SingleSampleStruct& record, int64_t first, int64_t count,
                               float* channel1, float* channel2)
    {
        std::string path;
        if (! WavePathOf (record, path))
            return WaveResult::cannotOpen;

        uint64_t size = 0;
        File f = openRegular (path, size);
        if (f == nullptr)
            return WaveResult::cannotOpen;
        RiffWave wave;
        const WaveResult result = parse (f.get(), size, record, wave);
        if (result != WaveResult::read)
            return result;

        // For example, with 1000 frames in the file, first 400 and count 1000, available is 600. A
        // negative first is refused just below.
        const int64_t available = std::min (count, wave.frames() - first);
        if (first < 0 || available <= 0)
            return WaveResult::read;

        // In blocks, so a long sample needs no second copy of itself in memory.
        const int bits = wave.bitsPerSample;
        const size_t bytesPerSample = static_cast<size_t> (bits / 8);
        constexpr int64_t blockFrames = 16384;
        // At most one block: 16384 frames of 24-bit stereo need 98304 bytes however long the
        // sample is.
        std::vector<uint8_t> bytes (static_cast<size_t> (std::min (available, blockFrames)) * wave.blockAlign);
        for (int64_t done = 0; done < available; done += blockFrames)
        {
            const int64_t n = std::min (blockFrames, available - done);
            const uint64_t offset = wave.dataStart + static_cast<uint64_t> (first + done) * wave.blockAlign;
            const size_t length = static_cast<size_t> (n) * wave.blockAlign;
            if (! readAt (f.get(), offset, bytes.data(), length))
                return WaveResult::truncated;

            for (int64_t i = 0; i < n; ++i)
            {
                const uint8_t* frame = bytes.data() + static_cast<size_t> (i) * wave.blockAlign;
                // Destination indices start at first, not 0, so channel1 and channel2 must hold at
                // least first + available entries.
                const auto index = static_cast<size_t> (first + done + i);
                channel1[index] = convert (frame, bits);
                // A null channel2 is allowed; the second sample of a frame starts bytesPerSample
                // bytes after the first.
                if (wave.channels == 2 && channel2 != nullptr)
                    channel2[index] = convert (frame + bytesPerSample, bits);
            }
        }
        return WaveResult::read;
    }
}
