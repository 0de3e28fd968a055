#include "CTamber.h"

#include "support/RealtimeCheck.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <limits>
#include <random>
#include <vector>

namespace
{
    constexpr int streams = 8;  // mix left, mix right, six sends

    struct Streams
    {
        std::vector<float> data[streams];

        explicit Streams (int samples)
        {
            for (auto& d : data)
                d.assign (static_cast<size_t> (samples), std::numeric_limits<float>::quiet_NaN());
        }
    };

    // Block form under test; without sends it writes the mix alone.
    void RenderBlock (CTamber& t, Streams& out, int samples, bool withSends)
    {
        float* sends[6];
        for (int k = 0; k < 6; ++k)
            sends[k] = out.data[k + 2].data();
        t.ProcessBlock (out.data[0].data(), out.data[1].data(), withSends ? sends : nullptr, samples);
    }

    // The reference: one ProcessSample per sample, the mix starting at zero as the render chain has it.
    void RenderPerSample (CTamber& t, Streams& out, int samples)
    {
        for (int i = 0; i < samples; ++i)
        {
            float left = 0.0f, right = 0.0f, sends[6];
            t.ProcessSample (left, right, sends);
            out.data[0][static_cast<size_t> (i)] = left;
            out.data[1][static_cast<size_t> (i)] = right;
            for (int k = 0; k < 6; ++k)
                out.data[k + 2][static_cast<size_t> (i)] = sends[k];
        }
    }

    // The bit pattern of a value. With settings that are not finite, both forms give NaN in the
    // same places, but which NaN a two-NaN operation returns depends on the operand order the
    // compiler picked for the reference itself; anyNaN folds them into one pattern.
    uint32_t Bits (float value, bool anyNaN)
    {
        if (anyNaN && value != value)
            return 0x7fc00000u;
        uint32_t bits;
        std::memcpy (&bits, &value, sizeof bits);
        return bits;
    }

    struct StateWriter
    {
        std::vector<uint32_t> v;
        bool anyNaN;

        void Add (std::initializer_list<float> values) { for (float f : values) v.push_back (Bits (f, anyNaN)); }
        void Add (int value) { v.push_back (static_cast<uint32_t> (value)); }
        void Add (const CADenv& e) { Add ({ e.value, e.rate, e.attackStep, e.decayStep, e.peak }); Add (e.state); }
        void Add (const CLowPass4& f)
        {
            Add ({ f.rateScale, f.cutoff, f.resonance, f.feedback1, f.stage1, f.stage2, f.feedback2, f.stage3, f.stage4 });
        }
    };

    // The bit pattern of every field that shapes later output, the noise generator included.
    std::vector<uint32_t> StateBits (const CTamber& t, bool anyNaN)
    {
        StateWriter w { {}, anyNaN };
        for (const auto& m : t.modules)
        {
            w.Add ({ m->osc.invRate, m->osc.phase, m->osc.increment, m->sens, m->bend, m->pitch,
                     m->volume, m->panLeft, m->panRight, m->tone, m->noise, m->click });
            w.Add (m->ampEnv);
            w.Add (m->clickEnv);
            w.Add (m->filter);
        }

        const auto& p = *t.percussion;
        w.Add ({ p.carrier.invRate, p.carrier.phase, p.carrier.increment, p.carrier.outputScale, p.carrier.output,
                 p.modulator.invRate, p.modulator.phase, p.modulator.increment,
                 p.sens, p.bend, p.pitch, p.volume, p.panLeft, p.panRight, p.fmAmount });
        w.Add (p.ampEnv);
        w.Add (p.filter);

        RandomSource noise = t.randomSource;
        w.Add (noise.next());
        return w.v;
    }

