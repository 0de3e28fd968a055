// Notes into sample voices: zones and records, round robin, exclusive groups, release
// samples, the pedal, the monophonic modes and the choice of voice when all are busy.
#include "SampleVoiceFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace voicetest;

namespace
{
    // The output rate every player here is prepared for. It equals the 1000 Hz at which Constant
    // builds its samples, so a note on root key 60 reads one frame per output sample.
    constexpr float rate = 1000.0f;

    // The voices that sound for a key, as record indices, in start order.
    std::vector<int> RecordsOfKey (const LoadedPlayer& p, int key)
    {
        // The per-key list holds voice indices in start order, and each one is mapped through
        // RecordOf. A voice with no note would show as -1. key indexes voicesPerKey without a
        // check, so it must lie in 0..127.
        std::vector<int> records;
        const auto& list = p.player.voicesPerKey[static_cast<size_t> (key)];
        for (int i = 0; i < list.size(); ++i)
            records.push_back (p.RecordOf (list[i]));
        return records;
    }

    bool IsCut (const Nyx_Voice& v, float releaseTime)
    {
        // A forced cut is told apart from an ordinary note-off by the exact release time. Both
        // envelopes must be in release, and the amp release must equal releaseTime. EnvelopeZone
        // releases at 0.3 s, while the cuts checked here use 0.05 s (exclusive groups, restrike)
        // and 0.005 s (steals).
        return v.ampEnv.stage == CAHDSRenv::releaseStage && v.ampEnv.release == releaseTime
            && v.filterEnv.stage == CAHDSRenv::releaseStage;
    }

    // A zone with a sustaining envelope, so a cut or a release shows in its stage.
    Nyx::KeyZoneStruct EnvelopeZone (int32_t keyLow = 0, int32_t keyHigh = 127)
    {
        auto z = PlainZone (keyLow, keyHigh);
        // Mode 0 replaces PlainZone's mode 3, so the voice has a real envelope whose stage a
        // release or a cut can move.
        z.ampEnvMode = 0;
        // 0.3 s differs from both cut times that IsCut checks, so a plain release never passes for
        // a cut.
        z.ampRelease = 0.3f;
        z.ampVelocityAmount = 1.0f; // level = velocity01 at a start
        return z;
    }
}

TEST (SampleVoiceAllocation, RoundRobinGroupOfThreeTakesTurnsInFileOrder)
{
    LoadedPlayer p;
    Nyx::DataFileContent c;
    c.header = PlainHeader();
    c.zones = { PlainZone() };
    // Records 0 and 4 sit only on keys 70 and 61, so key 60 is answered by records 1..3 alone.
    // Putting those three in group 7 makes each note-on pick one of them.
    c.samples = { Constant (0.1f, 100, 70, 70), Constant (0.2f, 100, 60, 60), Constant (0.3f, 100, 60, 60),
                  Constant (0.4f, 100, 60, 60), Constant (0.5f, 100, 61, 61) };
    for (size_t s = 1; s <= 3; ++s)
        c.samples[s].record.roundRobinGroup = 7;
    p.Load (c, rate);

    std::vector<int> sounded;
    // Seven turns run the three-record cycle twice and start it a third time: 1, 2, 3, 1, 2, 3, 1.
    for (int i = 0; i < 7; ++i)
    {
        p.player.NoteOn (60, 100);
        const auto records = RecordsOfKey (p, 60);
        ASSERT_EQ (records.size(), 1u) << "one record per group and note";
        sounded.push_back (records[0]);
        // The one-record ASSERT above needs this note-off, with the pedal up, to take the voice
        // off key 60's list. Otherwise the list read after the next note-on would hold the old
        // voice as well.
        p.player.NoteOff (60, 0);
    }
    EXPECT_EQ (sounded, (std::vector<int> { 1, 2, 3, 1, 2, 3, 1 }));
}

