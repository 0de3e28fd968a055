// Streamed sample voices: chunk buffers, their hand-over to the sample streaming thread and
// the thread itself. Most tests run the engine without its thread and serve the chunk
// requests themselves, so every swap happens at a known sample.
#include "SampleVoiceFixture.h"

#include "ChunkReader.h"
#include "DataFileWriter.h"
#include "PublishedDataFile.h"
#include "RandomSource.h"
#include "support/RealtimeCheck.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <mutex>
#include <thread>

using namespace voicetest;

namespace
{
    // 1010 Hz: the preload (and so every chunk) is 202 frames, and 4 x 202 is not a multiple
    // of 16, so the chunks after the first are descrambled from key index 8 or 0 in turn.
    constexpr float sampleRate = 1010.0f;
    constexpr int chunk = 202;
    constexpr int frames = 1000; // boundaries at 202, 404, 606 and 808

    float Ramp (int channel, int frame)
    {
        return channel == 0 ? static_cast<float> (frame + 1) / 1024.0f : 0.75f - static_cast<float> (frame) / 2048.0f;
    }

    Nyx::DataFileContent RampSet (int channels)
    {
        Nyx::DataFileContent c;
        c.header = PlainHeader();
        c.zones = { PlainZone() };
        c.samples = { Sample (channels, frames, sampleRate, Ramp) };
        return c;
    }

    // The ramp read at position p with the engine's linear interpolation.
    float RampAt (int channel, double p)
    {
        const auto i = static_cast<int> (p);
        const auto f = static_cast<float> (p - i);
        const float a = Ramp (channel, i);
        return a + (Ramp (channel, i + 1) - a) * f;
    }
}

TEST (SampleStreaming, RampAcrossChunkBoundariesIsTheInterpolatedRamp)
{
    // Above an increment of 1 a step can overshoot a chunk's end by a whole frame or more
    // (201-frame chunks at increment 2, the boundary at 404 at 1.5): the read position must
    // carry the overshoot into the next chunk.
    struct Case { int channels; double increment; int chunkFrames; };
    const Case cases[] = { { 1, 1.0, chunk }, { 1, 0.5, chunk }, { 2, 1.0, chunk }, { 2, 0.5, chunk },
                           { 1, 1.5, chunk }, { 2, 1.5, chunk }, { 1, 2.0, 201 }, { 2, 2.0, 201 }, { 1, 2.75, chunk } };
    for (const Case c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.channels << " channel(s), increment " << c.increment << ", chunks of " << c.chunkFrames);
        LoadedPlayer p;
        auto content = RampSet (c.channels);
        p.player.preloadSeconds = (static_cast<float> (c.chunkFrames) + 0.5f) / sampleRate;
        p.Load (content, static_cast<float> (sampleRate / c.increment));
        ASSERT_EQ (p.player.data.samples[0].wholeInMemory, 0);
        ASSERT_EQ (p.player.data.preloadBuffers[0].frameCount, c.chunkFrames);

        p.player.NoteOn (60, 100);
        p.player.ServePendingRequests();

        const double increment = p.Voice (0).baseIncrement;
        ASSERT_NEAR (increment, c.increment, 1e-6);
        int mismatches = 0;
        int n = 0;
        for (; n * increment < frames - 1; ++n)
        {
            float l = 0.0f, r = 0.0f;
            p.Render (l, r);
            const double position = n * increment;
            const float expectedLeft = SoftClip (RampAt (0, position));
            const float expectedRight = SoftClip (RampAt (c.channels == 2 ? 1 : 0, position));
            if (std::fabs (l - expectedLeft) > 1e-6f || std::fabs (r - expectedRight) > 1e-6f)
            {
                if (++mismatches <= 5)
                    ADD_FAILURE() << "sample " << n << " (position " << position << "): " << l << ", " << r
                                  << " instead of " << expectedLeft << ", " << expectedRight;
            }

            // Half way between the last frame of a chunk and the first of the next, the guard
            // (the next chunk's first frame) is used, not the zero after the preload.
            if (c.increment == 0.5 && n == 2 * chunk - 1)
                EXPECT_NEAR (l, SoftClip ((Ramp (0, chunk - 1) + Ramp (0, chunk)) * 0.5f), 1e-6f);
        }
        EXPECT_EQ (mismatches, 0);

        // The voice ends at frames - 1.
        float l = 1.0f, r = 1.0f;
        p.Render (l, r);
        EXPECT_EQ (p.player.voices[0]->note, -1);
        EXPECT_EQ (l, 0.0f);
    }
}

