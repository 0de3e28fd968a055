// The chunk cache: streamed stretches read once and lent to the chunk slots that ask again,
// never overwritten or freed while a slot borrows them, and forgotten when the file is.
#include "SampleVoiceFixture.h"

#include "ChunkCache.h"
#include "ChunkReader.h"
#include "PublishedDataFile.h"
#include "RandomSource.h"
#include "support/RealtimeCheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <thread>
#include <vector>

using namespace voicetest;

namespace
{
    constexpr int chunk = 202;
    constexpr int frames = 1000; // the last chunk, from 808, is 192 frames
    constexpr float untouched = -7.0f;

    // Two contents for the same layout, so a stretch shows which one it was read from.
    float First (int channel, int frame) { return static_cast<float> (frame) + (channel == 1 ? 0.5f : 0.0f); }
    float Second (int channel, int frame) { return 10000.0f + First (channel, frame); }

    Nyx::DataFileContent StereoSet (const std::function<float (int, int)>& value)
    {
        Nyx::DataFileContent c;
        c.header = PlainHeader();
        c.zones = { PlainZone() };
        c.samples = { Sample (2, frames, 1010.0f, value) };
        return c;
    }

    struct Served
    {
        std::unique_ptr<Nyx::ChunkSlot> slot = std::make_unique<Nyx::ChunkSlot>();
        Nyx::ChunkResult result = Nyx::ChunkResult::stale;
    };

    // Serves the stretch from firstFrame into a fresh slot whose own floats hold `untouched`.
    Served Serve (const std::string& path, uint64_t dataOffset, int firstFrame, Nyx::ChunkCache* cache)
    {
        Served s;
        s.slot->buffer.channel1.assign (chunk + 1, untouched);
        s.slot->buffer.channel2.assign (chunk + 1, untouched);
        s.slot->state.store (Nyx::ChunkSlot::Word (1, Nyx::ChunkSlot::queued));

        Nyx::ChunkRequest request;
        request.slot = s.slot.get();
        request.ticket = 1;
        request.dataOffset = dataOffset;
        request.firstFrame = firstFrame;
        request.chunkLength = chunk;
        request.frames = frames;
        request.channels = 2;
        s.result = Nyx::ServeChunkRequest (request, { path, true, Nyx::PublishedDataFile::key }, cache);
        return s;
    }

    // How many of the slot's first count frames (both channels, as the voice would read them)
    // differ from value at firstFrame on; the first mismatch is reported.
    int Mismatches (Nyx::ChunkSlot& slot, int firstFrame, int count, const std::function<float (int, int)>& value)
    {
        int wrong = 0;
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < count; ++i)
                if (slot.At (c, static_cast<size_t> (i)) != value (c, firstFrame + i) && wrong++ == 0)
                    ADD_FAILURE() << "channel " << c << " frame " << firstFrame + i << ": " << slot.At (c, static_cast<size_t> (i))
                                  << " instead of " << value (c, firstFrame + i);
        return wrong;
    }
}

