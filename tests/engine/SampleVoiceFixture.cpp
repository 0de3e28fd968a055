/*
 * Builds the small data sets and the loaded player shared by the sample voice tests. PlainZone and
 * PlainHeader fill value-initialised structs with just the fields plain playback needs, Sample
 * writes frames from a function into a record made by MakeSample, and Constant wraps Sample at 1
 * kHz. LoadedPlayer::Load writes the content to a file in its temp folder, then prepares the
 * player and loads that file, in that order. Render steps the player one output sample at a time
 * and, when serveAfterEachSample is set, serves pending requests straight after. The remaining
 * helpers read voice state back, model the output soft clip, add seeded noise samples and run a
 * pattern under the real-time check.
 */
#include "SampleVoiceFixture.h"

#include "PublishedDataFile.h"
#include "RandomSource.h"
#include "support/RealtimeCheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace voicetest
{
    Nyx::KeyZoneStruct PlainZone (int32_t keyLow, int32_t keyHigh)
    {
        // Value-initialised, so every field not set below starts at zero.
        Nyx::KeyZoneStruct z {};
        z.keyLow = keyLow;
        z.keyHigh = keyHigh;
        z.velocityLow = 0;
        z.velocityHigh = 127;
        z.ampEnvMode = 3;
        z.ampSustain = 1.0f;
        z.level = 1.0f;
        z.ampVelocityAmount = 0.0f;
        z.filterEnvMode = 3;
        z.filterSustain = 1.0f;
        z.filterType = 0;
        z.cutoff = 1.0f;
        z.pitchKeyTrack = 1.0f;
        z.pan = 0.5f;
        return z;
    }

    Nyx::HeaderStruct PlainHeader (int32_t voiceMode)
    {
        Nyx::HeaderStruct h {};
        std::memcpy (h.magic, "Nyx", 3);
        h.scrambled = 1;
        h.identity = Nyx::PublishedDataFile::identity;
        h.masterLevelDb = 0.0f;
        h.voiceMode = voiceMode;
        h.sustainGate = 0;
        return h;
    }

    Nyx::SampleSource Sample (int32_t channels, int32_t frames, float sampleRate,
                              const std::function<float (int, int)>& value, int32_t keyLow, int32_t keyHigh)
    {
        // The frames MakeSample produces are all overwritten by the loop below; only the record
        // fields set here and the buffer sizes are kept.
        Nyx::SampleSource s = nyxtest::MakeSample (channels, frames, sampleRate, 1);
        s.record.keyLow = keyLow;
        s.record.keyHigh = keyHigh;
        s.record.rootKey = 60;
        for (int i = 0; i < frames; ++i)
        {
            s.channel1[static_cast<size_t> (i)] = value (0, i);
            // channel2 is written only for stereo samples, so a mono sample calls value (0, i)
            // alone.
            if (channels == 2)
                s.channel2[static_cast<size_t> (i)] = value (1, i);
        }
        return s;
    }

    Nyx::SampleSource Constant (float value, int32_t frames, int32_t keyLow, int32_t keyHigh)
    {
        return Sample (1, frames, 1000.0f, [value] (int, int) { return value; }, keyLow, keyHigh);
    }

    void LoadedPlayer::Load (Nyx::DataFileContent& content, float rate, const std::string& name)
    {
        const std::string path = folder.file (name);
        nyxtest::WriteSet (content, path);
        player.Prepare (rate);
        player.LoadDataFile (path);
        // An ASSERT inside this void helper returns only from Load, so a caller carries on after a
        // failed load unless it checks for the failure itself.
        ASSERT_TRUE (player.loaded) << path;
    }

    void LoadedPlayer::Render (float& left, float& right)
    {
        player.ProcessSample (left, right);
        if (serveAfterEachSample)
            player.ServePendingRequests();
    }

    void LoadedPlayer::Render (int samples)
    {
        float l = 0.0f, r = 0.0f;
        for (int i = 0; i < samples; ++i)
            Render (l, r);
    }

    int LoadedPlayer::RecordOf (int voice) const
    {
        const Nyx_Voice& v = *player.voices[static_cast<size_t> (voice)];
        if (v.note < 0 || v.record == nullptr)
            return -1;
        // The pointer difference from the first loaded record gives the record's index.
        return static_cast<int> (v.record - player.data.samples.data());
    }

    int LoadedPlayer::HeldVoices() const
    {
        return static_cast<int> (std::count_if (player.voices.begin(), player.voices.end(), [] (const auto& v)
        {
            return v->note >= 0 && v->ampEnv.stage != CAHDSRenv::releaseStage && v->ampEnv.stage != CAHDSRenv::idle;
        }));
    }

    float SoftClip (float sum)
    {
        // The clamp meets the cubic at ±1, where it flattens. Any sum of magnitude 1/0.55 ≈ 1.82
        // or more comes out at exactly ±1. For example, a sum of 1 gives c = 0.55 and 0.825 -
        // 0.0832 = 0.7418.
        const float c = std::clamp (0.55f * sum, -1.0f, 1.0f);
        return 1.5f * c - 0.5f * c * c * c;
    }

    void AddNoiseSamples (Nyx::DataFileContent& content,
                          const std::function<void (int index, Nyx::SingleSampleStruct& record)>& mark)
    {
        // A fixed seed gives the same noise on every run.
        RandomSource random (3);
        for (int s = 0; s < 8; ++s)
        {
            // Each frame is (next % 1000) / 2000, so it lies in 0..0.4995. 1 + s % 2 alternates
            // mono and stereo, and the generator advances once per channel and frame.
            auto sample = Sample (1 + s % 2, 3000, 1000.0f, [&] (int, int) { return static_cast<float> (random.next() % 1000) / 2000.0f; });
            sample.record.roundRobinGroup = s < 4 ? 1 : 0;
            // mark runs after the group is set, so a test can override it.
            mark (s, sample.record);
            content.samples.push_back (sample);
        }
    }

    void ExpectDensePatternRealtimeSafe (Nyx_Player& player, const std::function<void (int block)>& events)
    {
        // Reset first, so only violations from this pattern are counted.
        rtcheck::reset();
        {
            rtcheck::ScopedRealtime realtime;
            for (int block = 0; block < 300; ++block)
            {
                events (block);
                // 300 blocks of 32 give 9600 output samples.
                for (int i = 0; i < 32; ++i)
                {
                    float l = 0.0f, r = 0.0f;
                    player.ProcessSample (l, r);
                }
            }
        }
        EXPECT_EQ (rtcheck::violations(), 0) << rtcheck::firstViolation();
    }
}
