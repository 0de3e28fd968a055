#include "ChunkReader.h"

#include "DataScrambler.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace
{
    // Reads count floats of one channel starting at frame first into dest, descrambled, and
    // tells how many arrived (a file that ends early leaves the rest of dest as it was) and
    // whether they are all finite. Positioned reads on a plain descriptor: one system call for
    // the whole stretch, no stream buffer to fill first. Descrambling and the finite test
    // take one pass over the stretch, 64 bytes a step.
    struct Stretch
    {
        size_t got = 0;
        bool finite = true;
    };

    Stretch readStretch (int fd, uint64_t channelStart, int32_t first, float* dest, size_t count,
                         const Nyx::ChunkSource& source) noexcept
    {
        Stretch result;
        const uint64_t offset = channelStart + 4u * static_cast<uint64_t> (first);
        if (offset > static_cast<uint64_t> (INT64_MAX))
            return result;

        auto* bytes = reinterpret_cast<char*> (dest);
        const size_t wanted = count * sizeof (float);
        size_t done = 0;
        while (done < wanted)
        {
            const uint64_t at = offset + done;
            if (at > static_cast<uint64_t> (INT64_MAX))
                break;
            const ssize_t r = ::pread (fd, bytes + done, wanted - done, static_cast<off_t> (at));
            if (r < 0 && errno == EINTR)
                continue;
            if (r <= 0)
                break;
            done += static_cast<size_t> (r);
        }

        result.got = done / sizeof (float);
        const char* key = source.scrambled ? source.key : nullptr;
        result.finite = Nyx::DescrambleAndCheckFinite (dest, result.got, Nyx::KeyIndexForFrame (first), key);
        return result;
    }

    // A stretch served from the cache, read into a new entry first when the cache does not
    // hold it. A full chunk is lent to the slot. The shorter last chunk of a sample is copied
    // into the slot's own floats instead: a voice reads a chunk as one stretch of a full
    // chunk's length, so it would copy a shorter borrow on the audio thread. False when the
    // cache cannot serve it (no room, a short read, a value that is not finite): the caller
    // then reads into the slot's own floats as without one.
    bool serveFromCache (int fd, const Nyx::ChunkRequest& request, const Nyx::ChunkSource& source,
                         Nyx::ChunkCache& cache, int32_t first, int32_t count) noexcept
    {
        Nyx::ChunkSlot& slot = *request.slot;
        const int channels = request.channels == 2 ? 2 : 1;
        const auto n = static_cast<size_t> (count);
        if (slot.buffer.channel1.size() < n || (channels == 2 && slot.buffer.channel2.size() < n))
            return false;

        const uint64_t frameBytes = 4u * static_cast<uint64_t> (first);
        const uint64_t second = request.dataOffset + 4u * static_cast<uint64_t> (request.frames);
        Nyx::ChunkCache::Key key;
        key.left = request.dataOffset + frameBytes;
        key.right = channels == 2 ? second + frameBytes : 0;
        key.keyIndex = static_cast<uint32_t> (Nyx::KeyIndexForFrame (first));
        key.count = static_cast<uint32_t> (count);

        Nyx::ChunkCache::Entry* entry = cache.Find (key);
        if (entry == nullptr)
        {
            entry = cache.Make (key, channels);
            if (entry == nullptr)
                return false;
            const Stretch left = readStretch (fd, request.dataOffset, first, entry->Channel (0), n, source);
            bool whole = left.got == n && left.finite;
            if (whole && channels == 2)
            {
                const Stretch right = readStretch (fd, second, first, entry->Channel (1), n, source);
                whole = right.got == n && right.finite;
            }
            if (! whole)
            {
                cache.Discard (entry);
                return false;
            }
        }

        const bool lend = count == request.chunkLength;
        for (int c = 0; c < channels; ++c)
        {
            if (lend)
            {
                slot.Borrow (c, entry->Channel (c), n, Nyx::ChunkCache::Pin (*entry));
            }
            else
            {
                // What a read into the slot leaves: the stretch, and beyond it what the
                // channel held.
                std::memcpy ((c == 0 ? slot.buffer.channel1 : slot.buffer.channel2).data(), entry->Channel (c), n * sizeof (float));
                slot.Settle (c, n);
            }
        }
        return true;
    }

    void silence (std::vector<float>& channel) noexcept
    {
        std::fill (channel.begin(), channel.end(), 0.0f);
    }
}

namespace Nyx
{
    ChunkResult ServeChunkRequest (const ChunkRequest& request, const ChunkSource& source, ChunkCache* cache) noexcept
    {
        ChunkSlot& slot = *request.slot;
        const uint64_t queuedWord = ChunkSlot::Word (request.ticket, ChunkSlot::queued);

        // A request already taken back costs no file access.
        if (slot.state.load (std::memory_order_acquire) != queuedWord)
            return ChunkResult::stale;

        const bool ownDescriptor = source.fd < 0;
        const int fd = ! ownDescriptor ? source.fd
                                       : source.path.empty() ? -1 : ::open (source.path.c_str(), O_RDONLY | O_CLOEXEC);

        uint64_t expected = queuedWord;
        if (! slot.state.compare_exchange_strong (expected, ChunkSlot::Word (request.ticket, ChunkSlot::streaming),
                                                  std::memory_order_acq_rel, std::memory_order_acquire))
        {
            if (fd >= 0 && ownDescriptor)
                ::close (fd);
            return ChunkResult::stale;
        }

        if (fd < 0)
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
        if (count > 0 && first >= 0
            && ! (cache != nullptr && serveFromCache (fd, request, source, *cache, first, count)))
        {
            // A channel that stands for a preload without a copy keeps, beyond what arrives,
            // what it stood for.
            const size_t n = std::min (static_cast<size_t> (count), buffer.channel1.size());
            const Stretch left = readStretch (fd, request.dataOffset, first, buffer.channel1.data(), n, source);
            slot.Settle (0, left.got);
            // What a short read left is tested as well: it is what the voice would play.
            bool finite = left.finite && Nyx::AllFinite (buffer.channel1.data() + left.got, n - left.got);

            if (request.channels == 2)
            {
                const uint64_t second = request.dataOffset + 4u * static_cast<uint64_t> (request.frames);
                const size_t n2 = std::min (static_cast<size_t> (count), buffer.channel2.size());
                const Stretch right = readStretch (fd, second, first, buffer.channel2.data(), n2, source);
                slot.Settle (1, right.got);
                finite = finite && right.finite && Nyx::AllFinite (buffer.channel2.data() + right.got, n2 - right.got);
            }

            // A damaged or replaced file can hold anything; a NaN or infinity that reached a
            // voice would stay in its filter for good. Checked here, off the audio thread.
            if (! finite)
            {
                silence (buffer.channel1);
                silence (buffer.channel2);
                slot.Forget (0);
                slot.Forget (1);
            }
        }

        if (ownDescriptor)
            ::close (fd);
        slot.state.store (ChunkSlot::Word (request.ticket, ChunkSlot::loaded), std::memory_order_release);
        return ChunkResult::loaded;
    }
}
