// The in-memory loading modes: whole samples at the load (mode 0), and preloads completed on
// the streaming thread when a sample first plays (modes 1 to 3). They must sound exactly as
// the streaming mode does; the hand-over of a completed sample must never let a voice read a
// buffer being written; and the engine must end cleanly while completions run.
#include "SampleVoiceFixture.h"
#include "WaveFileFixture.h"

#include "RandomSource.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <mutex>
#include <thread>
#include <vector>

using namespace voicetest;

namespace
{
    // Maps next() modulo 2000 onto a fixed range: 0 gives -0.4 and 1999 gives 1999 / 2500 - 0.4 =
    // 0.3996, so the noise stays well inside the soft clip's input range.
    float Noise (RandomSource& random) { return static_cast<float> (random.next() % 2000) / 2500.0f - 0.4f; }

    // Streamed, looped, stereo, release, short and off-rate samples over four key ranges.
    Nyx::DataFileContent MixedSet()
    {
        Nyx::DataFileContent c;
        c.header = PlainHeader();
        auto zone = PlainZone();
        zone.ampEnvMode = 0;
        zone.ampDecay = 1.0f;
        zone.ampSustain = 0.6f;
        zone.ampRelease = 0.1f;
        c.zones = { zone };

        // A fixed seed makes every MixedSet call produce the same noise, so renders in different
        // modes can be compared sample by sample.
        RandomSource random (11);
        const auto noise = [&random] (int, int) { return Noise (random); };
        c.samples.push_back (Sample (1, 3000, 1000.0f, noise, 0, 31));
        // Loop points are consistent, loopEnd - loopStart = 2101 - 401 = 1700 = loopLength, and
        // the loop lies inside the 2500 frames.
        auto looped = Sample (2, 2500, 1000.0f, noise, 32, 63);
        looped.record.loopStart = 401;
        looped.record.loopEnd = 2101;
        looped.record.loopLength = 1700;
        c.samples.push_back (looped);
        // This sample shares keys 32 to 63 with the looped one; trigger 1 marks it as the release
        // sample of that range.
        auto release = Sample (2, 500, 1000.0f, noise, 32, 63);
        release.record.trigger = 1;
        c.samples.push_back (release);
        c.samples.push_back (Sample (1, 150, 1000.0f, noise, 64, 95));
        // Recorded at 2000 Hz, so even at a player rate of 1000 Hz this sample is read with an
        // increment other than 1.
        c.samples.push_back (Sample (2, 4000, 2000.0f, noise, 96, 127));
        return c;
    }

    // Renders a fixed pattern and returns both channels, interleaved.
    std::vector<float> RenderPattern (int32_t mode, float rate)
    {
        LoadedPlayer p;
        p.player.loadingMode = mode;
        auto content = MixedSet();
        p.Load (content, rate);

        std::vector<float> out;
        // Notes start every 700 samples on keys (n / 700) * 17 % 128, which gives 0, 17, 34, 51,
        // 68, 85, 102, 119 and 8. Each note is released 400 samples after it starts.
        for (int n = 0; n < 6000; ++n)
        {
            if (n % 700 == 0)
                p.player.NoteOn ((n / 700) * 17 % 128, 100);
            if (n % 700 == 400)
                p.player.NoteOff ((n / 700) * 17 % 128, 90);
            // 3000 % 700 is 200, so this start never lands on the same sample as a scheduled note
            // on or note off. Key 34 already started the looped sample at n = 1400.
            if (n == 3000)
                p.player.NoteOn (40, 127); // the looped sample again: its completion is in place
            float l = 0.0f, r = 0.0f;
            p.Render (l, r);
            out.push_back (l);
            out.push_back (r);
        }
        return out;
    }

    // Only as many values as a holds are compared, so b must be at least as long. Every difference
    // above 1e-6 is counted, but only the first three are reported. Since the channels are
    // interleaved, i / 2 is the frame and i % 2 is the channel.
    int Mismatches (const std::vector<float>& a, const std::vector<float>& b)
    {
        int count = 0;
        for (size_t i = 0; i < a.size(); ++i)
            if (std::fabs (a[i] - b[i]) > 1e-6f && ++count <= 3)
                ADD_FAILURE() << "sample " << i / 2 << (i % 2 ? " right: " : " left: ") << a[i] << " instead of " << b[i];
        return count;
    }
}

