/*
 * Tests the sampler's control-rate laws: pitch-bend bytes to a bend offset, the clamped pitch sum
 * and its increment ratio, controller, pressure, portamento and truncation helpers, one
 * modulation-matrix tick, and the voice's ControlStep. Most laws are free functions checked
 * against literal numbers. TickFixture keeps a header, user globals, modulation state and two LFOs
 * across ModulationTick calls, so a test can see values carried from one tick to the next. The
 * last test checks that a voice which has already stepped responds to a changed input exactly as a
 * fresh voice does, compared bit for bit.
 */
#include "NyxControllerLaws.h"
#include "NyxModulation.h"
#include "Nyx_Voice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <tuple>

namespace
{
    // A ratio of 2 gives 12 semitones; 0.5 gives -12.
    double semitones (double ratio) { return 12.0 * std::log2 (ratio); }

    // The increment ratio of a voice with base increment 1 and no glide.
    double pitchRatio (double bendOffset, float pitchMod = 0.0f, float pitchEnvAmount = 0.0f, float filterEnvOut = 0.0f)
    {
        // With base increment and glide factor both 1, the result is the bare pitch ratio of the
        // summed offsets.
        return Nyx::ModulatedIncrement (1.0, 1.0f, bendOffset, pitchMod, pitchEnvAmount, filterEnvOut);
    }

    // Each test sets only the fields it needs; the rest of header stays value-initialised.
    struct TickFixture : testing::Test
    {
        Nyx::HeaderStruct header {};
        Nyx::UserGlobals globals;
        Nyx::ModulationState state;
        CLfoGen lfo1 { 1 }, lfo2 { 2 };
    };
}

TEST (SamplerControllers, PitchBendSpansMinusHalfToJustUnderHalf)
{
    // The second byte is the high 7 bits: 64 x 128 = 8192 of 16384 is the centre and gives 0; 0/0
    // gives -0.5.
    EXPECT_EQ (Nyx::PitchBend (0, 0), -0.5f);
    EXPECT_EQ (Nyx::PitchBend (0, 64), 0.0f);
    EXPECT_FLOAT_EQ (Nyx::PitchBend (127, 127), 16383.0f / 16384.0f - 0.5f);
    EXPECT_NEAR (Nyx::PitchBend (127, 127), 0.49994f, 1e-5f);
}

TEST (SamplerControllers, FullBendRaisesByTheUpRangeAndLowersByTheDownRange)
{
    struct Case { int data1, data2, up, down; double expectedSemitones; };
    // Expected values follow bend x range: byte pair 0/96 gives 96 x 128 / 16384 - 0.5 = 0.25, and
    // 0.25 x 2/12 = 1/24, which is one semitone where 0.5 is an octave.
    const Case cases[] = {
        { 127, 127, 2, 12, 2.0 * 16383.0 / 8192.0 - 2.0 }, // just under two semitones
        { 0, 0, 2, 12, -12.0 },
        { 0, 0, 2, 7, -7.0 },
        { 127, 127, 12, 2, 12.0 * 16383.0 / 8192.0 - 12.0 },
        { 0, 64, 24, 24, 0.0 },
        { 0, 96, 2, 12, 1.0 },                              // half of the upward range
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.data1 << "/" << c.data2 << " up " << c.up << " down " << c.down);
        const float bend = Nyx::PitchBend (c.data1, c.data2);
        // BendRange turns semitones into twelfths (7 gives 7/12), and BendOffset takes the up
        // range for a positive bend and the down range for a negative one.
        const double offset = Nyx::BendOffset (bend, Nyx::BendRange (c.up), Nyx::BendRange (c.down));
        // (1 + x/256)^256 stands in for exp: flat by about 0.016 semitone at an octave.
        EXPECT_NEAR (semitones (pitchRatio (offset)), c.expectedSemitones, 0.02);
    }

    const float top = Nyx::PitchBend (127, 127);
    // A down range of 0 does not affect an upward bend; the top bend stays just below two
    // semitones.
    const double twoSemitones = semitones (pitchRatio (Nyx::BendOffset (top, Nyx::BendRange (2), 0.0f)));
    EXPECT_LT (twoSemitones, 2.0);
    EXPECT_GT (twoSemitones, 1.99);
}

