// What a started sample voice sounds like: its pitch, pan and level, where it ends, the
// engine's soft clip and gain, and what a reload does to voices that are sounding.
#include "SampleVoiceFixture.h"

#include <gtest/gtest.h>

#include <limits>

#include <cmath>

using namespace voicetest;

namespace
{
    // The sample is taken by value and moved into the content, next to one zone and a plain
    // header.
    Nyx::DataFileContent OneSample (Nyx::SampleSource sample, Nyx::KeyZoneStruct zone = PlainZone())
    {
        Nyx::DataFileContent c;
        c.header = PlainHeader();
        c.zones = { zone };
        c.samples = { std::move (sample) };
        return c;
    }
}

TEST (SampleVoiceRender, PitchFollowsKeyTrackingTransposeTuningAndSampleRate)
{
    struct Case { const char* what; int key; float pitchKeyTrack; int32_t transpose; float coarseTune; float sampleRate; double ratio; };
    const Case cases[] = {
        { "at the root key", 60, 1.0f, 0, 0.0f, 1000.0f, 1.0 },
        { "an octave up", 72, 1.0f, 0, 0.0f, 1000.0f, 2.0 },
        { "an octave down", 48, 1.0f, 0, 0.0f, 1000.0f, 0.5 },
        { "no key tracking", 72, 0.0f, 0, 0.0f, 1000.0f, 1.0 },
        { "transposed an octave", 60, 1.0f, 12, 0.0f, 1000.0f, 2.0 },
        { "tuned a fifth", 60, 1.0f, 0, 7.0f, 1000.0f, 1.4983 },
        { "recorded at twice the rate", 60, 1.0f, 0, 0.0f, 2000.0f, 2.0 },
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE (k.what);
        auto zone = PlainZone();
        zone.pitchKeyTrack = k.pitchKeyTrack;
        zone.transpose = k.transpose;
        zone.coarseTune = k.coarseTune;
        // Frames are written at k.sampleRate while the player runs at 1 kHz, so a 2 kHz recording
        // must read two frames per output sample.
        auto sample = Sample (1, 400, k.sampleRate, [] (int, int) { return 0.1f; });
        auto c = OneSample (sample, zone);

        LoadedPlayer p;
        p.Load (c, 1000.0f);
        p.player.NoteOn (k.key, 100);
        // The tolerance is relative, 0.2 % of the expected ratio. "Tuned a fifth" is 2^(7/12) ≈
        // 1.4983.
        EXPECT_NEAR (p.Voice (0).baseIncrement, k.ratio, 2e-3 * k.ratio);
        // One rendered sample moves the read position from frame 0 by one increment, so the
        // position should equal the ratio.
        p.Render (1);
        EXPECT_NEAR (p.Voice (0).position, k.ratio, 2e-3 * k.ratio) << "the control tick keeps the pitch without modulation";
    }
}

TEST (SampleVoiceRender, PanSplitsTheVoiceBetweenTheChannels)
{
    struct Case { float zonePan, samplePan; float left, right; };
    // The rows fit p = 2 × (zonePan + samplePan) - 1, with a left gain of min(2 - p, 1) and a
    // right gain of min(p, 1). The last row has p = 0.5, giving left 1 and right 0.5.
    const Case cases[] = {
        { 0.5f, 0.5f, 1.0f, 1.0f }, // p = 1: the centre, both gains 1
        { 0.25f, 0.25f, 1.0f, 0.0f }, // p = 0: left only
        { 0.75f, 0.75f, 0.0f, 1.0f }, // p = 2: right only
        { 0.5f, 0.25f, 1.0f, 0.5f },
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE (testing::Message() << k.zonePan << " + " << k.samplePan);
        auto zone = PlainZone();
        zone.pan = k.zonePan;
        auto sample = Constant (0.5f);
        sample.record.pan = k.samplePan;
        auto c = OneSample (sample, zone);

        LoadedPlayer p;
        p.Load (c, 1000.0f);
        p.player.NoteOn (60, 100);
        float l = 0.0f, r = 0.0f;
        p.Render (l, r);
        // PlainZone's level of 1 and zero velocity amount leave the 0.5 frame at full size, so
        // only the pan gain and the soft clip shape the output.
        EXPECT_NEAR (l, SoftClip (0.5f * k.left), 1e-6f);
        EXPECT_NEAR (r, SoftClip (0.5f * k.right), 1e-6f);
    }
}