TEST (SampleStreaming, ALateChunkPlaysStaleAndItsWithdrawnRequestNeverLandsInThePlayingChunk)
{
    LoadedPlayer p;
    auto content = RampSet (1);
    p.Load (content, sampleRate);
    p.serveAfterEachSample = false;

    p.player.NoteOn (60, 100);
    float l = 0.0f, r = 0.0f;
    for (int n = 0; n < chunk + 10; ++n)
        p.Render (l, r);

    // The second chunk was not loaded in time: the voice plays the preload again, and the
    // request it made for that chunk is taken back.
    EXPECT_NEAR (l, SoftClip (Ramp (0, 9)), 1e-6f);

    // Serving now must not write frames 202.. into the chunk being played; the request made
    // at the swap (frames 404..) loads the other chunk.
    EXPECT_EQ (p.player.ServePendingRequests(), 2);
    for (int n = chunk + 10; n < 2 * chunk; ++n)
    {
        p.Render (l, r);
        ASSERT_NEAR (l, SoftClip (Ramp (0, n - chunk)), 1e-6f) << "sample " << n;
    }

    // Back in step from the next boundary on.
    for (int n = 2 * chunk; n < 3 * chunk; ++n)
    {
        p.Render (l, r);
        ASSERT_NEAR (l, SoftClip (Ramp (0, n)), 1e-6f) << "sample " << n;
    }
}

TEST (SampleStreaming, AChunkStillBeingWrittenAtItsTurnIsNotReadAndTheNextGoesToTheThirdBuffer)
{
    LoadedPlayer p;
    auto content = RampSet (1);
    p.Load (content, sampleRate);
    p.serveAfterEachSample = false;

    p.player.NoteOn (60, 100);
    Nyx_Voice& voice = p.Voice (0);
    Nyx::ChunkSlot* busy = voice.loadTarget;
    Nyx::ChunkSlot* playing = voice.playChunk;
    const uint64_t ticket = voice.loadTicket;

    // As if the streaming thread had taken the request and were still writing.
    uint64_t queued = Nyx::ChunkSlot::Word (ticket, Nyx::ChunkSlot::queued);
    ASSERT_TRUE (busy->state.compare_exchange_strong (queued, Nyx::ChunkSlot::Word (ticket, Nyx::ChunkSlot::streaming)));

    float l = 0.0f, r = 0.0f;
    for (int n = 0; n <= chunk; ++n)
        p.Render (l, r);

    EXPECT_EQ (voice.playChunk, playing);
    EXPECT_NE (voice.loadTarget, busy);
    EXPECT_NE (voice.loadTarget, playing);
    EXPECT_EQ (Nyx::ChunkSlot::PhaseOf (voice.loadTarget->state.load()), Nyx::ChunkSlot::queued);
    EXPECT_NEAR (l, SoftClip (Ramp (0, 0)), 1e-6f);

    // The writer finishes; its chunk is no longer wanted and stays out of play.
    busy->state.store (Nyx::ChunkSlot::Word (ticket, Nyx::ChunkSlot::loaded));
    p.player.ServePendingRequests();
    for (int n = chunk + 1; n < 2 * chunk; ++n)
        p.Render (l, r);
    EXPECT_NEAR (l, SoftClip (Ramp (0, chunk - 1)), 1e-6f);

    p.Render (l, r);
    EXPECT_NEAR (l, SoftClip (Ramp (0, 2 * chunk)), 1e-6f);
}

TEST (SampleStreaming, LoopedSampleJumpsBackAndStreamsOnFromTheLoopStartPreload)
{
    // The jump lands up to one increment past the loop start; the loop-start preload is read
    // from where it lands, whatever the increment.
    for (const double increment : { 1.0, 1.5, 2.0 })
    {
        SCOPED_TRACE (testing::Message() << "increment " << increment);
        LoadedPlayer p;
        auto content = RampSet (2);
        auto& looped = content.samples[0].record;
        looped.loopStart = 301;
        looped.loopEnd = 701;
        looped.loopLength = 400;
        p.Load (content, static_cast<float> (sampleRate / increment));
        ASSERT_EQ (p.player.data.preloadBuffers[0].loopStart1.size(), static_cast<size_t> (chunk));

        p.player.NoteOn (60, 100);
        p.player.ServePendingRequests();
        ASSERT_NEAR (p.Voice (0).baseIncrement, increment, 1e-6);

        int mismatches = 0;
        double position = 0.0;
        for (int n = 0; n < 2000; ++n)
        {
            float l = 0.0f, r = 0.0f;
            p.Render (l, r);
            if ((std::fabs (l - SoftClip (RampAt (0, position))) > 1e-6f || std::fabs (r - SoftClip (RampAt (1, position))) > 1e-6f)
                && ++mismatches <= 5)
                ADD_FAILURE() << "sample " << n << " should play position " << position << ", plays " << l;
            position += p.Voice (0).baseIncrement;
            if (position >= 701.0)
                position -= 400.0;
        }
        EXPECT_EQ (mismatches, 0);
        EXPECT_GE (p.player.voices[0]->note, 0);
    }
}

