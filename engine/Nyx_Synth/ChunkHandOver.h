#pragma once

#include "NyxTypes.h"
#include "WakingSpscQueue.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// How a streamed voice and the sample streaming thread share chunk buffers without either of
// them waiting, allocating or locking.
//
// Each chunk buffer sits in a ChunkSlot whose one atomic word says who may touch the buffer:
//   idle      the voice owns it (nothing asked, or the request was taken back)
//   queued    the voice asked for it to be filled; either side may still take it
//   streaming the streaming thread is filling it; the voice must not touch it
//   loaded    filled and handed back; the voice owns it again
// together with the ticket of the request it belongs to. The voice queues a ChunkRequest,
// a plain value carrying everything the read needs, so the streaming thread never reads a
// voice's fields. The streaming thread takes a slot only by turning (ticket, queued) into
// (ticket, streaming): a request the voice has taken back, re-issued or replaced by
// restarting carries an old ticket and is dropped. The voice takes a queued slot back by the
// opposite exchange, so exactly one side wins.
namespace Nyx
{
    struct ChunkSlot
    {
        enum Phase : uint64_t { idle = 0, queued = 1, streaming = 2, loaded = 3 };

        static constexpr uint64_t Word (uint64_t ticket, Phase phase) noexcept { return (ticket << 2) | phase; }
        static constexpr Phase PhaseOf (uint64_t word) noexcept { return static_cast<Phase> (word & 3u); }
        static constexpr uint64_t TicketOf (uint64_t word) noexcept { return word >> 2; }

        // Voice side: makes the slot the voice's own again, withdrawing a request the
        // streaming thread has not taken yet. False only while the streaming thread fills it.
        bool Claim() noexcept
        {
            uint64_t word = state.load (std::memory_order_acquire);
            if (PhaseOf (word) == queued
                && state.compare_exchange_strong (word, Word (TicketOf (word), idle),
                                                  std::memory_order_acq_rel, std::memory_order_acquire))
                return true;
            return PhaseOf (word) != streaming;
        }

        // Voice side: the request with this ticket has been filled and handed back.
        bool IsLoaded (uint64_t ticket) const noexcept
        {
            return state.load (std::memory_order_acquire) == Word (ticket, loaded);
        }

        // What one channel of the slot holds. A chunk that is a copy of a sample's preload (or
        // of its loop-start preload, or of a stretch the chunk cache holds) is not copied: the
        // slot stands for it by pointing at it. The channel then holds the first length floats
        // of source and its own floats beyond; the two agree with what a copy would have left,
        // so nothing can tell them apart. Changed only by the side that owns the slot, like
        // the buffer.
        struct Borrowed
        {
            const float* source = nullptr; // null: the channel holds only its own floats
            size_t length = 0;
            // A cache entry's pin, held while the channel borrows from it and given back by
            // whichever side ends the borrow: release, so the entry's floats are read before
            // the cache may see it unpinned and reuse it. One decrement: fine on the audio thread.
            std::atomic<int32_t>* pin = nullptr;
        };

        // The floats of a channel from its start, contiguous, for reads below readable.
        // A borrowed channel shorter than readable is copied into its own floats first.
        const float* Read (int channel, size_t readable) noexcept
        {
            Borrowed& b = borrowed[channel];
            std::vector<float>& own = channel == 0 ? buffer.channel1 : buffer.channel2;
            if (b.source == nullptr)
                return own.data();
            if (b.length >= readable)
                return b.source;
            Settle (channel, 0);
            return own.data();
        }

        // The float at index of a channel.
        float At (int channel, size_t index) const noexcept
        {
            const Borrowed& b = borrowed[channel];
            const std::vector<float>& own = channel == 0 ? buffer.channel1 : buffer.channel2;
            return b.source != nullptr && index < b.length ? b.source[index] : own[index];
        }

        // The channel now holds source's first length floats (and its earlier floats beyond
        // them): a copy without copying. Only the earlier borrowed floats beyond length are
        // copied into the slot's own, so they stay what they were.
        // pin, if any, is one the lender took for this borrow.
        void Borrow (int channel, const float* source, size_t length, std::atomic<int32_t>* pin = nullptr) noexcept
        {
            Settle (channel, length);
            borrowed[channel] = { source, length, pin };
        }

        // Before the slot's own floats from index from on are written or read: the borrowed
        // floats from there on become its own, and the channel stops borrowing.
        void Settle (int channel, size_t from) noexcept
        {
            Borrowed& b = borrowed[channel];
            if (b.source == nullptr)
                return;
            std::vector<float>& own = channel == 0 ? buffer.channel1 : buffer.channel2;
            const size_t end = std::min (b.length, own.size());
            if (from < end)
                std::memcpy (own.data() + from, b.source + from, (end - from) * sizeof (float));
            Forget (channel);
        }

        // Ends the channel's borrow without keeping the borrowed floats, for the side that is
        // about to overwrite or clear what the channel holds anyway.
        void Forget (int channel) noexcept
        {
            Borrowed& b = borrowed[channel];
            if (b.pin != nullptr)
                b.pin->fetch_sub (1, std::memory_order_release);
            b = {};
        }

        StereoSampleStruct buffer; // sized when the data set is installed, never on the audio thread
        Borrowed borrowed[2];
        std::atomic<uint64_t> state { Word (0, idle) };
    };

    // One request for the next stretch of a streamed sample, made on the audio thread.
    struct ChunkRequest
    {
        ChunkSlot* slot = nullptr;
        uint64_t ticket = 0;
        uint64_t dataOffset = 0; // the sample's first byte in the data file
        int32_t firstFrame = 0;  // first frame to load
        int32_t chunkLength = 0; // frames in a full chunk
        int32_t frames = 0;      // the sample's length
        int32_t channels = 1;
    };

    // Room for 4096 waiting requests; a request that finds the queue full is dropped and the
    // chunk plays what it holds, as for a request served late. A push wakes the streaming thread.
    using ChunkRequestQueue = WakingSpscQueue<ChunkRequest, 4096>;

    // What the streaming thread reads from. Replaced only while the thread is paused.
    struct ChunkSource
    {
        std::string path;
        bool scrambled = false;
        const char* key = nullptr; // the 16-character scrambling key

        // The data file held open from its load to the next one (owned by the engine), so
        // chunks need no open each and a file replaced on disk is picked up by the next load.
        // -1: each request opens path itself.
        int fd = -1;
    };
}
