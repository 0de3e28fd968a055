#pragma once

#include "RandomSource.h"

#include <cstdint>

struct CADenv;
class DrumModule;
class PercussionModule;

// What a block render reads and advances, and all it sees of the synthesizer that owns the
// renderer: the five drum modules, the percussion module and the noise generator they share
// (drawn in module order).
struct DrumBlockModules
{
    static constexpr int numDrums = 5;        // drum modules 0-4, sends 0-4
    static constexpr int percussionIndex = 5; // the percussion module's send

    DrumModule* drums[numDrums];
    PercussionModule* percussion;
    RandomSource* noise;
};

// Renders the drum synthesizer a block at a time with the same single-precision operations,
// in the same order, as CTamber::ProcessSample does sample by sample, so the two give
// identical output and leave the modules in identical state.
//
// The five drum modules and the percussion filter run side by side as SIMD lanes (drums 0-3
// in one group of four; the percussion filter and drum 4 in the next). The work that cannot
// share lanes - the shared noise draws and the percussion's envelope, modulator and
// oversampled carrier - runs as serial chains a few samples ahead of the lanes, inside the
// lanes' oscillator loop, so that the core overlaps the carrier's long dependent chain with
// the oscillators instead of running one after the other; the filters follow in a loop of
// their own. Results pass through ring buffers. A lane group whose envelopes are all idle
// takes a path with a constant pitch and gain: its oscillator, noise and filter still run
// every sample, because a later note meets the state they leave. While the filters'
// feedback is zero and their inputs provably bounded, the filters skip the feedback terms,
// which then cannot change a bit.
class DrumBlockRenderer
{
public:
    // Samples per pass of the lanes; the per-pass scratch is sized for it.
    static constexpr int passSize = 256;

    // How far the serial chains run ahead of the lanes: far enough that the lanes never wait
    // for the carrier, a multiple of four because the chains finish four samples at a time.
    static constexpr int chainLead = 16;

    // Positions of the ring buffers between the chains and the lanes (a power of two). They
    // hold a pass and the lead, and a pass starts on a multiple of passSize, so a pass's
    // positions never wrap.
    static constexpr int ringSize = 512;

    // Overwrites numSamples values of mixL, mixR and sends[0..5]; sends may be null, and then
    // only the mix is written.
    void Render (const DrumBlockModules& modules, float* mixL, float* mixR, float* const sends[6], int numSamples) noexcept;

    // Lane of each drum module in the scratch rows; percussionLane holds the percussion filter.
    static constexpr int drumLane[5] = { 0, 1, 2, 3, 5 };
    static constexpr int percussionLane = 4;
    static constexpr int lanes = 8;

    // Types the lane loops of the implementation share with the renderer.

    // The serial chains' running state inside a Render call.
    struct ChainState
    {
        RandomSource noise;    // a copy of the shared generator, kept in a register
        float carrierPhase;
        float noWrapLimit;     // a last sub-step phase up to this proves no sub-step wrapped: 1, or NaN
                               // (nothing) unless the carrier's steps are positive and finite
        int pendingOutput;     // first position whose carrier output is still to be summed, or -1
    };

    // What the chains hand to the lanes, by position modulo ringSize (four spare entries take
    // the padding of a four-wide write at the end of a block).
    struct Rings
    {
        // Per sample, the raw generator states behind the noise of lanes 0-3 and 4-5 (lane 4,
        // the percussion filter, draws none and stays zero).
        alignas (16) uint64_t noiseStates[ringSize][6] = {};
        alignas (16) float carrierIncrement[ringSize + 4] = {};
        alignas (16) float percussionGain[ringSize + 4] = {};
        alignas (16) float carrierOut[ringSize + 4] = {};

        // The carrier's phase after each of its eight sub-steps, for the last eight samples.
        alignas (16) float carrierPhases[8][8] = {};
    };

private:
    static_assert (ringSize >= passSize + chainLead + 4 && (ringSize & (ringSize - 1)) == 0 && ringSize % passSize == 0,
                   "the ring must hold a pass and the lead, and passes must not wrap");
    static_assert (chainLead >= 8 && chainLead % 4 == 0, "the lanes must never wait for a carrier output");

    void RenderEnvelope (CADenv& envelope, float (*out)[lanes], bool* columnZero, int lane, int count) noexcept;

    // Carrier steps and percussion gains for positions [prepared, target), in pieces that do
    // not wrap the ring.
    void PrepareThrough (PercussionModule& percussion, int target) noexcept;
    void PreparePiece (PercussionModule& percussion, int start, int count) noexcept;

    // The serial chains alone, for positions [chained, target).
    void ChainThrough (ChainState& chain, int target, int numSamples) noexcept;

    // Per sample and lane, for the current pass: the values the amplitude and click
    // envelopes square for their outputs, and the filter input, which the filter pass
    // overwrites with the voice output before panning (lanes 0-3; the outputs of lanes 4 and
    // 5 go to pairOut, side by side, which the panning reads with fewer shuffles). Lanes that
    // nothing writes stay zero so the spare SIMD lanes compute harmless values.
    alignas (16) float ampOut[passSize][lanes] = {};
    alignas (16) float clickOut[passSize][lanes] = {};
    alignas (16) float voiceOut[passSize][lanes] = {};
    alignas (16) float pairOut[passSize][2] = {};

    // Whether an envelope column of the scratch holds zeros in every row (it starts so).
    bool ampColumnZero[lanes] = { true, true, true, true, true, true, true, true };
    bool clickColumnZero[lanes] = { true, true, true, true, true, true, true, true };

    Rings rings;

    // Percussion envelope and modulator phase of a piece being prepared.
    alignas (16) float percussionEnv[passSize] = {};
    alignas (16) float modulatorPhase[passSize] = {};

    // Progress inside a Render call: positions prepared and chained, the first position from
    // which the percussion envelope is known to stay idle, and the end of the positions over
    // which every carrier phase is known to stay within 0..1 (so its output within -1..1).
    int prepared = 0, chained = 0, percussionIdleFrom = 0, carrierInRangeUntil = 0;
    bool carrierInRange = false;
    float carrierOutputScale = 0.0f;
};
