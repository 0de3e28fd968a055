#include "DrumBlockRenderer.h"

#include "DrumModule.h"
#include "PercussionModule.h"

#include <algorithm>
#include <cmath>
#include <limits>

#if defined(__SSE2__) || defined(_M_X64)

#include <emmintrin.h>

namespace
{
    // Every lane operation below is the scalar code's operation, in its order. Where the
    // scalar code branches, the lanes select; min/max keep the scalar operand order so a NaN
    // resolves the same way (std::max (a, b) returns a unless a < b; maxps returns its second
    // operand unless the first is greater).
    inline __m128 Splat (float v) noexcept { return _mm_set1_ps (v); }

    inline __m128 Load8 (const float (&values)[8], int group) noexcept { return _mm_load_ps (values + 4 * group); }

    // CTriangleOsc::TriangleAt: |p - 0.5| * 4 - 1.
    inline __m128 Triangle (__m128 p) noexcept
    {
        const __m128 absMask = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));
        return _mm_sub_ps (_mm_mul_ps (_mm_and_ps (_mm_sub_ps (p, Splat (0.5f)), absMask), Splat (4.0f)), Splat (1.0f));
    }

    // CTriangleOsc::Step's wrap: if (phase > 1) phase -= 1. Subtracting +0 leaves any value as it is.
    inline __m128 Wrap (__m128 phase) noexcept
    {
        const __m128 one = Splat (1.0f);
        return _mm_sub_ps (phase, _mm_and_ps (_mm_cmplt_ps (one, phase), one));
    }

    // Four lanes of drum voice: oscillator, filter and the constants they read.
    struct LaneGroup
    {
        __m128 phase, increment;
        __m128 stage1, stage2, stage3, stage4;

        __m128 bend, pitch, invRate, tone, noise, click, volume;
        __m128 cutoff, feedback1, feedback2;
        __m128 idleIncrement, idleGain;  // with every envelope of the group idle
        bool plainFilterSettings;        // see PlainFilterSettings
        bool idleOscillatorsInRange;
    };

    // The pitch law of DrumModule::ProcessSample: max (0.1, (eA * bend - bend + 1) * pitch) / rate.
    inline __m128 Increment (const LaneGroup& g, __m128 eA) noexcept
    {
        const __m128 f = _mm_mul_ps (_mm_add_ps (_mm_sub_ps (_mm_mul_ps (eA, g.bend), g.bend), Splat (1.0f)), g.pitch);
        return _mm_mul_ps (_mm_max_ps (f, Splat (0.1f)), g.invRate);
    }

    // The generator's top 31 bits, from the high words of two stored 64-bit states each half.
    inline __m128 NoiseFromStates (__m128 lowPair, __m128 highPair) noexcept
    {
        const __m128i top = _mm_castps_si128 (_mm_shuffle_ps (lowPair, highPair, _MM_SHUFFLE (3, 1, 3, 1)));
        const __m128 value = _mm_cvtepi32_ps (_mm_srli_epi32 (top, 1));
        return _mm_sub_ps (_mm_mul_ps (value, Splat (4.656612873077392578125e-10f)), Splat (0.5f));
    }

    // How a lane group runs through a pass. Live: envelopes from the scratch. LiveNoClick: the
    // same with every click envelope idle, so the click term's envelope is 0. Idle: every
    // envelope of the group idle, so pitch and gain are constants. Silent: idle with a gain of
    // zero in every lane, so the output is a signed zero and only the clipper's sign matters.
    enum class Mode { Live, LiveNoClick, Idle, Silent };

    // The filter input of one sample of a lane group: oscillator, noise and click. With the
    // percussion in lane 0, that lane's input is the carrier output; its oscillator lane runs
    // idle.
    template <Mode mode, bool plain, bool percussionInLane0>
    [[gnu::always_inline]] inline __m128 GroupInput (LaneGroup& g, __m128 n, const float* ampRow, const float* clickRow,
                                                    const float* carrier) noexcept
    {
        __m128 eC;

        if (mode == Mode::Live || mode == Mode::LiveNoClick)
        {
            // The scratch holds the values the envelopes square.
            const __m128 vA = _mm_load_ps (ampRow);
            const __m128 eA = _mm_mul_ps (vA, vA);
            if (mode == Mode::Live)
            {
                const __m128 vC = _mm_load_ps (clickRow);
                eC = _mm_mul_ps (vC, vC);
            }
            else
            {
                eC = _mm_setzero_ps();
            }
            g.increment = Increment (g, eA);
        }
        else
        {
            eC = _mm_setzero_ps();
            g.increment = g.idleIncrement;
        }

        g.phase = Wrap (_mm_add_ps (g.phase, g.increment));
        const __m128 t = Triangle (g.phase);

        // With the click envelopes idle the click term is a signed zero; under the plain settings
        // the filter cannot tell the input with it from the input without it (PlainFilterSettings).
        const __m128 sum = _mm_add_ps (_mm_mul_ps (t, g.tone), _mm_mul_ps (n, g.noise));
        const __m128 x = mode != Mode::Live && plain ? sum : _mm_add_ps (sum, _mm_mul_ps (_mm_mul_ps (eC, n), g.click));

        return percussionInLane0 ? _mm_move_ss (x, _mm_load_ss (carrier)) : x;
    }

    // The output of one sample of a lane group from its filter input: filter, clipper and gain.
    // With the percussion in lane 0, that lane's gain is the percussion gain.
    template <Mode mode, bool plain, bool percussionInLane0>
    [[gnu::always_inline]] inline __m128 GroupOutput (LaneGroup& g, __m128 x, const float* ampRow, const float* percussionGain) noexcept
    {
        __m128 gain;

        if (mode == Mode::Live || mode == Mode::LiveNoClick)
        {
            const __m128 vA = _mm_load_ps (ampRow);
            gain = _mm_mul_ps (_mm_mul_ps (vA, vA), g.volume);
        }
        else
        {
            gain = g.idleGain;
        }

        if (percussionInLane0 && mode != Mode::Silent)
            gain = _mm_move_ss (gain, _mm_load_ss (percussionGain));

        // CLowPass4::Process. The plain form leaves out the feedback terms, which are zero; see
        // PlainFilterSettings for when that is bit-exact.
        const __m128 c = g.cutoff;
        if (plain)
        {
            g.stage1 = _mm_add_ps (g.stage1, _mm_mul_ps (c, _mm_sub_ps (x, g.stage1)));
            g.stage2 = _mm_add_ps (g.stage2, _mm_mul_ps (c, _mm_sub_ps (g.stage1, g.stage2)));
            g.stage3 = _mm_add_ps (g.stage3, _mm_mul_ps (c, _mm_sub_ps (g.stage2, g.stage3)));
        }
        else
        {
            g.stage1 = _mm_add_ps (g.stage1, _mm_mul_ps (c, _mm_add_ps (_mm_mul_ps (_mm_sub_ps (g.stage1, g.stage2), g.feedback1),
                                                                        _mm_sub_ps (x, g.stage1))));
            g.stage2 = _mm_add_ps (g.stage2, _mm_mul_ps (c, _mm_sub_ps (g.stage1, g.stage2)));
            g.stage3 = _mm_add_ps (g.stage3, _mm_mul_ps (c, _mm_add_ps (_mm_mul_ps (_mm_sub_ps (g.stage3, g.stage4), g.feedback2),
                                                                        _mm_sub_ps (g.stage2, g.stage3))));
        }
        g.stage4 = _mm_add_ps (g.stage4, _mm_mul_ps (c, _mm_sub_ps (g.stage3, g.stage4)));

        // DrumModule::SoftClip: k = min (1, max (-1, s * 0.55)), y = 1.5k - 0.5k^3.
        if (mode == Mode::Silent)
        {
            // y * (+-0) is a zero whose sign is y's sign times the gain's (y is always finite).
            // y is negative exactly when k is below zero, i.e. when s * 0.55 is below zero or
            // NaN (which clamps to -1); k = -0 gives y = +0. s * 0.55 is below zero exactly
            // when s is (no negative s rounds to -0 times 0.55, the smallest being -2^-149,
            // which gives -2^-149), and NaN exactly when s is.
            const __m128 signMask = _mm_castsi128_ps (_mm_set1_epi32 (static_cast<int> (0x80000000u)));
            const __m128 notNegative = _mm_cmpge_ps (g.stage4, _mm_setzero_ps());
            return _mm_xor_ps (_mm_andnot_ps (notNegative, signMask), gain);
        }

        const __m128 scaled = _mm_mul_ps (g.stage4, Splat (0.55f));

        const __m128 k = _mm_min_ps (_mm_max_ps (scaled, Splat (-1.0f)), Splat (1.0f));
        const __m128 y = _mm_sub_ps (_mm_mul_ps (Splat (1.5f), k), _mm_mul_ps (Splat (0.5f), _mm_mul_ps (_mm_mul_ps (k, k), k)));

        return _mm_mul_ps (y, gain);
    }

    using Rings = DrumBlockRenderer::Rings;
    using ChainState = DrumBlockRenderer::ChainState;
    constexpr int ringMask = DrumBlockRenderer::ringSize - 1;

    // Where the chains put the four samples of a group from `position`, a multiple of four
    // (so a group never wraps the ring).
    struct ChainRows
    {
        uint64_t (*noiseStates)[6];
        const float* carrierIncrement;
        float* carrierPhases;  // sub-step k of the group's sample j at [8 * k + j]
    };

    inline ChainRows ChainRowsAt (Rings& r, int position) noexcept
    {
        const int at = position & ringMask;
        return { r.noiseStates + at, r.carrierIncrement + at, &r.carrierPhases[0][position & 4] };
    }

    // The serial chains for sample j of a group: the five noise draws, and the carrier's eight
    // sub-steps the way COversampledOsc::Step takes them. The step is at least 0.1 Hz over a
    // positive finite rate, so the phase only grows: when the eighth sub-step is still at
    // most 1, no sub-step wrapped and the plain sums are exactly the phases. Otherwise the
    // sample is taken again with the wraps.
    [[gnu::always_inline]] inline void ChainSample (ChainState& c, const ChainRows& rows, int j) noexcept
    {
        uint64_t* row = rows.noiseStates[j];
        row[DrumBlockRenderer::drumLane[0]] = c.noise.advance();
        row[DrumBlockRenderer::drumLane[1]] = c.noise.advance();
        row[DrumBlockRenderer::drumLane[2]] = c.noise.advance();
        row[DrumBlockRenderer::drumLane[3]] = c.noise.advance();
        row[DrumBlockRenderer::drumLane[4]] = c.noise.advance();

        const float increment = rows.carrierIncrement[j];
        float* phases = rows.carrierPhases + j;
        float q = c.carrierPhase;
        // Unrolled: the loop's own counting and branching otherwise cost as much as the sums.
#pragma GCC unroll 8
        for (int k = 0; k < COversampledOsc::oversampling; ++k)
        {
            q += increment;
            phases[8 * k] = q;
        }

        if (__builtin_expect (q <= c.noWrapLimit, 1))
        {
            c.carrierPhase = q;
            return;
        }

        float phase = c.carrierPhase;
        for (int k = 0; k < COversampledOsc::oversampling; ++k)
        {
            phase += increment;
            if (phase > 1.0f)
                phase -= 1.0f;
            phases[8 * k] = phase;
        }
        c.carrierPhase = phase;
    }

    // The averaged carrier output of the four samples from `position` (a multiple of four).
    inline void CarrierOutputs (Rings& r, int position, __m128 outputScale) noexcept
    {
        const int slot = position & 7;
        // The sum starts at the first triangle rather than at 0 + it: a triangle is never -0
        // (|p - 0.5| * 4 - 1 rounds an exact 0 to +0), and 0 + x gives x's bits for any
        // other x, a NaN's included.
        __m128 sum = Triangle (_mm_load_ps (r.carrierPhases[0] + slot));
#pragma GCC unroll 7
        for (int k = 1; k < COversampledOsc::oversampling; ++k)
            sum = _mm_add_ps (sum, Triangle (_mm_load_ps (r.carrierPhases[k] + slot)));
        _mm_store_ps (r.carrierOut + (position & ringMask), _mm_mul_ps (sum, outputScale));
    }

    // Closes a group of four chained samples from `position`. The outputs are summed one group
    // late: by then the scalar phase stores have reached memory and the vector loads read them
    // without waiting for the stores to retire.
    [[gnu::always_inline]] inline void FinishChainGroup (Rings& r, ChainState& c, int position, __m128 outputScale) noexcept
    {
        if (c.pendingOutput >= 0)
            CarrierOutputs (r, c.pendingOutput, outputScale);
        c.pendingOutput = position;
    }

    struct LaneInputs
    {
        Rings* rings;
        int ringStart;  // ring position of the pass's first sample
        const float (*ampOut)[8];
        const float (*clickOut)[8];
        float (*voiceOut)[8];
        float (*pairOut)[2];
        int chainStart, chainCount;  // chain positions to take along, a multiple of four of them
        __m128 outputScale;
    };

    // The pass's rows the lanes read and write, from the pass's first sample.
    struct LaneRows
    {
        const uint64_t (*noiseStates)[6];
        const float* carrierOut;
        const float* percussionGain;
        const float (*ampOut)[8];
        const float (*clickOut)[8];
        float (*voiceOut)[8];
        float (*pairOut)[2];
    };

    inline LaneRows LaneRowsOf (const LaneInputs& in) noexcept
    {
        const Rings& r = *in.rings;
        return { r.noiseStates + in.ringStart, r.carrierOut + in.ringStart, r.percussionGain + in.ringStart,
                 in.ampOut, in.clickOut, in.voiceOut, in.pairOut };
    }

    // The filter inputs of sample i of the pass, into its voice output row.
    template <Mode modeA, Mode modeB, bool plain>
    [[gnu::always_inline]] inline void InputsSample (LaneGroup& a, LaneGroup& b, const LaneRows& rows, int i) noexcept
    {
        const auto* states = reinterpret_cast<const __m128i*> (rows.noiseStates[i]);
        const __m128 statesB = _mm_castsi128_ps (_mm_load_si128 (states + 2));
        const __m128 nA = NoiseFromStates (_mm_castsi128_ps (_mm_load_si128 (states)),
                                           _mm_castsi128_ps (_mm_load_si128 (states + 1)));
        const __m128 nB = NoiseFromStates (statesB, statesB);

        _mm_store_ps (rows.voiceOut[i], GroupInput<modeA, plain, false> (a, nA, rows.ampOut[i], rows.clickOut[i], nullptr));
        _mm_store_ps (rows.voiceOut[i] + 4, GroupInput<modeB, plain, true> (b, nB, rows.ampOut[i] + 4, rows.clickOut[i] + 4,
                                                                           rows.carrierOut + i));
    }

    // The filter inputs of a pass, with the serial chains of later samples interleaved sample
    // by sample: the two are independent, so the core runs the carrier's dependent chain
    // alongside the oscillators instead of after them. The filters follow in a loop of their
    // own (RunFilters): together the two would need more registers than there are. Out of
    // line, one function per combination, so each loop gets the registers to itself.
    template <Mode modeA, Mode modeB, bool plain>
    [[gnu::noinline]] void RunInputs (LaneGroup& groupA, LaneGroup& groupB, ChainState& chain, const LaneInputs& in, int count) noexcept
    {
        // Local copies, so the compiler may keep the recurrences and pointers in registers.
        LaneGroup a = groupA, b = groupB;
        ChainState c = chain;
        const LaneRows rows = LaneRowsOf (in);
        Rings& r = *in.rings;
        const int chainStart = in.chainStart, chainCount = in.chainCount;
        const __m128 outputScale = in.outputScale;

        int i = 0;
        for (; i < chainCount; i += 4)
        {
            const int position = chainStart + i;
            const ChainRows chainRows = ChainRowsAt (r, position);
            ChainSample (c, chainRows, 0);
            InputsSample<modeA, modeB, plain> (a, b, rows, i);
            ChainSample (c, chainRows, 1);
            InputsSample<modeA, modeB, plain> (a, b, rows, i + 1);
            ChainSample (c, chainRows, 2);
            InputsSample<modeA, modeB, plain> (a, b, rows, i + 2);
            ChainSample (c, chainRows, 3);
            InputsSample<modeA, modeB, plain> (a, b, rows, i + 3);
            FinishChainGroup (r, c, position, outputScale);
        }

        for (; i < count; ++i)
            InputsSample<modeA, modeB, plain> (a, b, rows, i);

        // Only what the loop changes goes back: a whole-struct copy costs more than the fields.
        groupA.phase = a.phase; groupA.increment = a.increment;
        groupB.phase = b.phase; groupB.increment = b.increment;
        chain = c;
    }

    // The filters, clippers and gains of a pass, from the inputs in the voice output rows.
    template <Mode modeA, Mode modeB, bool plain>
    [[gnu::noinline]] void RunFilters (LaneGroup& groupA, LaneGroup& groupB, const LaneInputs& in, int count) noexcept
    {
        LaneGroup a = groupA, b = groupB;
        const LaneRows rows = LaneRowsOf (in);

#pragma GCC unroll 2
        for (int i = 0; i < count; ++i)
        {
            const __m128 xA = _mm_load_ps (rows.voiceOut[i]), xB = _mm_load_ps (rows.voiceOut[i] + 4);
            _mm_store_ps (rows.voiceOut[i], GroupOutput<modeA, plain, false> (a, xA, rows.ampOut[i], nullptr));
            _mm_storel_pi (reinterpret_cast<__m64*> (rows.pairOut[i]),
                           GroupOutput<modeB, plain, true> (b, xB, rows.ampOut[i] + 4, rows.percussionGain + i));
        }

        groupA.stage1 = a.stage1; groupA.stage2 = a.stage2; groupA.stage3 = a.stage3; groupA.stage4 = a.stage4;
        groupB.stage1 = b.stage1; groupB.stage2 = b.stage2; groupB.stage3 = b.stage3; groupB.stage4 = b.stage4;
    }

    template <Mode modeA, Mode modeB, bool plain>
    void Run (LaneGroup& a, LaneGroup& b, ChainState& chain, const LaneInputs& in, int count, bool inputs) noexcept
    {
        if (inputs)
            RunInputs<modeA, modeB, plain> (a, b, chain, in, count);
        else
            RunFilters<modeA, modeB, plain> (a, b, in, count);
    }

    template <bool plain, Mode modeA>
    void RunLanes (Mode modeB, LaneGroup& a, LaneGroup& b, ChainState& chain, const LaneInputs& in, int count, bool inputs) noexcept
    {
        switch (modeB)
        {
            case Mode::Live:        Run<modeA, Mode::Live, plain> (a, b, chain, in, count, inputs); break;
            case Mode::LiveNoClick: Run<modeA, Mode::LiveNoClick, plain> (a, b, chain, in, count, inputs); break;
            case Mode::Idle:        Run<modeA, Mode::Idle, plain> (a, b, chain, in, count, inputs); break;
            case Mode::Silent:      Run<modeA, Mode::Silent, plain> (a, b, chain, in, count, inputs); break;
        }
    }

    // Runs the inputs (with the chains) or the filters of a pass, by the groups' modes.
    template <bool plain>
    void RunLanes (Mode modeA, Mode modeB, LaneGroup& a, LaneGroup& b, ChainState& chain, const LaneInputs& in, int count,
                   bool inputs) noexcept
    {
        switch (modeA)
        {
            case Mode::Live:        RunLanes<plain, Mode::Live> (modeB, a, b, chain, in, count, inputs); break;
            case Mode::LiveNoClick: RunLanes<plain, Mode::LiveNoClick> (modeB, a, b, chain, in, count, inputs); break;
            case Mode::Idle:        RunLanes<plain, Mode::Idle> (modeB, a, b, chain, in, count, inputs); break;
            case Mode::Silent:      RunLanes<plain, Mode::Silent> (modeB, a, b, chain, in, count, inputs); break;
        }
    }

    bool AllLanes (__m128 mask) noexcept { return _mm_movemask_ps (mask) == 0xf; }

    bool InRange (__m128 v, float low, float high) noexcept
    {
        return AllLanes (_mm_and_ps (_mm_cmpge_ps (v, Splat (low)), _mm_cmple_ps (v, Splat (high))));
    }

    constexpr float plainBound = 1152921504606846976.0f;  // 2^60

    // The feedback terms are (stage1 - stage2) * feedback1 and (stage3 - stage4) * feedback2.
    // With both feedbacks zero and the differences finite, a term is a signed zero, and adding
    // it changes nothing: d + (+-0) is d for d != 0, and the only zero it can turn is d = -0
    // (x = -0 over stage1 = +0), where the stage then adds g * (+-0) to +0 and gets +0 either
    // way. The differences stay finite when the cutoff is in 0..1 (each stage then moves
    // between its old value and its input) and every input and state stays within about 2^61
    // for the whole pass. A voice's input is t * tone + n * noise + eC * n * click with
    // |n| <= 0.5, and |t| <= 1 while the oscillator phase starts in 0..1 and every step of
    // the pass is in 0..1.
    //
    // The same settings let an idle voice drop its click term, eC * n * click with eC = 0: a
    // signed zero (n and click are finite). Adding it can only turn a -0 input into +0, and the
    // input reaches the filter only as x - stage1, whose zero sign the first stage then loses:
    // for stage1 != 0 both give -stage1; for stage1 = +0 they give +-0, and +0 + g * (+-0) is
    // +0; for stage1 = -0 both give +0.
    bool PlainFilterSettings (const LaneGroup& g) noexcept
    {
        const __m128 zero = _mm_setzero_ps();
        return AllLanes (_mm_and_ps (_mm_cmpeq_ps (g.feedback1, zero), _mm_cmpeq_ps (g.feedback2, zero)))
            && InRange (g.cutoff, 0.0f, 1.0f)
            && InRange (g.tone, -plainBound, plainBound) && InRange (g.noise, -plainBound, plainBound)
            && InRange (g.click, -plainBound, plainBound);
    }

    // An idle group's step is its idle increment and its click term is zero.
    bool IdleOscillatorsInRange (const LaneGroup& g) noexcept { return InRange (g.idleIncrement, 0.0f, 1.0f); }

    // A sounding voice: bounds on its envelopes over the pass give bounds on its steps and on
    // its click term. An envelope whose steps go the right way stays within the larger of its
    // value and its peak plus one attack step; an idle one gives 0. Worked in double with a
    // margin so the rounding of the single-precision path cannot matter.
    bool LiveVoiceInRange (const DrumModule& m) noexcept
    {
        auto bound = [] (const CADenv& e) -> double
        {
            if (e.state == CADenv::Idle)
                return 0.0;
            if (! (e.attackStep >= 0.0f && e.decayStep >= 0.0f))
                return -1.0;
            return std::max (std::fabs (static_cast<double> (e.value)), std::fabs (static_cast<double> (e.peak)) + e.attackStep) * 1.001;
        };

        const double amp = bound (m.ampEnv), click = bound (m.clickEnv);
        if (! (amp >= 0.0 && click >= 0.0))
            return false;

        const double bend = std::fabs (static_cast<double> (m.bend));
        const double f = (amp * amp * bend + bend + 1.0) * std::fabs (static_cast<double> (m.pitch)) * 1.001;
        const double step = std::max (f, 0.1) * m.osc.invRate * 1.001;

        return m.osc.invRate >= 0.0f && step <= 0.5 && click * click * 0.5 * std::fabs (static_cast<double> (m.click)) <= 1e15;
    }

    bool PlainStateBounded (const LaneGroup& g) noexcept
    {
        return InRange (g.phase, 0.0f, 1.0f)
            && InRange (g.stage1, -plainBound, plainBound) && InRange (g.stage2, -plainBound, plainBound)
            && InRange (g.stage3, -plainBound, plainBound) && InRange (g.stage4, -plainBound, plainBound);
    }

    bool AllZero (__m128 v) noexcept
    {
        return _mm_movemask_ps (_mm_cmpneq_ps (v, _mm_setzero_ps())) == 0;
    }

    void LoadGroups (LaneGroup (&groups)[2], const DrumBlockModules& t) noexcept
    {
        alignas (16) float phase[8] = {}, increment[8] = {}, s1[8] = {}, s2[8] = {}, s3[8] = {}, s4[8] = {};
        alignas (16) float bend[8] = {}, pitch[8] = {}, invRate[8] = {}, tone[8] = {}, noise[8] = {}, click[8] = {};
        alignas (16) float volume[8] = {}, cutoff[8] = {}, feedback1[8] = {}, feedback2[8] = {};

        auto loadFilter = [&] (int lane, const CLowPass4& f)
        {
            s1[lane] = f.stage1; s2[lane] = f.stage2; s3[lane] = f.stage3; s4[lane] = f.stage4;
            cutoff[lane] = f.cutoff; feedback1[lane] = f.feedback1; feedback2[lane] = f.feedback2;
        };

        for (int d = 0; d < DrumBlockModules::numDrums; ++d)
        {
            const DrumModule& m = *t.drums[d];
            const int lane = DrumBlockRenderer::drumLane[d];
            phase[lane] = m.osc.phase; increment[lane] = m.osc.increment;
            bend[lane] = m.bend; pitch[lane] = m.pitch; invRate[lane] = m.osc.invRate;
            tone[lane] = m.tone; noise[lane] = m.noise; click[lane] = m.click; volume[lane] = m.volume;
            loadFilter (lane, m.filter);
        }

        loadFilter (DrumBlockRenderer::percussionLane, t.percussion->filter);

        for (int group = 0; group < 2; ++group)
        {
            LaneGroup& g = groups[group];
            g.phase = Load8 (phase, group); g.increment = Load8 (increment, group);
            g.stage1 = Load8 (s1, group); g.stage2 = Load8 (s2, group); g.stage3 = Load8 (s3, group); g.stage4 = Load8 (s4, group);
            g.bend = Load8 (bend, group); g.pitch = Load8 (pitch, group); g.invRate = Load8 (invRate, group);
            g.tone = Load8 (tone, group); g.noise = Load8 (noise, group); g.click = Load8 (click, group);
            g.volume = Load8 (volume, group);
            g.cutoff = Load8 (cutoff, group); g.feedback1 = Load8 (feedback1, group); g.feedback2 = Load8 (feedback2, group);

            // An idle envelope gives 0.0f, so these are the per-sample values of an idle group.
            g.idleIncrement = Increment (g, _mm_setzero_ps());
            g.idleGain = _mm_mul_ps (_mm_setzero_ps(), g.volume);
        }

        // The percussion lane's gain is volume * e * e.
        groups[1].idleGain = _mm_move_ss (groups[1].idleGain, _mm_set_ss ((t.percussion->volume * 0.0f) * 0.0f));

        for (auto& g : groups)
        {
            g.plainFilterSettings = PlainFilterSettings (g);
            g.idleOscillatorsInRange = IdleOscillatorsInRange (g);
        }
    }

    void StoreGroups (const LaneGroup& a, const LaneGroup& b, const DrumBlockModules& t) noexcept
    {
        alignas (16) float phase[8], increment[8], s1[8], s2[8], s3[8], s4[8];
        _mm_storeu_ps (phase, a.phase); _mm_storeu_ps (phase + 4, b.phase);
        _mm_storeu_ps (increment, a.increment); _mm_storeu_ps (increment + 4, b.increment);
        _mm_storeu_ps (s1, a.stage1); _mm_storeu_ps (s1 + 4, b.stage1);
        _mm_storeu_ps (s2, a.stage2); _mm_storeu_ps (s2 + 4, b.stage2);
        _mm_storeu_ps (s3, a.stage3); _mm_storeu_ps (s3 + 4, b.stage3);
        _mm_storeu_ps (s4, a.stage4); _mm_storeu_ps (s4 + 4, b.stage4);

        auto storeFilter = [&] (int lane, CLowPass4& f)
        {
            f.stage1 = s1[lane]; f.stage2 = s2[lane]; f.stage3 = s3[lane]; f.stage4 = s4[lane];
        };

        for (int d = 0; d < DrumBlockModules::numDrums; ++d)
        {
            DrumModule& m = *t.drums[d];
            const int lane = DrumBlockRenderer::drumLane[d];
            m.osc.phase = phase[lane];
            m.osc.increment = increment[lane];
            storeFilter (lane, m.filter);
        }

        storeFilter (DrumBlockRenderer::percussionLane, t.percussion->filter);
    }

    bool EnvelopesIdle (const DrumModule& m) noexcept
    {
        return m.ampEnv.state == CADenv::Idle && m.clickEnv.state == CADenv::Idle;
    }

    // Pans the voice outputs, writes the sends and sums the mix: percussion first, then the
    // drum modules in index order, as CTamber::ProcessSample adds them.
    struct Panning
    {
        float left[6], right[6];
    };

    // Without sends (nobody listens to the modules apart) only the mix is written.
    template <bool withSends>
    [[gnu::noinline]] void WriteOutputs (const float (*voiceOut)[8], const float (*pairOut)[2], const Panning& pan, float* mixL, float* mixR,
                       float* const sends[6], int offset, int count) noexcept
    {
        __m128 panL[6], panR[6];
        float* out[6] = {};
        for (int m = 0; m < 6; ++m)
        {
            panL[m] = Splat (pan.left[m]);
            panR[m] = Splat (pan.right[m]);
            if (withSends)
                out[m] = sends[m] + offset;
        }
        float* const outL = mixL + offset;
        float* const outR = mixR + offset;

        int i = 0;
        for (; i + 4 <= count; i += 4)
        {
            __m128 v[6];
            v[0] = _mm_load_ps (voiceOut[i]);
            v[1] = _mm_load_ps (voiceOut[i + 1]);
            v[2] = _mm_load_ps (voiceOut[i + 2]);
            v[3] = _mm_load_ps (voiceOut[i + 3]);
            _MM_TRANSPOSE4_PS (v[0], v[1], v[2], v[3]);

            const __m128 pairs01 = _mm_load_ps (pairOut[i]), pairs23 = _mm_load_ps (pairOut[i + 2]);
            v[5] = _mm_shuffle_ps (pairs01, pairs23, _MM_SHUFFLE (2, 0, 2, 0));  // percussion lane
            v[4] = _mm_shuffle_ps (pairs01, pairs23, _MM_SHUFFLE (3, 1, 3, 1));  // drum 4

            // Unrolled so that v, the pans and the sums stay in registers instead of being
            // indexed through the stack six times per four frames.
            __m128 sumL = _mm_setzero_ps(), sumR = _mm_setzero_ps();
#pragma GCC unroll 6
            for (int k = 0; k < 6; ++k)
            {
                const int m = k == 0 ? DrumBlockModules::percussionIndex : k - 1;
                const __m128 l = _mm_mul_ps (v[m], panL[m]);
                const __m128 r = _mm_mul_ps (v[m], panR[m]);
                if (withSends)
                    _mm_storeu_ps (out[m] + i, _mm_mul_ps (_mm_add_ps (l, r), Splat (0.5f)));
                sumL = k == 0 ? l : _mm_add_ps (sumL, l);
                sumR = k == 0 ? r : _mm_add_ps (sumR, r);
            }

            _mm_storeu_ps (outL + i, sumL);
            _mm_storeu_ps (outR + i, sumR);
        }

        for (; i < count; ++i)
        {
            float sumL = 0.0f, sumR = 0.0f;
            for (int k = 0; k < 6; ++k)
            {
                const int m = k == 0 ? DrumBlockModules::percussionIndex : k - 1;
                const int lane = m == DrumBlockModules::percussionIndex ? DrumBlockRenderer::percussionLane
                                                                        : DrumBlockRenderer::drumLane[m];
                const float a = lane < 4 ? voiceOut[i][lane] : pairOut[i][lane - 4];
                const float l = a * pan.left[m];
                const float r = a * pan.right[m];
                if (withSends)
                    sends[m][offset + i] = (l + r) * 0.5f;
                sumL = k == 0 ? l : sumL + l;
                sumR = k == 0 ? r : sumR + r;
            }
            mixL[offset + i] = sumL;
            mixR[offset + i] = sumR;
        }
    }
}

