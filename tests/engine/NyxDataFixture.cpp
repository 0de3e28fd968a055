/*
 * Builds the data files the loader's tests read: a temp folder that deletes itself, sample records
 * filled with seeded noise, two fixed content sets whose header, zones and per-sample loop,
 * trigger and group fields are set by hand, and helpers to read and rewrite a file byte by byte. A
 * test makes content with SmallSet or TinySet and writes it with WriteSet to a path in a
 * TempFolder. It may then patch bytes with ReadBytes, Put and WriteBytes. Each sample draws from
 * its own RandomSource seeded from the set's seed, so a given seed always gives the same noise.
 */
#include "NyxDataFixture.h"

#include "PublishedDataFile.h"
#include "RandomSource.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace nyxtest
{
    TempFolder::TempFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "nyx-data-XXXXXX").string();
        // mkdtemp replaces the trailing XXXXXX of the buffer in place, which is why the name is
        // taken from pattern afterwards; ADD_FAILURE marks the test failed but lets the
        // constructor finish.
        if (mkdtemp (pattern.data()) == nullptr)
            ADD_FAILURE() << "cannot make a temp folder";
        folder = pattern;
    }

    TempFolder::~TempFolder()
    {
        std::error_code ignored;
        // The error_code overload keeps remove_all from throwing out of the destructor.
        std::filesystem::remove_all (folder, ignored);
    }

    Nyx::SampleSource MakeSample (int32_t channels, int32_t frames, float rate, uint64_t seed)
    {
        Nyx::SampleSource s;
        Nyx::SingleSampleStruct& r = s.record;
        r.sampleRate = rate;
        // Every record is marked 32-bit whatever its channel count, and it covers all keys and
        // velocities with root key 60.
        r.bits = 32;
        r.channels = channels;
        r.frames = frames;
        r.rootKey = 60;
        r.keyLow = 0;
        r.keyHigh = 127;
        r.velocityLow = 0;
        r.velocityHigh = 127;
        r.pan = 0.5f;

        RandomSource random (seed);
        // Each call draws n fresh values, so channel2 continues the sequence after channel1 and
        // the two channels differ. A draw of 0 maps to -1.0 and a draw of 2^30 to 0.0.
        auto noise = [&random] (int32_t n)
        {
            std::vector<float> v (static_cast<size_t> (n));
            for (auto& x : v)
                x = static_cast<float> (random.next()) / 1073741824.0f - 1.0f;
            return v;
        };
        s.channel1 = noise (frames);
        // Any other channel count leaves channel2 untouched.
        if (channels == 2)
            s.channel2 = noise (frames);
        return s;
    }

    static Nyx::KeyZoneStruct makeZone (int32_t keyLow, int32_t keyHigh)
    {
        // The struct is value-initialised, so every field not set below, velocityLow among them,
        // starts at zero.
        Nyx::KeyZoneStruct z {};
        z.keyLow = keyLow;
        z.keyHigh = keyHigh;
        z.velocityHigh = 127;
        z.ampSustain = 1.0f;
        z.ampRelease = 0.3f;
        z.level = 0.8f;
        z.filterEnvMode = 3;
        z.cutoff = 1.0f;
        z.pitchKeyTrack = 1.0f;
        z.pan = 0.5f;
        return z;
    }

    static Nyx::HeaderStruct makeHeader()
    {
        Nyx::HeaderStruct h {};
        // This copies three bytes without a terminator; the rest of magic stays zero from the
        // value-initialisation.
        std::memcpy (h.magic, "Nyx", 3);
        h.scrambled = 1;
        h.identity = Nyx::PublishedDataFile::identity;
        h.masterLevelDb = 6.0f;
        h.portamentoTime = 0.1f;
        h.bendUp = 2;
        h.bendDown = 7;
        h.lfo1Rate = 3.0f;
        h.ampSourceA = 4;
        // Only slot 0 is filled; the other slots keep their zeroed values.
        h.userSlots[0] = { 1, 0x757A616C, {} };
        return h;
    }

    Nyx::DataFileContent SmallSet (uint64_t seed)
    {
        Nyx::DataFileContent c;
        c.header = makeHeader();
        // The two zones split the keyboard at 60 without overlap.
        c.zones = { makeZone (0, 59), makeZone (60, 127) };

        // Resizing to the enum's count lets the enum values index the samples. Each seed below is
        // seed * 100 plus its own offset, so sets made with different seeds get different noise.
        c.samples.resize (smallSetSampleCount);
        c.samples[monoStreamed] = MakeSample (1, 300, 1000.0f, seed * 100 + 1);
        c.samples[stereoLooped] = MakeSample (2, 301, 1000.0f, seed * 100 + 2);
        c.samples[stereoRelease] = MakeSample (2, 500, 1000.0f, seed * 100 + 3);
        c.samples[monoShort] = MakeSample (1, 150, 1000.0f, seed * 100 + 4);
        c.samples[stereoAt44100] = MakeSample (2, 9000, 44100.0f, seed * 100 + 5);
        c.samples[monoAt48000] = MakeSample (1, 10000, 48000.0f, seed * 100 + 6);

        auto& looped = c.samples[stereoLooped].record;
        looped.loopStart = 37; // 4 x 37 = 148: the loop-start preload starts at key index 4
        looped.loopEnd = 290;
        // loopLength is kept equal to loopEnd - loopStart, 290 - 37 = 253.
        looped.loopLength = 253;
        looped.roundRobinGroup = 12;
        looped.exclusiveGroup = 3;
        looped.zoneIndex = 1;
        looped.tune = -0.25f;
        looped.gainDb = -3.0f;

        auto& release = c.samples[stereoRelease].record;
        release.trigger = 1;
        release.loopStart = 10; // a release sample never loops nor streams
        release.loopEnd = 400;
        // Again loopEnd - loopStart: 400 - 10 = 390.
        release.loopLength = 390;

        // Only monoShort is given a wave path.
        std::strcpy (c.samples[monoShort].record.wavePath, "not/read.wav");
        return c;
    }

    Nyx::DataFileContent TinySet (uint64_t seed)
    {
        Nyx::DataFileContent c;
        c.header = makeHeader();
        // The second zone lies inside the first and covers keys 36 to 48.
        c.zones = { makeZone (0, 127), makeZone (36, 48) };
        // Three samples of 24, 31 and 8 frames, seeded with seed * 10 plus 1 to 3.
        c.samples = { MakeSample (1, 24, 1000.0f, seed * 10 + 1), MakeSample (2, 31, 1000.0f, seed * 10 + 2),
                      MakeSample (2, 8, 1000.0f, seed * 10 + 3) };
        auto& looped = c.samples[1].record;
        looped.loopStart = 13;
        looped.loopEnd = 29;
        // 29 - 13 = 16.
        looped.loopLength = 16;
        looped.roundRobinGroup = 4095;
        // The 8-frame stereo sample is the one with trigger 1.
        c.samples[2].record.trigger = 1;
        return c;
    }

    void WriteSet (Nyx::DataFileContent& content, const std::string& path)
    {
        // On failure ASSERT_TRUE returns only from WriteSet, so a caller that must stop has to
        // check for a fatal failure itself.
        ASSERT_TRUE (Nyx::DataFileWriter::Write (path, content, Nyx::PublishedDataFile::key)) << path;
    }

    std::vector<uint8_t> ReadBytes (const std::string& path)
    {
        std::ifstream in (path, std::ios::binary);
        // Reads the whole file; a path that cannot be opened yields an empty vector.
        return std::vector<uint8_t> (std::istreambuf_iterator<char> (in), std::istreambuf_iterator<char>());
    }

    void WriteBytes (const std::string& path, const std::vector<uint8_t>& bytes)
    {
        // A new file each time: truncating a file in place makes some file systems flush it
        // to disk on close, which turns a loop of small rewrites into seconds of waiting.
        std::remove (path.c_str());
        std::ofstream out (path, std::ios::binary);
        out.write (reinterpret_cast<const char*> (bytes.data()), static_cast<std::streamsize> (bytes.size()));
        // A file that failed to open also fails here, since its stream refuses the write.
        ASSERT_TRUE (out.good()) << path;
    }
}