TEST (SampleLoadingModes, EveryModePlaysAsTheStreamingModeDoes)
{
    for (const float rate : { 1000.0f, 1500.0f, 700.0f })
    {
        // Mode 4 is the streaming reference that every in-memory mode must reproduce exactly.
        const auto streamed = RenderPattern (4, rate);
        double energy = 0.0;
        for (float x : streamed)
            energy += static_cast<double> (x) * x;
        // Without this energy check a silent reference would let a silent mode pass.
        ASSERT_GT (energy, 1.0);

        for (const int32_t mode : { 0, 1, 2, 3 })
        {
            SCOPED_TRACE (testing::Message() << "mode " << mode << " at " << rate << " Hz");
            EXPECT_EQ (Mismatches (RenderPattern (mode, rate), streamed), 0);
        }
    }
}

TEST (SampleLoadingModes, FramesNotLoadedYetReadAsZerosUntilTheCompletionIsHandedOver)
{
    RandomSource random (4);
    Nyx::DataFileContent content;
    content.header = PlainHeader();
    content.zones = { PlainZone() };
    // Shifting the noise by 0.5 gives values from 0.1 to about 0.9, which are never zero. A zero
    // output can therefore only come from a frame that has not been loaded.
    content.samples = { Sample (1, 3000, 1000.0f, [&] (int, int) { return Noise (random) + 0.5f; }) };
    const auto& source = content.samples[0].channel1;

    for (const int32_t mode : { 1, 2, 3 })
    {
        SCOPED_TRACE (mode);
        LoadedPlayer p;
        p.serveAfterEachSample = false;
        p.player.loadingMode = mode;
        p.Load (content, 1000.0f);
        const auto& preload = p.player.data.preloadBuffers[0];
        EXPECT_EQ (preload.frameCount, 200);
        // Mode 1 allocates the whole sample plus one extra frame at load time (3000 + 1). Modes 2
        // and 3 allocate only the 200-frame preload plus one.
        EXPECT_EQ (preload.channel1.size(), mode == 1 ? 3001u : 201u);

        // Two starts of the sample ask for its rest once.
        p.player.NoteOn (60, 127);
        EXPECT_EQ (p.player.data.samples[0].wholeInMemory, 1);
        p.player.NoteOn (61, 127);
        // Voice 1 only served to make a second request for the same sample. Freeing it keeps voice
        // 0 alone in the mixed output.
        p.Voice (1).Free(); // only voice 0 is listened to

        float l = 0.0f, r = 0.0f;
        for (int n = 0; n < 250; ++n)
        {
            p.Render (l, r);
            // Frame 199 is the last preloaded frame, so here the voice still plays real data.
            if (n == 199)
                EXPECT_EQ (l, SoftClip (source[199]));
        }
        EXPECT_EQ (l, 0.0f) << "beyond the preload";
        EXPECT_NE (p.Voice (0).completion, nullptr);

        // Two starts of the sample produced a single request; a second serve finds nothing left to
        // do.
        EXPECT_EQ (p.player.ServePendingRequests(), 1);
        EXPECT_EQ (p.player.ServePendingRequests(), 0);

        // The sounding voice moves over to the whole sample at its next read.
        p.Render (l, r);
        // Frame 250 lies past the preload, so this value can come only from the completed whole
        // sample.
        EXPECT_EQ (l, SoftClip (source[250]));
        EXPECT_EQ (p.Voice (0).completion, nullptr);
        EXPECT_EQ (p.Voice (0).buffers->frameCount, 3000);

        // A start after the completion reads the whole sample at once; the preload stays.
        p.player.NoteOn (62, 127);
        EXPECT_EQ (p.Voice (1).completion, nullptr);
        EXPECT_EQ (p.Voice (1).buffers->frameCount, 3000);
        EXPECT_EQ (preload.frameCount, 200);
    }
}