TEST (SampleVoiceAllocation, ExclusiveGroupsCutTheOtherSoundsOfTheGroupOnly)
{
    // Closed (42), pedal (44) and open (46) hi-hat in one group; a crash (49) in none.
    Nyx::DataFileContent c;
    c.header = PlainHeader();
    c.zones = { EnvelopeZone() };
    c.samples = { Constant (0.1f, 100, 42, 42), Constant (0.1f, 100, 44, 44), Constant (0.1f, 100, 46, 46),
                  Constant (0.1f, 100, 49, 49) };
    // Only records 0..2, the three hi-hats, join group 1. Record 3 keeps no group.
    for (size_t s = 0; s < 3; ++s)
        c.samples[s].record.exclusiveGroup = 1;

    struct Case { int first, second; bool firstCut; };
    const Case cases[] = {
        { 46, 42, true },  // the closed hi-hat chokes the open one
        { 46, 44, true },
        { 42, 46, true },
        { 46, 46, false }, // a repeated open hi-hat rings on
        { 49, 42, false }, // other groups are left alone
        { 46, 49, false },
    };
    // Each case gets a fresh player, so the first note always lands on voice 0 and the second on
    // voice 1, the two voices checked below.
    for (const Case& k : cases)
    {
        SCOPED_TRACE (testing::Message() << k.first << " then " << k.second);
        LoadedPlayer p;
        p.Load (c, rate);
        p.player.NoteOn (k.first, 100);
        p.player.NoteOn (k.second, 100);

        // A choked voice is released in 0.05 s rather than by the zone's own 0.3 s release.
        EXPECT_EQ (IsCut (p.Voice (0), 0.05f), k.firstCut);
        // A cut voice is released, not freed: it keeps its note while it fades.
        EXPECT_EQ (p.Voice (0).note, k.first);
        EXPECT_FALSE (IsCut (p.Voice (1), 0.05f));
    }
}

TEST (SampleVoiceAllocation, RestrikeModeCutsTheKeysEarlierVoices)
{
    // Mode 0 lets repeated strikes of a key overlap. Mode 1 is expected to cut the key's earlier
    // voice with the same 0.05 s release that exclusive groups use.
    for (const int voiceMode : { 0, 1 })
    {
        SCOPED_TRACE (voiceMode);
        LoadedPlayer p;
        Nyx::DataFileContent c;
        c.header = PlainHeader (voiceMode);
        c.zones = { EnvelopeZone() };
        c.samples = { Constant() };
        p.Load (c, rate);

        p.player.NoteOn (60, 100);
        // The note on key 61 takes voice 1 and is never cut, which shows that restrike touches
        // only the voices of the repeated key.
        p.player.NoteOn (61, 100);
        p.player.NoteOn (60, 100);
        EXPECT_EQ (IsCut (p.Voice (0), 0.05f), voiceMode == 1);
        EXPECT_FALSE (IsCut (p.Voice (1), 0.05f));
    }
}

