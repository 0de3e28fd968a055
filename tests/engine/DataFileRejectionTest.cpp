/*
 * Checks that a data file the reader refuses, whether for its magic, header length, identity,
 * header values or short tables, leaves a player's earlier good load untouched, and that a single
 * bad sample record is dropped while the rest of the set still loads. The fixture first loads one
 * good set, then spoils copies of another good file's bytes and writes each copy to one path. Each
 * case goes both through ReadDataFile, to get the exact refusal reason, and through the player,
 * whose data must then still match the earlier load byte for byte. The last test covers values at
 * the limits that must still be accepted.
 */
#include "NyxDataFixture.h"

#include "DataFileReader.h"
#include "Nyx_Player.h"
#include "PublishedDataFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <functional>
#include <limits>
#include <ostream>

using namespace nyxtest;

namespace Nyx
{
    // Lets gtest print a LoadResult by name in failure messages. It is found through the type's
    // namespace, and the array is indexed by the enum's value, so the names must follow the enum's
    // declaration order.
    void PrintTo (LoadResult r, std::ostream* out)
    {
        const char* names[] = { "loaded", "cannotOpen", "noMagic", "shortHeader", "wrongIdentity",
                                "unusableHeader", "truncatedTables", "readError" };
        *out << names[static_cast<int> (r)];
    }
}

namespace
{
    // Zone count of the small sets the fixture writes. Record offsets depend on it, so it must
    // match what SmallSet produces.
    constexpr size_t zoneCount = 2;

    // File offset of one field of one sample record: the start of that record, which lies after
    // the header and both zone records, plus the field's offset within SingleSampleStruct.
    size_t field (size_t sample, size_t offsetInRecord) { return SampleRecordOffset (zoneCount, sample) + offsetInRecord; }

    // A player that already holds a good load of another file, and that file's contents.
    class NyxRejection : public ::testing::Test
    {
    protected:
        // The earlier load comes from one set and the file to spoil from another, written to its
        // own path; badPath receives each spoilt copy.
        void SetUp() override
        {
            previous = SmallSet (7);
            previousPath = folder.file ("previous.bin");
            WriteSet (previous, previousPath);
            player.LoadDataFile (previousPath);
            // ASSERT stops the test here if the earlier load fails, since every later check
            // compares against it.
            ASSERT_TRUE (player.loaded);
            // Copy of the loaded set, kept for comparison after each refused load.
            before = player.data;

            content = SmallSet (1);
            WriteSet (content, folder.file ("good.bin"));
            // Raw bytes of the good file; each case spoils its own copy of them.
            bytes = ReadBytes (folder.file ("good.bin"));
            badPath = folder.file ("Cymbals.bin");
        }

        // Must hold after any refused load: loaded is false, yet the path, header, zones, records
        // and every preload buffer still equal the earlier load's.
        void expectEarlierLoadInPlace() const
        {
            EXPECT_FALSE (player.loaded);
            const Nyx::DataSet& now = player.data;
            EXPECT_EQ (now.dataFilePath, previousPath);
            EXPECT_EQ (0, std::memcmp (&now.header, &before.header, sizeof (Nyx::HeaderStruct)));
            ASSERT_EQ (now.zones.size(), before.zones.size());
            EXPECT_EQ (0, std::memcmp (now.zones.data(), before.zones.data(), now.zones.size() * sizeof (Nyx::KeyZoneStruct)));
            ASSERT_EQ (now.samples.size(), before.samples.size());
            EXPECT_EQ (0, std::memcmp (now.samples.data(), before.samples.data(), now.samples.size() * sizeof (Nyx::SingleSampleStruct)));
            ASSERT_EQ (now.preloadBuffers.size(), before.preloadBuffers.size());
            // Comparing uniqueNumber as well catches a set that was read again, since every read
            // hands out new numbers even when the samples are equal.
            for (size_t i = 0; i < now.preloadBuffers.size(); ++i)
            {
                EXPECT_EQ (now.preloadBuffers[i].channel1, before.preloadBuffers[i].channel1);
                EXPECT_EQ (now.preloadBuffers[i].channel2, before.preloadBuffers[i].channel2);
                EXPECT_EQ (now.preloadBuffers[i].loopStart1, before.preloadBuffers[i].loopStart1);
                EXPECT_EQ (now.preloadBuffers[i].uniqueNumber, before.preloadBuffers[i].uniqueNumber);
            }
        }