TEST (SampleLoadingModes, ExternalWaveSamplesPlayFromTheirFileInEveryInMemoryMode)
{
    nyxtest::TempFolder folder;
    Nyx::DataFileContent content;
    content.header = PlainHeader();
    content.zones = { PlainZone() };
    // The data file holds a constant 0.8, while the wave file holds a different signal. Matching
    // the wave proves that the record is read from the wave file.
    content.samples = { Sample (2, 600, 1000.0f, [] (int, int) { return 0.8f; }) };
    const std::string dataFile = folder.file ("Cymbals.bin");
    nyxtest::WriteSet (content, dataFile);

    const auto signal = wavetest::Signal (600, 2);
    // A seven-byte LIST chunk sits between the format chunk and the data chunk, so the reader has
    // to step over an unrelated chunk to find the samples.
    auto chunks = std::vector<wavetest::Chunk> { wavetest::Format (1, 2, 24), { "LIST", std::vector<uint8_t> (7, 1) },
                                                 wavetest::Data (signal, 24) };
    wavetest::Write (folder.file ("take.wav"), wavetest::Riff (chunks));
    wavetest::PointRecordAtWave (dataFile, 1, 0, folder.file ("take.wav"), 24);

    for (const int32_t mode : { 0, 1, 2, 3 })
    {
        SCOPED_TRACE (mode);
        Nyx_Player player (Nyx_Player::StreamingThread::servedByCaller);
        player.loadingMode = mode;
        player.Prepare (1000.0f);
        player.LoadDataFile (dataFile);
        ASSERT_EQ (player.data.samples.size(), 1u);

        player.NoteOn (60, 127);
        int mismatches = 0;
        // The loop stops two frames short of the 600. Interleaved frame n sits at indices 2n and
        // 2n + 1 of the signal.
        for (int n = 0; n < 598; ++n)
        {
            float l = 0.0f, r = 0.0f;
            player.ProcessSample (l, r);
            player.ServePendingRequests();
            const auto i = static_cast<size_t> (2 * n);
            // The expected value is exact: the 24-bit stored value of the signal, passed through
            // the soft clip.
            if ((l != SoftClip (wavetest::Stored (signal[i], 24)) || r != SoftClip (wavetest::Stored (signal[i + 1], 24)))
                && ++mismatches <= 3)
                ADD_FAILURE() << "frame " << n << ": " << l << ", " << r;
        }
        EXPECT_EQ (mismatches, 0);
    }
}

