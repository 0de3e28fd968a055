#include "ChunkReader.h"

#include "DataScrambler.h"

#include <algorithm>
#include <cstdio>

namespace
{
    // Reads count floats of one channel starting at frame first into dest; returns how many
    // arrived (a file that ends early leaves the rest of dest as it was).
    size_t readStretch (std::FILE* f, uint64_t channelStart, int32_t first, float* dest, size_t count,
                        const Nyx::ChunkSource& source) noexcept
    {
        const uint64_t offset = channelStart + 4u * static_cast<uint64_t> (first);
        if (offset > static_cast<uint64_t> (INT64_MAX) || fseeko (f, static_cast<off_t> (offset), SEEK_SET) != 0)
            return 0;

        const size_t got = std::fread (dest, sizeof (float), count, f);
        if (source.scrambled && got > 0 && source.key != nullptr)
            Nyx::XorWithKey (dest, got * sizeof (float), Nyx::KeyIndexForFrame (first), source.key);
        return got;
    }
}

namespace Nyx
{
    ChunkResult ServeChunkRequest (const ChunkRequest& request, const ChunkSource& source) noexcept
    {
        ChunkSlot& slot = *request.slot;
        const uint64_t queuedWord = ChunkSlot::Word (request.ticket, ChunkSlot::queued);

        // A request already taken back costs no file access.
        if (slot.state.load (std::memory_order_acquire) != queuedWord)
            return ChunkResult::stale;

        std::FILE* f = source.path.empty() ? nullptr : std::fopen (source.path.c_str(), "rb");

        uint64_t expected = queuedWord;
        if (! slot.state.compare_exchange_strong (expected, ChunkSlot::Word (request.ticket, ChunkSlot::streaming),
                                                  std::memory_order_acq_rel, std::memory_order_acquire))
        {
            if (f != nullptr)
                std::fclose (f);
            return ChunkResult::stale;
        }

        if (f == nullptr)
        {
            slot.state.store (ChunkSlot::Word (request.ticket, ChunkSlot::idle), std::memory_order_release);
            return ChunkResult::cannotOpen;
        }

        // A full chunk, or the rest of the sample when less than a chunk is left; never more
        // than the slot holds.
        const int32_t first = request.firstFrame;
        const int32_t c = request.chunkLength;
        const int32_t count = first > request.frames - c ? request.frames - first : c;

        StereoSampleStruct& buffer = slot.buffer;
        if (count > 0 && first >= 0)
        {
            const size_t n = std::min (static_cast<size_t> (count), buffer.channel1.size());
            readStretch (f, request.dataOffset, first, buffer.channel1.data(), n, source);

            if (request.channels == 2)
            {
                const uint64_t second = request.dataOffset + 4u * static_cast<uint64_t> (request.frames);
                const size_t n2 = std::min (static_cast<size_t> (count), buffer.channel2.size());
                readStretch (f, second, first, buffer.channel2.data(), n2, source);
            }
        }

        std::fclose (f);
        slot.state.store (ChunkSlot::Word (request.ticket, ChunkSlot::loaded), std::memory_order_release);
        return ChunkResult::loaded;
    }
}