TEST (SampleVoiceRender, AVoiceEndsAtItsLastFrameWhileItsEnvelopeStillSounds)
{
    auto c = OneSample (Constant (0.5f, 100));
    LoadedPlayer p;
    p.Load (c, 1000.0f);
    p.player.NoteOn (60, 100);

    int sounding = 0;
    // 200 samples is twice the sample's length, so the count covers the whole voice and the
    // silence after it.
    for (int n = 0; n < 200; ++n)
    {
        float l = 0.0f, r = 0.0f;
        p.Render (l, r);
        if (l != 0.0f)
            ++sounding;
    }
    EXPECT_EQ (sounding, 99); // positions 0 .. 98; frames - 1 ends it
    // The voice is freed when it reaches the last frame, not by an envelope; PlainZone's mode 3
    // has none.
    EXPECT_EQ (p.Voice (0).note, -1);
    EXPECT_EQ (p.Voice (0).record, nullptr);
}

TEST (SampleVoiceRender, ReleaseSamplesNeverLoop)
{
    auto release = Constant (0.5f, 100);
    release.record.trigger = 1;
    release.record.loopStart = 10;
    release.record.loopEnd = 90;
    release.record.loopLength = 80;
    Nyx::DataFileContent c;
    c.header = PlainHeader();
    c.zones = { PlainZone() };
    // Record 0 is only 20 frames long; it just provides the note whose note-off starts the release
    // sample on voice 1.
    c.samples = { Constant (0.1f, 20), release };

    LoadedPlayer p;
    p.Load (c, 1000.0f);
    p.player.NoteOn (60, 100);
    p.player.NoteOff (60, 100);
    ASSERT_EQ (p.RecordOf (1), 1);
    // The loaded release record has its loop length cleared, though the file gave 80.
    EXPECT_EQ (p.player.data.samples[1].loopLength, 0);

    // 98 samples stay inside the 100 frames. By 100 the voice has reached frames - 1 and ended,
    // where a kept loop would have sent it back to frame 10.
    p.Render (98);
    EXPECT_GE (p.Voice (1).note, 0);
    p.Render (2);
    EXPECT_EQ (p.Voice (1).note, -1) << "played through to its end instead of jumping back";
}

TEST (SampleVoiceRender, VelocityZeroStartsAFiniteVoice)
{
    auto zone = PlainZone();
    zone.ampEnvMode = 0;
    zone.ampVelocityAmount = 1.0f;
    zone.velocityCurve = 0.3f; // v^2.5: not defined for the negative v of velocity 0
    zone.filterEnvVelocity = 0.5f;
    auto release = Constant (0.3f);
    release.record.trigger = 1;
    Nyx::DataFileContent c;
    c.header = PlainHeader();
    c.zones = { zone };
    c.samples = { Constant (0.5f), release };

    LoadedPlayer p;
    p.Load (c, 1000.0f);
    p.player.NoteOn (60, 0);
    const Nyx_Voice& v = p.Voice (0);
    // With the full velocity amount, velocity 0 gives level 0 rather than a value built from a
    // negative velocity.
    EXPECT_EQ (v.level, 0.0f);
    // The filter envelope scale is expected to equal the zone's filterEnvVelocity of 0.5 at
    // velocity 0.
    EXPECT_EQ (v.filterEnv.scale, 0.5f);

    // Its note-off plays the release sample at velocity 0 as well.
    p.player.NoteOff (60, 0);
    ASSERT_EQ (p.RecordOf (1), 1);
    // 50 samples run both the zero-velocity voice and its release sample, checking each output and
    // level for NaN and infinity.
    for (int n = 0; n < 50; ++n)
    {
        float l = 0.0f, r = 0.0f;
        p.Render (l, r);
        ASSERT_TRUE (std::isfinite (l) && std::isfinite (r)) << n;
        ASSERT_TRUE (std::isfinite (p.Voice (0).level) && std::isfinite (p.Voice (1).level)) << n;
    }
}

