#pragma once

#include "CAHDSRenv.h"
#include "ChunkHandOver.h"
#include "NyxModulation.h"
#include "NyxTypes.h"
#include "SampleCompletion.h"
#include "StereoSVF12.h"

#include <array>
#include <cstdint>

// One sample voice of the cymbal engine. It reads one sample record at a variable rate with
// linear interpolation, shapes it with an amplitude envelope, a filter envelope and a
// state-variable filter, pans it and adds it to the engine's sum. A sample held whole in
// memory is read from its preload; a streamed sample is read from chunk buffers that the
// sample streaming thread refills (see ChunkHandOver.h). In the in-memory loading modes a
// sample loaded only in part is read from its preload until its completed buffers are
// published (see SampleCompletion.h); frames not loaded yet read as zeros.
//
// Everything here runs on the audio thread except construction and SizeChunkBuffers, which
// run on the rebuilding thread while nothing renders and nothing streams.
class Nyx_Voice
{
public:
    using ReadFunction = void (Nyx_Voice::*) (float& left, float& right) noexcept;

    struct PitchBend
    {
        float bend = 0.0f;      // -0.5 to just under 0.5
        float upRange = 0.0f;   // octaves
        float downRange = 0.0f; // octaves
    };

    static constexpr int32_t streamingMode = 4;

    Nyx_Voice (float sampleRate, Nyx::ChunkRequestQueue* requestQueue);

    // Gives every chunk buffer room for a chunk of frames plus the interpolation guard.
    void SizeChunkBuffers (int32_t frames, bool stereo);

    // Takes over the chunk buffers of a voice being replaced, so a rebuild neither allocates
    // them again nor touches fresh memory; SizeChunkBuffers then zeroes them unless they are
    // zeros already. Rebuilding thread.
    void TakeChunkStorage (Nyx_Voice& from) noexcept;

    // Whether a record with these preload buffers can be played by this voice: its frames
    // lie inside the buffers it would read, and its chunks fit the chunk buffers.
    bool CanPlay (const Nyx::SingleSampleStruct& record, const Nyx::StereoSampleStruct& buffers) const noexcept;

    // Starts the record as key at velocity. False (and nothing changed) when CanPlay is false.
    // completion, in the in-memory modes, is where the rest of a sample held only in part
    // will appear; the voice moves over to it as soon as it is there.
    bool Start (Nyx::SingleSampleStruct& record, const Nyx::KeyZoneStruct& zone,
                const Nyx::StereoSampleStruct& buffers, int32_t key, int32_t velocity,
                const PitchBend& pitchBend, const Nyx::CompletedSample* completion = nullptr) noexcept;

    // One output sample of a sounding voice, added to the sums; frees the voice at the end of
    // its sample or of its amplitude envelope.
    void ProcessSample (float& sumLeft, float& sumRight) noexcept;

    // The engine's control ticks that fall inside a stretch: the tick with frames[i] comes
    // before the stretch's sample at[i]. Ascending, each from 0 to the stretch's length - 1.
    struct ControlTicks
    {
        const int32_t* at = nullptr;
        const Nyx::ControlFrame* frames = nullptr;
        int32_t count = 0;
    };

    // numSamples output samples of a sounding voice added to the interleaved sums (left of
    // sample i at sums[2 i], right at sums[2 i + 1]), with exactly the result and the state
    // of ProcessSample called for each i in turn, and of ControlStep at each of the ticks;
    // stops at the sample where the voice becomes free. Nothing else may touch the voice
    // meanwhile, so its state can stay in registers from tick to tick. Interleaved, a
    // sample's two sums are one 8-byte access. Defined in Nyx_VoiceBlock.cpp.
    void ProcessBlock (float* sums, int32_t numSamples, const ControlTicks& ticks) noexcept;
    // The same for a stretch without a control tick.
    void ProcessBlock (float* sums, int32_t numSamples) noexcept;

    // The per-voice share of the engine's control tick: pitch, cutoff and amplitude
    // modulation, and the level follower.
    void ControlStep (const Nyx::ControlFrame& frame) noexcept;

    // The sustain pedal catches a voice whose key is up: both envelopes go back to decay.
    void Recatch() noexcept;

    // Legato: the sounding voice takes a new key and velocity without restarting.
    void Retune (int32_t key, int32_t velocity) noexcept;

    // Both envelopes release with releaseTime (or fall silent at once without an envelope).
    void Cut (float releaseTime) noexcept;
    // Both envelopes enter their release.
    void Release() noexcept;
    // Envelopes idle, filter cleared, level 0 (the engine's all-sounds-off).
    void Silence() noexcept;
    // The voice becomes free and lets go of its record, zone and buffers.
    void Free() noexcept;

    // The engine's set of voices that may be sounding: the voice sets its bit there whenever
    // it takes a note, so the engine's per-sample walk can pass over the free voices.
    void JoinActiveSet (uint64_t* set, int32_t index) noexcept
    {
        activeSet = set;
        activeBit = index >= 0 && index < 64 ? uint64_t { 1 } << index : 0;
    }

    // Plays the chunk loaded last and asks the streaming thread for the one after it.
    void SwapChunks() noexcept;

