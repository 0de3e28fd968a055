/*
 * Checks the data file the build generates against its published form. The tests cover its exact
 * byte size, and a load through Nyx_Player whose header, zones and every sample's preload must
 * look like real stereo audio. They also cover the layout of the cymbal set: velocity layers per
 * note, round-robin takes, hi-hat exclusive groups and user slots that point at zones. The fixture
 * skips each test when the file has not been built.
 */
#include "DataFileValidator.h"
#include "Nyx_Player.h"
#include "PublishedDataFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <set>

// The data file the build generates (tools/make-cymbals) next to the test folder of the build.
namespace
{
    std::filesystem::path generatedFile()
    {
        std::error_code error;
        // Resolves the running test executable on Linux; on error exe is empty and the result is a
        // bare relative name.
        const auto exe = std::filesystem::read_symlink ("/proc/self/exe", error);
        // The two parent_path calls step from the executable to the folder above the one that
        // holds it.
        return exe.parent_path().parent_path() / "Cymbals.bin";
    }

    class PublishedDataFile : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            path = generatedFile();
            // GTEST_SKIP in SetUp marks the test skipped, and the test body does not run.
            if (! std::filesystem::is_regular_file (path))
                GTEST_SKIP() << path << " is made by the build's cymbals_data target";
        }

        std::filesystem::path path;
    };

    int32_t code (const char (&c)[5])
    {
        // Packs the four characters big-endian with the first character in the top byte; the fifth
        // array element, the terminator, is ignored.
        return (c[0] << 24) | (c[1] << 16) | (c[2] << 8) | c[3];
    }
}

TEST_F (PublishedDataFile, HasExactlyThePublishedSize)
{
    EXPECT_EQ (std::filesystem::file_size (path), Nyx::PublishedDataFile::byteSize);
}

TEST_F (PublishedDataFile, LoadsWithEveryRecordUsableAndPlausibleAudio)
{
    Nyx_Player player;
    player.LoadDataFile (path.string());
    ASSERT_TRUE (player.loaded);

    const auto& d = player.data;
    EXPECT_EQ (d.header.identity, Nyx::PublishedDataFile::identity);
    EXPECT_TRUE (d.scrambled());
    ASSERT_EQ (d.zones.size(), 4u);
    for (const auto& z : d.zones)
        EXPECT_FALSE (z.isDisabled());
    ASSERT_EQ (d.samples.size(), static_cast<size_t> (d.header.sampleCount)); // nothing left out

    for (size_t i = 0; i < d.samples.size(); ++i)
    {
        SCOPED_TRACE (i);
        const auto& b = d.preloadBuffers[i];
        ASSERT_EQ (b.frameCount, 8820); // 0.2 s at 44.1 kHz
        EXPECT_EQ (d.samples[i].wholeInMemory, 0);
        ASSERT_EQ (d.samples[i].channels, 2);

        // A wrong key or offset would give wild values; the takes are real, quiet-enough audio.
        double energy = 0.0;
        // Walks both channels of the preload. The mean square over 2 * frameCount values must
        // exceed 1e-5, so silence or near-silence fails.
        for (const auto* channel : { &b.channel1, &b.channel2 })
            for (float x : *channel)
            {
                ASSERT_TRUE (std::isfinite (x));
                ASSERT_LE (std::fabs (x), 1.0f);
                energy += static_cast<double> (x) * x;
            }
        EXPECT_GT (energy / (2.0 * b.frameCount), 1e-5);
    }
}

TEST_F (PublishedDataFile, EveryCymbalHasVelocityLayersOverTheWholeRangeAndRoundRobinTakes)
{
    Nyx_Player player;
    player.LoadDataFile (path.string());
    ASSERT_TRUE (player.loaded);

    // Per note: its velocity layers and the takes of each.
    std::map<int32_t, std::map<int32_t, int32_t>> layers; // note -> velocityLow -> velocityHigh
    // Counts samples per (note, velocityLow) pair, that is, the takes of each layer.
    std::map<std::pair<int32_t, int32_t>, int> takes;
    // Keeps the exclusive group of the last sample seen for each note.
    std::map<int32_t, int32_t> exclusive;
    for (const auto& s : player.data.samples)
    {
        // Each sample maps to a single key, and that key is also its root.
        EXPECT_EQ (s.keyLow, s.keyHigh);
        EXPECT_EQ (s.rootKey, s.keyLow);
        EXPECT_GT (s.roundRobinGroup, 0);
        layers[s.keyLow][s.velocityLow] = s.velocityHigh;
        ++takes[{ s.keyLow, s.velocityLow }];
        exclusive[s.keyLow] = s.exclusiveGroup;
    }

    const std::set<int32_t> cymbalNotes = { 42, 44, 46, 49, 51, 52, 53, 55, 56, 57 };
    // The size check together with the membership check below demands the ten notes and no others.
    ASSERT_EQ (layers.size(), cymbalNotes.size());
    for (const auto& [note, ranges] : layers)
    {
        EXPECT_TRUE (cymbalNotes.count (note)) << note;
        EXPECT_GE (ranges.size(), 3u) << note;
        // The layers follow each other without gap or overlap from 0 to 127.
        int32_t next = 0;
        // The inner map is ordered by velocityLow, so layers come in ascending order; for layers
        // 0-40, 41-90 and 91-127, next goes 0, 41, 91, 128.
        for (const auto& [low, high] : ranges)
        {
            EXPECT_EQ (low, next) << note;
            next = high + 1;
        }
        EXPECT_EQ (next, 128) << note;
    }
    // Every layer needs at least three takes.
    for (const auto& [layer, count] : takes)
        EXPECT_GE (count, 3) << "note " << layer.first;

    // The hi-hats cut each other.
    EXPECT_EQ (exclusive[42], 1);
    EXPECT_EQ (exclusive[44], 1);
    EXPECT_EQ (exclusive[46], 1);
    // Note 49 is outside the hi-hats' group.
    EXPECT_EQ (exclusive[49], 0);

    // The user slots name the hi-hat, crash and ride zones' level and tuning.
    const auto& slots = player.data.header.userSlots;
    EXPECT_EQ (slots[0].code, code ("uzal"));
    EXPECT_EQ (slots[1].code, code ("uzct"));
    // zoneIndex is used directly as an index into zones; slot 0 must name the zone starting at
    // note 42 and slot 4 the one at 51.
    EXPECT_EQ (player.data.zones[static_cast<size_t> (slots[0].zoneIndex)].keyLow, 42);
    EXPECT_EQ (player.data.zones[static_cast<size_t> (slots[4].zoneIndex)].keyLow, 51);
}