TEST (SamplerControllers, PitchSumIsClampedToTwoOctavesEitherWay)
{
    // A sum of +1 or -1 is two octaves; the 0.07 tolerance covers the approximation's flatness at
    // that size.
    const double up = pitchRatio (0.0, 1.0f), down = pitchRatio (0.0, -1.0f);
    EXPECT_NEAR (semitones (up), 24.0, 0.07);
    EXPECT_NEAR (semitones (down), -24.0, 0.07);

    struct Case { double bendOffset; float pitchMod, envAmount, envOut; double expected; };
    // The sum is bend + pitchMod + envAmount x envOut: the third row gives 0.2 + 0.2 + 2 x 0.5 =
    // 1.4 and the last -4, both beyond the clamp.
    const Case cases[] = {
        { 0.0, 3.0f, 0.0f, 0.0f, up },   { 0.5, 0.75f, 0.0f, 0.0f, up },  { 0.2, 0.2f, 2.0f, 0.5f, up },
        { 0.0, -5.0f, 0.0f, 0.0f, down }, { -0.5, -0.6f, 0.0f, 0.0f, down }, { 0.0, 0.0f, -4.0f, 1.0f, down },
    };
    // Exact equality: any sum past the clamp must give the same ratio, bit for bit, as a sum of
    // exactly +1 or -1.
    for (const auto& c : cases)
        EXPECT_EQ (pitchRatio (c.bendOffset, c.pitchMod, c.envAmount, c.envOut), c.expected) << c.bendOffset << " " << c.pitchMod;

    // Inside the range the sum is used as it is: 0.5 is one octave.
    EXPECT_NEAR (pitchRatio (0.25, 0.125f, 0.5f, 0.25f), 2.0, 0.005);
    // The glide factor and the base increment multiply the result.
    EXPECT_DOUBLE_EQ (Nyx::ModulatedIncrement (0.75, 0.5f, 0.0, 3.0f, 0.0f, 0.0f), 0.75 * 0.5 * up);
}

TEST (SamplerControllers, ControllerSourcesScaleByTheirHeaderAmounts)
{
    // The source is value / 127 x amount: 64 / 127 x 2 = 128/127; value 0 gives 0 whatever the
    // amount.
    EXPECT_FLOAT_EQ (Nyx::ControllerSource (127, 1.0f), 1.0f);
    EXPECT_FLOAT_EQ (Nyx::ControllerSource (127, 0.3f), 0.3f);
    EXPECT_FLOAT_EQ (Nyx::ControllerSource (64, 2.0f), 128.0f / 127.0f);
    EXPECT_EQ (Nyx::ControllerSource (0, 5.0f), 0.0f);
}

TEST (SamplerControllers, PressureSmoothingKeepsItsPairAndSettlesAtThePressure)
{
    const auto def = Nyx::PressureSmoothingFor (0.5f);
    // The complement is 1 - c computed in single precision, so it is compared with a tolerance and
    // not by its decimal digits.
    EXPECT_FLOAT_EQ (def.coefficient, 0.98937543f);
    EXPECT_NEAR (def.complement, 0.01062457f, 1e-7f); // 1 - c in single precision
    for (float amount : { 0.0f, 0.5f, 1.0f, 1.35f, 2.0f })
    {
        const auto s = Nyx::PressureSmoothingFor (amount);
        EXPECT_EQ (s.complement, 1.0f - s.coefficient) << amount;
    }
    EXPECT_EQ (Nyx::PressureSmoothingFor (1.35f).coefficient, 1.0f); // frozen: the source never moves

    // Amount 0.5: a pole at 0.85 Hz on the 500 Hz ticks; a second gets within 1 % of a step.
    float smoothed = 0.0f;
    // From 0 towards 1, each step moves by complement times the gap: 0.98937543 to the 500th power
    // is about 0.005, leaving the value just under 1.
    for (int tick = 0; tick < 500; ++tick)
        smoothed = Nyx::SmoothPressure (smoothed, 1.0f, def);
    EXPECT_GT (smoothed, 0.99f);
    EXPECT_LT (smoothed, 1.0f);
}

TEST (SamplerControllers, CoefficientLaws)
{
    // A portamento time of 0 gives coefficient 0, which GlideStep treats as no glide.
    EXPECT_EQ (Nyx::PortamentoCoefficient (0.0f), 0.0f);
    EXPECT_FLOAT_EQ (Nyx::PortamentoCoefficient (0.2f), std::exp (-4.6051702f / 100.0f));
    EXPECT_FLOAT_EQ (Nyx::ResonanceInputGain (0.5f), 0.000625f);
    EXPECT_FLOAT_EQ (Nyx::BendRange (7), 7.0f / 12.0f);

    struct Case { float in; int32_t out; };
    // Truncation is towards zero and saturates at the int32 limits; NaN gives 0.
    const Case truncations[] = { { 2.7f, 2 }, { -3.9f, -3 }, { 0.0f, 0 }, { 3e9f, 2147483647 }, { -3e9f, INT32_MIN }, { NAN, 0 } };
    for (const auto& c : truncations)
        EXPECT_EQ (Nyx::TruncateToInt (c.in), c.out) << c.in;

    // Of modes 0 to 4, only 2 and 3 count as monophonic.
    for (int32_t mode = 0; mode < 5; ++mode)
        EXPECT_EQ (Nyx::IsMonophonicMode (mode), mode == 2 || mode == 3) << mode;
}

