/*
 * Checks the data file format end to end: the writer's layout of header, zone table, sample
 * records and planar scrambled channel data, and the player's field-for-field load of it. Further
 * tests cover preload lengths by sample rate and loading mode, loop-start preloads, process-wide
 * preload numbering, and how a load applies header settings and resets the user globals. The key
 * scrambling routines and the finite-value check are also tested on their own. Each fixture test
 * writes the small set to Cymbals.bin in SetUp, so a test that edits content must call WriteSet
 * again before loading.
 */
#include "NyxDataFixture.h"

#include "DataFileReader.h"
#include "DataScrambler.h"
#include "Nyx_Player.h"
#include "PublishedDataFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

using namespace nyxtest;

namespace
{
    // Fixture that writes the small set to a temporary Cymbals.bin before each test.
    class NyxDataFile : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            content = SmallSet();
            path = folder.file ("Cymbals.bin");
            WriteSet (content, path);
        }

        // Frames [first, first + count) of a source channel.
        static std::vector<float> stretch (const std::vector<float>& channel, size_t first, size_t count)
        {
            // Iterator offsets are cast to ptrdiff_t; first + count must not exceed the channel's
            // size.
            return std::vector<float> (channel.begin() + static_cast<std::ptrdiff_t> (first),
                                       channel.begin() + static_cast<std::ptrdiff_t> (first + count));
        }

        // First count values of a buffer, used to compare a preload without its trailing zero
        // guard.
        static std::vector<float> head (const std::vector<float>& buffer, size_t count)
        {
            return std::vector<float> (buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t> (count));
        }

        TempFolder folder;
        Nyx::DataFileContent content;
        std::string path;
    };
}

TEST_F (NyxDataFile, WriterLaysOutHeaderTablesAndPlanarData)
{
    const auto bytes = ReadBytes (path);
    // Total floats over all channels of all samples. FileSize builds the expected length from this
    // total, the zone count 2 and the record count, so the file holds nothing beyond header,
    // tables and data.
    uint64_t floats = 0;
    for (const auto& s : content.samples)
        floats += static_cast<uint64_t> (s.record.frames) * static_cast<uint64_t> (s.record.channels);
    ASSERT_EQ (bytes.size(), Nyx::DataFileWriter::FileSize (2, smallSetSampleCount, floats));

    // Data follows the tables; channel 2 of a stereo sample follows channel 1 whole, and each
    // channel's block starts at key index 0.
    const auto& looped = content.samples[stereoLooped];
    const size_t frames = static_cast<size_t> (looped.record.frames);
    // The looped sample's data starts right after monoStreamed's 300 mono frames of 4 bytes each.
    ASSERT_EQ (looped.record.dataOffset, content.samples[monoStreamed].record.dataOffset + 4 * 300);
    std::vector<float> second (frames);
    // Channel 2 starts 4 * frames bytes after channel 1.
    std::memcpy (second.data(), bytes.data() + looped.record.dataOffset + 4 * frames, 4 * frames);
    // Descrambled from key index 0, because each channel's block restarts the key rather than
    // continuing from the end of channel 1.
    Nyx::XorWithKey (second.data(), 4 * frames, 0, Nyx::PublishedDataFile::key);
    EXPECT_EQ (second, looped.channel2);

    // The stored bytes really are scrambled.
    std::vector<float> first (frames);
    std::memcpy (first.data(), bytes.data() + looped.record.dataOffset, 4 * frames);
    // Read without descrambling, the first channel's bytes must differ from the source values.
    EXPECT_NE (first, looped.channel1);
}

