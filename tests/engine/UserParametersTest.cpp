/*
 * Tests how a slot in the header's user-parameter table routes a float to header, zone, global or
 * resonance-gain fields through ApplyUserParameter. Each slot holds a zone index and a
 * four-character code. The Engine fixture owns a header, three zones, globals and a resonance
 * gain, and target() hands them to each call. Each code case checks its expected writes, then
 * restores them, so that a bytewise comparison with a copy taken before the call proves nothing
 * else moved. The inbox tests check that posted values wait for ApplyPending and the latest value
 * wins. They also check that applying neither allocates nor locks, and that derived pairs stay
 * consistent while another thread posts.
 */
#include "NyxUserParameterInbox.h"
#include "NyxUserParameters.h"

#include "support/RealtimeCheck.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

namespace
{
    // A header with three zones whose fields all differ from the values the tests write.
    struct Engine
    {
        Nyx::HeaderStruct header {};
        std::vector<Nyx::KeyZoneStruct> zones;
        Nyx::UserGlobals globals;
        // The same value the string resonance test expects as its inputGain; the "upsr" case
        // checks how the amount rescales it.
        float resonanceInputGain = 0.000625f;

        Engine()
        {
            // Three zones make indices 0 to 2 valid and 3 the first one out of range.
            header.zoneCount = 3;
            // These values, and the 0.9 levels, 0.9 cutoffs and transpose of 4 below, all differ
            // from what the cases write, so a missing write cannot pass unnoticed.
            header.bendUp = 12;
            header.bendDown = 5;
            header.portamentoTime = 1.5f;
            globals.bendUpRange = 1.0f;
            zones.resize (3);
            for (auto& z : zones)
            {
                z.level = 0.9f;
                z.cutoff = 0.9f;
                z.transpose = 4;
            }
        }

        // ApplyUserParameter's writes land in this engine's own fields, as every check below reads
        // them back from here.
        Nyx::UserParameterTarget target() { return { header, zones, globals, resonanceInputGain }; }

        // Puts a slot into the header as the file holds it: zone index, then the code's bytes
        // little-endian, which spells the characters backwards.
        void setSlot (int slot, int32_t zoneIndex, const char* code)
        {
            // The slot table starts 568 bytes into the header, 40 bytes per slot; slot 4, for
            // example, begins at byte 728.
            auto* bytes = reinterpret_cast<unsigned char*> (&header) + 568 + 40 * slot;
            std::memcpy (bytes, &zoneIndex, 4);
            // "uzal" is stored as 'l', 'a', 'z', 'u', matching the little-endian layout of
            // FourCharCode shown in the first test.
            const char reversed[4] = { code[3], code[2], code[1], code[0] };
            std::memcpy (bytes + 4, reversed, 4);
        }

        bool sameAs (const Engine& other) const
        {
            // Zones are compared over this engine's count; every Engine has three, so both sides
            // are the same length.
            return std::memcmp (&header, &other.header, sizeof (header)) == 0
                && std::memcmp (zones.data(), other.zones.data(), zones.size() * sizeof (Nyx::KeyZoneStruct)) == 0
                && std::memcmp (&globals, &other.globals, sizeof (globals)) == 0
                && resonanceInputGain == other.resonanceInputGain;
        }
    };

    // Each code's expected writes; the check then puts the written fields back, so that
    // comparing with the untouched engine shows nothing else changed.
    using Check = std::function<void (Engine& after, const Engine& before, Nyx::KeyZoneStruct& zone, const Nyx::KeyZoneStruct& zoneBefore)>;
    // value is what ApplyUserParameter receives for the code; check both verifies and undoes its
    // writes.
    struct CodeCase
    {
        const char* code;
        float value;
        Check check;
    };

    // The pressure smoothing coefficient is expected to be exp(-(1.35 - amount) x 2 pi / 500); at
    // 0.8 that is exp(-0.0069115), about 0.99311.
    const float twoPiOver500 = 6.2831855f / 500.0f;

