// The sustain pedal through the sample engine: what each edge does to the voices, the
// release and pedal samples it plays, the gate and the monophonic modes, the re-catch, the
// resonance's dampers, and the release when audio stops.
#include "SampleVoiceFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace voicetest;

namespace
{
    constexpr float rate = 1000.0f;
    constexpr int pedalOn = 127, pedalOff = 0;

    enum Record { noteOnSample, releaseSample, pedalDownSample, pedalUpSample };

    // A sustaining envelope (so a release shows in the stage) whose level is velocity01.
    Nyx::KeyZoneStruct EnvelopeZone()
    {
        auto z = PlainZone();
        z.ampEnvMode = 0;
        z.ampDecay = 0.5f;
        z.ampSustain = 0.5f;
        z.ampRelease = 0.3f;
        z.ampVelocityAmount = 1.0f;
        return z;
    }

    // One sample of each trigger; the pedal samples are filed under their root key 100.
    Nyx::DataFileContent PedalSet (int32_t voiceMode = 0, int32_t resonanceMode = 0, int32_t sustainGate = 0)
    {
        Nyx::DataFileContent c;
        c.header = PlainHeader (voiceMode);
        c.header.resonanceMode = resonanceMode;
        c.header.sustainGate = sustainGate;
        c.zones = { EnvelopeZone() };
        for (int trigger = 0; trigger < 4; ++trigger)
        {
            auto s = Constant (0.1f * static_cast<float> (trigger + 1), 900);
            s.record.trigger = trigger;
            if (trigger >= 2)
                s.record.rootKey = 100;
            c.samples.push_back (s);
        }
        return c;
    }

    void Pedal (LoadedPlayer& p, int value) { p.player.HandleMidiMessage (0xB0, 64, value); }

    // Velocity a voice was started with, from its velocity01.
    int VelocityOf (Nyx_Voice& v) { return static_cast<int> (v.velocity01 * 126.0f + 1.5f); }

    // Indices of the sounding voices that play record r.
    std::vector<int> VoicesOf (LoadedPlayer& p, int r)
    {
        std::vector<int> found;
        for (int v = 0; v < Nyx_Player::voiceCount; ++v)
            if (p.RecordOf (v) == r)
                found.push_back (v);
        return found;
    }

    bool Released (Nyx_Voice& v) { return v.ampEnv.stage == CAHDSRenv::releaseStage; }
}

TEST (SamplerPedal, LiftingReleasesTheKeysNoLongerHeldWithTheirReleaseSamples)
{
    auto c = PedalSet();
    LoadedPlayer p;
    p.Load (c, rate);

    p.player.NoteOn (60, 30); // level 29/126
    p.player.NoteOn (62, 90);
    Pedal (p, pedalOn);
    EXPECT_TRUE (p.player.pedalDown);
    ASSERT_EQ (VoicesOf (p, pedalDownSample).size(), 1u);
    EXPECT_EQ (VelocityOf (p.Voice (VoicesOf (p, pedalDownSample)[0])), 63) << "truncate (0.5 x 127)";
    EXPECT_EQ (p.Voice (VoicesOf (p, pedalDownSample)[0]).note, 100);

    // Held by the pedal: no release, no release sample.
    p.player.NoteOff (60, 64);
    EXPECT_FALSE (Released (p.Voice (0)));
    EXPECT_TRUE (VoicesOf (p, releaseSample).empty());

    Pedal (p, pedalOff);
    EXPECT_FALSE (p.player.pedalDown);
    EXPECT_TRUE (Released (p.Voice (0))) << "key 60 is up";
    EXPECT_FALSE (Released (p.Voice (1))) << "key 62 is still held";
    EXPECT_FALSE (Released (p.Voice (VoicesOf (p, pedalDownSample)[0]))) << "only note-on voices are released";
    EXPECT_TRUE (p.player.voicesPerKey[60].empty());
    EXPECT_EQ (p.player.voicesPerKey[62].size(), 1);

    // 250 x 29/126 = 57.5: the release sample of key 60 plays at 57; none for key 62.
    const auto release = VoicesOf (p, releaseSample);
    ASSERT_EQ (release.size(), 1u);
    EXPECT_EQ (p.Voice (release[0]).note, 60);
    EXPECT_EQ (VelocityOf (p.Voice (release[0])), 57);

    ASSERT_EQ (VoicesOf (p, pedalUpSample).size(), 1u);
    EXPECT_EQ (VelocityOf (p.Voice (VoicesOf (p, pedalUpSample)[0])), 63);
}

