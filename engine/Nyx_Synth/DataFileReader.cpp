#include "DataFileReader.h"

#include "DataFileValidator.h"
#include "DataScrambler.h"
#include "RiffWaveReader.h"

#include <algorithm>
#include <cstdio>
#include <memory>

namespace
{
    struct FileCloser
    {
        void operator() (std::FILE* f) const noexcept { std::fclose (f); }
    };
    using File = std::unique_ptr<std::FILE, FileCloser>;

    bool seekTo (std::FILE* f, uint64_t offset) noexcept
    {
        if (offset > static_cast<uint64_t> (INT64_MAX))
            return false;
        return fseeko (f, static_cast<off_t> (offset), SEEK_SET) == 0;
    }

    // Reads count bytes at offset into dest. What lies beyond the end of the file stays as it
    // is (the callers hand in zero-filled storage); false only on an I/O error.
    bool readAt (std::FILE* f, uint64_t offset, void* dest, size_t count, uint64_t fileSize) noexcept
    {
        if (count == 0 || offset >= fileSize)
            return true;
        const size_t available = static_cast<size_t> (std::min<uint64_t> (count, fileSize - offset));
        if (! seekTo (f, offset))
            return false;
        const size_t got = std::fread (dest, 1, available, f);
        return got == available || ! std::ferror (f);
    }

    // Reads count floats of one channel starting at firstFrame, descrambled from the key
    // index that frame has within its channel's block.
    bool readChannel (std::FILE* f, uint64_t channelStart, int64_t firstFrame, float* dest, size_t count,
                      uint64_t fileSize, bool scrambled, const char* key) noexcept
    {
        const size_t bytes = count * sizeof (float);
        if (! readAt (f, channelStart + 4u * static_cast<uint64_t> (firstFrame), dest, bytes, fileSize))
            return false;
        if (scrambled && bytes > 0)
            Nyx::XorWithKey (dest, bytes, Nyx::KeyIndexForFrame (firstFrame), key);
        return true;
    }

    // Preload length P at the sample's own rate, never beyond its frames; release samples whole.
    int32_t preloadFrames (const Nyx::SingleSampleStruct& s, float preloadSeconds) noexcept
    {
        if (s.trigger == 1)
            return s.frames;
        const float wanted = s.sampleRate * preloadSeconds;
        if (! (wanted > 0.0f))
            return 0;
        if (wanted >= static_cast<float> (s.frames))
            return s.frames;
        return std::min (static_cast<int32_t> (wanted), s.frames);
    }

    bool readPreload (std::FILE* f, Nyx::SingleSampleStruct& s, const Nyx::LoadSettings& settings,
                      bool scrambled, uint64_t fileSize, Nyx::StereoSampleStruct& buffers)
    {
        const int32_t frames = s.frames;
        int32_t p = preloadFrames (s, settings.preloadSeconds);

        if (settings.loadingMode == 0)
        {
            p = frames;
            s.wholeInMemory = 1;
        }
        else
        {
            s.wholeInMemory = p >= frames ? 1 : 0;
        }

        // One zero guard float past the data for interpolation.
        const size_t bufferFrames = static_cast<size_t> (settings.loadingMode == 1 ? frames : p) + 1;
        const bool stereo = s.channels == 2;
        // Fresh buffers: resizing zeroes them in one sweep.
        buffers.channel1.resize (bufferFrames);
        if (stereo)
            buffers.channel2.resize (bufferFrames);

        const size_t count = static_cast<size_t> (p);
        buffers.frameCount = p;

        if (s.dataOffset == 0)
        {
            // An external WAVE file (the in-memory modes only); it was checked to hold the
            // sample's frames, and is not scrambled.
            Nyx::ReadWaveFrames (s, 0, p, buffers.channel1.data(), stereo ? buffers.channel2.data() : nullptr);
            return true;
        }

        const uint64_t first = s.dataOffset;
        const uint64_t second = s.dataOffset + 4u * static_cast<uint64_t> (frames);
        const char* key = settings.key;

        if (! readChannel (f, first, 0, buffers.channel1.data(), count, fileSize, scrambled, key))
            return false;

        // The stretch after the loop start, a preload's length, read no further than the
        // sample's last frame: what follows in the file is another channel or sample, which a
        // voice whose loop jump lands away from the loop start would play. Beyond it, zeros.
        const bool loopStartPreload = settings.loadingMode == 4 && s.wholeInMemory == 0 && s.loopLength > 0;
        const size_t loopCount = loopStartPreload ? std::min (count, static_cast<size_t> (frames - s.loopStart)) : 0;
        if (loopStartPreload)
        {
            buffers.loopStart1.resize (count);
            if (! readChannel (f, first, s.loopStart, buffers.loopStart1.data(), loopCount, fileSize, scrambled, key))
                return false;
        }

        if (stereo)
        {
            if (! readChannel (f, second, 0, buffers.channel2.data(), count, fileSize, scrambled, key))
                return false;
            if (loopStartPreload)
            {
                buffers.loopStart2.resize (count);
                if (! readChannel (f, second, s.loopStart, buffers.loopStart2.data(), loopCount, fileSize, scrambled, key))
                    return false;
            }
        }

        return true;
    }