TEST_F (NyxDataFile, LoadsHeaderZonesAndRecordsFieldForField)
{
    Nyx_Player player;
    player.LoadDataFile (path);
    ASSERT_TRUE (player.loaded);
    EXPECT_EQ (player.data.dataFilePath, path);
    EXPECT_TRUE (player.data.scrambled());

    // The header and zones must come back byte for byte as written.
    EXPECT_EQ (0, std::memcmp (&player.data.header, &content.header, sizeof (Nyx::HeaderStruct)));

    ASSERT_EQ (player.data.zones.size(), content.zones.size());
    for (size_t z = 0; z < content.zones.size(); ++z)
        EXPECT_EQ (0, std::memcmp (&player.data.zones[z], &content.zones[z], sizeof (Nyx::KeyZoneStruct))) << "zone " << z;

    ASSERT_EQ (player.data.samples.size(), content.samples.size());
    ASSERT_EQ (player.data.preloadBuffers.size(), content.samples.size());
    for (size_t i = 0; i < content.samples.size(); ++i)
    {
        const Nyx::SingleSampleStruct& loaded = player.data.samples[i];
        // A copy of the written record that takes the three fields the loader fills in itself, so
        // the memcmp checks every other field exactly.
        Nyx::SingleSampleStruct expected = content.samples[i].record;

        // The loader's own fields: the buffers of this record, in record order.
        EXPECT_EQ (loaded.bufferIndex, static_cast<int32_t> (i));
        // uniqueId ties the record to its preload buffer's process-wide number.
        EXPECT_EQ (loaded.uniqueId, player.data.preloadBuffers[i].uniqueNumber);
        expected.wholeInMemory = loaded.wholeInMemory;
        expected.bufferIndex = loaded.bufferIndex;
        expected.uniqueId = loaded.uniqueId;
        EXPECT_EQ (0, std::memcmp (&loaded, &expected, sizeof (Nyx::SingleSampleStruct))) << "sample " << i;
    }
}

TEST_F (NyxDataFile, PreloadsEqualTheUnscrambledSourceWithAZeroGuard)
{
    Nyx_Player player;
    player.LoadDataFile (path);
    ASSERT_TRUE (player.loaded);

    for (size_t i = 0; i < content.samples.size(); ++i)
    {
        SCOPED_TRACE (i);
        const auto& source = content.samples[i];
        const auto& buffers = player.data.preloadBuffers[i];
        const auto p = static_cast<size_t> (buffers.frameCount);

        // One value longer than the preload: a 0.0f guard follows the last frame.
        ASSERT_EQ (buffers.channel1.size(), p + 1);
        EXPECT_EQ (head (buffers.channel1, p), stretch (source.channel1, 0, p));
        EXPECT_EQ (buffers.channel1[p], 0.0f);

        if (source.record.channels == 2)
        {
            ASSERT_EQ (buffers.channel2.size(), p + 1);
            EXPECT_EQ (head (buffers.channel2, p), stretch (source.channel2, 0, p));
            EXPECT_EQ (buffers.channel2[p], 0.0f);
        }
        else
        {
            EXPECT_TRUE (buffers.channel2.empty());
        }
    }
}

TEST_F (NyxDataFile, PreloadLengthFollowsEachSamplesRate)
{
    // Preload length is 0.2 s, the player's default, times each sample's own rate: 0.2 × 44100 =
    // 8820 and 0.2 × 48000 = 9600. A sample no longer than that, or a release sample, is held
    // whole with wholeInMemory set to 1.
    struct Case { SmallSetSample sample; int32_t frames; bool whole; };
    const Case cases[] = {
        { stereoAt44100, 8820, false }, // 0.2 s at 44.1 kHz
        { monoAt48000, 9600, false },   // 0.2 s at 48 kHz
        { monoStreamed, 200, false },
        { monoShort, 150, true },       // shorter than a preload: held whole
        { stereoRelease, 500, true },   // release samples are held whole
    };

    Nyx_Player player;
    player.LoadDataFile (path);
    ASSERT_TRUE (player.loaded);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.sample);
        EXPECT_EQ (player.data.preloadBuffers[c.sample].frameCount, c.frames);
        EXPECT_EQ (player.data.samples[c.sample].wholeInMemory, c.whole ? 1 : 0);
    }
}

TEST_F (NyxDataFile, ReleaseSampleIsHeldWholeWithoutLoopPreloads)
{
    Nyx_Player player;
    player.LoadDataFile (path);
    ASSERT_TRUE (player.loaded);

    const auto& source = content.samples[stereoRelease];
    const auto& buffers = player.data.preloadBuffers[stereoRelease];
    // All 500 frames of the release sample are in the preload, and it gets no loop-start buffers.
    EXPECT_EQ (head (buffers.channel1, 500), source.channel1);
    EXPECT_EQ (head (buffers.channel2, 500), source.channel2);
    EXPECT_TRUE (buffers.loopStart1.empty());
    EXPECT_TRUE (buffers.loopStart2.empty());
}