    // Renders both synthesizers for `samples` and requires identical streams and state.
    // `blockForm` false renders the second one per sample as well, to show the forms mix.
    // `withSends` false renders the block form without sends: the mix and state must not change.
    ::testing::AssertionResult RenderAndCompare (CTamber& reference, CTamber& tested, int samples, bool blockForm,
                                                 long& audibleSamples, bool anyNaN = false, bool withSends = true)
    {
        Streams expected (samples), actual (samples);
        RenderPerSample (reference, expected, samples);
        if (blockForm)
            RenderBlock (tested, actual, samples, withSends);
        else
            RenderPerSample (tested, actual, samples);

        const int compared = blockForm && ! withSends ? 2 : streams;
        for (int s = 0; s < compared; ++s)
            for (size_t i = 0; i < static_cast<size_t> (samples); ++i)
                if (Bits (expected.data[s][i], anyNaN) != Bits (actual.data[s][i], anyNaN))
                    return ::testing::AssertionFailure() << "stream " << s << " differs at sample " << i << " of " << samples
                                                         << ": " << expected.data[s][i] << " vs " << actual.data[s][i];

        if (StateBits (reference, anyNaN) != StateBits (tested, anyNaN))
            return ::testing::AssertionFailure() << "state differs after " << samples << " samples";

        for (size_t i = 0; i < static_cast<size_t> (samples); ++i)
            for (int s = 2; s < streams; ++s)
                if (expected.data[s][i] != 0.0f)
                {
                    ++audibleSamples;
                    break;
                }

        return ::testing::AssertionSuccess();
    }

    const int mappedNotes[] = { 35, 36, 37, 38, 39, 40, 41, 43, 45, 47, 48, 50 };

    // One random change between blocks, applied alike to both synthesizers. outOfRange mixes in
    // values no control sends (huge, negative, infinite, NaN) and velocities outside 1..127.
    void RandomEvent (std::mt19937& rng, CTamber& a, CTamber& b, bool outOfRange = false, int* retriggersInAttack = nullptr)
    {
        auto pick = [&rng] (int n) { return static_cast<int> (rng() % static_cast<unsigned> (n)); };
        const float inf = std::numeric_limits<float>::infinity();
        const float odd[] = { -0.0f, -1.0f, 2.0f, 1e19f, -1e19f, 3e38f, inf, -inf, std::numeric_limits<float>::quiet_NaN(), 1e-40f };
        auto value = [&]
        {
            const int r = pick (8);
            if (outOfRange && r < 3)
                return odd[pick (10)];
            return r == 3 ? 0.0f : r == 4 ? 1.0f : std::uniform_real_distribution<float> (0.0f, 1.0f) (rng);
        };

        switch (pick (10))
        {
            case 0: case 1: case 2: case 3:
            {
                const int note = pick (8) == 0 ? pick (128) : mappedNotes[pick (12)];
                const int velocity = outOfRange && pick (3) == 0 ? pick (200000) - 100000 : 1 + pick (127);
                const int module = CTamber::ModuleForNote (note);
                if (retriggersInAttack != nullptr && module >= 0)
                {
                    const auto& env = module == CTamber::percussionIndex ? a.percussion->ampEnv : a.modules[static_cast<size_t> (module)]->ampEnv;
                    *retriggersInAttack += env.state == CADenv::Attack ? 1 : 0;
                }
                a.NoteOn (note, velocity);
                b.NoteOn (note, velocity);
                break;
            }
            case 4: case 5: case 6:
            {
                const int module = pick (7);
                const auto selector = static_cast<DrumModule::Parameters> (pick (7));
                const float v = value();
                a.SetParameter (module, selector, v);
                b.SetParameter (module, selector, v);
                break;
            }
            case 7:
            {
                if (outOfRange && pick (2) == 0)
                {
                    // Nothing sets the resonance yet; a filter with feedback must still match.
                    const int module = pick (6);
                    const float resonance = value(), cutoff = value();
                    for (CTamber* t : { &a, &b })
                    {
                        auto& filter = module < CTamber::numDrumModules ? t->modules[static_cast<size_t> (module)]->filter
                                                                        : t->percussion->filter;
                        filter.resonance = resonance;
                        t->SetParameter (module, DrumModule::Filter, cutoff);
                    }
                    break;
                }
                const bool on = pick (2) == 0;
                a.resetAllPhases = b.resetAllPhases = on;
                break;
            }
            default:
            {
                // Volume and pan are set straight on the modules by the processor.
                const int module = pick (6);
                const float volume = value(), left = value(), right = value();
                for (CTamber* t : { &a, &b })
                {
                    if (module < CTamber::numDrumModules)
                    {
                        auto& m = *t->modules[static_cast<size_t> (module)];
                        m.volume = volume; m.panLeft = left; m.panRight = right;
                    }
                    else
                    {
                        t->percussion->volume = volume; t->percussion->panLeft = left; t->percussion->panRight = right;
                    }
                }
                break;
            }
        }
    }
}

