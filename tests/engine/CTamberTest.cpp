/*
 * Tests CTamber, the engine that owns drum modules 0 to 4 and a separate percussion module. The
 * tests cover its note-to-module map, velocity levels, phase resets, parameter routing, the order
 * of the per-sample mix and the real-time rules. The helpers flatten every field of every module
 * into one float vector, so a single equality check shows that a call changed nothing. Render
 * pushes samples through ProcessSample and discards the output.
 */
#include "CTamber.h"

#include "support/RealtimeCheck.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
    const CADenv& AmpEnvOf (const CTamber& t, int index)
    {
        // percussionIndex selects the percussion module, and any other index goes straight into
        // modules. This lets the tests loop over every module as 0 to percussionIndex.
        return index == CTamber::percussionIndex ? t.percussion->ampEnv : t.modules[static_cast<size_t> (index)]->ampEnv;
    }

    void Append (std::vector<float>& v, const CADenv& e)
    {
        // The envelope state is cast to float so that it fits into the same vector as the numeric
        // fields.
        v.insert (v.end(), { e.value, e.rate, e.attackStep, e.decayStep, e.peak, static_cast<float> (e.state) });
    }

    void Append (std::vector<float>& v, const CLowPass4& f)
    {
        v.insert (v.end(), { f.rateScale, f.cutoff, f.resonance, f.feedback1, f.stage1, f.stage2, f.feedback2, f.stage3, f.stage4 });
    }

    // Every field of every module, to show that an operation touched nothing.
    std::vector<float> Snapshot (const CTamber& t)
    {
        // lastModule and resetAllPhases lead the vector, so a change to either breaks the
        // comparison.
        std::vector<float> v { static_cast<float> (t.lastModule), t.resetAllPhases ? 1.0f : 0.0f };

        for (const auto& m : t.modules)
        {
            v.insert (v.end(), { m->osc.invRate, m->osc.phase, m->osc.increment });
            Append (v, m->ampEnv);
            Append (v, m->clickEnv);
            Append (v, m->filter);
            v.insert (v.end(), { m->sens, m->bend, m->pitch, m->volume, m->panLeft, m->panRight, m->tone, m->noise, m->click });
        }

        const auto& p = *t.percussion;
        v.insert (v.end(), { p.carrier.invRate, p.carrier.phase, p.carrier.increment, p.carrier.outputScale, p.carrier.output });
        v.insert (v.end(), { p.modulator.invRate, p.modulator.phase, p.modulator.increment });
        Append (v, p.ampEnv);
        Append (v, p.filter);
        v.insert (v.end(), { p.sens, p.bend, p.pitch, p.volume, p.panLeft, p.panRight, p.fmAmount });
        return v;
    }

    void Render (CTamber& t, int samples)
    {
        // sends has one slot per drum module and the percussion's slot last, as the mix test below
        // checks slot by slot.
        float l, r, sends[6];
        for (int i = 0; i < samples; ++i)
            t.ProcessSample (l, r, sends);
    }
}

