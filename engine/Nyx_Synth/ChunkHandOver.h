#pragma once

#include "NyxTypes.h"
#include "SpscQueue.h"

#include <atomic>
#include <cstdint>
#include <string>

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

        StereoSampleStruct buffer; // sized when the data set is installed, never on the audio thread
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
    // chunk plays what it holds, as for a request served late.
    using ChunkRequestQueue = SpscQueue<ChunkRequest, 4096>;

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
