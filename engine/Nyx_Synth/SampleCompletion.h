#pragma once

#include "ChunkHandOver.h"
#include "NyxTypes.h"
#include "WakingSpscQueue.h"

#include <atomic>
#include <cstdint>

// The in-memory loading modes read only the start of a sample when the data file loads; the
// first voice that plays it asks for the rest. The rest is read on the engine's sample
// streaming thread into a buffer of its own and handed to the voices whole: a voice never
// reads a buffer that is still being written or replaced, and the preload it played until
// then stays in place until the next load. The work belongs to the sample, not to the voice
// that asked, so a voice restarted meanwhile does not stop it.
namespace Nyx
{
    struct CompletedSample
    {
        // Written only by the completing thread, before it is published.
        StereoSampleStruct buffers;
        // Null until buffers hold the whole sample; then points at them, for good.
        std::atomic<const StereoSampleStruct*> published { nullptr };

        const StereoSampleStruct* Whole() const noexcept { return published.load (std::memory_order_acquire); }
    };

    // Record indices whose samples are to be completed, from the audio thread to the
    // streaming thread (a push wakes it).
    using PreloadRequestQueue = WakingSpscQueue<int32_t, 4096>;

    // Completes a sample: buffers of frames + 1 zeros, the preload's frames copied in, the
    // rest read from the data file (descrambled from the key index of its first frame) or,
    // for a record with data offset 0, converted from its WAVE file; then published. Reads
    // that fall short leave zeros, as the load does.
    void ContinuePreloading (const SingleSampleStruct& record, const StereoSampleStruct& preload,
                             const ChunkSource& source, CompletedSample& into);
}
