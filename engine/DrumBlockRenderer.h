#pragma once

#include <cstdint>

struct CADenv;
class CTamber;
class PercussionModule;
class RandomSource;

// Renders the drum synthesizer a block at a time with the same single-precision operations,
// in the same order, as CTamber::ProcessSample does sample by sample, so the two give
// identical output and leave the modules in identical state.
//
// The five drum modules and the percussion filter run side by side as SIMD lanes (drums 0-3
// in one group of four; the percussion filter and drum 4 in the next). The work that cannot
// share lanes - the shared noise draws, the envelopes and the percussion's modulator and
// oversampled carrier - runs first, a chunk at a time, into the scratch below. A lane group
// whose envelopes are all idle takes a path with a constant pitch and gain: its oscillator,
// noise and filter still run every sample, because a later note meets the state they leave.
// While the filters' feedback is zero and their inputs provably bounded, the filters skip the
// feedback terms, which then cannot change a bit.
class DrumBlockRenderer
{
public:
    // Samples per internal pass; the scratch is sized for it.
    static constexpr int chunkSize = 128;

    // Overwrites numSamples values of mixL, mixR and sends[0..5].
    void Render (CTamber& synth, float* mixL, float* mixR, float* const sends[6], int numSamples) noexcept;

    // Lane of each drum module in the scratch rows; percussionLane holds the percussion filter.
    static constexpr int drumLane[5] = { 0, 1, 2, 3, 5 };
    static constexpr int percussionLane = 4;
    static constexpr int lanes = 8;

private:
    // The work that cannot share lanes: the drums' noise draws and the percussion's envelope,
    // modulator and carrier, into the scratch.
    void RunSerialChains (PercussionModule& percussion, RandomSource& noiseSource, int count) noexcept;
    void RenderEnvelope (CADenv& envelope, float (*out)[lanes], bool* columnZero, int lane, int count) noexcept;

    // The carrier's sub-steps of sample i the way COversampledOsc::Step takes them. Kept out
    // of line: the common case, in which nothing wraps, should not carry its registers.
    [[gnu::noinline]] float CarrierSampleWithWraps (float phase, float increment, int i) noexcept;

    // Per sample and lane: the raw generator state behind the lane's noise, the values the
    // amplitude and click envelopes square for their outputs, and the voice output before
    // panning. Lanes that nothing writes
    // stay zero so the spare SIMD lanes compute harmless values.
    alignas (16) uint64_t noiseStates[chunkSize][lanes] = {};
    alignas (16) float ampOut[chunkSize][lanes] = {};
    alignas (16) float clickOut[chunkSize][lanes] = {};
    alignas (16) float voiceOut[chunkSize][lanes] = {};

    // Whether an envelope column of the scratch holds zeros in every row (it starts so).
    bool ampColumnZero[lanes] = { true, true, true, true, true, true, true, true };
    bool clickColumnZero[lanes] = { true, true, true, true, true, true, true, true };

    // Percussion, per sample: envelope, modulator phase, carrier step, gain, carrier output,
    // and the carrier's phase after each of its eight sub-steps.
    alignas (16) float percussionEnv[chunkSize] = {};
    alignas (16) float modulatorPhase[chunkSize] = {};
    alignas (16) float carrierIncrement[chunkSize] = {};
    alignas (16) float percussionGain[chunkSize] = {};
    alignas (16) float carrierOut[chunkSize] = {};
    alignas (16) float carrierPhases[8][chunkSize] = {};
    bool carrierBounded = false;  // every carrier output of the chunk within 2^60
};