TEST_F (NyxDataFile, LoopedStreamedSampleGetsLoopStartPreloadsDescrambledFromTheirKeyIndex)
{
    Nyx_Player player;
    player.LoadDataFile (path);
    ASSERT_TRUE (player.loaded);

    const auto& source = content.samples[stereoLooped];
    const auto& buffers = player.data.preloadBuffers[stereoLooped];
    // A looped sample that is streamed with a 200-frame preload also gets 200-frame loop-start
    // buffers, beginning at its loop start, frame 37.
    ASSERT_EQ (buffers.frameCount, 200);
    EXPECT_EQ (player.data.samples[stereoLooped].wholeInMemory, 0);
    // These buffers are descrambled from frame 37's own key index, not from 0: frame 37 begins at
    // byte 148 of its channel, and 148 mod 16 is 4.
    EXPECT_EQ (buffers.loopStart1, stretch (source.channel1, 37, 200));
    EXPECT_EQ (buffers.loopStart2, stretch (source.channel2, 37, 200));

    // Samples without a loop get none.
    EXPECT_TRUE (player.data.preloadBuffers[monoStreamed].loopStart1.empty());
}

TEST_F (NyxDataFile, UnscrambledFileIsUsedAsStored)
{
    // A header with scrambled set to 0 gives a file of the same size, whose data is used as
    // stored.
    content.header.scrambled = 0;
    const std::string plain = folder.file ("plain.bin");
    WriteSet (content, plain);
    ASSERT_EQ (ReadBytes (plain).size(), ReadBytes (path).size());

    Nyx_Player player;
    player.LoadDataFile (plain);
    ASSERT_TRUE (player.loaded);
    EXPECT_FALSE (player.data.scrambled());
    const auto& buffers = player.data.preloadBuffers[stereoLooped];
    // Both the plain preload and the loop-start buffer must equal the source with no XOR applied.
    EXPECT_EQ (head (buffers.channel2, 200), stretch (content.samples[stereoLooped].channel2, 0, 200));
    EXPECT_EQ (buffers.loopStart1, stretch (content.samples[stereoLooped].channel1, 37, 200));
}

TEST_F (NyxDataFile, EveryPreloadTakesTheNextProcessWideNumber)
{
    Nyx_Player first, second;
    first.LoadDataFile (path);
    second.LoadDataFile (path);
    ASSERT_TRUE (first.loaded && second.loaded);

    const auto& a = first.data.preloadBuffers;
    const auto& b = second.data.preloadBuffers;
    // Within one load, numbers rise by one per preload in record order. A second load gets only
    // later numbers, and the global UniqueSampleID has reached at least the last number given.
    for (size_t i = 1; i < a.size(); ++i)
        EXPECT_EQ (a[i].uniqueNumber, a[i - 1].uniqueNumber + 1);
    EXPECT_GT (b.front().uniqueNumber, a.back().uniqueNumber);
    EXPECT_LE (b.back().uniqueNumber, Nyx::UniqueSampleID.load());
}