TEST (CTamber, NoteMapTriggersExactlyOneModule)
{
    struct Case { int note; int module; };
    // Only notes 35 to 50 map to a module. Notes 42, 44, 46 and 49 inside that range map to none.
    const Case cases[] = {
        { 0, -1 },  { 33, -1 }, { 34, -1 },
        { 35, 0 },  { 36, 0 },  { 37, 5 },  { 38, 1 },  { 39, 1 },  { 40, 1 },
        { 41, 4 },  { 42, -1 }, { 43, 4 },  { 44, -1 }, { 45, 3 },  { 46, -1 },
        { 47, 3 },  { 48, 2 },  { 49, -1 }, { 50, 2 },
        { 51, -1 }, { 60, -1 }, { 127, -1 },
    };

    for (const auto& c : cases)
    {
        CTamber t (44100.0f);
        // Starting from a non-default module tells an unmapped note (which sets -1) apart from one
        // that leaves lastModule alone.
        t.lastModule = 2;  // left by an earlier note
        const auto before = Snapshot (t);

        t.NoteOn (c.note, 100);

        EXPECT_EQ (t.lastModule, c.module) << "note " << c.note;
        // The loop includes the percussion, so exactly the mapped module is in Attack and every
        // other one stays Idle.
        for (int index = 0; index <= CTamber::percussionIndex; ++index)
            EXPECT_EQ (AmpEnvOf (t, index).state, index == c.module ? CADenv::Attack : CADenv::Idle)
                << "note " << c.note << " module " << index;

        if (c.module == -1)
        {
            // An unmapped note has just set lastModule to -1. Restoring 2 lets the snapshot
            // compare everything else against the state taken before the note.
            t.lastModule = 2;
            EXPECT_EQ (Snapshot (t), before) << "an unmapped note " << c.note << " changes nothing else";
        }
    }
}

TEST (CTamber, NoteLevelFollowsVelocityAndSensitivity)
{
    struct Case { float sens; int velocity; float level; };
    // The level is 1 - sens + sens × velocity / 127. For example, sens 0.5 at velocity 64 gives
    // 0.5 + 32/127, and sens 0 gives full level at any velocity.
    const Case cases[] = {
        { 1.0f, 127, 1.0f },  { 0.5f, 127, 1.0f },  { 0.0f, 127, 1.0f },
        { 0.0f, 1, 1.0f },    { 0.0f, 64, 1.0f },
        { 1.0f, 1, 1.0f / 127.0f },  { 1.0f, 64, 64.0f / 127.0f },
        { 0.5f, 1, 0.5f + 0.5f / 127.0f },  { 0.5f, 64, 0.5f + 32.0f / 127.0f },
    };

    for (const auto& c : cases)
    {
        CTamber t (44100.0f);
        t.SetParameter (1, DrumModule::Sens, c.sens);
        t.SetParameter (5, DrumModule::Sens, c.sens);
        // Note 38 plays the snare (module 1) and note 37 plays the percussion (index 5), which had
        // its Sens set just above.
        t.NoteOn (38, c.velocity);
        t.NoteOn (37, c.velocity);

        const auto& snare = *t.modules[1];
        EXPECT_FLOAT_EQ (snare.ampEnv.peak, c.level) << "sens " << c.sens << " velocity " << c.velocity;
        EXPECT_FLOAT_EQ (snare.clickEnv.peak, c.level) << "sens " << c.sens << " velocity " << c.velocity;
        EXPECT_FLOAT_EQ (t.percussion->ampEnv.peak, c.level) << "sens " << c.sens << " velocity " << c.velocity;
        // NoteOn starts each envelope's value at minus its attack step rather than at zero.
        EXPECT_EQ (snare.ampEnv.value, -snare.ampEnv.attackStep);
        EXPECT_EQ (snare.clickEnv.value, -snare.clickEnv.attackStep);
        EXPECT_EQ (t.percussion->ampEnv.value, -t.percussion->ampEnv.attackStep);
    }
}

TEST (CTamber, PhaseResetOnNotes)
{
    for (bool resetAll : { false, true })
    {
        CTamber t (44100.0f);
        t.resetAllPhases = resetAll;
        // Thirty-seven samples move every phase off zero, so a reset can be seen.
        Render (t, 37);

        const float kickPhase = t.modules[0]->osc.phase;
        ASSERT_NE (kickPhase, 0.0f);
        ASSERT_NE (t.percussion->carrier.phase, 0.0f);
        ASSERT_NE (t.percussion->modulator.phase, 0.0f);
        const float kickStage = t.modules[0]->filter.stage4;

        t.NoteOn (36, 100);
        t.NoteOn (37, 100);

        // Note 36 resets the kick oscillator's phase only when resetAllPhases is set. Note 37
        // always resets both percussion oscillators, and neither note touches the filter state.
        EXPECT_EQ (t.modules[0]->osc.phase, resetAll ? 0.0f : kickPhase) << "resetAllPhases " << resetAll;
        EXPECT_EQ (t.modules[0]->filter.stage4, kickStage) << "the filter carries on";
        EXPECT_EQ (t.percussion->carrier.phase, 0.0f) << "resetAllPhases " << resetAll;
        EXPECT_EQ (t.percussion->modulator.phase, 0.0f) << "resetAllPhases " << resetAll;
    }
}

