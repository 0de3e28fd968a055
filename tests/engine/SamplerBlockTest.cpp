// The sample engine's block render against its per-sample reference: two engines built and
// loaded alike take the same MIDI and user-parameter changes between blocks of varied
// lengths; one renders sample by sample, the other by blocks (now and then by samples, to
// show the two forms mix), and every block must match bit for bit.
#include "SampleVoiceFixture.h"

#include "RandomSource.h"
#include "support/RealtimeCheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

using namespace voicetest;

namespace
{
    // The rate the records are made at. One case also renders at it, so their frames are then read
    // at their recorded rate.
    constexpr float sampleRate = 8000.0f;

    Nyx::KeyZoneStruct Zone (int32_t keyLow, int32_t keyHigh, int32_t envMode, int32_t filterType)
    {
        // Every setting moves away from PlainZone's defaults, so envelopes, filter, velocity and
        // pitch modulation are all exercised.
        Nyx::KeyZoneStruct z = PlainZone (keyLow, keyHigh);
        z.ampEnvMode = envMode;
        z.ampAttack = 0.01f;
        z.ampHold = 0.02f;
        z.ampDecay = 0.1f;
        z.ampSustain = 0.6f;
        z.ampRelease = 0.15f;
        z.level = 0.7f;
        z.ampVelocityAmount = 0.6f;
        // The filter envelope follows the amp mode only in being off (mode 3) when the amp
        // envelope is; any other amp mode gives it mode 0.
        z.filterEnvMode = envMode == 3 ? 3 : 0;
        z.filterAttack = 0.02f;
        z.filterDecay = 0.2f;
        z.filterSustain = 0.3f;
        z.filterRelease = 0.1f;
        z.filterType = filterType;
        z.cutoff = 0.35f;
        z.resonance = 0.6f;
        z.filterEnvAmount = 0.5f;
        z.filterKeyTrack = 0.4f;
        z.filterEnvVelocity = 0.3f;
        z.pitchEnvAmount = 0.05f;
        z.velocityCurve = 0.3f;
        return z;
    }

    Nyx::SampleSource Record (int32_t channels, int32_t frames, float rate, int32_t keyLow, int32_t keyHigh, uint64_t seed)
    {
        // The seed gives each record its own frames, and the same frames in both players.
        Nyx::SampleSource s = nyxtest::MakeSample (channels, frames, rate, seed);
        s.record.keyLow = keyLow;
        s.record.keyHigh = keyHigh;
        return s;
    }

    void Loop (Nyx::SampleSource& s, int32_t start, int32_t end)
    {
        s.record.loopStart = start;
        s.record.loopEnd = end;
        // The length is kept equal to end - start.
        s.record.loopLength = end - start;
    }