TEST (SamplerPedal, ReleaseVelocityIsCappedAt127AndFollowsTheVoicesLevel)
{
    auto c = PedalSet();
    LoadedPlayer p;
    p.Load (c, rate);

    Pedal (p, pedalOn);
    p.player.NoteOn (60, 127); // level 1: 250 is capped
    p.player.NoteOff (60, 0);
    p.player.NoteOn (70, 60);
    p.player.NoteOff (70, 0);
    const float level70 = p.Voice (VoicesOf (p, noteOnSample)[1]).level;
    Pedal (p, pedalOff);

    std::vector<int> velocities (128, -1);
    for (int v : VoicesOf (p, releaseSample))
        velocities[static_cast<size_t> (p.Voice (v).note)] = VelocityOf (p.Voice (v));
    EXPECT_EQ (velocities[60], 127);
    EXPECT_EQ (velocities[70], static_cast<int> (level70 * 250.0f));
}

TEST (SamplerPedal, PedalVelocityCodeSetsThePedalSamplesVelocity)
{
    auto c = PedalSet();
    c.header.userSlots[6] = { 0, Nyx::FourCharCode ("updn"), {} };
    LoadedPlayer p;
    p.Load (c, rate);

    p.player.setUserParameter (6, 0.25f);
    Pedal (p, pedalOn);
    ASSERT_EQ (VoicesOf (p, pedalDownSample).size(), 1u);
    EXPECT_EQ (VelocityOf (p.Voice (VoicesOf (p, pedalDownSample)[0])), 31);
}

TEST (SamplerPedal, GateRepeatsAndMonophonicModes)
{
    // With the gate set, controller 64 does nothing at all.
    {
        auto c = PedalSet (0, 2, 1);
        LoadedPlayer p;
        p.Load (c, rate);
        p.player.NoteOn (60, 100);
        Pedal (p, pedalOn);
        EXPECT_FALSE (p.player.pedalDown);
        EXPECT_FALSE (p.player.resonance->pedal);
        EXPECT_TRUE (VoicesOf (p, pedalDownSample).empty());
        p.player.NoteOff (60, 0);
        EXPECT_TRUE (Released (p.Voice (0)));
    }

    // The same state twice starts one pedal sample.
    {
        auto c = PedalSet();
        LoadedPlayer p;
        p.Load (c, rate);
        Pedal (p, 64);
        Pedal (p, 127);
        EXPECT_EQ (VoicesOf (p, pedalDownSample).size(), 1u);
        Pedal (p, 63);
        Pedal (p, 0);
        EXPECT_EQ (VoicesOf (p, pedalUpSample).size(), 1u);
    }

    // Mono and legato: no pedal samples; lifting releases the voices of keys not held.
    for (const int32_t mode : { 2, 3 })
    {
        SCOPED_TRACE (mode);
        auto c = PedalSet (mode);
        LoadedPlayer p;
        p.Load (c, rate);
        Pedal (p, pedalOn);
        p.player.NoteOn (60, 100);
        p.player.NoteOff (60, 100);
        EXPECT_FALSE (Released (p.Voice (0)));
        Pedal (p, pedalOff);
        EXPECT_TRUE (Released (p.Voice (0)));
        EXPECT_TRUE (VoicesOf (p, pedalDownSample).empty());
        EXPECT_TRUE (VoicesOf (p, pedalUpSample).empty());
        EXPECT_TRUE (VoicesOf (p, releaseSample).empty());

        p.player.NoteOn (64, 100);
        Pedal (p, pedalOn);
        Pedal (p, pedalOff);
        EXPECT_FALSE (Released (p.Voice (VoicesOf (p, noteOnSample).back()))) << "key 64 is held";
    }
}