TEST (CTamber, SetParameterWithAnUnknownSelectorOrModuleChangesNothing)
{
    CTamber t (44100.0f);
    t.NoteOn (36, 90);
    Render (t, 100);
    const auto before = Snapshot (t);

    for (int module = -3; module <= 9; ++module)
        for (float value : { 0.0f, 0.37f, 1.0f })
        {
            // Selectors 7, -1 and 1000 are unknown, so nothing changes for any module index from
            // -3 to 9, including indices above 4.
            t.SetParameter (module, static_cast<DrumModule::Parameters> (7), value);
            t.SetParameter (module, static_cast<DrumModule::Parameters> (-1), value);
            t.SetParameter (module, static_cast<DrumModule::Parameters> (1000), value);
        }

    // Negative module indices are ignored even with known selectors 0 to 6.
    for (int module : { -1, -100 })
        for (int selector = 0; selector <= 6; ++selector)
            t.SetParameter (module, static_cast<DrumModule::Parameters> (selector), 0.37f);

    EXPECT_EQ (Snapshot (t), before);
}

TEST (CTamber, SetParameterRoutesByModuleIndex)
{
    CTamber t (44100.0f);

    t.SetParameter (3, DrumModule::Pitch, 0.0f);
    // Pitch 0 gives 30 on module 3 and leaves the other modules' construction pitches (400 on
    // module 2, 3000 on the percussion) in place.
    EXPECT_FLOAT_EQ (t.modules[3]->pitch, 30.0f);
    EXPECT_FLOAT_EQ (t.modules[2]->pitch, 400.0f);
    EXPECT_FLOAT_EQ (t.percussion->pitch, 3000.0f);

    // Every index above 4 is the percussion module.
    t.SetParameter (5, DrumModule::Pitch, 0.5f);
    // The value is squared and scaled: 0.5 gives 0.25 × 2970 + 30 = 772.5.
    EXPECT_FLOAT_EQ (t.percussion->pitch, 0.25f * 2970.0f + 30.0f);
    t.SetParameter (9, DrumModule::Click, 0.25f);
    // On the percussion, Click drives fmAmount: 0.25 gives 0.5.
    EXPECT_FLOAT_EQ (t.percussion->fmAmount, 0.5f);
    t.SetParameter (6, DrumModule::Decay, 0.0f);
    // Decay 0 gives a step of 1/44.1 at 44100 Hz, the same as 1/(0.001 × 44100).
    EXPECT_FLOAT_EQ (t.percussion->ampEnv.decayStep, 1.0f / 44.1f);

    // The drum modules keep click 1.0 and the decay step 1/(0.005 × 44100) from construction, so
    // the calls to indices 6 and 9 reached the percussion only.
    for (int i = 0; i < CTamber::numDrumModules; ++i)
    {
        EXPECT_FLOAT_EQ (t.modules[static_cast<size_t> (i)]->click, 1.0f) << "drum module " << i;
        EXPECT_FLOAT_EQ (t.modules[static_cast<size_t> (i)]->ampEnv.decayStep, 1.0f / (0.005f * 44100.0f)) << "drum module " << i;
    }
}