        // Calls the reader directly, with the published identity and a throwaway DataSet, to get
        // the exact LoadResult that the player does not report.
        static Nyx::LoadResult read (const std::string& path)
        {
            Nyx::LoadSettings settings;
            settings.identity = Nyx::PublishedDataFile::identity;
            Nyx::DataSet set;
            return Nyx::ReadDataFile (path, settings, set);
        }

        TempFolder folder;
        Nyx::DataFileContent previous, content;
        std::string previousPath, badPath;
        Nyx_Player player;
        Nyx::DataSet before;
        std::vector<uint8_t> bytes;
    };

    // One spoilt-file case: a label for the trace, an edit applied to the good file's bytes, and
    // the refusal reason expected.
    struct FileCase
    {
        const char* name;
        std::function<void (std::vector<uint8_t>&)> spoil;
        Nyx::LoadResult expected;
    };
}

TEST_F (NyxRejection, RefusedFilesLeaveTheEarlierLoadInPlace)
{
    // End of the last sample record, which is the smallest length that holds every table.
    const uint64_t tablesEnd = SampleRecordOffset (zoneCount, smallSetSampleCount);
    // Cases run in the order the reader checks: magic, header length, identity, header values,
    // then table lengths. A zone count of INT32_MAX must come out as truncated tables, not an
    // overflowed size.
    const FileCase cases[] = {
        { "no magic", [] (auto& b) { std::memcpy (b.data(), "Abc\0\0\0\0\0", 8); }, Nyx::LoadResult::noMagic },
        { "magic after a zero byte", [] (auto& b) { std::memcpy (b.data(), "\0Nyx\0\0\0\0", 8); }, Nyx::LoadResult::noMagic },
        { "shorter than the magic", [] (auto& b) { b.resize (5); }, Nyx::LoadResult::noMagic },
        { "empty", [] (auto& b) { b.clear(); }, Nyx::LoadResult::noMagic },
        { "shorter than the header", [] (auto& b) { b.resize (600); }, Nyx::LoadResult::shortHeader },
        { "foreign identity", [] (auto& b) { Put<int32_t> (b, offsetof (Nyx::HeaderStruct, identity), 12345); }, Nyx::LoadResult::wrongIdentity },
        { "negative sample count", [] (auto& b) { Put<int32_t> (b, offsetof (Nyx::HeaderStruct, sampleCount), -1); }, Nyx::LoadResult::unusableHeader },
        { "negative zone count", [] (auto& b) { Put<int32_t> (b, offsetof (Nyx::HeaderStruct, zoneCount), -5); }, Nyx::LoadResult::unusableHeader },
        { "pitch source beyond the sources", [] (auto& b) { Put<int32_t> (b, offsetof (Nyx::HeaderStruct, pitchSourceA), 6); }, Nyx::LoadResult::unusableHeader },
        { "negative LFO rate source", [] (auto& b) { Put<int32_t> (b, offsetof (Nyx::HeaderStruct, lfo2RateSource), -1); }, Nyx::LoadResult::unusableHeader },
        { "zone table cut short", [] (auto& b) { b.resize (ZoneRecordOffset (1) + 100); }, Nyx::LoadResult::truncatedTables },
        { "record table cut short", [tablesEnd] (auto& b) { b.resize (tablesEnd - 1); }, Nyx::LoadResult::truncatedTables },
        { "sample count beyond the file", [] (auto& b) { Put<int32_t> (b, offsetof (Nyx::HeaderStruct, sampleCount), 1000000); }, Nyx::LoadResult::truncatedTables },
        { "zone count beyond the file", [] (auto& b) { Put<int32_t> (b, offsetof (Nyx::HeaderStruct, zoneCount), std::numeric_limits<int32_t>::max()); }, Nyx::LoadResult::truncatedTables },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Each case starts from a fresh copy, so edits never add up across cases.
        auto spoilt = bytes;
        c.spoil (spoilt);
        WriteBytes (badPath, spoilt);

        // The reader must name the expected reason, and the player given the same file must keep
        // the earlier load. Since every load here is refused, before stays valid for all
        // iterations.
        EXPECT_EQ (read (badPath), c.expected);
        player.LoadDataFile (badPath);
        expectEarlierLoadInPlace();
    }
}