TEST (ChunkCache, AStretchServedAgainComesFromTheCacheAndOnlyWhatIsWholeAndFiniteIsKept)
{
    // Each case serves a stretch with the file as `written`, then rewrites the file with the
    // second content and serves the same stretch again: a kept stretch still shows what was
    // first read, one that was not kept is read again.
    const auto nanAt300 = [] (int c, int i) { return i == 300 ? std::numeric_limits<float>::quiet_NaN() : First (c, i); };
    struct Case
    {
        const char* what;
        int firstFrame;
        std::function<float (int, int)> written;
        bool cut;             // the file ends at frame 500 of the right channel
        size_t budget;
        int framesRead;       // frames of the first serve that hold the stretch
        bool lent;            // the first serve borrows instead of filling the slot's own floats
        bool kept;
    };
    const size_t noRoom = 0;
    const size_t room = Nyx::ChunkCache::defaultBudgetBytes;
    const Case cases[] = {
        { "a full chunk", 202, First, false, room, chunk, true, true },
        { "the shorter last chunk", 808, First, false, room, frames - 808, false, true },
        { "a stretch that is not finite", 202, nanAt300, false, room, 0, false, false },
        { "a file cut short", 404, First, true, room, 0, false, false },
        { "a cache without room", 202, First, false, noRoom, chunk, false, false },
    };

    for (const Case& c : cases)
    {
        SCOPED_TRACE (c.what);
        nyxtest::TempFolder folder;
        const std::string path = folder.file ("Cymbals.bin");
        auto content = StereoSet (c.written);
        nyxtest::WriteSet (content, path);
        const uint64_t dataOffset = content.samples[0].record.dataOffset;
        if (c.cut)
            std::filesystem::resize_file (path, dataOffset + 4u * (frames + 500));

        Nyx::ChunkCache cache (c.budget);
        Served first = Serve (path, dataOffset, c.firstFrame, &cache);
        ASSERT_EQ (first.result, Nyx::ChunkResult::loaded);
        EXPECT_EQ (first.slot->borrowed[0].source != nullptr, c.lent);
        if (c.cut)
        {
            // The left channel whole, the right up to where the file ends.
            EXPECT_EQ (Mismatches (*first.slot, c.firstFrame, 500 - c.firstFrame, First), 0);
            EXPECT_EQ (first.slot->At (1, 500 - c.firstFrame), untouched);
        }
        else if (c.framesRead == 0)
        {
            // Silent, as the voice would otherwise keep a NaN in its filter.
            EXPECT_EQ (Mismatches (*first.slot, 0, chunk + 1, [] (int, int) { return 0.0f; }), 0);
        }
        else
        {
            EXPECT_EQ (Mismatches (*first.slot, c.firstFrame, c.framesRead, First), 0);
            EXPECT_EQ (first.slot->At (0, static_cast<size_t> (c.framesRead)), untouched);
        }

        auto second = StereoSet (Second);
        nyxtest::WriteSet (second, path);
        Served again = Serve (path, dataOffset, c.firstFrame, &cache);
        ASSERT_EQ (again.result, Nyx::ChunkResult::loaded);
        const int count = std::min (chunk, frames - c.firstFrame);
        EXPECT_EQ (Mismatches (*again.slot, c.firstFrame, count, c.kept ? First : Second), 0);
        if (c.lent)
            EXPECT_EQ (again.slot->borrowed[0].source, first.slot->borrowed[0].source);
        if (c.kept)
        {
            // A stretch not held is read: the file did change.
            Served other = Serve (path, dataOffset, 606, &cache);
            EXPECT_EQ (Mismatches (*other.slot, 606, chunk, Second), 0);
        }
    }
}

TEST (ChunkCache, ClearingForgetsEveryStretchButFreesNoneStillBorrowed)
{
    nyxtest::TempFolder folder;
    const std::string path = folder.file ("Cymbals.bin");
    auto content = StereoSet (First);
    nyxtest::WriteSet (content, path);
    const uint64_t dataOffset = content.samples[0].record.dataOffset;

    Nyx::ChunkCache cache;
    Served borrowing = Serve (path, dataOffset, 202, &cache);
    Served settled = Serve (path, dataOffset, 404, &cache);
    ASSERT_NE (borrowing.slot->borrowed[1].source, nullptr);
    settled.slot->Settle (0, 0);
    settled.slot->Settle (1, 0);

    auto second = StereoSet (Second);
    nyxtest::WriteSet (second, path);
    cache.Clear();
    EXPECT_GT (cache.HeldBytes(), 0u); // the borrowed entry's memory

    // Both stretches are read again; the borrow still reads what it borrowed.
    Served fresh[] = { Serve (path, dataOffset, 202, &cache), Serve (path, dataOffset, 404, &cache) };
    EXPECT_EQ (Mismatches (*fresh[0].slot, 202, chunk, Second), 0);
    EXPECT_EQ (Mismatches (*fresh[1].slot, 404, chunk, Second), 0);
    EXPECT_EQ (Mismatches (*borrowing.slot, 202, chunk, First), 0);

    // Given back, they go at the next clearing, and with them the memory.
    for (Nyx::ChunkSlot* s : { borrowing.slot.get(), fresh[0].slot.get(), fresh[1].slot.get() })
    {
        s->Forget (0);
        s->Forget (1);
    }
    cache.Clear();
    EXPECT_EQ (cache.HeldBytes(), 0u);
}