TEST (CTamber, ProcessSampleMixesInRenderOrderAndDrawsNoisePerDrumModule)
{
    // Two identical synthesizers: one rendered through CTamber::ProcessSample, the other
    // module by module in the render order (percussion first, then drums 0-4).
    CTamber a (44100.0f), b (44100.0f);
    for (CTamber* t : { &a, &b })
    {
        for (int i = 0; i < CTamber::numDrumModules; ++i)
        {
            auto& m = *t->modules[static_cast<size_t> (i)];
            // Each module gets its own volume, pan and pitch, so a swapped or missing module would
            // change the mix.
            m.volume = 0.3f + 0.1f * static_cast<float> (i);
            m.panLeft = 1.0f - 0.15f * static_cast<float> (i);
            m.panRight = 0.2f + 0.15f * static_cast<float> (i);
            m.pitch = 100.0f + 70.0f * static_cast<float> (i);
        }
        t->percussion->panLeft = 0.4f;
        // Open every filter: at the construction cutoff of 0 nothing would be heard.
        for (int module = 0; module <= CTamber::percussionIndex; ++module)
            t->SetParameter (module, DrumModule::Filter, 1.0f);
        // These six notes hit modules 0, 1, 2, 3, 4 and the percussion in turn, so every module
        // sounds.
        for (int note : { 36, 38, 48, 45, 41, 37 })
            t->NoteOn (note, 127);
    }

    constexpr int samples = 3000;
    bool audible = false;
    for (int n = 0; n < samples; ++n)
    {
        // The odd starting values check that ProcessSample overwrites the mix instead of adding to
        // it.
        float mixL = 123.0f, mixR = 456.0f, sends[6] = {};
        a.ProcessSample (mixL, mixR, sends);

        float expectL, expectR, expectSends[6];
        // The comparison is exact, and float sums depend on their order. So b must add the
        // percussion first and then drums 0 to 4, just as ProcessSample does.
        b.percussion->ProcessSample (expectL, expectR, expectSends[5]);
        for (int i = 0; i < CTamber::numDrumModules; ++i)
        {
            float l, r;
            b.modules[static_cast<size_t> (i)]->ProcessSample (l, r, expectSends[i]);
            expectL += l;
            expectR += r;
        }

        // A non-zero kick send shows the mix carried sound, so the equality checks did not just
        // compare silence.
        audible = audible || sends[0] != 0.0f;
        ASSERT_EQ (mixL, expectL) << "sample " << n;
        ASSERT_EQ (mixR, expectR) << "sample " << n;
        for (int i = 0; i < 6; ++i)
            ASSERT_EQ (sends[i], expectSends[i]) << "sample " << n << " send " << i;
    }

    EXPECT_TRUE (audible);

    // Every drum module drew exactly once per sample, sounding or not, from the one source.
    RandomSource reference;
    // A fresh RandomSource advanced samples × numDrumModules times must match the engine's next
    // draw. This holds only if each drum module draws once per sample and the percussion draws
    // nothing.
    for (int i = 0; i < samples * CTamber::numDrumModules; ++i)
        reference.next();
    EXPECT_EQ (a.randomSource.next(), reference.next());
}

TEST (CTamber, AudioThreadOperationsDoNotAllocateOrLock)
{
    // The check is skipped, not failed, in builds without the real-time checker.
    if (! rtcheck::available())
        GTEST_SKIP() << "real-time check is compiled out in sanitizer builds";

    CTamber t (48000.0f);
    float l, r, sends[6];
    rtcheck::reset();
    {
        rtcheck::ScopedRealtime guard;
        for (int n = 0; n < 2000; ++n)
        {
            // Every 500 samples a new note (36 to 39) and a filter change on modules 0 to 3 fall
            // inside the real-time guard, next to the per-sample rendering.
            if (n % 500 == 0)
            {
                t.NoteOn (36 + n / 500, 100);
                t.SetParameter (n / 500, DrumModule::Filter, 0.5f);
            }
            t.ProcessSample (l, r, sends);
        }
    }
    EXPECT_EQ (rtcheck::violations(), 0) << rtcheck::firstViolation();
}
