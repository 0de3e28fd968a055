/*
 * Builds the full buffer for a sample from its preload plus the remaining frames, read either from
 * the record's WAVE file or from the data file, and then publishes it. ContinuePreloading fills
 * into.buffers completely before the release store of the pointer, which pairs with the acquire
 * load in CompletedSample::Whole. readRest reads raw floats for one channel and descrambles what
 * it got.
 */
#include "SampleCompletion.h"

#include "DataScrambler.h"
#include "RiffWaveReader.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace
{
    void readRest (std::FILE* f, uint64_t channelStart, int32_t first, float* dest, size_t count,
                   const Nyx::ChunkSource& source) noexcept
    {
        // Each stored frame of a channel is one 4-byte float. For example, dataOffset 1000 with
        // first 256 gives offset 2024.
        const uint64_t offset = channelStart + 4u * static_cast<uint64_t> (first);
        if (offset > static_cast<uint64_t> (INT64_MAX) || fseeko (f, static_cast<off_t> (offset), SEEK_SET) != 0)
            return;
        const size_t got = std::fread (dest, sizeof (float), count, f);
        // Only the floats actually read are descrambled; the rest of dest keeps the zeros it was
        // filled with.
        if (source.scrambled && got > 0 && source.key != nullptr)
            Nyx::XorWithKey (dest, got * sizeof (float), Nyx::KeyIndexForFrame (first), source.key);
    }
}

namespace Nyx
{
    void ContinuePreloading (const SingleSampleStruct& record, const StereoSampleStruct& preload,
                             const ChunkSource& source, CompletedSample& into)
    {
        const int32_t frames = std::max (record.frames, 0);
        // Clamped so that rest below cannot wrap. For example, a preload of 500 frames for a
        // 300-frame record gives loaded 300 and rest 0.
        const int32_t loaded = std::clamp (preload.frameCount, 0, frames);
        const bool stereo = record.channels == 2;

        // 1. The whole sample plus the interpolation guard, starting with what was preloaded.
        StereoSampleStruct& whole = into.buffers;
        whole.frameCount = frames;
        whole.uniqueNumber = preload.uniqueNumber;
        // The extra element is the interpolation guard and stays 0.
        whole.channel1.assign (static_cast<size_t> (frames) + 1, 0.0f);
        whole.channel2.assign (stereo ? static_cast<size_t> (frames) + 1 : 0, 0.0f);
        const auto copy = [loaded] (std::vector<float>& to, const std::vector<float>& from)
        {
            // Limited by the preload vector's size too, so a shorter preload is never read past
            // its end.
            const size_t n = std::min (static_cast<size_t> (loaded), from.size());
            if (n > 0)
                std::memcpy (to.data(), from.data(), n * sizeof (float));
        };
        copy (whole.channel1, preload.channel1);
        if (stereo)
            copy (whole.channel2, preload.channel2);

        const auto rest = static_cast<size_t> (frames - loaded);
        if (rest > 0)
        {
            if (record.dataOffset == 0)
            {
                // 2. An external WAVE file.
                ReadWaveFrames (record, loaded, static_cast<int64_t> (rest), whole.channel1.data(),
                                stereo ? whole.channel2.data() : nullptr);
            }
            else if (std::FILE* f = source.path.empty() ? nullptr : std::fopen (source.path.c_str(), "rb"))
            {
                // 3. The data file: channel 2 follows channel 1's frames.
                readRest (f, record.dataOffset, loaded, whole.channel1.data() + loaded, rest, source);
                // With 1000 frames, channel 2 starts 4000 bytes after dataOffset.
                if (stereo)
                    readRest (f, record.dataOffset + 4u * static_cast<uint64_t> (frames), loaded,
                              whole.channel2.data() + loaded, rest, source);
                std::fclose (f);
            }
        }

        // The release store comes after every write to whole, so a voice that sees the pointer
        // also sees the finished data.
        into.published.store (&whole, std::memory_order_release);
    }
}
