// External WAVE files of sample records whose data offset is 0: reading 16-, 24- and 32-bit
// files, plain or in the extensible format, past chunks the reader does not know, and refusing
// files that lie or that it cannot convert, both on their own and through a load.
#include "NyxDataFixture.h"
#include "SampleVoiceFixture.h"
#include "WaveFileFixture.h"

#include "DataFileReader.h"
#include "RiffWaveReader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace wavetest;

namespace
{
    Nyx::SingleSampleStruct RecordFor (int32_t channels, int32_t bits, int32_t frames, const std::string& path)
    {
        Nyx::SingleSampleStruct r {};
        r.channels = channels;
        r.bits = bits;
        r.frames = frames;
        // Copying at most size - 1 bytes into the zeroed record always leaves a terminating zero
        // and cuts off longer paths.
        std::strncpy (r.wavePath, path.c_str(), sizeof (r.wavePath) - 1);
        return r;
    }

    // A list chunk of odd size (so a pad byte follows) and a sampler chunk with one loop,
    // both before the data.
    std::vector<Chunk> ForeignChunks()
    {
        // A 13-byte body makes the chunk odd, so the reader must also skip its pad byte.
        Chunk list { "LIST", std::vector<uint8_t> (13, 'x') };
        // The body holds 36 bytes of fixed sampler fields plus one 24-byte loop, and the loop
        // count sits at byte 28 of the fixed part.
        Chunk sampler { "smpl", std::vector<uint8_t> (36 + 24, 0) };
        sampler.body[28] = 1; // one loop record
        return { list, sampler };
    }

    // A plain file, or one in the extensible format with the same sub-format.
    std::vector<uint8_t> WaveFile (uint16_t channels, uint16_t bits, const std::vector<float>& signal, bool extensible = false)
    {
        auto chunks = ForeignChunks();
        // Format tag 3 marks IEEE float and 1 integer PCM, so 32-bit files are float and 16- and
        // 24-bit ones are integer.
        const uint16_t tag = bits == 32 ? 3 : 1;
        // Placing the format after the list chunk puts a foreign chunk both before the format and
        // between it and the data; the extensible form is given valid bits equal to the container
        // bits.
        chunks.insert (chunks.begin() + 1, extensible ? ExtensibleFormat (tag, channels, bits, bits) : Format (tag, channels, bits));
        chunks.push_back (Data (signal, bits));
        return Riff (chunks);
    }
}

TEST (RiffWave, SixteenTwentyFourAndThirtyTwoBitFilesReadPastForeignChunks)
{
    nyxtest::TempFolder folder;
    constexpr int frames = 300;
    // Twelve files in all, each written over the same path.
    for (const bool extensible : { false, true })
        for (const uint16_t bits : { uint16_t (16), uint16_t (24), uint16_t (32) })
            for (const uint16_t channels : { uint16_t (1), uint16_t (2) })
            {
                SCOPED_TRACE (testing::Message() << bits << " bits, " << channels << " channel(s)" << (extensible ? ", extensible" : ""));
                const auto signal = Signal (frames, channels);
                const std::string path = folder.file ("take.wav");
                Write (path, WaveFile (channels, bits, signal, extensible));
                const auto record = RecordFor (channels, bits, frames, path);

                Nyx::RiffWave wave;
                // The record must agree with the file's channels and bits, or the read is refused
                // as a mismatch.
                ASSERT_EQ (Nyx::ReadRiffWave (path, record, wave), Nyx::WaveResult::read);
                EXPECT_EQ (wave.frames(), frames);

                // Frames 120 .. 299 into buffers that already hold something before them.
                std::vector<float> left (frames + 1, -5.0f), right (frames + 1, -5.0f);
                // Reads 180 frames starting at frame 120. The check below shows that frame f lands
                // at buffer index f, so the pointers are the start of the whole sample's buffers.
                ASSERT_EQ (Nyx::ReadWaveFrames (record, 120, frames - 120, left.data(), right.data()), Nyx::WaveResult::read);
                for (int i = 0; i <= frames; ++i)
                {
                    // Index 300 is one past the sample and must keep its -5, showing nothing was
                    // written past the end.
                    const bool read = i >= 120 && i < frames;
                    const auto s = static_cast<size_t> (i * channels);
                    ASSERT_EQ (left[static_cast<size_t> (i)], read ? Stored (signal[s], bits) : -5.0f) << i;
                    // For a mono record right is never written.
                    ASSERT_EQ (right[static_cast<size_t> (i)], read && channels == 2 ? Stored (signal[s + 1], bits) : -5.0f) << i;
                }
            }
}