TEST (ChunkCache, TheEngineReadsTheStretchesAgainAfterALoadOrARebuild)
{
    // Small values, so the soft clip keeps them apart: the first content rises, the second falls.
    const auto rising = [] (int c, int i) { return static_cast<float> (i + 1) / 2048.0f + 0.1f * static_cast<float> (c); };
    const auto falling = [rising] (int c, int i) { return -rising (c, i); };
    enum class Then { loadTheChangedFile, rebuildOverTheFileChangedInPlace };

    for (const Then then : { Then::loadTheChangedFile, Then::rebuildOverTheFileChangedInPlace })
    {
        SCOPED_TRACE (then == Then::loadTheChangedFile ? "a load of the changed file" : "a rebuild");
        LoadedPlayer p;
        auto first = StereoSet (rising);
        p.Load (first, 1010.0f); // increment 1: sample n plays frame n
        ASSERT_EQ (p.player.data.preloadBuffers[0].frameCount, chunk);
        p.player.NoteOn (60, 100);
        p.Render (3 * chunk); // the chunks from 202 and 404 are read and kept

        const std::string path = p.folder.file ("Cymbals.bin");
        auto second = StereoSet (falling);
        if (then == Then::loadTheChangedFile)
        {
            nyxtest::WriteSet (second, path);
            p.player.LoadDataFile (path);
        }
        else
        {
            // The same file, so the engine's open descriptor sees the new bytes.
            const std::string other = p.folder.file ("other.bin");
            nyxtest::WriteSet (second, other);
            const auto bytes = nyxtest::ReadBytes (other);
            std::fstream (path, std::ios::in | std::ios::out | std::ios::binary).write (reinterpret_cast<const char*> (bytes.data()), static_cast<std::streamsize> (bytes.size()));
            p.player.Prepare (1010.0f);
        }
        ASSERT_TRUE (p.player.loaded);

        // After a rebuild alone the preload is still the one loaded; the chunks after it come
        // from the file as it is now, as they would without a cache.
        const auto expected = [&] (int c, int n) { return then == Then::rebuildOverTheFileChangedInPlace && n < chunk ? rising (c, n) : falling (c, n); };
        p.player.NoteOn (60, 100);
        p.player.ServePendingRequests();
        int mismatches = 0;
        for (int n = 0; n < 3 * chunk; ++n)
        {
            float l = 0.0f, r = 0.0f;
            p.Render (l, r);
            if ((l != SoftClip (expected (0, n)) || r != SoftClip (expected (1, n))) && mismatches++ == 0)
                ADD_FAILURE() << "sample " << n << ": " << l << ", " << r << " instead of " << SoftClip (expected (0, n));
        }
        EXPECT_EQ (mismatches, 0);
    }
}

TEST (ChunkCache, UnderBudgetPressureTheOldestUnpinnedEntryGoesAndPinnedOnesStay)
{
    // 512 KB entries, four to the one 2 MB slab the budget allows.
    constexpr uint32_t count = 131072;
    Nyx::ChunkCache cache (size_t { 2 } << 20);
    const auto key = [] (int n) { Nyx::ChunkCache::Key k; k.left = 4096u * static_cast<uint64_t> (n + 1); k.count = count; return k; };
    const auto make = [&] (int n)
    {
        Nyx::ChunkCache::Entry* e = cache.Make (key (n), 1);
        if (e != nullptr)
            std::fill (e->floats, e->floats + count, static_cast<float> (n));
        return e;
    };
    const auto holds = [&] (int n) { return cache.Find (key (n)) != nullptr; };

    Nyx::ChunkCache::Entry* pinnedOldest = make (0);
    ASSERT_NE (pinnedOldest, nullptr);
    for (int n = 1; n < 4; ++n)
        ASSERT_NE (make (n), nullptr);
    std::atomic<int32_t>* pin = Nyx::ChunkCache::Pin (*pinnedOldest);
    Nyx::ChunkCache::Pin (*cache.Find (key (3)));

    ASSERT_NE (make (4), nullptr);
    EXPECT_TRUE (holds (0));
    EXPECT_FALSE (holds (1));
    ASSERT_NE (make (5), nullptr);
    EXPECT_FALSE (holds (2));
    Nyx::ChunkCache::Pin (*cache.Find (key (4)));
    Nyx::ChunkCache::Pin (*cache.Find (key (5)));

    // Every entry pinned: no room, and nothing pinned was touched.
    EXPECT_EQ (make (6), nullptr);
    EXPECT_TRUE (holds (0) && holds (3) && holds (4) && holds (5));
    EXPECT_EQ (cache.HeldBytes(), size_t { 2 } << 20);
    EXPECT_TRUE (std::all_of (pinnedOldest->floats, pinnedOldest->floats + count, [] (float x) { return x == 0.0f; }));

    // The pin given back, the oldest goes next.
    pin->fetch_sub (1, std::memory_order_release);
    ASSERT_NE (make (6), nullptr);
    EXPECT_FALSE (holds (0));
    EXPECT_TRUE (holds (3) && holds (4) && holds (5) && holds (6));
}

