#include "ChunkCache.h"

#include <algorithm>
#include <new>
#include <sys/mman.h>

namespace Nyx
{
    namespace
    {
        constexpr size_t slabAlignment = size_t { 2 } << 20;
        constexpr size_t blockAlignmentFloats = 16; // 64 bytes

        size_t RoundUp (size_t n, size_t step) noexcept { return (n + step - 1) / step * step; }
    }

    // Entries live in blocks of 2 MB slabs, one block size per slab, which the system may back
    // with large pages. Fresh memory is what a cache entry costs most: touched 4 KB at a
    // time, the faults for a few megabytes took longer here than the reads the cache saves in
    // a minute of playing. A freed block is reused by the next entry of its size.
    struct ChunkCache::Slab
    {
        Slab() = default;
        ~Slab()
        {
            if (base != nullptr)
                ::munmap (base, bytes);
        }
        Slab (const Slab&) = delete;
        Slab& operator= (const Slab&) = delete;

        float* base = nullptr;
        size_t bytes = 0;
        size_t blockFloats = 0;
        size_t blockCount = 0;
        size_t bumped = 0; // blocks handed out at least once
        size_t live = 0;   // blocks an entry holds
        std::vector<float*> freeBlocks; // room for every block from the start: freeing never allocates
    };

    ChunkCache::ChunkCache (size_t budgetBytes) : budget (budgetBytes) {}

    ChunkCache::~ChunkCache() = default;

    ChunkCache::Entry* ChunkCache::Find (const Key& key) noexcept
    {
        const auto found = entries.find (key);
        if (found == entries.end())
            return nullptr;
        found->second->lastUse = ++clock;
        return found->second.get();
    }

    ChunkCache::Entry* ChunkCache::Make (const Key& key, int channels) noexcept
    {
        FreeUnpinnedRetired();
        const size_t floats = static_cast<size_t> (channels) * key.count;
        if (floats == 0 || entries.count (key) != 0)
            return nullptr;
        const size_t blockFloats = RoundUp (floats, blockAlignmentFloats);
        if (RoundUp (blockFloats * sizeof (float), slabAlignment) > budget)
            return nullptr;

        Slab* slab = nullptr;
        float* block = nullptr;
        while ((block = TakeBlock (blockFloats, slab)) == nullptr)
            if (! AddSlab (blockFloats) && ! ReleaseEmptySlab() && ! EvictOneUnpinned())
                return nullptr;

        try
        {
            auto entry = std::make_unique<Entry>();
            entry->key = key;
            entry->floats = block;
            entry->slab = slab;
            entry->lastUse = ++clock;
            Entry* made = entry.get();
            entries.emplace (key, std::move (entry));
            return made;
        }
        catch (const std::bad_alloc&)
        {
            slab->freeBlocks.push_back (block);
            --slab->live;
            return nullptr;
        }
    }

    void ChunkCache::Discard (Entry* entry) noexcept
    {
        const auto found = entries.find (entry->key);
        if (found == entries.end() || found->second.get() != entry || Pinned (*entry))
            return;
        GiveBlock (*entry);
        entries.erase (found);
    }

    float* ChunkCache::TakeBlock (size_t blockFloats, Slab*& from) noexcept
    {
        for (auto& slab : slabs)
        {
            if (slab->blockFloats != blockFloats)
                continue;
            float* block = nullptr;
            if (! slab->freeBlocks.empty())
            {
                block = slab->freeBlocks.back();
                slab->freeBlocks.pop_back();
            }
            else if (slab->bumped < slab->blockCount)
            {
                block = slab->base + slab->bumped++ * blockFloats;
            }
            if (block != nullptr)
            {
                ++slab->live;
                from = slab.get();
                return block;
            }
        }
        return nullptr;
    }

    bool ChunkCache::AddSlab (size_t blockFloats) noexcept
    {
        const size_t bytes = RoundUp (blockFloats * sizeof (float), slabAlignment);
        if (slabBytes + bytes > budget)
            return false;

        // Mapped with a margin and trimmed to a 2 MB boundary, where large pages can back it.
        const size_t mapped = bytes + slabAlignment;
        void* p = ::mmap (nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED)
            return false;
        auto* start = static_cast<char*> (p);
        auto* aligned = reinterpret_cast<char*> (RoundUp (reinterpret_cast<uintptr_t> (start), slabAlignment));
        if (aligned > start)
            ::munmap (start, static_cast<size_t> (aligned - start));
        if (aligned + bytes < start + mapped)
            ::munmap (aligned + bytes, static_cast<size_t> (start + mapped - (aligned + bytes)));
#ifdef MADV_HUGEPAGE
        ::madvise (aligned, bytes, MADV_HUGEPAGE);
#endif

        auto slab = std::make_unique<Slab>();
        slab->base = reinterpret_cast<float*> (aligned);
        slab->bytes = bytes;
        slab->blockFloats = blockFloats;
        slab->blockCount = bytes / sizeof (float) / blockFloats;
        try
        {
            slab->freeBlocks.reserve (slab->blockCount);
            slabs.push_back (std::move (slab));
        }
        catch (const std::bad_alloc&)
        {
            return false; // the slab unmaps itself
        }
        slabBytes += bytes;
        return true;
    }

    void ChunkCache::GiveBlock (Entry& entry) noexcept
    {
        Slab& slab = *entry.slab;
        slab.freeBlocks.push_back (entry.floats); // within the room reserved
        --slab.live;
        entry.floats = nullptr;
    }

    bool ChunkCache::ReleaseEmptySlab() noexcept
    {
        const auto empty = std::find_if (slabs.begin(), slabs.end(), [] (const auto& s) { return s->live == 0; });
        if (empty == slabs.end())
            return false;
        slabBytes -= (*empty)->bytes;
        slabs.erase (empty);
        return true;
    }

    bool ChunkCache::EvictOneUnpinned() noexcept
    {
        // A linear look for the oldest: evictions happen only on a miss, which reads a whole
        // stretch from the file anyway, and the budget holds a few hundred entries.
        auto oldest = entries.end();
        for (auto it = entries.begin(); it != entries.end(); ++it)
            if ((oldest == entries.end() || it->second->lastUse < oldest->second->lastUse) && ! Pinned (*it->second))
                oldest = it;
        if (oldest == entries.end())
            return false;
        GiveBlock (*oldest->second);
        entries.erase (oldest);
        return true;
    }

    void ChunkCache::FreeUnpinnedRetired() noexcept
    {
        std::unique_ptr<Entry>* link = &retired;
        while (*link != nullptr)
        {
            if (Pinned (**link))
            {
                link = &(*link)->nextRetired;
                continue;
            }
            GiveBlock (**link);
            std::unique_ptr<Entry> freed = std::move (*link);
            *link = std::move (freed->nextRetired);
        }
    }

    void ChunkCache::Clear() noexcept
    {
        FreeUnpinnedRetired();
        for (auto& [key, entry] : entries)
        {
            if (! Pinned (*entry))
            {
                GiveBlock (*entry);
                continue;
            }
            entry->nextRetired = std::move (retired);
            retired = std::move (entry);
        }
        entries.clear();
        while (ReleaseEmptySlab())
        {
        }
    }
}
