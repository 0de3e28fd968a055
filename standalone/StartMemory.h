#pragma once

#include <malloc.h>

namespace ZelStandalone
{
    // Start-up allocates and frees many large blocks (decoded pictures and their decoding
    // buffers, the engine's buffers, the font files' tables). By default the C library gives
    // each block above 128 kB its own mapping and returns it to the system when freed, so the
    // next one is new memory again, and memory first touched costs a page fault for every
    // 4 kB (on a virtual machine, microseconds each). These are the settings the library moves
    // to by itself once such blocks have been freed (blocks up to 32 MB from the heap, freed
    // memory kept up to 64 MB), set from the start so that freed blocks are reused at once.
    // Call first thing in main, before other threads exist.
    inline void ReuseFreedMemoryFromTheStart()
    {
        mallopt (M_MMAP_THRESHOLD, 32 * 1024 * 1024);
        mallopt (M_TRIM_THRESHOLD, 64 * 1024 * 1024);
    }
}