TEST (SampleVoiceAllocation, StealingWithAllVoicesBusyUsesTheReserveAndFadesTheQuietestNext)
{
    // 63 notes on keys 0..62 fill voices 0..62 (63 is the reserve); level = velocity01.
    struct Case
    {
        const char* what;
        std::vector<std::pair<int, int>> quiet; // (key, velocity) among the 63; the others fill
        // Velocity of every key in 0..62 that quiet does not list.
        int fillVelocity;
        bool layered;                           // a second record answers the new notes' key too
        std::vector<int> newVelocities;         // further notes, on keys 100, 101, ...
        std::vector<std::vector<int>> taken;    // the voices each further note goes to
        // The expected reservedVoice after all further notes.
        int reserveAfter;
        std::vector<int> cut;                   // faded out in 5 ms to become the next reserve
    };
    // For example, in the first case key 17 starts at velocity 20, level 19/126, against 109/126
    // for every other voice. The 64th note takes reserve 63, and voice 17, the quietest, becomes
    // the next reserve and is cut in 5 ms. In the fourth case the velocity-2 note's second voice
    // has level 1/126, yet voice 40 (29/126) is chosen next.
    const Case cases[] = {
        { "the reserve takes the 64th note; the quietest other voice is next",
          { { 17, 20 } }, 110, false, { 110 }, { { 63 } }, 17, { 17 } },
        { "each steal uses the voice chosen one steal before",
          { { 17, 20 }, { 40, 30 } }, 110, false, { 110, 110 }, { { 63 }, { 17 } }, 40, { 40 } },
        { "ties go to the lowest index",
          { { 30, 20 }, { 12, 20 } }, 110, false, { 110 }, { { 63 } }, 12, { 12 } },
        { "a voice just started for the same note is passed over, however quiet",
          { { 17, 20 }, { 40, 30 } }, 110, true, { 2 }, { { 63, 17 } }, 40, { 40 } },
        { "no voice below level 1: the reserve stays and is reused",
          {}, 127, false, { 127, 127 }, { { 63 }, { 63 } }, 63, {} },
    };

    for (const Case& k : cases)
    {
        SCOPED_TRACE (k.what);
        LoadedPlayer p;
        Nyx::DataFileContent c;
        c.header = PlainHeader();
        c.zones = { EnvelopeZone() };
        c.samples = { Constant (0.1f) };
        // This second record covers only key 100, so there the first further note starts two
        // voices at once.
        if (k.layered)
            c.samples.push_back (Constant (0.1f, 100, 100, 100));
        p.Load (c, rate);

        // Each key k of 0..62 must land on voice k; the voice numbers in the cases count on this.
        for (int key = 0; key < 63; ++key)
        {
            int velocity = k.fillVelocity;
            for (const auto& [quietKey, quietVelocity] : k.quiet)
                if (quietKey == key)
                    velocity = quietVelocity;
            p.player.NoteOn (key, velocity);
            ASSERT_EQ (p.Voice (key).note, key);
        }
        // 63 voices are busy and voice 63, the last of the 64, is still held back.
        ASSERT_EQ (p.player.reservedVoice, 63);

        for (size_t i = 0; i < k.newVelocities.size(); ++i)
        {
            // Keys from 100 up never clash with the filled keys 0..62.
            const int key = 100 + static_cast<int> (i);
            p.player.NoteOn (key, k.newVelocities[i]);
            const auto& list = p.player.voicesPerKey[static_cast<size_t> (key)];
            std::vector<int> taken;
            for (int j = 0; j < list.size(); ++j)
                taken.push_back (list[j]);
            EXPECT_EQ (taken, k.taken[i]) << "note " << key;
        }

        EXPECT_EQ (p.player.reservedVoice, k.reserveAfter);
        for (int v = 0; v < 63; ++v)
        {
            if (p.Voice (v).note >= 100)
                continue; // restarted by a steal
            const bool expectCut = std::find (k.cut.begin(), k.cut.end(), v) != k.cut.end();
            // 0.005 s is the 5 ms fade that turns a chosen voice into the next reserve.
            EXPECT_EQ (IsCut (p.Voice (v), 0.005f), expectCut) << "voice " << v;
        }
    }
}