TEST_F (NyxDataFile, AppliesTheHeaderAndResetsTheUserGlobals)
{
    content.header.lfo1Wave = CLfoGen::fallingRamp;
    content.header.lfo2Wave = CLfoGen::sampleAndHold;
    content.header.resonanceMode = 2;
    WriteSet (content, path);

    Nyx_Player player;
    // Prepare fixes the rate, on which the resonance delay length below depends. The user globals
    // are then moved off their defaults so that the load's reset shows.
    player.Prepare (44100.0f);
    player.globals.resonanceAmount = 0.9f;
    player.resonance->inputGain = 0.1f;
    player.globals.pedalVelocity = 0.1f;
    player.globals.pressureSmoothingAmount = 1.0f;
    player.globals.pressureSmoothing = Nyx::PressureSmoothingFor (1.0f);
    player.LoadDataFile (path);
    ASSERT_TRUE (player.loaded);

    // A gain of +6 dB is 10^(6/20) ≈ 1.9952623.
    EXPECT_NEAR (player.masterGain, 1.9952623f, 1e-5f); // +6 dB
    EXPECT_FLOAT_EQ (player.globals.bendUpRange, 2.0f / 12.0f);
    EXPECT_FLOAT_EQ (player.globals.bendDownRange, 7.0f / 12.0f);
    // 4.6051702 is ln(100), so this coefficient raised to the 50th power gives 1/100.
    EXPECT_NEAR (player.globals.portamentoCoefficient, std::exp (-4.6051702 / 50.0), 1e-6);
    EXPECT_EQ (player.lfo1->table, player.lfo1->fallingRampTable);
    EXPECT_EQ (player.lfo2->waveform, CLfoGen::sampleAndHold);
    // 7 ms at 44100 Hz is 308.7 samples, stored as 308.
    EXPECT_EQ (player.resonance->outputDelayLength(), 308); // 7 ms with the resonance on

    // The load resets the user globals: amount, pedal velocity and smoothing return to 0.5, and
    // the smoothing coefficient and its complement sum to 1.
    EXPECT_EQ (player.globals.resonanceAmount, 0.5f);
    EXPECT_FLOAT_EQ (player.resonance->inputGain, 0.000625f);
    EXPECT_EQ (player.globals.pedalVelocity, 0.5f);
    EXPECT_EQ (player.globals.pressureSmoothingAmount, 0.5f);
    EXPECT_NEAR (player.globals.pressureSmoothing.coefficient, 0.98937543f, 1e-7f);
    EXPECT_NEAR (player.globals.pressureSmoothing.complement, 0.01062457f, 1e-7f);

    // Any other resonance mode keeps the second channel's delay at one sample.
    content.header.resonanceMode = 1;
    WriteSet (content, path);
    // Reloading the same player with resonance mode 1 sets the delay back to one sample.
    player.LoadDataFile (path);
    EXPECT_EQ (player.resonance->outputDelayLength(), 1);
}

TEST (NyxPlayer, StartsUnloadedWithAPlaceholderHeader)
{
    Nyx_Player player;
    // A new player holds only a placeholder header with one sample and one zone, identity 0, no
    // records, and the published 16-character key.
    EXPECT_FALSE (player.loaded);
    EXPECT_EQ (player.loadingMode, 4);
    EXPECT_EQ (player.preloadSeconds, 0.2f);
    EXPECT_FALSE (player.warmDiskCache);
    EXPECT_STREQ (player.data.header.magic, "Nyx");
    EXPECT_EQ (player.data.header.sampleCount, 1);
    EXPECT_EQ (player.data.header.zoneCount, 1);
    EXPECT_EQ (player.data.header.identity, 0);
    EXPECT_TRUE (player.data.samples.empty());
    EXPECT_EQ (std::string (player.key), Nyx::PublishedDataFile::key);
    EXPECT_EQ (player.keyLength, 16);

    // Nothing to play yet, so silencing does not make it playable.
    player.AllSoundsOff();
    EXPECT_FALSE (player.loaded);
}

TEST_F (NyxDataFile, AllSoundsOffKeepsALoadedSetPlayable)
{
    // With a set loaded, AllSoundsOff makes the player playable again, unlike the empty player
    // above.
    Nyx_Player player;
    player.LoadDataFile (path);
    player.loaded = false; // as a rebuild leaves it
    player.AllSoundsOff();
    EXPECT_TRUE (player.loaded);
}

TEST_F (NyxDataFile, WholeSampleModeReadsEverySampleWhole)
{
    Nyx::LoadSettings settings;
    // Loading mode 0 makes every preload the full frame count with wholeInMemory set to 1, and
    // gives no loop-start buffers.
    settings.loadingMode = 0;
    settings.identity = Nyx::PublishedDataFile::identity;
    Nyx::DataSet set;
    ASSERT_EQ (Nyx::ReadDataFile (path, settings, set), Nyx::LoadResult::loaded);
    for (size_t i = 0; i < set.samples.size(); ++i)
    {
        EXPECT_EQ (set.preloadBuffers[i].frameCount, set.samples[i].frames);
        EXPECT_EQ (set.samples[i].wholeInMemory, 1);
        EXPECT_TRUE (set.preloadBuffers[i].loopStart1.empty());
    }
    // The 48 kHz sample's 10000 source frames are all held, beyond the 9600 that a normal preload
    // keeps.
    EXPECT_EQ (head (set.preloadBuffers[monoAt48000].channel1, 10000), content.samples[monoAt48000].channel1);
}