    const std::vector<CodeCase>& codeCases()
    {
        using E = Engine;
        using Z = Nyx::KeyZoneStruct;
        // Built once and shared by the tests. Codes that store integers truncate toward zero:
        // "upbd" 7.9 gives 7, and "uzkt" -3.9 gives -3.
        static const std::vector<CodeCase> cases = {
            { "uaft", 0.3f, [] (E& a, const E& b, Z&, const Z&) { EXPECT_EQ (a.header.pressureAmount, 0.3f); a.header.pressureAmount = b.header.pressureAmount; } },
            { "ucps", 0.8f, [] (E& a, const E& b, Z&, const Z&) {
                  EXPECT_EQ (a.globals.pressureSmoothingAmount, 0.8f);
                  EXPECT_FLOAT_EQ (a.globals.pressureSmoothing.coefficient, std::exp ((1.35f - 0.8f) * -twoPiOver500));
                  // Exact equality: the complement is computed from the stored coefficient, not
                  // from a separate formula.
                  EXPECT_EQ (a.globals.pressureSmoothing.complement, 1.0f - a.globals.pressureSmoothing.coefficient);
                  a.globals.pressureSmoothingAmount = b.globals.pressureSmoothingAmount;
                  a.globals.pressureSmoothing = b.globals.pressureSmoothing; } },
            { "uexp", 0.4f, [] (E& a, const E& b, Z&, const Z&) { EXPECT_EQ (a.header.expressionAmount, 0.4f); a.header.expressionAmount = b.header.expressionAmount; } },
            { "ul1a", 0.6f, [] (E& a, const E& b, Z&, const Z&) { EXPECT_EQ (a.header.lfo1Depth, 0.6f); a.header.lfo1Depth = b.header.lfo1Depth; } },
            { "ul1r", 7.5f, [] (E& a, const E& b, Z&, const Z&) { EXPECT_EQ (a.header.lfo1Rate, 7.5f); a.header.lfo1Rate = b.header.lfo1Rate; } },
            { "ul2a", 0.2f, [] (E& a, const E& b, Z&, const Z&) { EXPECT_EQ (a.header.lfo2Depth, 0.2f); a.header.lfo2Depth = b.header.lfo2Depth; } },
            { "ul2r", 3.25f, [] (E& a, const E& b, Z&, const Z&) { EXPECT_EQ (a.header.lfo2Rate, 3.25f); a.header.lfo2Rate = b.header.lfo2Rate; } },
            { "umwh", 0.9f, [] (E& a, const E& b, Z&, const Z&) { EXPECT_EQ (a.header.modWheelAmount, 0.9f); a.header.modWheelAmount = b.header.modWheelAmount; } },
            { "upbd", 7.9f, [] (E& a, const E& b, Z&, const Z&) {
                  // 7.9 is stored as 7 semitones, and the range is semitones over 12.
                  EXPECT_EQ (a.header.bendDown, 7);
                  EXPECT_EQ (a.globals.bendDownRange, 7.0f / 12.0f);
                  a.header.bendDown = b.header.bendDown;
                  a.globals.bendDownRange = b.globals.bendDownRange; } },
            { "upbu", 2.7f, [] (E& a, const E& b, Z&, const Z&) {
                  // 2.7 gives 2 semitones and a range of 2 / 12.
                  EXPECT_EQ (a.header.bendUp, 2);
                  EXPECT_EQ (a.globals.bendUpRange, 2.0f / 12.0f);
                  a.header.bendUp = b.header.bendUp;
                  a.globals.bendUpRange = b.globals.bendUpRange; } },
            { "updn", 0.75f, [] (E& a, const E& b, Z&, const Z&) { EXPECT_EQ (a.globals.pedalVelocity, 0.75f); a.globals.pedalVelocity = b.globals.pedalVelocity; } },
            { "upor", 0.25f, [] (E& a, const E& b, Z&, const Z&) {
                  EXPECT_EQ (a.header.portamentoTime, 0.25f);
                  // 4.6051702 is ln 100, so this coefficient raised to the 125th power is 1/100.
                  EXPECT_FLOAT_EQ (a.globals.portamentoCoefficient, std::exp (-4.6051702f / 125.0f));
                  a.header.portamentoTime = b.header.portamentoTime;
                  a.globals.portamentoCoefficient = b.globals.portamentoCoefficient; } },
            { "upsr", 0.3f, [] (E& a, const E& b, Z&, const Z&) {
                  EXPECT_EQ (a.globals.resonanceAmount, 0.3f);
                  // The gain at 0.3 is 0.000625 x 0.6.
                  EXPECT_FLOAT_EQ (a.resonanceInputGain, 0.000375f);
                  a.globals.resonanceAmount = b.globals.resonanceAmount;
                  a.resonanceInputGain = b.resonanceInputGain; } },
            { "uzaa", 0.01f, [] (E&, const E&, Z& z, const Z& b) { EXPECT_EQ (z.ampAttack, 0.01f); z.ampAttack = b.ampAttack; } },
            { "uzal", 0.35f, [] (E&, const E&, Z& z, const Z& b) { EXPECT_EQ (z.level, 0.35f); z.level = b.level; } },
            { "uzar", 1.25f, [] (E&, const E&, Z& z, const Z& b) { EXPECT_EQ (z.ampRelease, 1.25f); z.ampRelease = b.ampRelease; } },
            { "uzav", 0.45f, [] (E&, const E&, Z& z, const Z& b) { EXPECT_EQ (z.ampVelocityAmount, 0.45f); z.ampVelocityAmount = b.ampVelocityAmount; } },
            { "uzct", -1.5f, [] (E&, const E&, Z& z, const Z& b) { EXPECT_EQ (z.coarseTune, -1.5f); z.coarseTune = b.coarseTune; } },
            { "uzfa", 0.02f, [] (E&, const E&, Z& z, const Z& b) { EXPECT_EQ (z.filterAttack, 0.02f); z.filterAttack = b.filterAttack; } },
            { "uzfc", 0.15f, [] (E&, const E&, Z& z, const Z& b) { EXPECT_EQ (z.cutoff, 0.15f); z.cutoff = b.cutoff; } },
            { "uzfr", 0.6f, [] (E&, const E&, Z& z, const Z& b) { EXPECT_EQ (z.filterRelease, 0.6f); z.filterRelease = b.filterRelease; } },
            { "uzfs", 0.55f, [] (E&, const E&, Z& z, const Z& b) { EXPECT_EQ (z.resonance, 0.55f); z.resonance = b.resonance; } },
            { "uzfv", 0.65f, [] (E&, const E&, Z& z, const Z& b) { EXPECT_EQ (z.filterEnvVelocity, 0.65f); z.filterEnvVelocity = b.filterEnvVelocity; } },
            { "uzkt", -3.9f, [] (E&, const E&, Z& z, const Z& b) { EXPECT_EQ (z.transpose, -3); z.transpose = b.transpose; } },
            { "uzpn", 0.2f, [] (E&, const E&, Z& z, const Z& b) { EXPECT_EQ (z.pan, 0.2f); z.pan = b.pan; } },
        };
        return cases;
    }
}