namespace
{
    // The carrier's step and the percussion gain for count samples (padded to a multiple of
    // four), and the largest step, padding included: over a positive finite rate no step is
    // NaN (the step is at least 0.1 Hz even for a NaN frequency); otherwise the result is NaN.
    // With the envelope idle, e = 0 and the pitch factor and the gain are the same each sample.
    template <bool envelopeLive>
    float CarrierSteps (const PercussionModule& p, const float* modulatorPhase, const float* envelope, float* steps, float* gains,
                        int count) noexcept
    {
        const __m128 bend = Splat (p.bend), pitch = Splat (p.pitch), fmAmount = Splat (p.fmAmount);
        const __m128 invRate = Splat (p.carrier.invRate), volume = Splat (p.volume);
        const __m128 zero = _mm_setzero_ps();
        const __m128 idlePitch = _mm_mul_ps (_mm_add_ps (_mm_sub_ps (_mm_mul_ps (zero, bend), bend), Splat (1.0f)), pitch);
        const __m128 idleGain = _mm_mul_ps (_mm_mul_ps (volume, zero), zero);
        __m128 largest = zero;

        for (int i = 0; i < count; i += 4)
        {
            const __m128 m = Triangle (_mm_load_ps (modulatorPhase + i));
            const __m128 fm = _mm_add_ps (_mm_mul_ps (_mm_add_ps (m, Splat (0.5f)), fmAmount), Splat (1.0f));
            __m128 f, gain;
            if (envelopeLive)
            {
                const __m128 v = _mm_load_ps (envelope + i);
                const __m128 e = _mm_mul_ps (v, v);
                f = _mm_mul_ps (_mm_mul_ps (_mm_add_ps (_mm_sub_ps (_mm_mul_ps (e, bend), bend), Splat (1.0f)), pitch), fm);
                gain = _mm_mul_ps (_mm_mul_ps (volume, e), e);
            }
            else
            {
                f = _mm_mul_ps (idlePitch, fm);
                gain = idleGain;
            }
            const __m128 step = _mm_mul_ps (_mm_max_ps (f, Splat (0.1f)), invRate);
            _mm_store_ps (steps + i, step);
            _mm_store_ps (gains + i, gain);
            largest = _mm_max_ps (largest, step);
        }

        const float invRateScalar = p.carrier.invRate;
        if (! (invRateScalar > 0.0f && invRateScalar <= std::numeric_limits<float>::max()))
            return std::numeric_limits<float>::quiet_NaN();

        alignas (16) float lanes[4];
        _mm_store_ps (lanes, largest);
        return std::max (std::max (lanes[0], lanes[1]), std::max (lanes[2], lanes[3]));
    }
}

