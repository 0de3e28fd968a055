#include "ChunkReader.h"

#include "DataScrambler.h"

#include <algorithm>
#include <cerrno>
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

    void silence (std::vector<float>& channel) noexcept
    {
        std::fill (channel.begin(), channel.end(), 0.0f);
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
        if (count > 0 && first >= 0)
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
                slot.borrowed[0] = {};
                slot.borrowed[1] = {};
            }
        }

        if (ownDescriptor)
            ::close (fd);
        slot.state.store (ChunkSlot::Word (request.ticket, ChunkSlot::loaded), std::memory_order_release);
        return ChunkResult::loaded;
    }
}
