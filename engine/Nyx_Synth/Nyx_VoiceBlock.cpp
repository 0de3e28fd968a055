// The block form of a sample voice's render step. ProcessSample stays the reference: every
// loop here performs its single-precision (and double-precision position) operations in the
// same order, so the sums and the state it leaves are bit for bit those of calling
// ProcessSample once per sample. What it saves is the per-sample traffic through memory and
// the indirections: position, read position, envelope counter, amplitude and the filter's
// states live in registers for the whole stretch, and the read and filter kinds are chosen
// once per stretch instead of at every sample.
#include "Nyx_Voice.h"

#include <cstdint>
#include <limits>

namespace
{
    // Which states a filter's outputs name, as selectOutputs left them.
    enum class FilterOutput { low, band, high, input, other };

    FilterOutput OutputOf (const StereoSVF12& f) noexcept
    {
        if (f.outLeft == &f.lowLeft && f.outRight == &f.lowRight)
            return FilterOutput::low;
        if (f.outLeft == &f.bandLeft && f.outRight == &f.bandRight)
            return FilterOutput::band;
        if (f.outLeft == &f.highLeft && f.outRight == &f.highRight)
            return FilterOutput::high;
        if (f.outLeft == &f.inLeft && f.outRight == &f.inRight)
            return FilterOutput::input;
        return FilterOutput::other;
    }

    // The filter's step with its states held by value: StereoSVF12::CalcStereo and CalcMono
    // written out so that the states stay in registers across the stretch.
    struct LocalFilter
    {
        explicit LocalFilter (const StereoSVF12& f) noexcept
            : cutoff (f.cutoff), damping (f.damping), inputGain (f.inputGain),
              inLeft (f.inLeft), lowLeft (f.lowLeft), bandLeft (f.bandLeft), highLeft (f.highLeft),
              inRight (f.inRight), lowRight (f.lowRight), bandRight (f.bandRight), highRight (f.highRight)
        {
        }

        void StoreInto (StereoSVF12& f) const noexcept
        {
            f.inLeft = inLeft;
            f.lowLeft = lowLeft;
            f.bandLeft = bandLeft;
            f.highLeft = highLeft;
            f.inRight = inRight;
            f.lowRight = lowRight;
            f.bandRight = bandRight;
            f.highRight = highRight;
        }

        void Step (float& left, float& right, bool mono, FilterOutput output) noexcept
        {
            inLeft = left;
            inRight = right;

            lowLeft += cutoff * bandLeft;
            highLeft = inputGain * inLeft - lowLeft - damping * bandLeft;
            bandLeft += cutoff * highLeft;

            if (mono)
            {
                lowRight = lowLeft;
                bandRight = bandLeft;
                highRight = highLeft;
            }
            else
            {
                lowRight += cutoff * bandRight;
                highRight = inputGain * inRight - lowRight - damping * bandRight;
                bandRight += cutoff * highRight;
            }

            switch (output)
            {
                case FilterOutput::low:  left = lowLeft;  right = lowRight;  break;
                case FilterOutput::band: left = bandLeft; right = bandRight; break;
                case FilterOutput::high: left = highLeft; right = highRight; break;
                default:                 left = inLeft;   right = inRight;   break;
            }
        }

        const float cutoff, damping, inputGain;
        float inLeft, lowLeft, bandLeft, highLeft;
        float inRight, lowRight, bandRight, highRight;
    };
}