TEST (SamplerControllers, GlideMovesTheNoteNumberAndNoteZeroGivesFactorOne)
{
    // No portamento: the factor is the ratio of monoNote to itself.
    float state = 0.0f;
    // With coefficient 0 the glide state is left unchanged and the factor is 1.
    EXPECT_FLOAT_EQ (Nyx::GlideStep (state, 0.0f, 60), 1.0f);
    EXPECT_EQ (state, 0.0f);

    // From a rebuild (glide state 0) the first note glides up; 0.1 s takes it within 1 %.
    const float c = Nyx::PortamentoCoefficient (0.1f);
    float previous = 0.0f, g = 0.0f;
    // Each tick the state moves closer to 60, so the factor, state / note, rises strictly from
    // tick to tick.
    for (int tick = 0; tick < 50; ++tick)
    {
        g = Nyx::GlideStep (state, c, 60);
        ASSERT_GT (g, previous);
        previous = g;
    }
    EXPECT_NEAR (state, 60.0f * 0.99f, 0.02f);
    EXPECT_FLOAT_EQ (g, state / 60.0f);

    // Note 0 would divide by zero; its factor is 1, and the state still moves towards it.
    for (float coefficient : { 0.0f, c })
    {
        // With note 0 the factor is fixed at 1 instead of dividing by zero; the state either stays
        // at 30 or moves down towards 0.
        float s = 30.0f;
        const float factor = Nyx::GlideStep (s, coefficient, 0);
        EXPECT_EQ (factor, 1.0f);
        EXPECT_TRUE (std::isfinite (factor));
        EXPECT_LE (s, 30.0f);
    }

    // Before any monophonic note (monoNote -1) the factor stays finite.
    float s = 0.0f;
    // Note -1 does not divide by zero, but the factor is only required to be finite.
    EXPECT_TRUE (std::isfinite (Nyx::GlideStep (s, c, -1)));
}

TEST_F (TickFixture, WithNoRoutingTheMatrixAddsNothing)
{
    state.modWheel = 1.0f;
    state.expression = 0.7f;
    state.pressure = 0.5f;
    header.lfo1Rate = 5.0f;
    header.lfo1Depth = 1.0f;
    for (int tick = 0; tick < 10; ++tick)
    {
        // LFO 1 runs at depth 1, but with no source routed, none of the frame's sums change.
        const auto frame = Nyx::ModulationTick (state, lfo1, lfo2, header, globals, 60);
        EXPECT_EQ (frame.pitchMod, 0.0f);
        EXPECT_EQ (frame.ampModSum, 0.0f);
        EXPECT_EQ (frame.filterMod, 0.0f);
        EXPECT_EQ (frame.glideFactor, 1.0f); // voice mode 0 is polyphonic
    }
}

TEST_F (TickFixture, RoutingSumsTheNamedSources)
{
    state.modWheel = 0.25f;
    state.expression = 0.5f;
    state.pressure = 1.0f;
    header.pitchSourceA = Nyx::modWheelSource;
    header.pitchSourceB = Nyx::expressionSource;
    header.ampSourceA = Nyx::pressureSource;
    header.ampSourceB = 6;            // beyond the sources: reads 0
    header.filterSourceA = -1;        // likewise
    header.filterSourceB = Nyx::lfo1Source;
    header.lfo1Wave = CLfoGen::square;
    lfo1.SetWaveform (CLfoGen::square);
    header.lfo1Rate = 1.0f;
    header.lfo1Depth = 0.5f;
    header.lfo1DepthSource = Nyx::modWheelSource;

    // pitchMod = mod wheel 0.25 + expression 0.5; pressure smoothed from 0 towards 1 takes exactly
    // one complement step.
    auto frame = Nyx::ModulationTick (state, lfo1, lfo2, header, globals, 0);
    EXPECT_FLOAT_EQ (frame.pitchMod, 0.75f);
    EXPECT_FLOAT_EQ (state.pressureSmoothed, globals.pressureSmoothing.complement);
    EXPECT_FLOAT_EQ (frame.ampModSum, state.pressureSmoothed);
    EXPECT_EQ (frame.filterMod, 0.0f);                // the LFO's output of the previous tick
    EXPECT_FLOAT_EQ (state.lfo1Out, (0.5f + 0.25f) * 0.5f); // (depth + depth source) x square's +0.5

    frame = Nyx::ModulationTick (state, lfo1, lfo2, header, globals, 0);
    // The second tick reads the LFO output stored by the first: 0.375.
    EXPECT_FLOAT_EQ (frame.filterMod, 0.375f);
}

