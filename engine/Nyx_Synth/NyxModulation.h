#pragma once

#include "CLfoGen.h"
#include "NyxTypes.h"
#include "NyxUserParameters.h"

#include <cmath>
#include <cstdint>

// The sample engine's control tick, run every rate / 500 samples: the part that needs no
// voices (modulation sources, the header's routing matrix, the two LFOs and the glide) and
// the per-voice laws that turn its result into a voice's increment, cutoff, amplitude and
// level.
namespace Nyx
{
    // Source indices of the header's routing fields (modulationSourceCount: NyxTypes.h).
    enum ModulationSource : int32_t { noSource = 0, modWheelSource = 1, pressureSource = 2, expressionSource = 3, lfo1Source = 4, lfo2Source = 5 };

    // The controller-fed sources and the running state of the tick. The controller sources
    // keep their values across notes and rebuilds; a rebuild sets pressureSmoothed and
    // glideState back to 0 (ResetForRebuild).
    struct ModulationState
    {
        float modWheel = 0.0f;   // controller 1
        float expression = 0.0f; // controller 11
        float pressure = 0.0f;   // channel pressure, smoothed at each tick
        float pressureSmoothed = 0.0f;
        float bend = 0.0f;       // -0.5 to just under 0.5
        float lfo1Out = 0.0f, lfo2Out = 0.0f; // the previous tick's LFO outputs
        float glideState = 0.0f; // the gliding note number of the monophonic modes

        void ResetForRebuild() noexcept
        {
            pressureSmoothed = 0.0f;
            glideState = 0.0f;
        }
    };

    // What the tick hands to every sounding voice.
    struct ControlFrame
    {
        float pitchMod = 0.0f;    // added to the pitch sum (0.5 = one octave)
        float ampModSum = 0.0f;   // amplitude scaled by 1 + this
        float filterMod = 0.0f;   // added inside the cutoff law
        float glideFactor = 1.0f; // multiplies every voice's increment
    };

    // The value of source `index` in the tick's source array; an index outside 0 to 5 (a data
    // file beyond the defined routing) reads as the constant 0 instead of past the array.
    float SourceValue (const float (&sources)[modulationSourceCount], int32_t index) noexcept;

    // Steps 1 to 5 of the control tick: smooths the pressure, builds the source array, sums the
    // header's routing, sets both LFO rates, steps both LFOs and, in the monophonic modes,
    // advances the glide.
    ControlFrame ModulationTick (ModulationState& state, CLfoGen& lfo1, CLfoGen& lfo2,
                                 const HeaderStruct& header, const UserGlobals& globals,
                                 int32_t monoNote) noexcept;

    // The glide of the monophonic modes for one tick: glideState moves towards |monoNote| by
    // the portamento coefficient (when it is not 0), and the factor is the ratio of the gliding
    // note number to monoNote. For monoNote 0 the ratio has no meaning (1 / 0); the factor is 1.
    float GlideStep (float& glideState, float portamentoCoefficient, int32_t monoNote) noexcept;

    // A voice's increment: the pitch sum x = bendOffset + pitchMod + pitchEnvAmount x
    // filterEnvOut, clamped to -1 .. 1 (two octaves either way), gives baseIncrement x glide x
    // (1 + 2 x 0.693147 x / 256)^256, in double.
    double ModulatedIncrement (double baseIncrement, float glideFactor, double bendOffset, float pitchMod,
                               float pitchEnvAmount, float filterEnvOut) noexcept;

    // A voice's cutoff coefficient k in 0 .. 1 (the filter's cutoff is k x freqScale x
    // quarterRate): zone cutoff x key tracking x (envelope share + 1 + filterMod).
    float ModulatedCutoff (const KeyZoneStruct& zone, float filterKeyTrackFactor, float filterEnvOut,
                           float filterMod) noexcept;

    // A voice's ampMod in 0 .. 1: zone level x sample gain x (1 + ampModSum).
    float AmplitudeModulation (float zoneLevel, float sampleGain, float ampModSum) noexcept;

    // A voice's level, following |lastOutput| with the given per-tick coefficient. Inline: every
    // sounding voice takes it at every control tick.
    inline float FollowLevel (float level, float lastOutput, float levelCoefficient) noexcept
    {
        const float target = std::fabs (lastOutput);
        return (level - target) * levelCoefficient + target;
    }
}