void DrumBlockRenderer::RenderEnvelope (CADenv& envelope, float (*out)[lanes], bool* columnZero, int lane, int count) noexcept
{
    // An idle envelope stays idle through the pass and gives 0.0f throughout. Its column is
    // cleared once, every row, and then left alone until the envelope sounds again.
    if (envelope.state == CADenv::Idle)
    {
        if (! columnZero[lane])
            for (int i = 0; i < passSize; ++i)
                out[i][lane] = 0.0f;
        columnZero[lane] = true;
        return;
    }

    envelope.RenderValues (&out[0][lane], lanes, count);
    columnZero[lane] = false;
}

void DrumBlockRenderer::PreparePiece (PercussionModule& p, int start, int count) noexcept
{
    const int at = start & (ringSize - 1);

    // An envelope idle at the start of a piece stays idle to the end of the block.
    const bool envelopeLive = p.ampEnv.state != CADenv::Idle;
    if (envelopeLive)
        p.ampEnv.RenderValues (percussionEnv, 1, count);
    else
        percussionIdleFrom = std::min (percussionIdleFrom, start);

    // The modulator: one step per output sample. With a non-negative step the phase only
    // grows, so in a run of eight steps without wraps every value is at most 1 and the values
    // up to the first above 1 are exact: that one is the step that wraps, and the next run
    // starts after it. (A NaN phase never wraps and stays NaN, as step by step.)
    {
        float phase = p.modulator.phase;
        const float increment = p.modulator.increment;
        const int runsEnd = increment >= 0.0f ? count - 7 : 0;
        int i = 0;

        while (i < runsEnd)
        {
            float* const run = modulatorPhase + i;
            float q = phase;
#pragma GCC unroll 8
            for (int k = 0; k < 8; ++k)
            {
                q += increment;
                // A store of its own for each step: the compiler would otherwise gather the
                // steps into vectors, at more instructions than it saves.
#if defined(__GNUC__) && defined(__SSE__)
                asm ("movss %1, %0" : "=m" (run[k]) : "x" (q));
#else
                run[k] = q;
#endif
            }

            // The first value above 1, if any, is the step that wraps.
            int wrap = 8;
            if (! (q <= 1.0f))
                for (wrap = 0; wrap < 8 && ! (run[wrap] > 1.0f); ++wrap) {}

            if (wrap == 8)
            {
                phase = q;
                i += 8;
            }
            else
            {
                phase = run[wrap] - 1.0f;
                run[wrap] = phase;
                i += wrap + 1;
            }
        }

        for (; i < count; ++i)
        {
            phase += increment;
            if (phase > 1.0f)
                phase -= 1.0f;
            modulatorPhase[i] = phase;
        }
        p.modulator.phase = phase;
    }

    // Carrier step and gain per sample, four samples at a time; the padding past count
    // computes values nobody reads.
    const float largestStep = envelopeLive ? CarrierSteps<true> (p, modulatorPhase, percussionEnv, rings.carrierIncrement + at,
                                                                 rings.percussionGain + at, count)
                                           : CarrierSteps<false> (p, modulatorPhase, percussionEnv, rings.carrierIncrement + at,
                                                                  rings.percussionGain + at, count);

    // Whether the carrier's phases, and so its outputs, are known to stay bounded: from a
    // phase in 0..1, a step in 0..1 leads to a phase in 0..2 and, wrapped, back to 0..1.
    carrierInRange = carrierInRange && largestStep <= 1.0f;
    if (carrierInRange)
        carrierInRangeUntil = start + count;
}