TEST_F (TickFixture, RateSourceSetsTheLfoIncrementEachTick)
{
    header.lfo1Rate = 2.0f;
    header.lfo1RateSource = Nyx::modWheelSource;
    header.lfo2Rate = 3.0f;
    state.modWheel = 1.0f;
    Nyx::ModulationTick (state, lfo1, lfo2, header, globals, 0);
    // With the mod wheel at 1, the rate 2 is multiplied by 1 x 2 + 1 = 3; lfo2's expected
    // increment has no such factor.
    EXPECT_EQ (lfo1.phaseIncrement, static_cast<int32_t> ((1.0f * 2.0f + 1.0f) * 2.0f * 256.0f * (1.0f / 500.0f) * 16777216.0f));
    EXPECT_EQ (lfo2.phaseIncrement, static_cast<int32_t> (3.0f * 256.0f * (1.0f / 500.0f) * 16777216.0f));
    // The phase has advanced once, by one increment, from 0.
    EXPECT_EQ (lfo1.phase, static_cast<uint32_t> (lfo1.phaseIncrement));
}

TEST_F (TickFixture, MonophonicModesGlideAndNoteZeroStaysFinite)
{
    header.voiceMode = 3;
    globals.portamentoCoefficient = Nyx::PortamentoCoefficient (0.05f);
    // Mode 3 glides from a glide state of 0, so the first factor lies strictly between 0 and 1.
    const auto first = Nyx::ModulationTick (state, lfo1, lfo2, header, globals, 48);
    EXPECT_GT (first.glideFactor, 0.0f);
    EXPECT_LT (first.glideFactor, 1.0f);
    // Note 0 gives factor 1 in the matrix as it does in GlideStep.
    EXPECT_EQ (Nyx::ModulationTick (state, lfo1, lfo2, header, globals, 0).glideFactor, 1.0f);
}

TEST (SamplerVoiceLaws, CutoffAmplitudeAndLevel)
{
    Nyx::KeyZoneStruct zone {};
    zone.cutoff = 0.5f;
    zone.filterEnvAmount = 0.25f;
    // 0.5 x 0.8 x (1.0 x 0.25 - 0.25 + 1 + 0.2)
    EXPECT_FLOAT_EQ (Nyx::ModulatedCutoff (zone, 0.8f, 1.0f, 0.2f), 0.48f);
    // With the envelope closed only 1 - amount of the cutoff remains.
    EXPECT_FLOAT_EQ (Nyx::ModulatedCutoff (zone, 1.0f, 0.0f, 0.0f), 0.375f);
    // The cutoff is clamped to the range 0 to 1 at both ends.
    EXPECT_EQ (Nyx::ModulatedCutoff (zone, 1.0f, 1.0f, 5.0f), 1.0f);
    EXPECT_EQ (Nyx::ModulatedCutoff (zone, 1.0f, 1.0f, -5.0f), 0.0f);

    // 0.5 x 0.8 x (1 + 0.5) = 0.6; the next two, 1.2 and -0.8, are clamped to 1 and 0.
    EXPECT_FLOAT_EQ (Nyx::AmplitudeModulation (0.5f, 0.8f, 0.5f), 0.6f);
    EXPECT_EQ (Nyx::AmplitudeModulation (0.8f, 1.0f, 0.5f), 1.0f);
    EXPECT_EQ (Nyx::AmplitudeModulation (0.8f, 1.0f, -2.0f), 0.0f);

    const float c = 0.96382904f;
    EXPECT_FLOAT_EQ (Nyx::FollowLevel (1.0f, -0.5f, c), 0.5f + 0.5f * c);
    float level = 0.0f;
    for (int tick = 0; tick < 125; ++tick) // a quarter second of ticks reaches 99 %
        level = Nyx::FollowLevel (level, 0.8f, c);
    // 0.96382904 to the 125th power is about 0.01, so 99 % of the gap is covered.
    EXPECT_NEAR (level, 0.8f * 0.99f, 0.001f);
}