    // A record with data offset 0 is kept only when its WAVE file can be read for it and holds
    // all of its frames: its frame count decides how much memory the load and the later
    // completion set aside, as the data range does for records in the data file.
    bool waveHoldsSample (const Nyx::SingleSampleStruct& s)
    {
        std::string path;
        Nyx::RiffWave wave;
        return Nyx::WavePathOf (s, path) && Nyx::ReadRiffWave (path, s, wave) == Nyx::WaveResult::read
            && wave.frames() >= s.frames;
    }
}

namespace Nyx
{
    LoadResult ReadDataFile (const std::string& path, const LoadSettings& settings, DataSet& target)
    {
        File file (std::fopen (path.c_str(), "rb"));
        if (file == nullptr)
            return LoadResult::cannotOpen;
        std::FILE* f = file.get();
        const DataFileStamp stamp = DataFileStamp::OfOpenFile (fileno (f));

        if (fseeko (f, 0, SEEK_END) != 0)
            return LoadResult::readError;
        const off_t end = ftello (f);
        if (end < 0)
            return LoadResult::readError;
        const uint64_t fileSize = static_cast<uint64_t> (end);

        HeaderStruct header {};
        if (! seekTo (f, 0) || std::fread (header.magic, 1, sizeof (header.magic), f) != sizeof (header.magic))
            return LoadResult::noMagic;
        if (! HasMagic (header.magic))
            return LoadResult::noMagic;

        if (! seekTo (f, 0) || std::fread (&header, 1, sizeof (header), f) != sizeof (header))
            return LoadResult::shortHeader;
        if (settings.identity > 0 && header.identity != settings.identity)
            return LoadResult::wrongIdentity;
        if (! HeaderIsUsable (header))
            return LoadResult::unusableHeader;
        if (TablesEnd (header) > fileSize)
            return LoadResult::truncatedTables;

        target.header = header;

        target.zones.assign (static_cast<size_t> (header.zoneCount), KeyZoneStruct {});
        const size_t zoneBytes = target.zones.size() * zoneRecordBytes;
        if (zoneBytes > 0 && std::fread (target.zones.data(), 1, zoneBytes, f) != zoneBytes)
            return LoadResult::readError;

        std::vector<SingleSampleStruct> records (static_cast<size_t> (header.sampleCount), SingleSampleStruct {});
        const size_t sampleBytes = records.size() * sampleRecordBytes;
        if (sampleBytes > 0 && std::fread (records.data(), 1, sampleBytes, f) != sampleBytes)
            return LoadResult::readError;

        target.samples.clear();
        target.preloadBuffers.clear();
        target.samples.reserve (records.size());
        target.preloadBuffers.reserve (records.size());

        const bool scrambled = header.scrambled > 0;
        for (auto& record : records)
        {
            if (! SampleIsUsable (record, fileSize, settings.loadingMode))
                continue;
            if (record.dataOffset == 0 && ! waveHoldsSample (record))
                continue;

            StereoSampleStruct buffers;
            buffers.uniqueNumber = TakeUniqueSampleIDs (1);
            if (! readPreload (f, record, settings, scrambled, fileSize, buffers))
                return LoadResult::readError;

            record.bufferIndex = static_cast<int32_t> (target.preloadBuffers.size());
            record.uniqueId = buffers.uniqueNumber;
            target.preloadBuffers.push_back (std::move (buffers));
            target.samples.push_back (record);
        }

        target.dataFilePath = path;
        target.stamp = stamp;
        return LoadResult::loaded;
    }
}
