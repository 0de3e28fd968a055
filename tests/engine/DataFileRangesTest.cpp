// Key, velocity and loop values that lie outside what a note or a sample spans but that the
// engine only compares with a note, a velocity or a read position: the loader keeps them, the
// notes inside the ranges sound, and playing a record whose loop end lies past its last frame
// never reads outside the sample.
#include "SampleVoiceFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <vector>

namespace data_file_ranges_test
{
    using namespace voicetest;

    constexpr float engineRate = 1000.0f;

    struct Ranges
    {
        int32_t keyLow = 0, keyHigh = 127, velocityLow = 0, velocityHigh = 127;
    };

    template <typename Record>
    void Apply (const Ranges& r, Record& record)
    {
        record.keyLow = r.keyLow;
        record.keyHigh = r.keyHigh;
        record.velocityLow = r.velocityLow;
        record.velocityHigh = r.velocityHigh;
    }

    struct Note
    {
        int note, velocity;
    };

    bool AnyVoiceSounds (const Nyx_Player& player)
    {
        return std::any_of (player.voices.begin(), player.voices.end(), [] (const auto& v) { return v->note >= 0; });
    }

    // The loudest left output of a few samples after the note.
    float PlayBriefly (LoadedPlayer& p, Note n)
    {
        p.player.NoteOn (n.note, n.velocity);
        float loudest = 0.0f;
        for (int i = 0; i < 20; ++i)
        {
            float l = 0.0f, r = 0.0f;
            p.Render (l, r);
            loudest = std::max (loudest, l);
        }
        return loudest;
    }

    // A looped mono or stereo sample held at 0.25 (channel 2 at 0.5), and after its data a
    // fence of 8.0 that no note plays: any read past the sample's last frame, in its own
    // data file, shows as an output above what the sample holds.
    constexpr float channel1Value = 0.25f, channel2Value = 0.5f, fenceValue = 8.0f;

    Nyx::DataFileContent FencedLoop (int32_t channels, int32_t frames, float sampleRate,
                                     int32_t loopStart, int32_t loopEnd, int32_t loopLength)
    {
        Nyx::DataFileContent c;
        c.header = PlainHeader();
        c.zones = { PlainZone() };
        auto looped = Sample (channels, frames, sampleRate, [] (int channel, int) { return channel == 0 ? channel1Value : channel2Value; });
        looped.record.loopStart = loopStart;
        looped.record.loopEnd = loopEnd;
        looped.record.loopLength = loopLength;
        auto fence = Sample (2, 2 * frames, sampleRate, [] (int, int) { return fenceValue; });
        fence.record.trigger = 9;
        c.samples = { looped, fence };
        return c;
    }
}

TEST (DataFileRanges, ZonesAndRecordsReachingPastTheMidiRangeSoundForTheNotesInside)
{
    using namespace data_file_ranges_test;
    struct Case
    {
        const char* name;
        Ranges zone, record;
        Note inside, outside;
    };
    const Case cases[] = {
        { "zone velocity high 255", { 0, 127, 100, 255 }, {}, { 60, 127 }, { 60, 99 } },
        { "zone and record key low -1", { -1, 40, 0, 127 }, { -1, 127, 0, 127 }, { 0, 100 }, { 41, 100 } },
        { "zone keys up to 1000, velocity low -1", { 50, 1000, -1, 127 }, {}, { 127, 1 }, { 49, 1 } },
        { "record key high 128", {}, { 100, 128, 0, 127 }, { 127, 100 }, { 99, 100 } },
        { "record key low -3, velocity high 200", {}, { -3, 10, 50, 200 }, { 0, 127 }, { 0, 49 } },
        { "record velocity low -1", {}, { 0, 127, -1, 64 }, { 60, 1 }, { 60, 65 } },
    };

    for (const int32_t mode : { 0, Nyx_Player::streamingMode })
        for (const Case& c : cases)
        {
            SCOPED_TRACE (testing::Message() << c.name << ", loading mode " << mode);
            Nyx::DataFileContent content;
            content.header = PlainHeader();
            content.zones = { PlainZone() };
            Apply (c.zone, content.zones[0]);
            content.samples = { Constant (channel1Value, 100) };
            Apply (c.record, content.samples[0].record);
            content.samples[0].record.rootKey = c.inside.note; // the sample at its own pitch

            LoadedPlayer p;
            p.player.loadingMode = mode;
            p.Load (content, engineRate);
            ASSERT_EQ (p.player.data.samples.size(), 1u);
            EXPECT_FALSE (p.player.data.zones[0].isDisabled());

            EXPECT_GT (PlayBriefly (p, c.inside), 0.0f);
            EXPECT_TRUE (AnyVoiceSounds (p.player));

            // The bounds are still compared: the note just outside them plays nothing.
            p.player.AllSoundsOff();
            p.Render (2);
            EXPECT_EQ (PlayBriefly (p, c.outside), 0.0f);
            EXPECT_FALSE (AnyVoiceSounds (p.player));

            // A voice is filed under its note, so a note below 0 plays nothing, even for a
            // record whose range admits it.
            for (const int trigger : { 0, 1 })
                p.player.PlayVoice (-1, c.inside.velocity, trigger);
            EXPECT_FALSE (AnyVoiceSounds (p.player));
        }
}