template <Nyx_Voice::BlockRead read, bool filtered>
void Nyx_Voice::RenderBlock (float* sumLeft, float* sumRight, int32_t numSamples) noexcept
{
    constexpr bool chunked = read == BlockRead::monoChunk || read == BlockRead::stereoChunk;
    constexpr bool stereo = read == BlockRead::stereoChunk || read == BlockRead::stereoSample;

    // Fixed for the stretch: nothing but this voice runs between two control ticks, and the
    // record, zone, increment, gains and filter settings change only outside them.
    const double lastFrame = static_cast<double> (record->frames - 1);
    // A loop end that no position reaches (not a number) when the record does not loop, and
    // a limit that every position fails once the amplitude envelope has ended: one
    // comparison each instead of two tests per sample.
    const double loopEnd = record->loopLength > 0 ? static_cast<double> (record->loopEnd)
                                                  : std::numeric_limits<double>::quiet_NaN();
    const auto limitFor = [lastFrame] (bool ampIdle) { return ampIdle ? -std::numeric_limits<double>::infinity() : lastFrame; };
    double limit = limitFor (ampEnv.stage == CAHDSRenv::idle);
    const double step = increment;
    const float panLeft = gainLeft, panRight = gainRight;
    const float modulation = ampMod;
    const int32_t divider = envelopeDivider;
    const int32_t chunkFrames = chunked ? buffers->frameCount : 0;
    const bool monoFilter = filter.process == &StereoSVF12::CalcMono;
    const FilterOutput filterOutput = OutputOf (filter);

    double pos = position;
    double chunkPos = chunkPosition;
    // Samples to the next envelope tick: ProcessSample's ++counter >= divider, counted down.
    int32_t untilTick = divider - envelopeCounter;
    float gain = amp;
    LocalFilter local (filter);

    const float* dataLeft = nullptr;
    const float* dataRight = nullptr;
    const auto pointAtSource = [&]
    {
        const Nyx::StereoSampleStruct& source = chunked ? playChunk->buffer : *buffers;
        dataLeft = source.channel1.data();
        dataRight = stereo ? source.channel2.data() : nullptr;
    };
    pointAtSource();

    float lastLeft = 0.0f, lastRight = 0.0f;
    int32_t k = 0;
    bool freed = false;
    for (; k < numSamples; ++k)
    {
        if (! (pos < limit))
        {
            freed = true;
            break;
        }

        if (--untilTick <= 0)
        {
            untilTick = divider;
            gain = ampEnv.tick() * modulation;
            filterEnvOut = filterEnv.tick();
            limit = limitFor (ampEnv.stage == CAHDSRenv::idle);
        }

        float left = 0.0f, right = 0.0f;
        if constexpr (chunked)
        {
            // Away from the chunk's end (a whole part at least two frames below it) neither
            // the turn nor the guard can apply. The read position is finite here and below
            // the chunk's end by less than one increment, so the conversion is exact.
            const auto whole = static_cast<int64_t> (chunkPos);
            if (whole + 1 < chunkFrames)
            {
                const auto i = static_cast<int32_t> (whole);
                const auto f = static_cast<float> (chunkPos - i);
                if constexpr (stereo)
                {
                    left = dataLeft[i] + (dataLeft[i + 1] - dataLeft[i]) * f;
                    right = dataRight[i] + (dataRight[i + 1] - dataRight[i]) * f;
                }
                else
                {
                    const float a = dataLeft[i];
                    left = right = a + (dataLeft[i + 1] - a) * f;
                }
            }
            else
            {
                if (chunkPos >= chunkFrames)
                {
                    chunkPosition = chunkPos;
                    TurnChunk();
                    chunkPos = chunkPosition;
                    pointAtSource();
                }

                const auto i = static_cast<int32_t> (chunkPos);
                const auto f = static_cast<float> (chunkPos - i);
                if constexpr (stereo)
                {
                    float bl, br;
                    if (i + 1 >= chunkFrames)
                    {
                        AdoptGuard();
                        bl = guardLeft;
                        br = guardRight;
                    }
                    else
                    {
                        bl = dataLeft[i + 1];
                        br = dataRight[i + 1];
                    }
                    left = dataLeft[i] + (bl - dataLeft[i]) * f;
                    right = dataRight[i] + (br - dataRight[i]) * f;
                }
                else
                {
                    const float a = dataLeft[i];
                    float b;
                    if (i + 1 >= chunkFrames)
                    {
                        AdoptGuard();
                        b = guardLeft;
                    }
                    else
                    {
                        b = dataLeft[i + 1];
                    }
                    left = right = a + (b - a) * f;
                }
            }
            chunkPos += step;
        }
        else
        {
            const auto i = static_cast<int32_t> (pos);
            if (i >= readLimit)
            {
                left = right = 0.0f; // not loaded yet
            }
            else
            {
                const auto f = static_cast<float> (pos - i);
                if constexpr (stereo)
                {
                    left = dataLeft[i] + (dataLeft[i + 1] - dataLeft[i]) * f;
                    right = dataRight[i] + (dataRight[i + 1] - dataRight[i]) * f;
                }
                else
                {
                    const float a = dataLeft[i];
                    left = right = a + (dataLeft[i + 1] - a) * f;
                }
            }
        }
        pos += step;

        if (pos >= loopEnd)
        {
            pos -= record->loopLength;
            if (streaming)
            {
                position = pos;
                chunkPosition = chunkPos;
                RestartStreamAfterLoop();
                chunkPos = chunkPosition;
                pointAtSource();
            }
        }

        if constexpr (filtered)
            local.Step (left, right, monoFilter, filterOutput);

        lastLeft = left * panLeft * gain;
        lastRight = right * panRight * gain;
        sumLeft[k] += lastLeft;
        sumRight[k] += lastRight;
    }

    position = pos;
    if constexpr (chunked)
        chunkPosition = chunkPos;
    envelopeCounter = divider - untilTick;
    amp = gain;
    if (k > 0)
        lastOutput = lastLeft + lastRight;
    if constexpr (filtered)
        local.StoreInto (filter);
    if (freed)
        Free();
}

