#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

// Streamed stretches of the data file, descrambled and checked once, lent to every chunk slot
// that asks for the same stretch again. A busy pattern plays the first few chunks after the
// preloads of a handful of samples over and over: about nine in ten chunk reads read a
// stretch read before, and copying those floats (out of the system's file cache, or out of a
// cache of copies) was what they cost. A slot borrows an entry the way it borrows a preload
// (ChunkSlot::Borrow), so a stretch served again is neither read nor copied.
//
// An entry a slot borrows is pinned: the thread that lends it takes a pin, whichever thread
// ends the borrow gives it back (the audio thread with one atomic decrement), and only an
// entry without pins is ever evicted or freed.
//
// Threads: used by the thread that serves chunk requests; the rebuilding thread empties it
// while that thread is paused. Other threads only give pins back.
namespace Nyx
{
    class ChunkCache
    {
    public:
        // The dense 60-second test pattern reads 294 distinct stretches, about 21 MB: this
        // holds all of them with room to spare for entries that the slots of idle voices keep
        // pinned, so a busy pattern settles into reading nothing at all.
        static constexpr size_t defaultBudgetBytes = size_t { 32 } << 20;

        // A stretch: where each channel's first float lies in the file (right 0 for mono), the
        // key index it is descrambled from, and its length in frames.
        struct Key
        {
            uint64_t left = 0;
            uint64_t right = 0;
            uint32_t keyIndex = 0;
            uint32_t count = 0;
            bool operator== (const Key& o) const noexcept
            {
                return left == o.left && right == o.right && keyIndex == o.keyIndex && count == o.count;
            }
        };

        struct Slab;
        struct Entry
        {
            float* Channel (int channel) const noexcept { return floats + static_cast<size_t> (channel) * key.count; }

            Key key;
            float* floats = nullptr; // channel after channel, key.count each, in slab
            Slab* slab = nullptr;
            std::atomic<int32_t> pins { 0 };
            uint64_t lastUse = 0;
            std::unique_ptr<Entry> nextRetired; // the list of entries cleared while pinned
        };

        explicit ChunkCache (size_t budgetBytes = defaultBudgetBytes);
        ~ChunkCache();
        ChunkCache (const ChunkCache&) = delete;
        ChunkCache& operator= (const ChunkCache&) = delete;

        // The entry holding key's stretch, now the most recently used; null when none.
        Entry* Find (const Key& key) noexcept;

        // A new entry for key with room for channels x key.count floats, for the caller to fill
        // and then keep, or Discard when the fill fails. Room is made by evicting the least
        // recently used unpinned entries; null when that is not enough (pinned entries fill the
        // budget) or memory runs out, and the caller reads without the cache.
        Entry* Make (const Key& key, int channels) noexcept;
        void Discard (Entry* entry) noexcept;

        // Taken by the lender for each channel a slot borrows from entry.
        static std::atomic<int32_t>* Pin (Entry& entry) noexcept
        {
            entry.pins.fetch_add (1, std::memory_order_relaxed);
            return &entry.pins;
        }

        // Forgets every stretch, so the next request for one reads the file again, and gives
        // the memory back. An entry still pinned is kept out of sight until its last pin is
        // given back, then freed at the next Make or Clear.
        void Clear() noexcept;

        // Memory the cache holds, within the budget.
        size_t HeldBytes() const noexcept { return slabBytes; }

    private:
        struct KeyHash
        {
            size_t operator() (const Key& k) const noexcept
            {
                uint64_t h = k.left * 0x9e3779b97f4a7c15ULL;
                h ^= (k.right + (static_cast<uint64_t> (k.count) << 8) + k.keyIndex) * 0xc2b2ae3d27d4eb4fULL;
                return static_cast<size_t> (h ^ (h >> 29));
            }
        };

        static bool Pinned (const Entry& e) noexcept { return e.pins.load (std::memory_order_acquire) != 0; }
        float* TakeBlock (size_t blockFloats, Slab*& from) noexcept;
        bool AddSlab (size_t blockFloats) noexcept;
        void GiveBlock (Entry& entry) noexcept;
        bool ReleaseEmptySlab() noexcept;
        bool EvictOneUnpinned() noexcept;
        void FreeUnpinnedRetired() noexcept;

        size_t budget;
        size_t slabBytes = 0;
        uint64_t clock = 0;
        std::vector<std::unique_ptr<Slab>> slabs;
        std::unordered_map<Key, std::unique_ptr<Entry>, KeyHash> entries;
        std::unique_ptr<Entry> retired; // cleared while pinned, linked so Clear cannot fail
    };
}