TEST (DataFileRanges, ALoopEndingPastTheLastFrameIsKeptAndPlaysOnlyTheSample)
{
    using namespace data_file_ranges_test;
    struct Case
    {
        const char* name;
        int32_t channels, frames;
        float sampleRate; // at the engine's 1 kHz and key 60, the frames read per sample x 1000
        int32_t loopStart, loopEnd, loopLength;
        bool loops; // plays on past one pass through the sample
    };
    // Each loop-start preload would run on past the sample's end, into the fence or into
    // channel 2.
    const Case cases[] = {
        { "never reaches its loop end", 1, 1000, 1000.0f, 900, 1400, 500, false },
        { "one step leaps past the end into the loop", 1, 3000, 7000.0f, 2001, 3001, 1000, true },
        { "stereo, in steps of 7.3 frames", 2, 2996, 7300.0f, 1998, 2998, 1000, true },
        { "the jump lands past the last frame", 2, 3000, 7000.0f, 2500, 3001, 1, false },
        { "the jump lands away from the loop start", 2, 3000, 7000.0f, 2900, 3001, 1000, true },
    };
    constexpr int block = 64;
    constexpr int renderSamples = 64 * block;

    for (const int32_t mode : { 0, 1, Nyx_Player::streamingMode })
        for (const bool blocks : { false, true })
            for (const Case& c : cases)
            {
                SCOPED_TRACE (testing::Message() << c.name << ", loading mode " << mode << (blocks ? ", in blocks" : ""));
                auto content = FencedLoop (c.channels, c.frames, c.sampleRate, c.loopStart, c.loopEnd, c.loopLength);
                LoadedPlayer p;
                p.player.loadingMode = mode;
                p.Load (content, engineRate);
                ASSERT_EQ (p.player.data.samples.size(), 2u);
                ASSERT_EQ (p.player.data.samples[0].loopEnd, c.loopEnd);

                p.player.NoteOn (60, 100);
                std::vector<float> left (renderSamples), right (renderSamples);
                for (int i = 0; i < renderSamples; i += block)
                {
                    if (blocks)
                    {
                        p.player.ProcessBlock (left.data() + i, right.data() + i, block);
                        p.player.ServePendingRequests();
                    }
                    else
                    {
                        for (int k = i; k < i + block; ++k)
                            p.Render (left[static_cast<size_t> (k)], right[static_cast<size_t> (k)]);
                    }
                }

                // Every output lies between silence (frames not loaded yet, the zero guard)
                // and the sample's own value; a read outside the sample would exceed it.
                const float loudLeft = SoftClip (channel1Value);
                const float loudRight = SoftClip (c.channels == 2 ? channel2Value : channel1Value);
                int heard = 0;
                for (size_t i = 0; i < left.size(); ++i)
                {
                    ASSERT_GE (left[i], 0.0f) << i;
                    ASSERT_LE (left[i], loudLeft) << i;
                    ASSERT_GE (right[i], 0.0f) << i;
                    ASSERT_LE (right[i], loudRight) << i;
                    heard += left[i] == loudLeft ? 1 : 0;
                }
                EXPECT_GT (heard, 300);
                const auto onePass = static_cast<size_t> (c.frames / (c.sampleRate / engineRate)) + 1;
                const bool heardAfterOnePass = std::any_of (left.begin() + static_cast<std::ptrdiff_t> (onePass), left.end(),
                                                            [] (float x) { return x > 0.0f; });
                EXPECT_EQ (heardAfterOnePass, c.loops);
                if (! c.loops)
                    EXPECT_FALSE (AnyVoiceSounds (p.player));
            }
}