    // Every read (mono and stereo, streamed, looped, held whole), every filter output and
    // envelope mode, release and pedal samples, groups, and the modulation routing.
    Nyx::DataFileContent VariedSet (int32_t resonanceMode, int32_t voiceMode)
    {
        Nyx::DataFileContent c;
        c.header = PlainHeader (voiceMode);
        Nyx::HeaderStruct& h = c.header;
        // Each case passes its own resonance mode and voice mode.
        h.resonanceMode = resonanceMode;
        h.masterLevelDb = -2.0f;
        h.portamentoTime = 0.05f;
        h.bendUp = 12;
        h.bendDown = 7;
        h.modWheelAmount = 1.0f;
        h.expressionAmount = 1.0f;
        h.pressureAmount = 1.0f;
        h.lfo1Wave = 1;
        h.lfo1Rate = 5.0f;
        h.lfo1Depth = 0.3f;
        h.lfo2Wave = 5;
        h.lfo2Rate = 3.0f;
        h.lfo2Depth = 0.2f;
        h.pitchSourceA = Nyx::lfo1Source;
        h.pitchSourceB = Nyx::modWheelSource;
        h.ampSourceA = Nyx::expressionSource;
        h.ampSourceB = Nyx::lfo2Source;
        h.filterSourceA = Nyx::pressureSource;
        h.filterSourceB = Nyx::lfo1Source;
        h.lfo1RateSource = Nyx::modWheelSource;
        // Seven user slots, each a zone index and a four-character code. The loop below sets all
        // seven, and later blocks drive them through setUserParameter with slots 0..6.
        const struct { int32_t zone; const char (&code)[5]; } slots[] = {
            { 0, "uzfc" }, { 1, "uzal" }, { 2, "uzct" }, { 1, "uzpn" }, { 0, "uzfs" }, { 0, "upbu" }, { 0, "upsr" },
        };
        for (size_t k = 0; k < 7; ++k)
            h.userSlots[k] = { slots[k].zone, Nyx::FourCharCode (slots[k].code), {} };

        // Keys 60..69 and 119..127 play unfiltered with an envelope, the renderer's quickest
        // path (the product's cymbals), streamed and held whole, mono and stereo.
        c.zones = { Zone (30, 49, 0, 1), Zone (50, 59, 2, 2), Zone (70, 89, 1, 3), Zone (90, 110, 3, 0), Zone (111, 118, 0, 7),
                    Zone (60, 69, 0, 0), Zone (119, 127, 2, 0) };
        // Zone 3 is tuned up 5 semitones, so its pitch differs from its key.
        c.zones[3].coarseTune = 5.0f;

        c.samples = {
            Record (1, 3000, sampleRate, 30, 69, 11),
            Record (2, 2500, sampleRate, 30, 69, 12),
            Record (2, 4000, sampleRate, 50, 89, 13),
            Record (1, 3000, sampleRate, 70, 127, 14),
            Record (2, 60, sampleRate, 30, 127, 15),     // shorter than a preload: held whole
            Record (2, 1500, sampleRate, 0, 127, 16),    // release
            Record (1, 800, sampleRate, 0, 127, 17),     // pedal down
            Record (2, 800, sampleRate, 0, 127, 18),     // pedal up
            Record (1, 20000, 44100.0f, 90, 127, 19),
        };
        // Records 0 and 1 both cover 30..69 and share round-robin group 1, so notes there take
        // turns between a mono and a stereo record.
        c.samples[0].record.roundRobinGroup = 1;
        c.samples[1].record.roundRobinGroup = 1;
        c.samples[1].record.pan = 0.8f;
        Loop (c.samples[2], 500, 3500);
        // Records 2 and 3 share exclusive group 2, so a note in either range cuts voices of the
        // other.
        c.samples[2].record.exclusiveGroup = 2;
        Loop (c.samples[3], 100, 2900);
        c.samples[3].record.exclusiveGroup = 2;
        c.samples[3].record.pan = 0.3f;
        c.samples[5].record.trigger = 1;
        c.samples[6].record.trigger = 2;
        c.samples[7].record.trigger = 3;
        // Record 8 is recorded at 44.1 kHz, is tuned and has its own gain, so its increment is
        // neither 1 nor simple.
        c.samples[8].record.tune = 3.0f;
        c.samples[8].record.gainDb = -4.0f;
        return c;
    }

    // One MIDI message: status byte and two data bytes.
    struct Message { int status, data1, data2; };

