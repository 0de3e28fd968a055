#include "NyxDataFixture.h"

#include "Nyx_Player.h"
#include "RandomSource.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace nyxtest;

namespace
{
    // What a loaded set must hold whatever the file said: only records that can be used
    // safely, each with buffers of the size its record promises.
    void expectConsistent (const Nyx::DataSet& set)
    {
        ASSERT_EQ (set.preloadBuffers.size(), set.samples.size());
        for (size_t i = 0; i < set.samples.size(); ++i)
        {
            const auto& s = set.samples[i];
            const auto& b = set.preloadBuffers[i];
            ASSERT_EQ (s.bufferIndex, static_cast<int32_t> (i));
            ASSERT_TRUE (s.channels == 1 || s.channels == 2);
            ASSERT_GE (b.frameCount, 0);
            ASSERT_LE (b.frameCount, s.frames);
            const auto guarded = static_cast<size_t> (b.frameCount) + 1;
            ASSERT_EQ (b.channel1.size(), guarded);
            ASSERT_EQ (b.channel2.size(), s.channels == 2 ? guarded : 0u);
            if (! b.loopStart1.empty())
            {
                ASSERT_GT (s.loopLength, 0);
                ASSERT_EQ (b.loopStart1.size(), static_cast<size_t> (b.frameCount));
            }
            EXPECT_TRUE (s.roundRobinGroup >= 0 && s.roundRobinGroup < 4096);
            EXPECT_TRUE (s.rootKey >= 0 && s.rootKey <= 127);
            // A loop jump never lands before the sample's first frame, and the loop-start
            // preload begins inside the sample.
            if (s.loopLength > 0)
                EXPECT_TRUE (s.loopLength <= s.loopEnd && s.loopStart >= 0 && s.loopStart < s.frames);
        }
    }
}

// Byte flips of a small file, each loaded by an engine holding the previous outcome. Run
// under AddressSanitizer in CI: no load may read or write outside its buffers.
TEST (NyxDataFileMutation, SeededByteFlipsNeverCrashNorLeaveAnInconsistentSet)
{
    TempFolder folder;
    auto content = TinySet();
    const std::string basePath = folder.file ("base.bin");
    WriteSet (content, basePath);
    const auto bytes = ReadBytes (basePath);
    const size_t tablesEnd = SampleRecordOffset (content.zones.size(), content.samples.size());

    Nyx_Player player;
    player.preloadSeconds = 0.01f; // 10 frames at 1 kHz: tiny samples still stream and loop
    player.LoadDataFile (basePath);
    ASSERT_TRUE (player.loaded);
    ASSERT_EQ (player.data.preloadBuffers[1].loopStart2.size(), 10u);

    const std::string path = folder.file ("Cymbals.bin");
    RandomSource random (20240611);
    auto below = [&random] (size_t n) { return static_cast<size_t> (random.next()) % n; };

    int loads = 0, refusals = 0;
    for (int iteration = 0; iteration < 3000; ++iteration)
    {
        auto mutated = bytes;
        const size_t flips = 1 + below (6);
        for (size_t f = 0; f < flips; ++f)
        {
            // Half the flips land in the header and record tables, where values are read.
            const size_t at = below (2) == 0 ? below (tablesEnd) : below (mutated.size());
            mutated[at] ^= static_cast<uint8_t> (1 + below (255));
        }
        if (below (16) == 0)
            mutated.resize (below (mutated.size()));
        WriteBytes (path, mutated);

        const Nyx::HeaderStruct headerBefore = player.data.header;
        const std::string pathBefore = player.data.dataFilePath;
        const size_t samplesBefore = player.data.samples.size();

        player.LoadDataFile (path);

        if (player.loaded)
        {
            ++loads;
            EXPECT_EQ (player.data.dataFilePath, path);
            expectConsistent (player.data);
        }
        else
        {
            ++refusals;
            EXPECT_EQ (0, std::memcmp (&player.data.header, &headerBefore, sizeof (headerBefore)));
            EXPECT_EQ (player.data.dataFilePath, pathBefore);
            EXPECT_EQ (player.data.samples.size(), samplesBefore);
        }
        if (HasFailure())
        {
            ADD_FAILURE() << "iteration " << iteration;
            break;
        }
    }

    // Both outcomes were exercised.
    EXPECT_GT (loads, 300);
    EXPECT_GT (refusals, 300);
}