TEST (SampleVoiceRender, TheSumIsSoftClippedThenScaledByTheMasterLevel)
{
    auto c = OneSample (Constant (1.0f));
    c.header.masterLevelDb = 6.0f;
    LoadedPlayer p;
    p.Load (c, 1000.0f);

    p.player.NoteOn (60, 100);
    float l = 0.0f, r = 0.0f;
    p.Render (l, r);
    // 6 dB is 10^(6/20) ≈ 1.995, applied after the clip. One voice of 1.0 therefore gives 0.7418 ×
    // 1.995 ≈ 1.480.
    const float gain = std::pow (10.0f, 6.0f / 20.0f);
    EXPECT_NEAR (l, SoftClip (1.0f) * gain, 1e-6f);

    // Three voices: 0.55 x 3 is past the knee, so the output is held at 1 x gain.
    p.player.NoteOn (61, 100);
    p.player.NoteOn (62, 100);
    p.Render (l, r);
    EXPECT_NEAR (l, gain, 1e-6f);
    EXPECT_NEAR (r, gain, 1e-6f);
}

TEST (SampleVoiceRender, ReloadingLetsGoOfSoundingVoicesAndAFailedLoadSilencesUntilTheNextRebuild)
{
    // A stereo sample of 1000 frames whose right channel ramps, so chunks from different positions
    // differ.
    auto streamed = Sample (2, 1000, 1000.0f, [] (int ch, int i) { return ch == 0 ? 0.3f : -0.2f + 0.0001f * i; });
    auto c = OneSample (streamed);
    auto other = OneSample (Constant (0.4f, 50));

    LoadedPlayer p;
    p.Load (c, 1000.0f);
    // The second set is written now but loaded only later, while voices of the first set are
    // mid-stream.
    const std::string otherPath = p.folder.file ("other.bin");
    nyxtest::WriteSet (other, otherPath);

    // Ten voices on keys 50..59 are all playing the streamed sample when the reload happens.
    for (int key = 50; key < 60; ++key)
        p.player.NoteOn (key, 100);
    p.Render (250); // into streamed chunks

    // A new set: no voice may keep pointing into the old one.
    p.player.LoadDataFile (otherPath);
    ASSERT_TRUE (p.player.loaded);
    for (const auto& v : p.player.voices)
    {
        EXPECT_EQ (v->note, -1);
        EXPECT_EQ (v->record, nullptr);
    }
    p.player.NoteOn (60, 100);
    float l = 0.0f, r = 0.0f;
    p.Render (l, r);
    EXPECT_NEAR (l, SoftClip (0.4f), 1e-6f);

    // A file that is gone: silent, and the records of the last load stay for the next rebuild.
    p.player.LoadDataFile (p.folder.file ("gone.bin"));
    EXPECT_FALSE (p.player.loaded);
    p.Render (l, r);
    EXPECT_EQ (l, 0.0f);

    // Prepare restores the set that last loaded successfully, the 0.4 one, not the file that
    // failed.
    p.player.Prepare (1000.0f);
    EXPECT_TRUE (p.player.loaded);
    p.player.NoteOn (60, 100);
    p.Render (l, r);
    EXPECT_NEAR (l, SoftClip (0.4f), 1e-6f);
}

// A tuning no instrument would use (a damaged file, or a hand-edited program's tune value) plays
// at a bounded pitch instead of overflowing the read position.
TEST (SampleVoiceRender, AbsurdTuningsStayFinite)
{
    // Each tuning goes through a fresh load and 200 rendered samples, which must stay finite for
    // huge, infinite and NaN values alike.
    for (float tune : { -1.7e38f, 3.0e38f, std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN() })
    {
        auto zone = PlainZone();
        zone.coarseTune = tune;
        Nyx::DataFileContent c;
        c.header = PlainHeader();
        c.zones = { zone };
        c.samples = { Constant (0.5f, 400000) };   // long enough to stream

        LoadedPlayer p;
        p.Load (c, 1000.0f);
        p.player.NoteOn (60, 100);
        for (int n = 0; n < 200; ++n)
        {
            float l = 0.0f, r = 0.0f;
            p.Render (l, r);
            ASSERT_TRUE (std::isfinite (l) && std::isfinite (r)) << tune << " sample " << n;
        }
    }
}