TEST (SampleStreaming, ServingARequestReadsTheStretchItNamesAndNothingElse)
{
    nyxtest::TempFolder folder;
    Nyx::DataFileContent content = RampSet (2);
    const std::string path = folder.file ("Cymbals.bin");
    nyxtest::WriteSet (content, path);
    const Nyx::SingleSampleStruct& record = content.samples[0].record;

    constexpr float untouched = -7.0f;
    struct Case
    {
        const char* what;
        int firstFrame;
        uint64_t slotWord;    // the slot's state when the request is served
        bool fileExists;
        Nyx::ChunkResult result;
        int expectedFrames;   // frames read from firstFrame; the rest stays untouched
        uint64_t wordAfter;
    };
    using S = Nyx::ChunkSlot;
    const Case cases[] = {
        { "a full chunk", 202, S::Word (5, S::queued), true, Nyx::ChunkResult::loaded, chunk, S::Word (5, S::loaded) },
        { "the shorter last chunk", 808, S::Word (5, S::queued), true, Nyx::ChunkResult::loaded, frames - 808, S::Word (5, S::loaded) },
        { "beyond the end", 1010, S::Word (5, S::queued), true, Nyx::ChunkResult::loaded, 0, S::Word (5, S::loaded) },
        { "taken back by the voice", 202, S::Word (5, S::idle), true, Nyx::ChunkResult::stale, 0, S::Word (5, S::idle) },
        { "asked again since", 202, S::Word (6, S::queued), true, Nyx::ChunkResult::stale, 0, S::Word (6, S::queued) },
        { "an unopenable file", 202, S::Word (5, S::queued), false, Nyx::ChunkResult::cannotOpen, 0, S::Word (5, S::idle) },
    };

    for (const Case& c : cases)
    {
        SCOPED_TRACE (c.what);
        Nyx::ChunkSlot slot;
        slot.buffer.channel1.assign (chunk + 1, untouched);
        slot.buffer.channel2.assign (chunk + 1, untouched);
        slot.state.store (c.slotWord);

        Nyx::ChunkRequest request;
        request.slot = &slot;
        request.ticket = 5;
        request.dataOffset = record.dataOffset;
        request.firstFrame = c.firstFrame;
        request.chunkLength = chunk;
        request.frames = frames;
        request.channels = 2;

        const Nyx::ChunkSource source { c.fileExists ? path : folder.file ("missing.bin"), true, Nyx::PublishedDataFile::key };
        EXPECT_EQ (Nyx::ServeChunkRequest (request, source), c.result);
        EXPECT_EQ (slot.state.load(), c.wordAfter);

        for (int i = 0; i <= chunk; ++i)
        {
            const bool read = i < c.expectedFrames;
            ASSERT_EQ (slot.buffer.channel1[static_cast<size_t> (i)], read ? Ramp (0, c.firstFrame + i) : untouched) << i;
            ASSERT_EQ (slot.buffer.channel2[static_cast<size_t> (i)], read ? Ramp (1, c.firstFrame + i) : untouched) << i;
        }
    }
}

TEST (SampleStreaming, DestroyingTheEngineRightAfterConstructionEndsItsThread)
{
    for (int i = 0; i < 50; ++i)
        Nyx_Player player;

    for (int i = 0; i < 10; ++i)
    {
        Nyx_Player player;
        player.Prepare (48000.0f);
    }
}

TEST (SampleStreaming, PublishedCymbalsStreamPastTheirPreload)
{
    std::error_code error;
    const auto file = std::filesystem::read_symlink ("/proc/self/exe", error).parent_path().parent_path() / "Cymbals.bin";
    if (! std::filesystem::is_regular_file (file))
        GTEST_SKIP() << file << " is made by the build's cymbals_data target";

    Nyx_Player player (Nyx_Player::StreamingThread::servedByCaller);
    player.Prepare (44100.0f);
    player.LoadDataFile (file.string());
    ASSERT_TRUE (player.loaded);

    for (const int note : { 42, 49 })
    {
        SCOPED_TRACE (note);
        player.AllSoundsOff();
        player.NoteOn (note, 100);
        player.NoteOff (note, 0);

        // Half a second: past the 0.2 s preloads, so the crash plays streamed chunks.
        double early = 0.0, late = 0.0;
        int served = 0;
        bool finite = true;
        for (int n = 0; n < 22050; ++n)
        {
            float l = 0.0f, r = 0.0f;
            player.ProcessSample (l, r);
            served += player.ServePendingRequests();
            finite = finite && std::isfinite (l) && std::isfinite (r);
            (n < 4410 ? early : late) += static_cast<double> (l) * l + static_cast<double> (r) * r;
        }
        EXPECT_TRUE (finite);
        EXPECT_GT (early, 1e-3);
        if (note == 49)
        {
            EXPECT_GT (served, 0);
            EXPECT_GT (late, 1e-3);
        }
    }
}