TEST (RiffWave, FilesThatLieOrCannotBeConvertedAreRefused)
{
    nyxtest::TempFolder folder;
    const auto signal = Signal (100, 1);
    const auto good = WaveFile (1, 16, signal);
    using R = Nyx::WaveResult;

    // Builds a 16-bit mono file with a valid format first, the given chunks next and the data
    // chunk last.
    const auto withData = [&] (Chunk data, std::vector<Chunk> before = {})
    {
        before.insert (before.begin(), Format (1, 1, 16));
        before.push_back (std::move (data));
        return Riff (before);
    };

    Chunk longData = Data (signal, 16);
    // The data chunk claims 4000 bytes, while 100 16-bit frames take 200.
    longData.declaredSize = 4000;
    // The third field declares a size of 2^30 bytes over a 10-byte body.
    Chunk lyingList { "LIST", std::vector<uint8_t> (10, 0), 1 << 30 };
    // A 14-byte format body is shorter than the 16 bytes of a plain PCM format block.
    Chunk shortFormat { "fmt ", std::vector<uint8_t> (14, 0) };
    Chunk shortExtensible = Format (0xFFFE, 1, 16); // the plain block without its extension
    // At 38 bytes the block stops two short of the 40 an extensible format block takes.
    shortExtensible.body.resize (38, 0);
    std::vector<uint8_t> cut = good;
    // The data chunk comes last, so dropping 50 bytes cuts into its samples.
    cut.resize (cut.size() - 50);
    std::vector<uint8_t> notRiff = good;
    // RIFX is the big-endian form of the container, and here it is expected to count as not a WAVE
    // file.
    std::memcpy (notRiff.data(), "RIFX", 4);

    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
        int32_t recordChannels, recordBits;
        R expected;
    };
    // Each case fixes the bytes, the record's channels and bits, and the result that both
    // ReadRiffWave and ReadWaveFrames must give.
    const Case cases[] = {
        { "the file ends inside the data", cut, 1, 16, R::truncated },
        { "the data claims more than the file", withData (longData), 1, 16, R::truncated },
        { "a foreign chunk claims more than the file", withData (Data (signal, 16), { lyingList }), 1, 16, R::truncated },
        { "a format block too short", Riff ({ shortFormat, Data (signal, 16) }), 1, 16, R::truncated },
        { "not a RIFF file", notRiff, 1, 16, R::notWave },
        { "another RIFF form", Riff ({ Format (1, 1, 16), Data (signal, 16) }, "AVI "), 1, 16, R::notWave },
        { "only a header", { 'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E' }, 1, 16, R::noFormat },
        { "no data chunk", Riff ({ Format (1, 1, 16) }), 1, 16, R::noData },
        { "8-bit", Riff ({ Format (1, 1, 8), Data (signal, 16) }), 1, 8, R::unsupported },
        { "32-bit integers", Riff ({ Format (1, 1, 32), Data (signal, 32) }), 1, 32, R::unsupported },
        { "16-bit floats", Riff ({ Format (3, 1, 16), Data (signal, 16) }), 1, 16, R::unsupported },
        { "three channels", Riff ({ Format (1, 3, 16), Data (signal, 16) }), 1, 16, R::unsupported },
        { "a block size that does not fit the format", Riff ({ Format (1, 1, 16, 1000, 4), Data (signal, 16) }), 1, 16, R::unsupported },
        { "extensible, its extension cut short", Riff ({ shortExtensible, Data (signal, 16) }), 1, 16, R::truncated },
        { "extensible, an extension too small for a sub-format", Riff ({ ExtensibleFormat (1, 1, 16, 16, 0), Data (signal, 16) }), 1, 16, R::unsupported },
        { "extensible, a sub-format of another family", Riff ({ ExtensibleFormat (1, 1, 16, 16, 22, false), Data (signal, 16) }), 1, 16, R::unsupported },
        { "extensible, a compressed sub-format", Riff ({ ExtensibleFormat (2, 1, 16, 16), Data (signal, 16) }), 1, 16, R::unsupported },
        { "extensible, 32-bit integers", Riff ({ ExtensibleFormat (1, 1, 32, 32), Data (signal, 32) }), 1, 32, R::unsupported },
        { "extensible, 24-bit floats", Riff ({ ExtensibleFormat (3, 1, 24, 24), Data (signal, 24) }), 1, 24, R::unsupported },
        { "extensible, 20 valid bits in 24", Riff ({ ExtensibleFormat (1, 1, 24, 20), Data (signal, 24) }), 1, 24, R::read },
        { "a record of other bits", good, 1, 24, R::mismatch },
        { "a record of other channels", good, 2, 16, R::mismatch },
        { "a good file", good, 1, 16, R::read },
    };

    const std::string path = folder.file ("take.wav");
    for (const Case& c : cases)
    {
        SCOPED_TRACE (c.what);
        Write (path, c.bytes);
        const auto record = RecordFor (c.recordChannels, c.recordBits, 100, path);
        Nyx::RiffWave wave;
        EXPECT_EQ (Nyx::ReadRiffWave (path, record, wave), c.expected);

        // A refused file writes nothing.
        std::vector<float> left (101, -5.0f);
        // ReadWaveFrames opens the file on its own and must reach the same verdict; these mono
        // records pass no right buffer.
        EXPECT_EQ (Nyx::ReadWaveFrames (record, 0, 100, left.data(), nullptr), c.expected);
        if (c.expected != R::read)
            EXPECT_EQ (left[0], -5.0f);
    }

    // Only regular files are opened: a device, a folder or a missing path are not read.
    for (const std::string other : { std::string ("/dev/zero"), folder.path(), folder.file ("missing.wav"), std::string() })
    {
        Nyx::RiffWave wave;
        EXPECT_EQ (Nyx::ReadRiffWave (other, RecordFor (1, 16, 100, other), wave), R::cannotOpen) << other;
    }
}