TEST (NyxScrambling, EachByteTakesTheKeyCharacterAtItsIndexWithinTheChannel)
{
    // Byte i of a call that starts at key index start is XORed with key[(start + i) % 16]; every
    // start from 0 to 15 is tried.
    const char* key = Nyx::PublishedDataFile::key;
    // Lengths around the wide steps, at an address that is not a multiple of 16 as well.
    for (size_t start = 0; start < 16; ++start)
        for (size_t length : { 0u, 1u, 5u, 16u, 17u, 40u, 77u, 64u, 130u, 1001u })
            for (size_t misalign : { 0u, 3u })
            {
                std::vector<uint8_t> storage (length + misalign);
                // A misalignment of 3 moves the data off the start of the vector's storage.
                uint8_t* bytes = storage.data() + misalign;
                for (size_t i = 0; i < length; ++i)
                    bytes[i] = static_cast<uint8_t> (i * 37 + 11);
                const auto original = storage;

                Nyx::XorWithKey (bytes, length, start, key);
                for (size_t i = 0; i < length; ++i)
                    ASSERT_EQ (bytes[i], original[i + misalign] ^ static_cast<uint8_t> (key[(start + i) % 16])) << start << " " << i;

                Nyx::XorWithKey (bytes, length, start, key);
                ASSERT_EQ (storage, original); // the same XOR undoes it
            }

    // Frame f starts at byte 4f of its channel: frame 37 at byte 148, whose key index is 148 mod
    // 16 = 4; frame 4 at byte 16, whose key index is 0.
    EXPECT_EQ (Nyx::KeyIndexForFrame (37), 4u);
    EXPECT_EQ (Nyx::KeyIndexForFrame (4), 0u);
}

TEST (NyxDataFileWriter, RefusesARecordThatDoesNotMatchItsData)
{
    TempFolder folder;
    auto content = SmallSet();
    // Write returns false when a record disagrees with its data: here channel 2 is one frame
    // short, and below a record claims two channels but no second channel is given.
    content.samples[stereoLooped].channel2.pop_back();
    EXPECT_FALSE (Nyx::DataFileWriter::Write (folder.file ("x.bin"), content, Nyx::PublishedDataFile::key));

    content = SmallSet();
    content.samples[monoShort].record.channels = 2; // no second channel given
    EXPECT_FALSE (Nyx::DataFileWriter::Write (folder.file ("x.bin"), content, Nyx::PublishedDataFile::key));
}

TEST (NyxScrambling, DescramblingTellsWhetherEveryFloatIsFinite)
{
    // A value that is not finite in the wide steps, in the 16-byte steps and in the last
    // floats, in data that is scrambled and data that is not.
    const char* key = Nyx::PublishedDataFile::key;
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // 27 floats in all, so bad values at 0, 15, 17, 23 and 26 fall in different parts of the walk,
    // and -1 places none.
    const size_t count = 16 + 8 + 3;
    for (const bool scrambled : { false, true })
        for (const int at : { -1, 0, 15, 17, 23, 26 })
            for (const float bad : { inf, -inf, nan })
            {
                SCOPED_TRACE (testing::Message() << (scrambled ? "scrambled" : "plain") << ", at " << at << ": " << bad);
                std::vector<float> plain (count);
                for (size_t i = 0; i < count; ++i)
                    plain[i] = i % 2 == 0 ? 1.0e37f * (float) i : -1.5f / (float) (i + 1);
                if (at >= 0)
                    plain[static_cast<size_t> (at)] = bad;

                auto data = plain;
                if (scrambled)
                    Nyx::XorWithKey (data.data(), count * sizeof (float), 8, key);
                // The check descrambles in place and returns true only when no float is infinite
                // or NaN; with a null key it only checks. Either way the data must then equal the
                // plain values.
                EXPECT_EQ (Nyx::DescrambleAndCheckFinite (data.data(), count, 8, scrambled ? key : nullptr), at < 0);
                EXPECT_EQ (std::memcmp (data.data(), plain.data(), count * sizeof (float)), 0);
                EXPECT_EQ (Nyx::AllFinite (plain.data(), count), at < 0);
            }
}