TEST (UserParameters, CodesAreTheirCharactersWithTheFirstInTheTopByte)
{
    // The first character lands in the top byte.
    EXPECT_EQ (Nyx::FourCharCode ("uzal"), ('u' << 24) | ('z' << 16) | ('a' << 8) | 'l');
    const int32_t code = Nyx::FourCharCode ("uzal");
    char bytes[4];
    std::memcpy (bytes, &code, 4);
    // This assumes a little-endian host.
    EXPECT_EQ (std::string (bytes, 4), "lazu"); // as a little-endian file holds it
}

TEST (UserParameters, EachOfTheTwentyFiveCodesWritesExactlyItsFields)
{
    // Guards that no code was dropped from the table.
    ASSERT_EQ (codeCases().size(), 25u);
    for (const auto& c : codeCases())
    {
        SCOPED_TRACE (c.code);
        Engine engine;
        // Slot 4 and zone 1 are arbitrary; the middle zone shows that the slot's own zone index is
        // used.
        engine.setSlot (4, 1, c.code);
        const Engine before = engine;

        EXPECT_TRUE (Nyx::ApplyUserParameter (engine.target(), 4, c.value));
        // The check compares against the copy, then restores every field it expects to change.
        c.check (engine, before, engine.zones[1], before.zones[1]);
        // The check has restored the expected writes, so any remaining difference is an unexpected
        // write.
        EXPECT_TRUE (engine.sameAs (before)) << "another field changed";
    }
}