// Meant for the ThreadSanitizer build: the real streaming thread completes samples while a
// simulated audio thread keeps restarting voices on them, and rebuilds and loads replace
// the data set between its blocks.
TEST (SampleLoadingModesThreads, VoicesRestartWhileSamplesAreCompleted)
{
    nyxtest::TempFolder folder;
    Nyx::DataFileContent content;
    content.header = PlainHeader();
    content.zones = { PlainZone() };
    RandomSource random (5);
    // Key ranges s*10 to s*10+9 cover keys 0 to 119. This is why the audio thread draws its notes
    // modulo 120, so every note finds a sample.
    for (int s = 0; s < 12; ++s)
        content.samples.push_back (Sample (1 + s % 2, 20000 + 1000 * s, 1000.0f, [&] (int, int) { return Noise (random); },
                                           s * 10, s * 10 + 9));
    const std::string file = folder.file ("Cymbals.bin");
    nyxtest::WriteSet (content, file);

    Nyx_Player player;
    player.loadingMode = 2;
    // At 1000 Hz a 0.01 s preload is 10 frames, so almost every frame a voice plays depends on a
    // completion.
    player.preloadSeconds = 0.01f;
    player.Prepare (1000.0f);
    player.LoadDataFile (file);

    std::mutex callback; // stands for the framework's callback lock
    std::atomic<bool> done { false }, rebuildWaiting { false }, finite { true };
    std::atomic<long> blocks { 0 };
    std::thread audio ([&]
    {
        RandomSource notes (8);
        while (! done.load())
        {
            // While a rebuild waits, the audio thread yields instead of taking the lock again, so
            // the main thread gets the mutex without being starved.
            if (rebuildWaiting.load())
            {
                std::this_thread::yield();
                continue;
            }
            std::lock_guard<std::mutex> lock (callback);
            if (player.IsPlayable())
                for (int k = 0; k < 4; ++k)
                    player.HandleMidiMessage (0x90, static_cast<int> (notes.next() % 120), 100);
            for (int i = 0; i < 32; ++i)
            {
                float l = 0.0f, r = 0.0f;
                player.ProcessSample (l, r);
                if (! std::isfinite (l) || ! std::isfinite (r))
                    finite = false;
            }
            ++blocks;
        }
    });

    for (int round = 0; round < 12; ++round)
    {
        // Each round waits for 40 more audio blocks, so voices are started and rendered between
        // consecutive rebuilds.
        while (blocks.load() < (round + 1) * 40)
            std::this_thread::yield();
        rebuildWaiting = true;
        std::lock_guard<std::mutex> lock (callback);
        // Rounds cycle through loading modes 1, 2 and 3. Even rounds re-prepare, at 2000 Hz when
        // round % 4 is 0 and at 1000 Hz otherwise. Odd rounds reload the same file.
        player.loadingMode = 1 + round % 3;
        if (round % 2 == 0)
            player.Prepare (round % 4 == 0 ? 2000.0f : 1000.0f);
        else
            player.LoadDataFile (file);
        rebuildWaiting = false;
    }
    done = true;
    audio.join();
    EXPECT_TRUE (finite.load());

    // Every sample started since the last load is completed in the end.
    player.AllSoundsOff();
    for (int s = 0; s < 12; ++s)
        player.NoteOn (s * 10, 100);
    // Bounded far beyond what the completing thread needs, even when starved: the deadline only
    // ends a run whose completion never comes.
    for (const auto end = std::chrono::steady_clock::now() + std::chrono::seconds (60); std::chrono::steady_clock::now() < end;)
    {
        float l, r;
        player.ProcessSample (l, r);
        bool all = true;
        for (const auto& v : player.voices)
            all = all && (v->note < 0 || v->completion == nullptr);
        if (all)
            break;
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
    for (const auto& v : player.voices)
        if (v->note >= 0)
            EXPECT_EQ (v->buffers->frameCount, v->record->frames) << "voice of key " << v->note;
}

TEST (SampleLoadingModesThreads, DestroyingTheEngineWhileSamplesAreCompleted)
{
    nyxtest::TempFolder folder;
    Nyx::DataFileContent content;
    content.header = PlainHeader();
    content.zones = { PlainZone() };
    for (int s = 0; s < 8; ++s)
        content.samples.push_back (Sample (2, 200000, 44100.0f, [] (int c, int i) { return c == 0 ? 0.001f * (i % 100) : -0.1f; },
                                           s * 16, s * 16 + 15));
    const std::string file = folder.file ("Cymbals.bin");
    nyxtest::WriteSet (content, file);

    for (int round = 0; round < 6; ++round)
    {
        Nyx_Player player;
        player.loadingMode = 1 + round % 3;
        // Disk cache warming alternates between rounds, so destruction is exercised both with and
        // without it.
        player.warmDiskCache = round % 2 == 0;
        player.Prepare (44100.0f);
        player.LoadDataFile (file);
        for (int s = 0; s < 8; ++s)
            player.NoteOn (s * 16, 100);
        // Between 0 and 25 samples are rendered per round before the player goes out of scope and
        // is destroyed.
        for (int n = 0; n < round * 5; ++n)
        {
            float l, r;
            player.ProcessSample (l, r);
        }
    }
}

TEST (SampleLoadingModes, DiskCacheWarmingReadsOneBlockOfTheDataFile)
{
    nyxtest::TempFolder folder;
    const std::string big = folder.file ("big.bin"), small = folder.file ("small.bin");
    nyxtest::WriteBytes (big, std::vector<uint8_t> (200000, 7));
    nyxtest::WriteBytes (small, std::vector<uint8_t> (1000, 7));
    // The result is the number of bytes read, capped at 65536: the 200000-byte file gives the cap,
    // and the 1000-byte file gives its own size.
    EXPECT_EQ (Nyx_Player::ForceDiskCache (big), 65536u);
    EXPECT_EQ (Nyx_Player::ForceDiskCache (small), 1000u);
    // A missing file and an empty path both read nothing and return 0.
    EXPECT_EQ (Nyx_Player::ForceDiskCache (folder.file ("missing.bin")), 0u);
    EXPECT_EQ (Nyx_Player::ForceDiskCache (""), 0u);
}