    void PlayMonoSample (float& left, float& right) noexcept;
    void PlayStereoSample (float& left, float& right) noexcept;
    void PlayMonoChunk (float& left, float& right) noexcept;
    void PlayStereoChunk (float& left, float& right) noexcept;

    int32_t note = -1;
    int32_t trigger = 0;
    int32_t exclusiveGroup = 0;
    float level = 0.0f;
    const float oneOver127 = 1.0f / 127.0f;
    const float oneTwelfth = 1.0f / 12.0f;

    Nyx::SingleSampleStruct* record = nullptr;
    const Nyx::KeyZoneStruct* zone = nullptr;
    const Nyx::StereoSampleStruct* buffers = nullptr;
    const Nyx::CompletedSample* completion = nullptr; // until the voice reads the whole sample
    int64_t readLimit = 0; // in-memory reads at frames below this have a next frame to read

    Nyx::ChunkRequestQueue* queue;
    int32_t loadingMode = 1; // the engine's is given when a data file is known
    float rate;

    // Two chunk buffers take turns; the third stands in while the streaming thread is still
    // filling the one that was due, so the voice never reads a chunk that is being written.
    std::array<Nyx::ChunkSlot, 3> chunks;
    Nyx::ChunkSlot* loadTarget = nullptr;
    Nyx::ChunkSlot* playChunk = nullptr;
    // playChunk's floats where they lie (its own, or the preload it stands for).
    const float* playLeft = nullptr;
    const float* playRight = nullptr;
    uint64_t loadTicket = 0;  // ticket of the request for loadTarget
    uint64_t lastTicket = 0;  // the voice's request counter
    int32_t streamPosition = 0; // first frame of the chunk asked for last
    double chunkPosition = 0.0;
    float guardLeft = 0.0f, guardRight = 0.0f; // first frame of the chunk loaded last
    bool streaming = false;
    // No chunk buffer has been played or streamed into since SizeChunkBuffers.
    bool chunksUntouched = true;

    StereoSVF12 filter;
    CAHDSRenv ampEnv;
    CAHDSRenv filterEnv;

    double position = 0.0;
    double baseIncrement = 0.0, increment = 0.0;
    double rateRatio = 0.0;
    double tuneFactor = 1.0;
    float tuning = 1.0f;
    float gainLeft = 1.0f, gainRight = 1.0f, sampleGain = 1.0f;
    float filterKeyTrackFactor = 0.0f;
    float velocity01 = 0.0f;
    double bendOffset = 0.0;
    float amp = 0.0f, filterEnvOut = 0.0f, ampMod = 0.0f, lastOutput = 0.0f;
    int32_t envelopeDivider = 4;
    int32_t envelopeCounter = 0;
    ReadFunction play = &Nyx_Voice::PlayMonoSample;
    float levelCoefficient = 0.96382904f; // exp(-4.6051702 / (500 x 0.25))
    uint64_t* activeSet = nullptr;
    uint64_t activeBit = 0;

    Nyx_Voice (const Nyx_Voice&) = delete;
    Nyx_Voice& operator= (const Nyx_Voice&) = delete;

private:
    bool StartStream() noexcept;
    void TurnChunk() noexcept;
    void RestartStreamAfterLoop() noexcept;
    void RequestChunk() noexcept;
    Nyx::ChunkSlot* SlotOtherThan (const Nyx::ChunkSlot* a, const Nyx::ChunkSlot* b) noexcept;
    void AdoptGuard() noexcept;
    void PointAtPlayChunk() noexcept;
    void CopyLoopStartIntoPlayChunk() noexcept;
    void ReadFrom (const Nyx::StereoSampleStruct& b) noexcept;
    void AdoptCompletedSample() noexcept;
    void SetPitch (int32_t key) noexcept;
    // The chunk reads' bodies, for the per-sample step to call without the indirection.
    void ReadStereoChunk (float& left, float& right) noexcept;
    void ReadMonoChunk (float& left, float& right) noexcept;
    void MarkActive() noexcept
    {
        if (activeSet != nullptr)
            *activeSet |= activeBit;
    }
    float VelocityCurve() const noexcept;

    // The block form's inner loops, one per way of reading (see ProcessBlock).
    enum class BlockRead { monoChunk, stereoChunk, monoSample, stereoSample };
    template <BlockRead read, bool filtered>
    void RenderBlock (float* sums, int32_t numSamples, const ControlTicks& ticks) noexcept;

    // Every value ControlStep's pitch, cutoff and amplitude laws read, as the last tick had
    // them, and their results then.
    struct ControlInputs
    {
        double baseIncrement, bendOffset;
        float glideFactor, pitchMod, pitchEnvAmount, filterEnvOut;
        float zoneCutoff, filterKeyTrackFactor, filterEnvAmount, filterMod, freqScale, quarterRate;
        float zoneLevel, sampleGain, ampModSum;
    };
    ControlInputs lastControlInputs {};
    double lastIncrement = 0.0;
    float lastCutoff = 0.0f, lastAmpMod = 0.0f;
    bool controlResultsKnown = false;
};