TEST (SampleVoiceAllocation, NoteOffReleasesAndPlaysReleaseSamplesUnlessThePedalIsDown)
{
    Nyx::DataFileContent c;
    c.header = PlainHeader();
    c.zones = { EnvelopeZone() };
    c.samples = { Constant (0.2f), Constant (0.3f, 100) };
    // Trigger 1 marks record 1 as a release sample. It is expected to start only at note-off,
    // while record 0 plays at note-on.
    c.samples[1].record.trigger = 1;

    // Each pedal state gets a fresh player, so the note takes voice 0 and any release sample takes
    // voice 1.
    for (const bool pedal : { false, true })
    {
        SCOPED_TRACE (pedal ? "pedal down" : "pedal up");
        LoadedPlayer p;
        p.Load (c, rate);
        // Setting the field directly puts the pedal down before the note starts, without a
        // controller message.
        p.player.pedalDown = pedal;

        // Level at the start: (20 - 1) / 126 with the full velocity amount and curve 0.
        p.player.NoteOn (60, 20);
        p.player.NoteOff (60, 64);

        // With the pedal down, the note keeps sustaining past its note-off.
        EXPECT_EQ (p.Voice (0).ampEnv.stage == CAHDSRenv::releaseStage, ! pedal);
        // keyDown clears either way; only the voice and its listing differ.
        EXPECT_FALSE (p.player.keyDown[60]);
        if (pedal)
        {
            EXPECT_EQ (p.Voice (1).note, -1) << "no release sample";
            EXPECT_EQ (RecordsOfKey (p, 60), (std::vector<int> { 0 })) << "the key stays listed for the pedal's lift";
        }
        else
        {
            // 250 x 19/126 x (64/127 x 0.4 + 0.8) = 37.76: the release sample plays at 37.
            ASSERT_EQ (p.RecordOf (1), 1);
            // 36/126 is the velocity01 of velocity 37, by the same (v - 1)/126 used at note-on.
            EXPECT_FLOAT_EQ (p.Voice (1).velocity01, 36.0f / 126.0f);
            EXPECT_EQ (p.Voice (1).trigger, 1);
        }
    }

    // A note-off without its note-on plays no release sample.
    LoadedPlayer p;
    p.Load (c, rate);
    // No note was started, so voice 0 stays free and no release sample is chosen.
    p.player.NoteOff (60, 64);
    EXPECT_EQ (p.Voice (0).note, -1);
}

TEST (SampleVoiceAllocation, MonophonicNotePriorityReturnsToTheNearestHeldKeyBelowThenAbove)
{
    struct Event { bool on; int key; int velocity; };
    struct Case
    {
        const char* what;
        std::vector<Event> events;
        int sounding;       // the one key still held by a voice, -1 none
        int velocity;       // the velocity it was started with
    };
    // In every case that returns to a held key, the expected velocity is the 50 of the note just
    // released, not the velocity that key was first struck with.
    const Case cases[] = {
        { "back to the lower held key", { { true, 60, 90 }, { true, 64, 50 }, { false, 64, 0 } }, 60, 50 },
        { "lower before higher", { { true, 67, 90 }, { true, 60, 80 }, { true, 64, 50 }, { false, 64, 0 } }, 60, 50 },
        { "else the higher held key", { { true, 67, 90 }, { true, 64, 50 }, { false, 64, 0 } }, 67, 50 },
        { "releasing a key that is not the mono note changes nothing", { { true, 60, 90 }, { true, 64, 50 }, { false, 60, 0 } }, 64, 50 },
        { "the last key released ends the note", { { true, 64, 50 }, { false, 64, 0 } }, -1, 0 },
    };

    for (const Case& k : cases)
    {
        SCOPED_TRACE (k.what);
        LoadedPlayer p;
        Nyx::DataFileContent c;
        c.header = PlainHeader (2);
        c.zones = { EnvelopeZone() };
        c.samples = { Constant() };
        p.Load (c, rate);

        for (const Event& e : k.events)
            e.on ? p.player.NoteOn (e.key, e.velocity) : p.player.NoteOff (e.key, e.velocity);

        // HeldVoices skips released voices, so the voice the mono note left behind does not count.
        // Exactly one voice, or none, may remain held.
        ASSERT_EQ (p.HeldVoices(), k.sounding < 0 ? 0 : 1);
        for (const auto& v : p.player.voices)
        {
            // Free voices and voices fading in release are ignored; only the held one is checked.
            if (v->note < 0 || v->ampEnv.stage == CAHDSRenv::releaseStage)
                continue;
            EXPECT_EQ (v->note, k.sounding);
            EXPECT_FLOAT_EQ (v->velocity01, static_cast<float> (k.velocity - 1) / 126.0f);
        }
    }
}

