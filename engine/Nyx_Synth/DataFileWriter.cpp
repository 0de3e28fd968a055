/*
 * Writes a whole data file in one pass. It first refuses any sample whose vectors disagree with
 * its record, then Layout fills in the header counts and each record's data offset. After that
 * come the header, the zone records and the sample records, then each channel's floats, copied
 * through one reusable chunk buffer. Each chunk is scrambled there, so the caller's vectors stay
 * plain. Write changes content, because Layout stores the offsets in it.
 */
#include "DataFileWriter.h"

#include "DataScrambler.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

namespace
{
    struct FileCloser
    {
        void operator() (std::FILE* f) const noexcept { std::fclose (f); }
    };

    // A channel count other than 1 or 2 never matches. Negative frames count as 0, so only empty
    // vectors match them.
    bool recordMatchesData (const Nyx::SampleSource& s) noexcept
    {
        const auto frames = static_cast<size_t> (s.record.frames < 0 ? 0 : s.record.frames);
        if (s.record.channels == 1)
            return s.channel1.size() == frames;
        if (s.record.channels == 2)
            return s.channel1.size() == frames && s.channel2.size() == frames;
        return false;
    }
}

namespace Nyx
{
    uint64_t DataFileWriter::Layout (DataFileContent& content) noexcept
    {
        content.header.zoneCount = static_cast<int32_t> (content.zones.size());
        content.header.sampleCount = static_cast<int32_t> (content.samples.size());

        // With no data floats, FileSize is the end of the tables, and the first sample's data
        // starts there.
        uint64_t offset = FileSize (content.zones.size(), content.samples.size(), 0);
        for (auto& s : content.samples)
        {
            s.record.dataOffset = offset;
            // A stereo record of 1000 frames takes 8000 bytes, so the next record's data starts
            // 8000 bytes later.
            offset += 4u * static_cast<uint64_t> (s.record.frames) * static_cast<uint64_t> (s.record.channels);
        }
        return offset;
    }

    bool DataFileWriter::Write (const std::string& path, DataFileContent& content, const char* key)
    {
        for (const auto& s : content.samples)
            if (! recordMatchesData (s))
                return false;

        Layout (content);

        std::unique_ptr<std::FILE, FileCloser> file (std::fopen (path.c_str(), "wb"));
        if (file == nullptr)
            return false;
        std::FILE* f = file.get();

        // Big writes: the published file is about 180 MB and is written at every build.
        constexpr size_t chunkFloats = 1u << 20;
        std::vector<float> chunk (chunkFloats);
        // A failed setvbuf counts as a failed write, so nothing further is written.
        bool ok = std::setvbuf (f, nullptr, _IOFBF, 1u << 22) == 0;

        ok = ok && std::fwrite (&content.header, sizeof (HeaderStruct), 1, f) == 1;
        for (const auto& z : content.zones)
            ok = ok && std::fwrite (&z, sizeof (KeyZoneStruct), 1, f) == 1;
        for (const auto& s : content.samples)
            ok = ok && std::fwrite (&s.record, sizeof (SingleSampleStruct), 1, f) == 1;

        const bool scrambled = content.header.scrambled > 0;
        for (const auto& s : content.samples)
        {
            const std::vector<float>* channels[2] = { &s.channel1, &s.channel2 };
            for (int c = 0; c < s.record.channels && ok; ++c)
            {
                const std::vector<float>& data = *channels[c];
                // Each channel's block starts again at key index 0.
                for (size_t done = 0; done < data.size() && ok; done += chunkFloats)
                {
                    const size_t n = std::min (chunkFloats, data.size() - done);
                    std::memcpy (chunk.data(), data.data() + done, n * sizeof (float));
                    if (scrambled)
                        XorWithKey (chunk.data(), n * sizeof (float), KeyIndexForFrame (static_cast<int64_t> (done)), key);
                    ok = std::fwrite (chunk.data(), sizeof (float), n, f) == n;
                }
            }
        }

        // Closed by hand so that a failure to flush on close is reported with the write result.
        std::FILE* raw = file.release();
        const bool closed = std::fclose (raw) == 0;
        return ok && closed;
    }
}