TEST_F (NyxRejection, UnopenablePathsLeaveTheEarlierLoadInPlace)
{
    // A file that does not exist cannot be opened.
    EXPECT_EQ (read (folder.file ("missing.bin")), Nyx::LoadResult::cannotOpen);
    player.LoadDataFile (folder.file ("missing.bin"));
    expectEarlierLoadInPlace();

    // With a directory as the path, any refusal passes; no particular reason is pinned.
    EXPECT_NE (read (folder.path()), Nyx::LoadResult::loaded);
    player.LoadDataFile (folder.path());
    expectEarlierLoadInPlace();
}

TEST_F (NyxRejection, EngineWithoutIdentityAcceptsAnyIdentity)
{
    Put<int32_t> (bytes, offsetof (Nyx::HeaderStruct, identity), 12345);
    WriteBytes (badPath, bytes);
    // An identity of 0 in the player turns off the identity check, so a file with a foreign
    // identity loads and keeps its stored identity.
    player.identity = 0;
    player.LoadDataFile (badPath);
    EXPECT_TRUE (player.loaded);
    EXPECT_EQ (player.data.header.identity, 12345);
}

TEST_F (NyxRejection, UnusableSampleRecordsAreLeftOutAndTheRestLoads)
{
    struct RecordCase
    {
        const char* name;
        SmallSetSample sample;
        size_t offset;
        std::function<void (std::vector<uint8_t>&, size_t)> spoil;
    };
    // Each maker returns a spoiler that writes one fixed value, as an int32, a float or a uint64,
    // at the offset it is handed.
    auto putInt = [] (int32_t v) { return [v] (std::vector<uint8_t>& b, size_t at) { Put<int32_t> (b, at, v); }; };
    auto putFloat = [] (float v) { return [v] (std::vector<uint8_t>& b, size_t at) { Put<float> (b, at, v); }; };
    auto putOffset = [] (uint64_t v) { return [v] (std::vector<uint8_t>& b, size_t at) { Put<uint64_t> (b, at, v); }; };

    // Size of the good file, used to place data offsets around its end.
    const uint64_t fileSize = bytes.size();
    using S = Nyx::SingleSampleStruct;
    // monoStreamed has 300 mono frames, so fileSize - 4 * 300 + 4 ends its data one float past the
    // end of the file. An offset of ~0 - 2 plus the data length wraps past 2^64 and must still be
    // refused. Channel 2 follows channel 1 whole, so the stereo offset leaves no room for it.
    // Sample rates of 1000 and 768000 Hz, and round-robin group 4095, are accepted in the next
    // test.
    const RecordCase cases[] = {
        { "no channels", monoStreamed, offsetof (S, channels), putInt (0) },
        { "three channels", stereoLooped, offsetof (S, channels), putInt (3) },
        { "negative frames", monoStreamed, offsetof (S, frames), putInt (-1) },
        { "frames beyond the file", monoStreamed, offsetof (S, frames), putInt (std::numeric_limits<int32_t>::max()) },
        { "sample rate 0", monoStreamed, offsetof (S, sampleRate), putFloat (0.0f) },
        { "negative sample rate", monoStreamed, offsetof (S, sampleRate), putFloat (-44100.0f) },
        { "sample rate NaN", monoStreamed, offsetof (S, sampleRate), putFloat (std::nanf ("")) },
        { "sample rate infinite", monoStreamed, offsetof (S, sampleRate), putFloat (std::numeric_limits<float>::infinity()) },
        { "sample rate 10 MHz", monoStreamed, offsetof (S, sampleRate), putFloat (1.0e7f) },
        { "data offset beyond the file", monoStreamed, offsetof (S, dataOffset), putOffset (fileSize + 4) },
        { "data offset near 2^64", monoStreamed, offsetof (S, dataOffset), putOffset (~uint64_t { 0 } - 2) },
        { "data running past the end", monoStreamed, offsetof (S, dataOffset), putOffset (fileSize - 4 * 300 + 4) },
        { "channel 2 running past the end", stereoLooped, offsetof (S, dataOffset), putOffset (fileSize - 4 * 301) },
        { "negative loop start", stereoLooped, offsetof (S, loopStart), putInt (-1) },
        { "loop start at the end", stereoLooped, offsetof (S, loopStart), putInt (301) },
        { "loop end at 0", stereoLooped, offsetof (S, loopEnd), putInt (0) },
        { "loop longer than its end", stereoLooped, offsetof (S, loopLength), putInt (291) },
        { "root key 300", stereoLooped, offsetof (S, rootKey), putInt (300) },
        { "round-robin group 4096", stereoLooped, offsetof (S, roundRobinGroup), putInt (4096) },
        { "negative round-robin group", stereoLooped, offsetof (S, roundRobinGroup), putInt (-1) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto spoilt = bytes;
        // field gives the file offset of the chosen record's field, and the spoiler writes there.
        c.spoil (spoilt, field (c.sample, c.offset));
        WriteBytes (badPath, spoilt);

        player.LoadDataFile (badPath);
        // ASSERT, because the indexing below assumes the shortened list.
        ASSERT_TRUE (player.loaded);
        const auto& samples = player.data.samples;
        ASSERT_EQ (samples.size(), smallSetSampleCount - 1);
        // There is still one preload for each kept record.
        ASSERT_EQ (player.data.preloadBuffers.size(), samples.size());

        // Every other record is there, in order, with its own preload.
        size_t kept = 0;
        for (size_t i = 0; i < smallSetSampleCount; ++i)
        {
            if (i == c.sample)
                continue;
            // kept counts the surviving records seen so far. Source record i must sit at index
            // kept, with bufferIndex equal to that index and its preload starting with the
            // source's first frame. For example, if record 2 is spoilt, source record 3 lands at
            // index 2.
            EXPECT_EQ (samples[kept].dataOffset, content.samples[i].record.dataOffset);
            EXPECT_EQ (samples[kept].bufferIndex, static_cast<int32_t> (kept));
            EXPECT_EQ (player.data.preloadBuffers[kept].channel1[0], content.samples[i].channel1[0]);
            ++kept;
        }
    }
}

// Edge values that must be accepted: each case writes one int32 into one record field, and the set
// must load with every record.
TEST_F (NyxRejection, ValuesAtTheLimitsAreAccepted)
{
    struct LimitCase { const char* name; SmallSetSample sample; size_t offset; int32_t value; };
    using S = Nyx::SingleSampleStruct;
    const LimitCase cases[] = {
        { "key 0 to 127", monoStreamed, offsetof (S, keyHigh), 127 },
        { "root key 0", monoStreamed, offsetof (S, rootKey), 0 },
        { "round-robin group 4095", stereoLooped, offsetof (S, roundRobinGroup), 4095 },
        { "loop back to frame 0", stereoLooped, offsetof (S, loopLength), 290 },
        { "loop end at the last frame", stereoLooped, offsetof (S, loopEnd), 301 },
        { "empty sample", monoShort, offsetof (S, frames), 0 },
        { "unknown trigger", monoShort, offsetof (S, trigger), 9 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto edited = bytes;
        // Every value here is an integer, so one int32 write serves all cases.
        Put<int32_t> (edited, field (c.sample, c.offset), c.value);
        WriteBytes (badPath, edited);
        player.LoadDataFile (badPath);
        ASSERT_TRUE (player.loaded);
        EXPECT_EQ (player.data.samples.size(), smallSetSampleCount);
    }

    // One file holds several limits at once: sample rates of 768000 Hz and 1000 Hz, and
    // monoStreamed's data ending exactly at the end of the file.
    auto edited = bytes;
    Put<float> (edited, field (monoStreamed, offsetof (S, sampleRate)), 768000.0f);
    Put<float> (edited, field (monoShort, offsetof (S, sampleRate)), 1000.0f);
    // The last sample's data ends exactly at the end of the file.
    Put<uint64_t> (edited, field (monoStreamed, offsetof (S, dataOffset)), bytes.size() - 4 * 300);
    WriteBytes (badPath, edited);
    player.LoadDataFile (badPath);
    ASSERT_TRUE (player.loaded);
    EXPECT_EQ (player.data.samples.size(), smallSetSampleCount);
    // At 768000 Hz, a 0.2 s preload would be 153600 frames, which is more than monoStreamed's 300,
    // so the preload holds all 300.
    EXPECT_EQ (player.data.preloadBuffers[monoStreamed].frameCount, 300);
}
