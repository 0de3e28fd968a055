#pragma once

#include "ChunkCache.h"
#include "ChunkHandOver.h"

namespace Nyx
{
    enum class ChunkResult
    {
        loaded,    // the slot holds the stretch and is handed back
        stale,     // the request was taken back, re-issued or outlived by a restart: nothing done
        cannotOpen // the file could not be opened: the slot keeps what it held
    };

    // Streaming thread: serves one request. Opens the source file, takes the slot, reads the
    // request's stretch (a full chunk, the shorter rest at the sample's end, nothing beyond
    // it) into both channels from their start, descrambles it from the key index of its first
    // frame, and hands the slot back. It reads through the source's open descriptor (opening
    // the path for this request only when there is none). A stretch holding a sample that is
    // not finite is handed back silent.
    // With a cache, a stretch it holds is served without a read, and one it does not hold is
    // read into a new entry first: a full chunk is lent to the slot, the shorter last chunk
    // of a sample copied into it. A stretch cut short by the file's end, or not finite, is
    // never kept.
    ChunkResult ServeChunkRequest (const ChunkRequest& request, const ChunkSource& source,
                                   ChunkCache* cache = nullptr) noexcept;
}