    // A few random messages, sometimes a burst of notes that takes every voice.
    std::vector<Message> RandomMessages (RandomSource& random)
    {
        // pick (n) returns 0..n-1 from one draw of the generator.
        const auto pick = [&random] (int n) { return static_cast<int> (random.next() % static_cast<uint64_t> (n)); };
        std::vector<Message> m;
        // In 1 of 25 blocks, a burst of 80 note-ons on keys 30..127 at velocities 100..127
        // outnumbers the 64 voices and forces steals.
        if (pick (25) == 0)
        {
            for (int k = 0; k < 80; ++k)
                m.push_back ({ 0x90, 30 + pick (98), 100 + pick (28) });
            return m;
        }
        // Otherwise up to three messages: note-ons (3 in 10), note-offs, note-ons at velocity 0,
        // sustain pedal 0 or 127, expression or mod wheel, channel pressure and pitch bend.
        for (int count = pick (4); count > 0; --count)
        {
            switch (pick (10))
            {
                case 0: case 1: case 2: m.push_back ({ 0x90, 30 + pick (98), 1 + pick (127) }); break;
                case 3:         m.push_back ({ 0x80, 30 + pick (98), pick (128) }); break;
                case 4:         m.push_back ({ 0x90, 30 + pick (98), 0 }); break;
                case 5:         m.push_back ({ 0xB0, 64, pick (2) * 127 }); break;
                case 6:         m.push_back ({ 0xB0, pick (2) == 0 ? 11 : 1, pick (128) }); break;
                case 7:         m.push_back ({ 0xD0, pick (128), 0 }); break;
                default:        m.push_back ({ 0xE0, pick (128), pick (128) }); break;
            }
        }
        return m;
    }

    struct Case
    {
        const char* name;
        float rate;
        // Written into each player's loadingMode before it is loaded.
        int32_t loadingMode;
        int32_t resonanceMode;
        int32_t voiceMode;
        // False leaves the players only prepared, with no data file.
        bool load;
    };
}