TEST (RiffWave, TheLoaderKeepsOnlyRecordsWhoseWaveFileHoldsThemAndNeverInTheStreamingMode)
{
    nyxtest::TempFolder folder;
    Nyx::DataFileContent content;
    // Six records of 300 frames of constant 0.5, all stored in the data file at first.
    content.header = voicetest::PlainHeader();
    content.zones = { voicetest::PlainZone() };
    for (int s = 0; s < 6; ++s)
        content.samples.push_back (voicetest::Constant (0.5f, 300));
    const std::string dataFile = folder.file ("Cymbals.bin");
    nyxtest::WriteSet (content, dataFile);

    const auto signal = Signal (300, 1);
    Write (folder.file ("good.wav"), WaveFile (1, 16, signal));
    // short.wav holds 299 frames against the record's 300.
    Write (folder.file ("short.wav"), WaveFile (1, 16, Signal (299, 1)));
    auto cut = WaveFile (1, 16, signal);
    // Dropping two bytes removes the last 16-bit frame.
    cut.resize (cut.size() - 2);
    Write (folder.file ("cut.wav"), cut);

    // Each call points one record of the one-zone file at a wave file of 16 bits, and record 5 is
    // left untouched.
    PointRecordAtWave (dataFile, 1, 0, folder.file ("good.wav"), 16);
    PointRecordAtWave (dataFile, 1, 1, folder.file ("short.wav"), 16); // 299 of its 300 frames
    PointRecordAtWave (dataFile, 1, 2, folder.file ("cut.wav"), 16);
    PointRecordAtWave (dataFile, 1, 3, folder.file ("missing.wav"), 16);
    // Record 4's path fills its field without a terminating zero; record 5 keeps its data in
    // the data file.
    PointRecordAtWave (dataFile, 1, 4, folder.file ("good.wav"), 16);
    auto bytes = nyxtest::ReadBytes (dataFile);
    // SampleRecordOffset (1, 4) skips the header, the one zone record and four sample records, and
    // the 260 'p' bytes are written from there.
    std::memset (bytes.data() + nyxtest::SampleRecordOffset (1, 4), 'p', 260);
    nyxtest::WriteBytes (dataFile, bytes);

    // Every loading mode is tried on the same file.
    for (const int32_t mode : { 0, 1, 2, 3, 4 })
    {
        SCOPED_TRACE (mode);
        Nyx::LoadSettings settings;
        settings.loadingMode = mode;
        settings.identity = Nyx::PublishedDataFile::identity;
        Nyx::DataSet set;
        ASSERT_EQ (Nyx::ReadDataFile (dataFile, settings, set), Nyx::LoadResult::loaded);

        if (mode == 4)
        {
            // Streaming would play the data file's header as sound.
            ASSERT_EQ (set.samples.size(), 1u);
            // The one record left is record 5, the only one whose data lives in the data file.
            EXPECT_NE (set.samples[0].dataOffset, 0u);
            continue;
        }

        // Records 1 to 4 are dropped: their wave file is one frame short, cut, missing, or named
        // by an unterminated path. Records 0 and 5 remain in that order.
        ASSERT_EQ (set.samples.size(), 2u);
        EXPECT_EQ (set.samples[0].dataOffset, 0u);
        EXPECT_NE (set.samples[1].dataOffset, 0u);

        // The preload comes from the WAVE file, not from the data file's first bytes.
        const auto& preload = set.preloadBuffers[0];
        // Mode 0 preloads all 300 frames, and the other modes preload 200.
        const int32_t p = mode == 0 ? 300 : 200;
        EXPECT_EQ (preload.frameCount, p);
        for (int i = 0; i < p; ++i)
            ASSERT_EQ (preload.channel1[static_cast<size_t> (i)], Stored (signal[static_cast<size_t> (i)], 16)) << i;
        // The buffer entry just past the preload must be zero.
        EXPECT_EQ (preload.channel1[static_cast<size_t> (p)], 0.0f);
    }
}