TEST (UserParameters, OnlyValidSlotsZonesAndCodesChangeAnything)
{
    struct Case { const char* name; int slot; int32_t zoneIndex; const char* code; };
    // Each case must return false and leave the engine untouched. This includes a global code,
    // which still needs a zone index below the zone count.
    const Case cases[] = {
        { "zone index equal to the zone count", 0, 3, "uzal" },
        { "negative zone index", 0, -1, "uzal" },
        { "global code needs a valid zone", 2, 3, "upbu" },
        { "unknown code", 1, 0, "uzzz" },
        { "upper-case code", 1, 0, "UZAL" },
        { "code of zero", 1, 0, "\0\0\0\0" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Engine engine;
        engine.setSlot (c.slot, c.zoneIndex, c.code);
        const Engine before = engine;
        EXPECT_FALSE (Nyx::ApplyUserParameter (engine.target(), c.slot, 0.123f));
        EXPECT_TRUE (engine.sameAs (before));
    }

    // Slots outside 0 to 6 do not exist; slot 6 does.
    Engine engine;
    // Every slot is valid in content, so only the slot index decides the result.
    for (int slot = 0; slot < 7; ++slot)
        engine.setSlot (slot, 2, "uzal");
    const Engine before = engine;
    EXPECT_FALSE (Nyx::ApplyUserParameter (engine.target(), -1, 0.1f));
    EXPECT_FALSE (Nyx::ApplyUserParameter (engine.target(), 7, 0.1f));
    EXPECT_TRUE (engine.sameAs (before));
    // Slot 6 writes zone 2's level.
    EXPECT_TRUE (Nyx::ApplyUserParameter (engine.target(), 6, 0.1f));
    EXPECT_EQ (engine.zones[2].level, 0.1f);
}

TEST (UserParameters, EachSlotReachesItsOwnZone)
{
    // The processor's slots 0 to 5 are hi-hat, crash and ride level and tune in pairs.
    Engine engine;
    // slot / 2 picks the zone, so each zone gets one level and one coarse-tune slot.
    const char* codes[] = { "uzal", "uzct", "uzal", "uzct", "uzal", "uzct" };
    for (int slot = 0; slot < 6; ++slot)
        engine.setSlot (slot, slot / 2, codes[slot]);
    // Zone z gets level 0.1(2z + 1) and coarse tune 0.1(2z + 2); zone 2, for example, gets 0.5 and
    // 0.6.
    for (int slot = 0; slot < 6; ++slot)
        Nyx::ApplyUserParameter (engine.target(), slot, 0.1f * static_cast<float> (slot + 1));
    for (int zone = 0; zone < 3; ++zone)
    {
        EXPECT_FLOAT_EQ (engine.zones[static_cast<size_t> (zone)].level, 0.1f * static_cast<float> (2 * zone + 1));
        EXPECT_FLOAT_EQ (engine.zones[static_cast<size_t> (zone)].coarseTune, 0.1f * static_cast<float> (2 * zone + 2));
    }
}

TEST (UserParameterInbox, ChangesWaitForTheAudioThreadAndTheLatestValueWins)
{
    Engine engine;
    engine.setSlot (0, 0, "uzal");
    engine.setSlot (1, 0, "ucps");
    Nyx::UserParameterInbox inbox;
    EXPECT_FALSE (inbox.HasPending());

    // Two posts to one slot: only the later 0.4 should be applied.
    inbox.Post (0, 0.2f);
    inbox.Post (0, 0.4f);
    inbox.Post (1, 0.9f);
    inbox.Post (7, 0.5f);
    inbox.Post (-1, 0.5f);
    EXPECT_TRUE (inbox.HasPending());
    // Posting alone must not write the target.
    EXPECT_EQ (engine.zones[0].level, 0.9f); // nothing is written by the posting thread

    // Applying writes every pending slot and leaves nothing pending.
    inbox.ApplyPending (engine.target());
    EXPECT_FALSE (inbox.HasPending());
    EXPECT_EQ (engine.zones[0].level, 0.4f);
    EXPECT_EQ (engine.globals.pressureSmoothingAmount, 0.9f);

    // Applying again without a post changes nothing.
    engine.zones[0].level = 0.7f;
    // Without a new post, the value set by hand is kept.
    inbox.ApplyPending (engine.target());
    EXPECT_EQ (engine.zones[0].level, 0.7f);
}

TEST (UserParameterInbox, ApplyingNeitherAllocatesNorLocks)
{
    if (! rtcheck::available())
        GTEST_SKIP() << "the real-time check is compiled out in sanitizer builds";
    Engine engine;
    for (int slot = 0; slot < 7; ++slot)
        engine.setSlot (slot, slot % 3, codeCases()[static_cast<size_t> (slot * 3)].code);
    Nyx::UserParameterInbox inbox;

    // Resets before the checked scope, so setup allocations are not counted.
    rtcheck::reset();
    {
        // Post runs inside the scope too, so the posting path is held to the same rule.
        rtcheck::ScopedRealtime realtime;
        for (int round = 0; round < 100; ++round)
        {
            for (int slot = 0; slot < 7; ++slot)
                inbox.Post (slot, 0.01f * static_cast<float> (round));
            inbox.ApplyPending (engine.target());
        }
    }
    EXPECT_EQ (rtcheck::violations(), 0) << rtcheck::firstViolation();
}

TEST (UserParameterInbox, PairsNeverTearWhileAnotherThreadPosts)
{
    Engine engine;
    // Each of these codes writes a pair: an amount with its smoothing, a bend with its range, and
    // an amount with the resonance gain.
    engine.setSlot (0, 0, "ucps");
    engine.setSlot (1, 1, "upbu");
    engine.setSlot (2, 2, "upsr");
    Nyx::UserParameterInbox inbox;
    std::atomic<bool> stop { false };

    std::thread messageThread ([&] {
        for (int i = 0; ! stop.load(); ++i)
        {
            inbox.Post (0, 0.001f * static_cast<float> (i % 1000));
            inbox.Post (1, static_cast<float> (i % 25) + 0.5f);
            inbox.Post (2, 0.002f * static_cast<float> (i % 500));
        }
    });

    int applied = 0;
    // Yields while nothing is pending, so a busy machine still runs the posting thread.
    for (long round = 0; round < 20000000L && applied < 20000; ++round)
    {
        if (! inbox.HasPending())
        {
            std::this_thread::yield();
            continue;
        }
        inbox.ApplyPending (engine.target());
        ++applied;
        const auto& s = engine.globals.pressureSmoothing;
        // After each apply, every pair must match what the helpers compute from its stored member,
        // so a half-applied post fails here.
        ASSERT_EQ (s.complement, 1.0f - s.coefficient);
        ASSERT_EQ (s.coefficient, Nyx::PressureSmoothingFor (engine.globals.pressureSmoothingAmount).coefficient);
        ASSERT_EQ (engine.globals.bendUpRange, Nyx::BendRange (engine.header.bendUp));
        ASSERT_EQ (engine.resonanceInputGain, Nyx::ResonanceInputGain (engine.globals.resonanceAmount));
    }
    stop = true;
    messageThread.join();
    // Drains the last posts once the thread has stopped.
    inbox.ApplyPending (engine.target());
    EXPECT_EQ (applied, 20000);
}