// The block form against the per-sample reference, through random notes (retriggers during the
// attack included), settings, phase-reset changes and block lengths, with an occasional
// per-sample block on the tested side to show the two forms hand over to each other, and every
// fourth block rendered without sends.
TEST (DrumBlock, BlockFormMatchesPerSampleReferenceBitForBit)
{
    struct Case { float sampleRate; unsigned seed; int blocks; };
    const Case cases[] = {
        { 44100.0f, 1u, 900 }, { 48000.0f, 2u, 900 }, { 96000.0f, 3u, 900 }, { 44100.0f, 4u, 900 },
    };
    const int lengths[] = { 0, 1, 7, 64, 256, 1000, 3, 63, 65, 129 };

    for (const auto& c : cases)
    {
        CTamber reference (c.sampleRate), tested (c.sampleRate);
        std::mt19937 rng (c.seed);
        long audible = 0;
        int retriggersInAttack = 0;

        for (int block = 0; block < c.blocks; ++block)
        {
            // Short blocks see bursts of events, so notes land inside other notes' attacks.
            const int samples = lengths[rng() % 10];
            const int events = static_cast<int> (rng() % (samples < 64 ? 4u : 2u));
            for (int e = 0; e < events; ++e)
                RandomEvent (rng, reference, tested, false, &retriggersInAttack);

            const bool blockForm = rng() % 6 != 0;
            const bool withSends = block % 4 != 3;
            ASSERT_TRUE (RenderAndCompare (reference, tested, samples, blockForm, audible, false, withSends))
                << "rate " << c.sampleRate << " seed " << c.seed << " block " << block;
        }

        EXPECT_GT (audible, 10000) << "rate " << c.sampleRate << ": the comparison must cover sound";
        EXPECT_GT (retriggersInAttack, 5) << "rate " << c.sampleRate << ": notes must land in attacks";
    }
}

// Settings and rates no control produces must not make the forms part: a NaN may carry a
// different payload (the reference's own payload depends on its compiler), nothing else may
// differ. A negative rate runs the envelopes and the carrier backwards, past their fast paths.
TEST (DrumBlock, OutOfRangeSettingsMatchReferenceExceptForNaNPayloads)
{
    struct Case { float sampleRate; unsigned seed; };
    const Case cases[] = { { 44100.0f, 11u }, { 96000.0f, 12u }, { 44100.0f, 13u }, { -44100.0f, 14u } };
    const int lengths[] = { 0, 1, 7, 64, 256, 1000, 129 };

    for (const auto& c : cases)
    {
        CTamber reference (c.sampleRate), tested (c.sampleRate);
        std::mt19937 rng (c.seed);
        long audible = 0;

        for (int block = 0; block < 400; ++block)
        {
            const int events = static_cast<int> (rng() % 4u);
            for (int e = 0; e < events; ++e)
                RandomEvent (rng, reference, tested, true);

            ASSERT_TRUE (RenderAndCompare (reference, tested, lengths[rng() % 7], true, audible, true))
                << "rate " << c.sampleRate << " seed " << c.seed << " block " << block;
        }
    }
}