TEST (SampleVoiceAllocation, LegatoRetunesTheSoundingVoiceInPlace)
{
    LoadedPlayer p;
    Nyx::DataFileContent c;
    c.header = PlainHeader (3);
    c.zones = { EnvelopeZone() };
    c.samples = { Constant() };
    p.Load (c, rate);

    p.player.NoteOn (60, 100);
    // The increment at the root key is the reference for the octave check below.
    const double atRoot = p.Voice (0).baseIncrement;
    p.player.NoteOn (72, 40);

    EXPECT_EQ (p.Voice (0).note, 72);
    EXPECT_EQ (p.Voice (1).note, -1) << "no new voice";
    // 72 is an octave above 60, so the same voice must now read twice as fast.
    EXPECT_NEAR (p.Voice (0).baseIncrement / atRoot, 2.0, 3e-3); // (1 + x/256)^256 for 2^x
    // This is the new note's velocity01, (40 - 1)/126, under PlainZone's sustain of 1: the level
    // follows the legato note as well as the pitch.
    EXPECT_FLOAT_EQ (p.Voice (0).ampEnv.sustainLevel, 39.0f / 126.0f);
    // The test expects key 72 not to be marked down after a legato retune.
    EXPECT_FALSE (p.player.keyDown[72]);

    // Releasing the legato note returns to the held key, again in place.
    p.player.NoteOff (72, 0);
    EXPECT_EQ (p.Voice (0).note, 60);
    EXPECT_EQ (p.Voice (1).note, -1);
}

TEST (SampleVoiceAllocation, ZoneOfARecordIsItsOwnOrTheFirstMatchingAndADisabledZoneSilencesIt)
{
    Nyx::DataFileContent c;
    c.header = PlainHeader();
    // Zones 0 and 1 split the keyboard at 60. Zone 2 covers everything but is disabled.
    auto low = PlainZone (0, 59);
    auto high = PlainZone (60, 127);
    high.level = 0.5f;
    auto off = PlainZone (0, 127);
    off.flags = Nyx::KeyZoneStruct::disabledFlag;
    c.zones = { low, high, off };
    // All three records cover every key, so zones alone decide which of them sound on key 40.
    c.samples = { Constant (0.1f, 100, 0, 127), Constant (0.2f, 100, 0, 127), Constant (0.3f, 100, 0, 127) };
    c.samples[1].record.zoneIndex = 2; // disabled
    // Zone 1 covers only keys 60..127, yet record 2 is expected to play key 40 on it: a record's
    // own zone is used without that zone's key range.
    c.samples[2].record.zoneIndex = 1;

    LoadedPlayer p;
    p.Load (c, rate);
    p.player.NoteOn (40, 100);
    // Record 1 points at the disabled zone and starts no voice. Voices 0 and 1 therefore hold
    // records 0 and 2.
    EXPECT_EQ (RecordsOfKey (p, 40), (std::vector<int> { 0, 2 }));
    // Record 0 keeps the zone index MakeSample gave it and is expected on zone 0, the first zone
    // covering key 40.
    EXPECT_EQ (p.Voice (0).zone, &p.player.data.zones[0]);
    EXPECT_EQ (p.Voice (1).zone, &p.player.data.zones[1]);
}

TEST (SampleVoiceAllocation, AfterARebuildEveryVoiceIsFreeAndTheReserveIs63)
{
    LoadedPlayer p;
    Nyx::DataFileContent c;
    c.header = PlainHeader();
    c.zones = { EnvelopeZone() };
    c.samples = { Constant() };
    p.Load (c, rate);
    // 70 note-ons on 64 voices force steals, so the reserve moves off 63.
    for (int key = 0; key < 70; ++key)
        p.player.NoteOn (key, 10 + key);
    ASSERT_NE (p.player.reservedVoice, 63);

    // A Prepare at a new rate rebuilds the voices. The loaded records stay, but every voice, key
    // list and the reserve are reset.
    p.player.Prepare (48000.0f);
    EXPECT_EQ (p.player.reservedVoice, 63);
    EXPECT_EQ (p.player.voices.size(), 64u);
    for (const auto& v : p.player.voices)
        EXPECT_EQ (v->note, -1);
    EXPECT_TRUE (p.player.loaded) << "the records of the last load stay";
    for (int key = 0; key < 128; ++key)
        EXPECT_TRUE (p.player.voicesPerKey[static_cast<size_t> (key)].empty());
}