void DrumBlockRenderer::PrepareThrough (PercussionModule& p, int target) noexcept
{
    while (prepared < target)
    {
        // A piece starts on a multiple of four (or at the block's last samples) and ends at
        // the ring's end at the latest, so its four-wide writes stay inside the ring.
        const int count = std::min ({ target - prepared, passSize, ringSize - (prepared & (ringSize - 1)) });
        PreparePiece (p, prepared, count);
        prepared += count;
    }
}

void DrumBlockRenderer::ChainThrough (ChainState& chain, int target, int numSamples) noexcept
{
    const __m128 outputScale = Splat (carrierOutputScale);
    while (chained < target)
    {
        const int count = std::min (4, target - chained);
        const ChainRows rows = ChainRowsAt (rings, chained);
        for (int j = 0; j < count; ++j)
            ChainSample (chain, rows, j);
        FinishChainGroup (rings, chain, chained, outputScale);
        chained += count;
    }

    // At the block's end the last group's outputs are summed at once.
    if (chained == numSamples && chain.pendingOutput >= 0)
    {
        CarrierOutputs (rings, chain.pendingOutput, outputScale);
        chain.pendingOutput = -1;
    }
}

void DrumBlockRenderer::Render (const DrumBlockModules& t, float* mixL, float* mixR, float* const sends[6], int numSamples) noexcept
{
    if (numSamples <= 0)
        return;

    LaneGroup groups[2];
    LoadGroups (groups, t);
    LaneGroup& a = groups[0];
    LaneGroup& b = groups[1];
    const bool silentGainA = AllZero (a.idleGain), silentGainB = AllZero (b.idleGain);

    Panning pan;
    for (int d = 0; d < DrumBlockModules::numDrums; ++d)
    {
        pan.left[d] = t.drums[d]->panLeft;
        pan.right[d] = t.drums[d]->panRight;
    }
    pan.left[DrumBlockModules::percussionIndex] = t.percussion->panLeft;
    pan.right[DrumBlockModules::percussionIndex] = t.percussion->panRight;

    PercussionModule& p = *t.percussion;
    const float carrierRate = p.carrier.invRate;
    const bool rising = carrierRate > 0.0f && carrierRate <= std::numeric_limits<float>::max();
    ChainState chain { *t.noise, p.carrier.phase, rising ? 1.0f : std::numeric_limits<float>::quiet_NaN(), -1 };

    prepared = chained = 0;
    percussionIdleFrom = std::numeric_limits<int>::max();
    carrierInRange = p.carrier.phase >= 0.0f && p.carrier.phase <= 1.0f;
    carrierInRangeUntil = 0;
    carrierOutputScale = p.carrier.outputScale;

    // The percussion draws no noise, so the drums' draws keep their order however the
    // chains and the lanes interleave.
    PrepareThrough (p, std::min (numSamples, chainLead));
    ChainThrough (chain, std::min (numSamples, chainLead), numSamples);

    for (int done = 0; done < numSamples;)
    {
        const int count = std::min (passSize, numSamples - done);

        // The chains reach this far while the lanes run the pass.
        const int chainTarget = std::min (numSamples, done + count + chainLead);
        PrepareThrough (p, chainTarget);

        bool idleA = true;
        for (int d = 0; d < 4; ++d)
            idleA = idleA && EnvelopesIdle (*t.drums[d]);
        const bool idleB = EnvelopesIdle (*t.drums[4]);
        const bool percussionIdle = percussionIdleFrom <= done;

        // Taken before the envelopes render the pass: an envelope idle at its start stays so.
        bool clicksIdleA = true;
        for (int d = 0; d < 4; ++d)
            clicksIdleA = clicksIdleA && t.drums[d]->clickEnv.state == CADenv::Idle;
        const bool clicksIdleB = t.drums[4]->clickEnv.state == CADenv::Idle;

        for (int d = 0; d < DrumBlockModules::numDrums; ++d)
        {
            if (! (d < 4 ? idleA : idleB))
            {
                DrumModule& m = *t.drums[d];
                RenderEnvelope (m.ampEnv, ampOut, ampColumnZero, drumLane[d], count);
                RenderEnvelope (m.clickEnv, clickOut, clickColumnZero, drumLane[d], count);
            }
        }

        const Mode modeA = ! idleA ? (clicksIdleA ? Mode::LiveNoClick : Mode::Live)
                                   : silentGainA ? Mode::Silent : Mode::Idle;
        const Mode modeB = ! idleB ? (clicksIdleB ? Mode::LiveNoClick : Mode::Live)
                                   : silentGainB && percussionIdle ? Mode::Silent : Mode::Idle;

        // Whether the filters may leave out their zero feedback terms this pass.
        bool plain = a.plainFilterSettings && b.plainFilterSettings && carrierInRangeUntil >= done + count
                  && PlainStateBounded (a) && PlainStateBounded (b);
        for (int d = 0; d < DrumBlockModules::numDrums && plain; ++d)
            plain = (d < 4 ? idleA : idleB) ? (d < 4 ? a : b).idleOscillatorsInRange
                                            : LiveVoiceInRange (*t.drums[d]);

        // The inputs take the chains along in groups of four; the rest of the chains, near the
        // block's end, run alone, and only then the inputs that need their last outputs.
        const int fused = std::min (count, chainTarget - chained) & ~3;
        auto runLanes = [&] (int first, int lanesCount, int chainCount, bool inputs)
        {
            const LaneInputs in { &rings, (done + first) & (ringSize - 1), ampOut + first, clickOut + first, voiceOut + first, pairOut + first,
                                  chained, chainCount, Splat (carrierOutputScale) };
            if (plain)
                RunLanes<true> (modeA, modeB, a, b, chain, in, lanesCount, inputs);
            else
                RunLanes<false> (modeA, modeB, a, b, chain, in, lanesCount, inputs);
            chained += chainCount;
        };

        runLanes (0, fused, fused, true);
        ChainThrough (chain, chainTarget, numSamples);
        if (fused < count)
            runLanes (fused, count - fused, 0, true);
        runLanes (0, count, 0, false);

        if (sends != nullptr)
            WriteOutputs<true> (voiceOut, pairOut, pan, mixL, mixR, sends, done, count);
        else
            WriteOutputs<false> (voiceOut, pairOut, pan, mixL, mixR, sends, done, count);
        done += count;
    }

    const int last = (numSamples - 1) & (ringSize - 1);
    *t.noise = chain.noise;
    p.carrier.phase = chain.carrierPhase;
    p.carrier.increment = rings.carrierIncrement[last];
    p.carrier.output = rings.carrierOut[last];

    StoreGroups (a, b, t);
}

#else

// Targets without SSE2 render sample by sample, as CTamber::ProcessSample does.
void DrumBlockRenderer::Render (const DrumBlockModules& t, float* mixL, float* mixR, float* const sends[6], int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        float left = 0.0f, right = 0.0f;
        float s[6];
        t.percussion->ProcessSample (left, right, s[DrumBlockModules::percussionIndex]);
        for (int d = 0; d < DrumBlockModules::numDrums; ++d)
        {
            float l, r;
            t.drums[d]->ProcessSample (l, r, s[d]);
            left += l;
            right += r;
        }
        mixL[i] = left;
        mixR[i] = right;
        if (sends != nullptr)
            for (int k = 0; k < 6; ++k)
                sends[k][i] = s[k];
    }
}

#endif
