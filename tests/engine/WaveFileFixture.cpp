/*
 * Builds RIFF/WAVE byte images for the wave-reading tests. put16 and put32 write little-endian
 * values. Format and ExtensibleFormat build "fmt " chunks, Data encodes interleaved floats as 16-
 * or 24-bit integers or raw 32-bit floats, and Riff wraps the chunks with their sizes and pad
 * bytes. Stored gives the value a reader should recover from that encoding, Signal makes a
 * two-channel-friendly test signal, and PointRecordAtWave patches a data file's sample record to
 * name a wave path.
 */
#include "WaveFileFixture.h"

#include "NyxDataFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>

namespace
{
    void put16 (std::vector<uint8_t>& b, uint32_t v) { b.push_back (static_cast<uint8_t> (v)); b.push_back (static_cast<uint8_t> (v >> 8)); }
    // The low half goes first, so 0x12345678 is written as 78 56 34 12.
    void put32 (std::vector<uint8_t>& b, uint32_t v) { put16 (b, v & 0xFFFFu); put16 (b, v >> 16); }

    // Any width other than 16 uses the 24-bit scale; 1.0 at 16 bits gives 32767.
    int32_t quantise (float x, uint16_t bits)
    {
        const double full = bits == 16 ? 32767.0 : 8388607.0;
        return static_cast<int32_t> (std::lround (static_cast<double> (x) * full));
    }
}

namespace wavetest
{
    Chunk Format (uint16_t tag, uint16_t channels, uint16_t bits, uint32_t rate)
    {
        // The block size is channels times bytes per sample; for example, stereo 24-bit gives 2 x
        // 3 = 6.
        return Format (tag, channels, bits, rate, static_cast<uint16_t> (channels * (bits / 8)));
    }

    Chunk Format (uint16_t tag, uint16_t channels, uint16_t bits, uint32_t rate, uint16_t blockAlign)
    {
        Chunk c { "fmt ", {} };
        put16 (c.body, tag);
        put16 (c.body, channels);
        put32 (c.body, rate);
        // The byte rate is the rate times blockAlign, so a wrong blockAlign passed here carries
        // into both fields.
        put32 (c.body, rate * blockAlign);
        put16 (c.body, blockAlign);
        put16 (c.body, bits);
        return c;
    }

    Chunk ExtensibleFormat (uint16_t subFormat, uint16_t channels, uint16_t bits, uint16_t validBits,
                            uint16_t extensionSize, bool plainFamily)
    {
        Chunk c = Format (0xFFFE, channels, bits);
        // extensionSize is written as given, so a test can declare a size that differs from the 22
        // bytes that follow.
        put16 (c.body, extensionSize);
        put16 (c.body, validBits);
        put32 (c.body, channels == 2 ? 3u : 4u); // front left and right, or front centre
        put32 (c.body, subFormat);
        const uint8_t tail[12] = { 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71 };
        c.body.insert (c.body.end(), tail, tail + sizeof (tail));
        // Flipping the final byte breaks the fixed 12-byte tail, while the sub-format code stays
        // the same.
        if (! plainFamily)
            c.body.back() ^= 0xFF;
        return c;
    }

    Chunk Data (const std::vector<float>& interleaved, uint16_t bits)
    {
        Chunk c { "data", {} };
        for (float x : interleaved)
        {
            if (bits == 32)
            {
                uint32_t v;
                std::memcpy (&v, &x, 4);
                put32 (c.body, v);
                continue;
            }
            // Keeps the low two or three bytes of the two's-complement value, so negative samples
            // encode correctly.
            const auto v = static_cast<uint32_t> (quantise (x, bits));
            c.body.push_back (static_cast<uint8_t> (v));
            c.body.push_back (static_cast<uint8_t> (v >> 8));
            if (bits == 24)
                c.body.push_back (static_cast<uint8_t> (v >> 16));
        }
        return c;
    }

    std::vector<uint8_t> Riff (const std::vector<Chunk>& chunks, const char* form)
    {
        std::vector<uint8_t> body (form, form + 4);
        for (const Chunk& c : chunks)
        {
            body.insert (body.end(), c.id.begin(), c.id.end());
            // A negative declaredSize means the real body size; any other value lets a test
            // declare a size that does not match the body.
            put32 (body, static_cast<uint32_t> (c.declaredSize >= 0 ? c.declaredSize : static_cast<int64_t> (c.body.size())));
            body.insert (body.end(), c.body.begin(), c.body.end());
            // An odd body gets a pad byte that its declared size does not count.
            if (c.body.size() % 2 != 0)
                body.push_back (0);
        }
        std::vector<uint8_t> file = { 'R', 'I', 'F', 'F' };
        // The RIFF size covers the form type and every chunk, but not its own 8-byte header.
        put32 (file, static_cast<uint32_t> (body.size()));
        file.insert (file.end(), body.begin(), body.end());
        return file;
    }

    float Stored (float x, uint16_t bits)
    {
        if (bits == 32)
            return x;
        // quantise scales by 32767, but Stored divides by 32768. So at 16 bits, 1.0 comes back as
        // 32767 / 32768, while 0.5 becomes 16384 and comes back as exactly 0.5.
        return static_cast<float> (quantise (x, bits)) / (bits == 16 ? 32768.0f : 8388608.0f);
    }

    std::vector<float> Signal (int frames, int channels)
    {
        std::vector<float> v;
        for (int i = 0; i < frames; ++i)
            for (int c = 0; c < channels; ++c)
                v.push_back (0.9f * std::sin (0.05f * static_cast<float> (i) + 1.3f * static_cast<float> (c)) * (c == 0 ? 1.0f : -0.7f));
        return v;
    }

    void Write (const std::string& path, const std::vector<uint8_t>& bytes)
    {
        nyxtest::WriteBytes (path, bytes);
    }

    void PointRecordAtWave (const std::string& dataFile, size_t zoneCount, size_t sample,
                            const std::string& wavePath, int32_t bits)
    {
        auto bytes = nyxtest::ReadBytes (dataFile);
        const size_t record = nyxtest::SampleRecordOffset (zoneCount, sample);
        // Zeroing all 260 bytes first leaves a terminator after any path shorter than 260.
        ASSERT_LT (wavePath.size(), 260u);
        std::memset (bytes.data() + record, 0, 260);
        std::memcpy (bytes.data() + record, wavePath.data(), wavePath.size());
        // Sets the record's dataOffset to 0 and its bits to the given value.
        nyxtest::Put<uint64_t> (bytes, record + offsetof (Nyx::SingleSampleStruct, dataOffset), 0);
        nyxtest::Put<int32_t> (bytes, record + offsetof (Nyx::SingleSampleStruct, bits), bits);
        nyxtest::WriteBytes (dataFile, bytes);
    }
}