TEST (SampleStreaming, DenseCymbalPatternNeitherAllocatesNorLocksOnTheAudioThread)
{
    if (! rtcheck::available())
        GTEST_SKIP() << "the real-time check is compiled out in sanitizer builds";

    LoadedPlayer p (Nyx_Player::StreamingThread::run);
    Nyx::DataFileContent content;
    content.header = PlainHeader();
    auto zone = PlainZone();
    zone.ampEnvMode = 0;
    zone.ampRelease = 0.05f;
    content.zones = { zone };
    AddNoiseSamples (content, [] (int s, Nyx::SingleSampleStruct& record) { record.exclusiveGroup = s % 3; });
    p.player.preloadSeconds = 0.02f;
    p.Load (content, 1000.0f);

    ExpectDensePatternRealtimeSafe (p.player, [&] (int block)
    {
        const int note = 36 + block % 24;
        p.player.NoteOn (note, 20 + block % 100);
        if (block % 3 == 0)
            p.player.NoteOff (note - 5, 64);
    });
}

// Meant for the ThreadSanitizer build: the real streaming thread serves requests while a
// simulated audio thread starts and renders voices, and rebuilds and loads replace voices,
// chunk buffers and data sets between its blocks.
TEST (SampleStreamingThreads, VoicesStreamWhileTheEngineIsRebuiltAndReloaded)
{
    nyxtest::TempFolder folder;
    auto makeSet = [] (int frames, uint64_t seed)
    {
        Nyx::DataFileContent c;
        c.header = PlainHeader();
        auto zone = PlainZone();
        zone.ampEnvMode = 0;
        zone.ampRelease = 0.02f;
        c.zones = { zone };
        RandomSource random (seed);
        for (int s = 0; s < 6; ++s)
        {
            auto sample = Sample (1 + s % 2, frames + 37 * s, 1000.0f,
                                  [&] (int, int) { return static_cast<float> (random.next() % 1000) / 1000.0f - 0.5f; });
            if (s == 1)
            {
                sample.record.loopStart = 50;
                sample.record.loopEnd = frames - 20;
                sample.record.loopLength = frames - 70;
            }
            sample.record.roundRobinGroup = s < 3 ? 2 : 0;
            sample.record.exclusiveGroup = s == 4 ? 1 : 0;
            c.samples.push_back (sample);
        }
        return c;
    };
    auto setA = makeSet (400, 1);
    auto setB = makeSet (700, 2);
    const std::string fileA = folder.file ("a.bin"), fileB = folder.file ("b.bin");
    nyxtest::WriteSet (setA, fileA);
    nyxtest::WriteSet (setB, fileB);

    Nyx_Player player;
    player.preloadSeconds = 0.01f; // 10-frame chunks: a request every 10 samples per voice
    player.Prepare (1000.0f);
    player.LoadDataFile (fileA);

    // The render call never overlaps a rebuild; the framework's callback lock stands for it.
    std::mutex callback;
    std::atomic<bool> done { false };
    std::atomic<bool> rebuildWaiting { false }; // the audio thread stands back, as when processing is suspended
    std::atomic<bool> finite { true };
    std::atomic<long> blocks { 0 };

    std::thread audio ([&]
    {
        RandomSource random (9);
        while (! done.load())
        {
            if (rebuildWaiting.load())
            {
                std::this_thread::yield();
                continue;
            }
            std::lock_guard<std::mutex> lock (callback);
            if (player.loaded && ! player.data.samples.empty())
            {
                const int note = static_cast<int> (random.next() % 128);
                player.NoteOn (note, 1 + static_cast<int> (random.next() % 127));
                player.NoteOff (static_cast<int> (random.next() % 128), static_cast<int> (random.next() % 128));
            }
            for (int i = 0; i < 64; ++i)
            {
                float l = 0.0f, r = 0.0f;
                player.ProcessSample (l, r);
                if (! std::isfinite (l) || ! std::isfinite (r))
                    finite = false;
            }
            ++blocks;
        }
    });

    for (int round = 0; round < 40; ++round)
    {
        while (blocks.load() < (round + 1) * 20)
            std::this_thread::yield();

        rebuildWaiting = true;
        std::lock_guard<std::mutex> lock (callback);
        switch (round % 4)
        {
            case 0: player.Prepare (round % 8 == 0 ? 1000.0f : 2000.0f); break;
            case 1: player.LoadDataFile (fileB); break;
            case 2: player.LoadDataFile (folder.file ("missing.bin")); break;
            default: player.Prepare (1000.0f); player.LoadDataFile (fileA); break;
        }
        rebuildWaiting = false;
    }

    done = true;
    audio.join();
    EXPECT_TRUE (finite.load());
    EXPECT_TRUE (player.loaded);
}