// Meant for the ThreadSanitizer build: a streaming thread serves requests through a cache
// small enough to evict all the time, while an audio thread reads what its slots borrow and
// ends the borrows itself, as voices do.
TEST (ChunkCacheThreads, BorrowsEndedOnTheAudioThreadWhileTheStreamingThreadEvicts)
{
    // One mono sample of 1024 chunks of 1024 frames: 4 KB entries, 512 to the 2 MB budget.
    constexpr int chunkFrames = 1024;
    constexpr int chunks = 1024;
    constexpr int slots = 8;
    constexpr int requests = 10000;
    nyxtest::TempFolder folder;
    const std::string path = folder.file ("Cymbals.bin");
    Nyx::DataFileContent content;
    content.header = PlainHeader();
    content.zones = { PlainZone() };
    content.samples = { Sample (1, chunkFrames * chunks, 44100.0f, [] (int, int i) { return static_cast<float> (i); }) };
    nyxtest::WriteSet (content, path);
    const uint64_t dataOffset = content.samples[0].record.dataOffset;

    WakeSignal work;
    Nyx::ChunkRequestQueue queue (work);
    Nyx::ChunkCache cache (size_t { 2 } << 20);
    std::atomic<bool> done { false };
    std::thread streaming ([&]
    {
        const Nyx::ChunkSource source { path, true, Nyx::PublishedDataFile::key };
        Nyx::ChunkRequest request;
        while (! done.load (std::memory_order_acquire) || ! queue.empty())
        {
            if (queue.pop (request))
                Nyx::ServeChunkRequest (request, source, &cache);
            else
                std::this_thread::yield();
        }
    });

    std::vector<float> preload (chunkFrames + 1, -1.0f);
    std::vector<std::unique_ptr<Nyx::ChunkSlot>> slot;
    std::vector<int> asked (slots, -1);
    std::vector<int> askedAt (slots, 0);
    for (int s = 0; s < slots; ++s)
    {
        slot.push_back (std::make_unique<Nyx::ChunkSlot>());
        slot.back()->buffer.channel1.assign (chunkFrames + 1, 0.0f);
    }

    int wrong = 0, sent = 0, checked = 0;
    RandomSource random (3);
    {
        rtcheck::ScopedRealtime realtime;
        uint64_t ticket = 0;
        while (sent < requests)
        {
            for (int s = 0; s < slots && sent < requests; ++s)
            {
                Nyx::ChunkSlot& one = *slot[static_cast<size_t> (s)];
                const auto word = one.state.load (std::memory_order_acquire);
                if (Nyx::ChunkSlot::PhaseOf (word) == Nyx::ChunkSlot::queued || Nyx::ChunkSlot::PhaseOf (word) == Nyx::ChunkSlot::streaming)
                    continue;

                if (asked[static_cast<size_t> (s)] >= 0)
                {
                    const int first = asked[static_cast<size_t> (s)] * chunkFrames;
                    const float* floats = one.Read (0, chunkFrames);
                    for (int i = 0; i < chunkFrames; i += 97)
                        wrong += floats[i] != static_cast<float> (first + i);
                    ++checked;

                    // Two slots hold on to their chunks, like long voices, while the entries
                    // they borrow grow older than anything the others ask for.
                    if (s < 2 && sent - askedAt[static_cast<size_t> (s)] < 2000)
                        continue;
                }

                // The borrow ends here as a voice ends it: a new start borrows its preload
                // over it, or a short borrow is settled into the slot's own floats.
                const auto how = random.next() % 3;
                if (how == 0)
                    one.Borrow (0, preload.data(), preload.size());
                else if (how == 1)
                    one.Settle (0, 0);

                const int index = static_cast<int> (random.next() % chunks);
                Nyx::ChunkRequest request;
                request.slot = &one;
                request.ticket = ++ticket;
                request.dataOffset = dataOffset;
                request.firstFrame = index * chunkFrames;
                request.chunkLength = chunkFrames;
                request.frames = chunkFrames * chunks;
                request.channels = 1;
                one.state.store (Nyx::ChunkSlot::Word (ticket, Nyx::ChunkSlot::queued), std::memory_order_release);
                if (queue.push (request))
                {
                    asked[static_cast<size_t> (s)] = index;
                    askedAt[static_cast<size_t> (s)] = sent++;
                }
                else
                {
                    one.state.store (Nyx::ChunkSlot::Word (ticket, Nyx::ChunkSlot::idle), std::memory_order_release);
                    asked[static_cast<size_t> (s)] = -1;
                }
            }
        }
    }
    done.store (true, std::memory_order_release);
    streaming.join();

    EXPECT_EQ (wrong, 0);
    EXPECT_GT (checked, requests / 2);
    EXPECT_EQ (cache.HeldBytes(), size_t { 2 } << 20);
    if (rtcheck::available())
        EXPECT_EQ (rtcheck::violations(), 0) << rtcheck::firstViolation();
}