TEST (SamplerPedal, PressingCatchesReleasedVoicesWhenTheHeaderAsks)
{
    for (const int32_t resonanceMode : { 0, 1, 2 })
    {
        SCOPED_TRACE (resonanceMode);
        auto c = PedalSet (0, resonanceMode);
        LoadedPlayer p;
        p.Load (c, rate);
        p.player.NoteOn (60, 100);
        p.player.NoteOn (62, 100);
        p.Render (20);
        p.player.NoteOff (60, 0);
        ASSERT_TRUE (Released (p.Voice (0)));

        // Voice 2 ended its envelope during the last block and is freed at its next sample.
        p.player.NoteOn (64, 100);
        p.player.NoteOff (64, 0);
        p.Voice (2).ampEnv.stage = CAHDSRenv::idle;

        Pedal (p, pedalOn);
        EXPECT_EQ (p.Voice (0).ampEnv.stage, resonanceMode > 0 ? CAHDSRenv::decayStage : CAHDSRenv::releaseStage);
        EXPECT_EQ (p.Voice (0).filterEnv.stage, resonanceMode > 0 ? CAHDSRenv::decayStage : CAHDSRenv::releaseStage);
        EXPECT_NE (p.Voice (1).ampEnv.stage, CAHDSRenv::releaseStage) << "a held key is left alone";
        EXPECT_EQ (p.Voice (2).ampEnv.stage, CAHDSRenv::idle) << "an ended voice is not brought back";
        p.Render (1);
        EXPECT_EQ (p.Voice (2).note, -1);
    }
}

TEST (SamplerPedal, DampersFollowKeysAndPedalWithTheResonanceOn)
{
    auto c = PedalSet (0, 2);
    LoadedPlayer p;
    p.Load (c, rate);
    const NyxStringResonance& r = *p.player.resonance;
    const int k60 = 60 - 21, k40 = 40 - 21;

    p.player.NoteOn (60, 100);
    EXPECT_TRUE (r.undamped[k60]);
    EXPECT_EQ (r.strings[k60].feedback, r.dampingTable[k60]);
    p.player.NoteOff (60, 0);
    EXPECT_FALSE (r.undamped[k60]);
    EXPECT_EQ (r.strings[k60].feedback, 0.85f);

    // Keys above 90 have no dampers.
    const int k95 = 95 - 21;
    p.player.NoteOn (95, 100);
    p.player.NoteOff (95, 0);
    EXPECT_TRUE (r.undamped[k95]);
    EXPECT_EQ (r.strings[k95].feedback, r.dampingTable[k95]);

    // Pedal down lifts every damper; a note-off under it keeps its string ringing.
    Pedal (p, pedalOn);
    EXPECT_TRUE (r.pedal);
    p.player.NoteOn (40, 100);
    p.player.NoteOff (40, 0);
    EXPECT_EQ (r.strings[k40].feedback, r.dampingTable[k40]);
    EXPECT_EQ (r.strings[k60].feedback, r.dampingTable[k60]);

    p.player.NoteOn (60, 100);
    Pedal (p, pedalOff);
    EXPECT_FALSE (r.pedal);
    EXPECT_EQ (r.strings[k40].feedback, 0.85f);
    EXPECT_EQ (r.strings[k60].feedback, r.dampingTable[k60]) << "key 60 is held again";
}

TEST (SamplerPedal, ReleaseForStopLiftsThePedalDropsTheDampersAndReleasesEveryNote)
{
    auto c = PedalSet (0, 2);
    LoadedPlayer p;
    p.Load (c, rate);
    const NyxStringResonance& r = *p.player.resonance;

    Pedal (p, pedalOn);
    p.player.NoteOn (40, 100);
    p.player.NoteOff (40, 0);
    p.player.NoteOn (60, 30);
    const int pedalSamplesBefore = static_cast<int> (VoicesOf (p, pedalUpSample).size());

    p.player.ReleaseForStop();

    EXPECT_FALSE (p.player.pedalDown);
    EXPECT_FALSE (r.pedal);
    for (int k = 0; k < NyxStringResonance::dampedStrings; ++k)
        EXPECT_EQ (r.strings[k].feedback, 0.85f) << "string " << k;
    for (int k = NyxStringResonance::dampedStrings; k < NyxStringResonance::stringCount; ++k)
        EXPECT_EQ (r.strings[k].feedback, r.dampingTable[k]) << "string " << k;

    for (int v : VoicesOf (p, noteOnSample))
        EXPECT_TRUE (Released (p.Voice (v))) << "voice " << v;
    EXPECT_FALSE (std::any_of (p.player.keyDown.begin(), p.player.keyDown.end(), [] (bool d) { return d; }));

    // Key 60 was held: its release sample plays, at 250 x 29/126 (velocity 0 adds no factor).
    const auto release = VoicesOf (p, releaseSample);
    ASSERT_EQ (release.size(), 1u);
    EXPECT_EQ (p.Voice (release[0]).note, 60);
    EXPECT_EQ (VelocityOf (p.Voice (release[0])), 57);
    EXPECT_EQ (static_cast<int> (VoicesOf (p, pedalUpSample).size()), pedalSamplesBefore) << "no pedal samples";
}
