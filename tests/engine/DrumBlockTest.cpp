#include "CTamber.h"

#include "support/RealtimeCheck.h"

#include <gtest/gtest.h>

#include <cstring>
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

    // Block form under test.
    void RenderBlock (CTamber& t, Streams& out, int samples)
    {
        float* sends[6];
        for (int k = 0; k < 6; ++k)
            sends[k] = out.data[k + 2].data();
        t.ProcessBlock (out.data[0].data(), out.data[1].data(), sends, samples);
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

    template <typename T>
    void AppendBits (std::vector<uint32_t>& v, T value)
    {
        static_assert (sizeof (T) == sizeof (uint32_t), "one word");
        uint32_t bits;
        std::memcpy (&bits, &value, sizeof bits);
        v.push_back (bits);
    }

    void AppendBits (std::vector<uint32_t>& v, const CADenv& e)
    {
        for (float f : { e.value, e.rate, e.attackStep, e.decayStep, e.peak })
            AppendBits (v, f);
        AppendBits (v, e.state);
    }

    void AppendBits (std::vector<uint32_t>& v, const CLowPass4& f)
    {
        for (float x : { f.rateScale, f.cutoff, f.resonance, f.feedback1, f.stage1, f.stage2, f.feedback2, f.stage3, f.stage4 })
            AppendBits (v, x);
    }

    // The bit pattern of every field that shapes later output, the noise generator included.
    std::vector<uint32_t> StateBits (const CTamber& t)
    {
        std::vector<uint32_t> v;
        for (const auto& m : t.modules)
        {
            for (float f : { m->osc.invRate, m->osc.phase, m->osc.increment, m->sens, m->bend, m->pitch,
                             m->volume, m->panLeft, m->panRight, m->tone, m->noise, m->click })
                AppendBits (v, f);
            AppendBits (v, m->ampEnv);
            AppendBits (v, m->clickEnv);
            AppendBits (v, m->filter);
        }

        const auto& p = *t.percussion;
        for (float f : { p.carrier.invRate, p.carrier.phase, p.carrier.increment, p.carrier.outputScale, p.carrier.output,
                         p.modulator.invRate, p.modulator.phase, p.modulator.increment,
                         p.sens, p.bend, p.pitch, p.volume, p.panLeft, p.panRight, p.fmAmount })
            AppendBits (v, f);
        AppendBits (v, p.ampEnv);
        AppendBits (v, p.filter);

        RandomSource noise = t.randomSource;
        AppendBits (v, noise.next());
        return v;
    }

    // Renders both synthesizers for `samples` and requires identical streams and state.
    // `blockForm` false renders the second one per sample as well, to show the forms mix.
    ::testing::AssertionResult RenderAndCompare (CTamber& reference, CTamber& tested, int samples, bool blockForm,
                                                 long& audibleSamples)
    {
        Streams expected (samples), actual (samples);
        RenderPerSample (reference, expected, samples);
        if (blockForm)
            RenderBlock (tested, actual, samples);
        else
            RenderPerSample (tested, actual, samples);

        for (int s = 0; s < streams; ++s)
            if (samples > 0 && std::memcmp (expected.data[s].data(), actual.data[s].data(), sizeof (float) * static_cast<size_t> (samples)) != 0)
            {
                int at = 0;
                while (std::memcmp (&expected.data[s][static_cast<size_t> (at)], &actual.data[s][static_cast<size_t> (at)], sizeof (float)) == 0)
                    ++at;
                return ::testing::AssertionFailure() << "stream " << s << " differs at sample " << at << " of " << samples
                                                     << ": " << expected.data[s][static_cast<size_t> (at)] << " vs "
                                                     << actual.data[s][static_cast<size_t> (at)];
            }

        if (StateBits (reference) != StateBits (tested))
            return ::testing::AssertionFailure() << "state differs after " << samples << " samples";

        for (int i = 0; i < samples; ++i)
            for (int s = 2; s < streams; ++s)
                if (expected.data[s][static_cast<size_t> (i)] != 0.0f)
                {
                    ++audibleSamples;
                    break;
                }

        return ::testing::AssertionSuccess();
    }

    const int mappedNotes[] = { 35, 36, 37, 38, 39, 40, 41, 43, 45, 47, 48, 50 };

    // One random change between blocks, applied alike to both synthesizers.
    void RandomEvent (std::mt19937& rng, CTamber& a, CTamber& b)
    {
        auto pick = [&rng] (int n) { return static_cast<int> (rng() % static_cast<unsigned> (n)); };
        auto value = [&] { const int r = pick (8); return r == 0 ? 0.0f : r == 1 ? 1.0f : std::uniform_real_distribution<float> (0.0f, 1.0f) (rng); };

        switch (pick (10))
        {
            case 0: case 1: case 2: case 3:
            {
                const int note = pick (8) == 0 ? pick (128) : mappedNotes[pick (12)];
                const int velocity = 1 + pick (127);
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
// per-sample block on the tested side to show the two forms hand over to each other.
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

        for (int block = 0; block < c.blocks; ++block)
        {
            // Short blocks see bursts of events, so notes land inside other notes' attacks.
            const int samples = lengths[rng() % 10];
            const int events = static_cast<int> (rng() % (samples < 64 ? 4u : 2u));
            for (int e = 0; e < events; ++e)
                RandomEvent (rng, reference, tested);

            const bool blockForm = rng() % 6 != 0;
            ASSERT_TRUE (RenderAndCompare (reference, tested, samples, blockForm, audible))
                << "rate " << c.sampleRate << " seed " << c.seed << " block " << block;
        }

        EXPECT_GT (audible, 10000) << "rate " << c.sampleRate << ": the comparison must cover sound";
    }
}

// Every envelope idle for seconds (the idle path with its constant pitch and gain), then notes:
// the notes meet the oscillator, filter and noise state the idle stretch left.
TEST (DrumBlock, LongIdleStretchThenNotesMatchesReference)
{
    for (float rate : { 44100.0f, 96000.0f })
    {
        CTamber reference (rate), tested (rate);
        for (CTamber* t : { &reference, &tested })
            for (int module = 0; module <= CTamber::percussionIndex; ++module)
            {
                t->SetParameter (module, DrumModule::Filter, 0.7f);
                t->SetParameter (module, DrumModule::Decay, 0.05f);
                t->SetParameter (module, DrumModule::Bend, module % 2 == 0 ? 0.0f : 1.0f);
            }

        long audible = 0;
        for (int note : { 36, 37, 38, 43 })
        {
            reference.NoteOn (note, 100);
            tested.NoteOn (note, 100);
        }
        for (int block = 0; block < static_cast<int> (rate) * 4 / 1000; ++block)
            ASSERT_TRUE (RenderAndCompare (reference, tested, 1000, true, audible)) << "idle block " << block;

        for (int i = 0; i < CTamber::numDrumModules; ++i)
            ASSERT_EQ (tested.modules[static_cast<size_t> (i)]->ampEnv.state, CADenv::Idle);

        const long beforeNotes = audible;
        for (int note : { 41, 37 })
        {
            reference.NoteOn (note, 127);
            tested.NoteOn (note, 127);
        }
        for (int block = 0; block < 20; ++block)
            ASSERT_TRUE (RenderAndCompare (reference, tested, 256, true, audible)) << "block " << block << " after the notes";
        EXPECT_GT (audible, beforeNotes) << "the notes sound";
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