// Every envelope idle for seconds (the idle path: constant pitch and gain, and a filter without
// its zero feedback terms while nothing can make them count), then notes: the notes meet the
// oscillator, filter and noise state the idle stretch left. A resonance (feedback that is not
// zero) and a tone so large the filter's stages overflow must keep the full filter.
TEST (DrumBlock, LongIdleStretchThenNotesMatchesReference)
{
    // stage: filter states set to +stage / -stage once the voices are idle, so that a difference
    // of stages overflows (the reference's zero feedback then turns it into NaN).
    struct Case { float sampleRate; float resonance; float balance; float stage; bool anyNaN; };
    const Case cases[] = {
        { 44100.0f, 0.0f, 0.5f, 0.0f, false },
        { 96000.0f, 0.0f, 0.3f, 0.0f, false },
        { 44100.0f, 0.3f, 0.5f, 0.0f, false },
        { 48000.0f, 0.0f, -1.5e38f, 0.0f, true },
        { 44100.0f, 0.0f, 0.5f, 3e38f, true },
    };

    for (const auto& c : cases)
    {
        CTamber reference (c.sampleRate), tested (c.sampleRate);
        for (CTamber* t : { &reference, &tested })
            for (int module = 0; module <= CTamber::percussionIndex; ++module)
            {
                auto& filter = module < CTamber::numDrumModules ? t->modules[static_cast<size_t> (module)]->filter
                                                                : t->percussion->filter;
                filter.resonance = c.resonance;
                t->SetParameter (module, DrumModule::Filter, 0.7f);
                t->SetParameter (module, DrumModule::Decay, 0.05f);
                t->SetParameter (module, DrumModule::Bend, module % 2 == 0 ? 0.0f : 1.0f);
                t->SetParameter (module, DrumModule::Balance, c.balance);
            }

        long audible = 0;
        for (int note : { 36, 37, 38, 43 })
        {
            reference.NoteOn (note, 100);
            tested.NoteOn (note, 100);
        }
        for (int block = 0; block < static_cast<int> (c.sampleRate) * 4 / 1000; ++block)
        {
            if (block == 3 && c.stage != 0.0f)
                for (CTamber* t : { &reference, &tested })
                    for (auto& m : t->modules)
                    {
                        m->filter.stage1 = c.stage;
                        m->filter.stage2 = -c.stage;
                    }

            ASSERT_TRUE (RenderAndCompare (reference, tested, 1000, true, audible, c.anyNaN))
                << "rate " << c.sampleRate << " idle block " << block;
        }

        for (int i = 0; i < CTamber::numDrumModules; ++i)
            ASSERT_EQ (tested.modules[static_cast<size_t> (i)]->ampEnv.state, CADenv::Idle);

        const long beforeNotes = audible;
        for (int note : { 41, 37 })
        {
            reference.NoteOn (note, 127);
            tested.NoteOn (note, 127);
        }
        for (int block = 0; block < 20; ++block)
            ASSERT_TRUE (RenderAndCompare (reference, tested, 256, true, audible, c.anyNaN))
                << "rate " << c.sampleRate << " block " << block << " after the notes";
        EXPECT_GT (audible, beforeNotes) << "rate " << c.sampleRate << ": the notes sound";
    }
}

TEST (DrumBlock, BlockFormDoesNotAllocateOrLock)
{
    if (! rtcheck::available())
        GTEST_SKIP() << "real-time check is compiled out in sanitizer builds";

    CTamber t (48000.0f);
    Streams out (1000);
    float* sends[6];
    for (int k = 0; k < 6; ++k)
        sends[k] = out.data[k + 2].data();

    rtcheck::reset();
    {
        rtcheck::ScopedRealtime guard;
        for (int note : { 36, 37, 41 })
        {
            t.NoteOn (note, 100);
            t.ProcessBlock (out.data[0].data(), out.data[1].data(), sends, 1000);
        }
    }
    EXPECT_EQ (rtcheck::violations(), 0) << rtcheck::firstViolation();
}