// The voice keeps its last tick's results while their inputs stay the same: a change of any
// one input between two ticks must give what a voice that never kept anything computes.
TEST (SamplerVoiceLaws, ControlStepFollowsAChangeOfAnyInput)
{
    // v.zone points into Inputs, so each Inputs must outlive every ControlStep of its voice.
    struct Inputs
    {
        Nyx::KeyZoneStruct zone {};
        Nyx::ControlFrame frame;
    };
    using Change = std::function<void (Nyx_Voice&, Inputs&)>;
    struct Case { const char* input; Change change; };
    const Case cases[] = {
        { "base increment", [] (Nyx_Voice& v, Inputs&) { v.baseIncrement = 1.5; } },
        { "bend offset", [] (Nyx_Voice& v, Inputs&) { v.bendOffset = -0.125; } },
        { "glide factor", [] (Nyx_Voice&, Inputs& i) { i.frame.glideFactor = 0.75f; } },
        { "pitch modulation", [] (Nyx_Voice&, Inputs& i) { i.frame.pitchMod = 0.25f; } },
        { "pitch envelope amount", [] (Nyx_Voice&, Inputs& i) { i.zone.pitchEnvAmount = -0.5f; } },
        { "filter envelope output", [] (Nyx_Voice& v, Inputs&) { v.filterEnvOut = 0.125f; } },
        { "zone cutoff", [] (Nyx_Voice&, Inputs& i) { i.zone.cutoff = 0.25f; } },
        { "key tracking", [] (Nyx_Voice& v, Inputs&) { v.filterKeyTrackFactor = 0.5f; } },
        { "filter envelope amount", [] (Nyx_Voice&, Inputs& i) { i.zone.filterEnvAmount = 0.75f; } },
        { "filter modulation", [] (Nyx_Voice&, Inputs& i) { i.frame.filterMod = -0.25f; } },
        { "filter frequency scale", [] (Nyx_Voice& v, Inputs&) { v.filter.freqScale *= 0.5f; } },
        { "filter quarter rate", [] (Nyx_Voice& v, Inputs&) { v.filter.quarterRate *= 0.5f; } },
        { "zone level", [] (Nyx_Voice&, Inputs& i) { i.zone.level = 0.25f; } },
        { "sample gain", [] (Nyx_Voice& v, Inputs&) { v.sampleGain = 0.5f; } },
        { "amplitude modulation", [] (Nyx_Voice&, Inputs& i) { i.frame.ampModSum = -0.5f; } },
    };

    // Every input is non-zero here, so scaling or replacing any one of them changes at least one
    // result.
    const auto setUp = [] (Nyx_Voice& v, Inputs& i)
    {
        i.zone.cutoff = 0.5f;
        i.zone.filterEnvAmount = 0.25f;
        i.zone.pitchEnvAmount = 0.25f;
        i.zone.level = 0.5f;
        v.zone = &i.zone;
        v.baseIncrement = 0.75;
        v.filterEnvOut = 0.5f;
        v.filterKeyTrackFactor = 0.8f;
        v.sampleGain = 0.9f;
    };
    // Results are compared as raw bits, so a kept value that differs from a fresh one by a single
    // ulp still fails.
    const auto bits = [] (const Nyx_Voice& v)
    {
        uint64_t increment;
        std::memcpy (&increment, &v.increment, sizeof increment);
        uint32_t cutoff, amp;
        std::memcpy (&cutoff, &v.filter.cutoff, sizeof cutoff);
        std::memcpy (&amp, &v.ampMod, sizeof amp);
        return std::make_tuple (increment, cutoff, amp);
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.input);
        Nyx_Voice kept (44100.0f, nullptr), fresh (44100.0f, nullptr);
        Inputs keptInputs, freshInputs;
        setUp (kept, keptInputs);
        setUp (fresh, freshInputs);

        // Two steps with unchanged inputs leave kept holding its previous results before the
        // change.
        kept.ControlStep (keptInputs.frame);
        kept.ControlStep (keptInputs.frame);
        const auto before = bits (kept);

        c.change (kept, keptInputs);
        c.change (fresh, freshInputs);
        kept.ControlStep (keptInputs.frame);
        fresh.ControlStep (freshInputs.frame);

        // This guards against a case whose change has no effect, which would let stale kept
        // results pass the equality below.
        EXPECT_NE (bits (kept), before) << "the change must matter";
        EXPECT_EQ (bits (kept), bits (fresh));
    }
}