void Nyx_Voice::ProcessBlock (float* sumLeft, float* sumRight, int32_t numSamples) noexcept
{
    if (numSamples <= 0 || note < 0)
        return;

    // The filter's kind and outputs are fixed while the voice sounds; only a form the local
    // step knows (all that Start sets up) is written out.
    const bool filtered = zone->filterType > 0;
    const bool knownFilter = OutputOf (filter) != FilterOutput::other
                             && (filter.process == &StereoSVF12::CalcStereo || filter.process == &StereoSVF12::CalcMono);

    // A sample held only in part looks for its completion at every sample, as the streaming
    // thread may publish it at any time: it keeps the reference step until it has it.
    if (! filtered || knownFilter)
    {
        const bool whole = completion == nullptr;
        if (play == &Nyx_Voice::PlayStereoChunk)
            return filtered ? RenderBlock<BlockRead::stereoChunk, true> (sumLeft, sumRight, numSamples)
                            : RenderBlock<BlockRead::stereoChunk, false> (sumLeft, sumRight, numSamples);
        if (play == &Nyx_Voice::PlayMonoChunk)
            return filtered ? RenderBlock<BlockRead::monoChunk, true> (sumLeft, sumRight, numSamples)
                            : RenderBlock<BlockRead::monoChunk, false> (sumLeft, sumRight, numSamples);
        if (play == &Nyx_Voice::PlayStereoSample && whole)
            return filtered ? RenderBlock<BlockRead::stereoSample, true> (sumLeft, sumRight, numSamples)
                            : RenderBlock<BlockRead::stereoSample, false> (sumLeft, sumRight, numSamples);
        if (play == &Nyx_Voice::PlayMonoSample && whole)
            return filtered ? RenderBlock<BlockRead::monoSample, true> (sumLeft, sumRight, numSamples)
                            : RenderBlock<BlockRead::monoSample, false> (sumLeft, sumRight, numSamples);
    }

    for (int32_t k = 0; k < numSamples && note >= 0; ++k)
        ProcessSample (sumLeft[k], sumRight[k]);
}