TEST (SamplerBlock, BlocksMatchTheSampleBySampleRenderBitForBit)
{
    const Case cases[] = {
        { "streamed, resonance", 44100.0f, Nyx_Player::streamingMode, 2, 0, true },
        { "streamed, restrike", sampleRate, Nyx_Player::streamingMode, 0, 1, true },
        { "completed in memory", 44100.0f, 1, 3, 0, true },
        { "whole in memory, monophonic", 96000.0f, 0, 0, 2, true },
        { "streamed, legato", 22050.0f, Nyx_Player::streamingMode, 0, 3, true },
        { "tick at every sample", 300.0f, Nyx_Player::streamingMode, 2, 0, true },
        { "ticks further apart than a mixing stretch", 192000.0f, Nyx_Player::streamingMode, 0, 0, true },
        { "not loaded", 44100.0f, Nyx_Player::streamingMode, 0, 0, false },
    };
    // The longest block, 1000, fits the 1000-sample buffers.
    const int lengths[] = { 1, 7, 64, 256, 1000 };

    for (const Case& c : cases)
    {
        SCOPED_TRACE (c.name);
        LoadedPlayer reference, block;
        auto content = VariedSet (c.resonanceMode, c.voiceMode);
        // Both players are configured and loaded identically, so any difference must come from the
        // form of render.
        for (LoadedPlayer* p : { &reference, &block })
        {
            p->player.loadingMode = c.loadingMode;
            // A short preload keeps the streaming chunks small, so chunk boundaries fall inside
            // the blocks.
            p->player.preloadSeconds = 0.01f; // chunks of 80 frames at 8 kHz
            if (c.load)
                p->Load (content, c.rate);
            else
                p->player.Prepare (c.rate);
        }

        // One generator draws every message, parameter and block length, and each choice is
        // applied to both players in the same order.
        RandomSource random (7);
        // Violations are counted only inside the ScopedRealtime around ProcessBlock, so only the
        // block render is held to the real-time check.
        rtcheck::reset();
        std::vector<float> expectedLeft (1000), expectedRight (1000), left (1000), right (1000);
        int served = 0, mostVoices = 0;
        for (int b = 0; b < 160; ++b)
        {
            // Messages arrive between blocks, and each one goes to the reference first, then to
            // the block player.
            for (const Message& m : RandomMessages (random))
                for (LoadedPlayer* p : { &reference, &block })
                    p->player.HandleMidiMessage (m.status, m.data1, m.data2);
            // Counts the busy voices in the reference after the messages; mostVoices keeps the
            // highest count seen.
            int busy = 0;
            for (int v = 0; v < Nyx_Player::voiceCount; ++v)
                busy += reference.Voice (v).note >= 0 ? 1 : 0;
            mostVoices = std::max (mostVoices, busy);

            // In 1 of 5 blocks, one user slot changes on both players. Slot 5 gets whole values
            // 0..24, and the others get values in 0..0.999.
            if (random.next() % 5 == 0)
            {
                const int slot = static_cast<int> (random.next() % 7);
                const float value = slot == 5 ? static_cast<float> (random.next() % 25)
                                              : static_cast<float> (random.next() % 1000) / 1000.0f;
                for (LoadedPlayer* p : { &reference, &block })
                    p->player.setUserParameter (slot, value);
            }

            const int n = lengths[random.next() % 5];
            // Stale values that a block must overwrite.
            std::fill (left.begin(), left.end(), std::numeric_limits<float>::quiet_NaN());
            std::fill (right.begin(), right.end(), 1.0f);
            // The reference always renders sample by sample.
            for (int i = 0; i < n; ++i)
                reference.player.ProcessSample (expectedLeft[static_cast<size_t> (i)], expectedRight[static_cast<size_t> (i)]);
            // In 1 of 8 blocks, the block player also goes sample by sample, so the two forms must
            // hand over state to each other exactly.
            if (random.next() % 8 == 0)
                for (int i = 0; i < n; ++i)
                    block.player.ProcessSample (left[static_cast<size_t> (i)], right[static_cast<size_t> (i)]);
            else
            {
                rtcheck::ScopedRealtime realtime;
                block.player.ProcessBlock (left.data(), right.data(), n);
            }

            // memcmp compares bytes, so a NaN left in the buffer, or a -0 against a 0, fails the
            // check where a float comparison could not.
            const size_t bytes = static_cast<size_t> (n) * sizeof (float);
            ASSERT_EQ (std::memcmp (expectedLeft.data(), left.data(), bytes), 0) << "block " << b << " of " << n;
            ASSERT_EQ (std::memcmp (expectedRight.data(), right.data(), bytes), 0) << "block " << b << " of " << n;

            // The same requests, though the block form may queue them in another order.
            const int servedNow = reference.player.ServePendingRequests();
            // Serving both players after every block keeps their streamed data in step for the
            // next block.
            ASSERT_EQ (block.player.ServePendingRequests(), servedNow) << "block " << b;
            served += servedNow;
        }

        // What has not been heard yet must agree as well.
        for (int v = 0; v < Nyx_Player::voiceCount; ++v)
        {
            const Nyx_Voice& a = reference.Voice (v);
            const Nyx_Voice& b = block.Voice (v);
            EXPECT_EQ (a.note, b.note) << "voice " << v;
            EXPECT_EQ (a.position, b.position) << "voice " << v;
            EXPECT_EQ (a.chunkPosition, b.chunkPosition) << "voice " << v;
            EXPECT_EQ (a.ampEnv.value, b.ampEnv.value) << "voice " << v;
            EXPECT_EQ (a.filter.bandRight, b.filter.bandRight) << "voice " << v;
            // The level follower runs at the control ticks on the output just before each.
            EXPECT_EQ (a.level, b.level) << "voice " << v;
            EXPECT_EQ (a.increment, b.increment) << "voice " << v;
        }
        EXPECT_EQ (reference.player.activeVoices, block.player.activeVoices);
        EXPECT_EQ (reference.player.controlCounter, block.player.controlCounter);
        EXPECT_EQ (rtcheck::violations(), 0) << "the block render allocated or locked: " << rtcheck::firstViolation();

        if (! c.load)
            EXPECT_EQ (mostVoices, 0);
        else
        {
            // In voice modes 0 and 1 the bursts are expected to fill every voice at some point.
            if (c.voiceMode <= 1)
                EXPECT_EQ (mostVoices, Nyx_Player::voiceCount) << "the bursts steal voices";
            // Loading mode 0 is left out, since the "whole in memory" case is not expected to
            // serve any chunks or completions.
            if (c.loadingMode != 0)
                EXPECT_GT (served, 0) << "chunks or completions were served";
        }
    }
}
