/*
 * Runs one control tick of modulation. It smooths channel pressure, builds the source array (index
 * 0 is always zero) and sums two chosen sources each for pitch, amplitude and filter. It then
 * retunes and steps both LFOs, and in monophonic modes advances the glide. LFO outputs are stored
 * in state and only enter the source array on the next tick. The free functions then turn a
 * ControlFrame into a voice's increment, cutoff and level.
 */
#include "NyxModulation.h"

#include "ExpBySquaring.h"

#include <algorithm>
#include <cmath>

float Nyx::SourceValue (const float (&sources)[modulationSourceCount], int32_t index) noexcept
{
    // An index outside the array reads as 0 instead of being used.
    return index >= 0 && index < modulationSourceCount ? sources[index] : 0.0f;
}

Nyx::ControlFrame Nyx::ModulationTick (ModulationState& state, CLfoGen& lfo1, CLfoGen& lfo2,
                                       const HeaderStruct& header, const UserGlobals& globals,
                                       int32_t monoNote) noexcept
{
    state.pressureSmoothed = SmoothPressure (state.pressureSmoothed, state.pressure, globals.pressureSmoothing);

    // The LFO entries hold the previous tick's outputs, so an LFO modulating another source, or
    // itself, lags by one tick.
    const float s[modulationSourceCount] = { 0.0f, state.modWheel, state.pressureSmoothed,
                                             state.expression, state.lfo1Out, state.lfo2Out };

    ControlFrame frame;
    frame.pitchMod = SourceValue (s, header.pitchSourceA) + SourceValue (s, header.pitchSourceB);
    frame.ampModSum = SourceValue (s, header.ampSourceA) + SourceValue (s, header.ampSourceB);
    frame.filterMod = SourceValue (s, header.filterSourceA) + SourceValue (s, header.filterSourceB);

    lfo1.SetRate (header.lfo1Rate, SourceValue (s, header.lfo1RateSource));
    lfo2.SetRate (header.lfo2Rate, SourceValue (s, header.lfo2RateSource));

    const float v1 = lfo1.Step();
    const float v2 = lfo2.Step();
    state.lfo1Out = (header.lfo1Depth + SourceValue (s, header.lfo1DepthSource)) * v1;
    state.lfo2Out = (header.lfo2Depth + SourceValue (s, header.lfo2DepthSource)) * v2;

    // glideFactor is set here only in modes 2 and 3.
    if (IsMonophonicMode (header.voiceMode))
        frame.glideFactor = GlideStep (state.glideState, globals.portamentoCoefficient, monoNote);

    return frame;
}

// glideState moves geometrically toward the note's absolute value. With coefficient 0.5, state 60
// and note 72, it becomes 66, and the factor is 66/72 ≈ 0.917. With coefficient 0 the factor is
// exactly 1. Note 0 also returns 1, but the state still moves.
float Nyx::GlideStep (float& glideState, float portamentoCoefficient, int32_t monoNote) noexcept
{
    float n = static_cast<float> (monoNote);
    if (portamentoCoefficient != 0.0f)
    {
        const float target = std::fabs (n);
        glideState = target + portamentoCoefficient * (glideState - target);
        n = glideState;
    }
    if (monoNote == 0)
        return 1.0f;
    const float monoNoteInverse = 1.0f / static_cast<float> (monoNote);
    return n * monoNoteInverse;
}

double Nyx::ModulatedIncrement (double baseIncrement, float glideFactor, double bendOffset, float pitchMod,
                                float pitchEnvAmount, float filterEnvOut) noexcept
{
    // x is clamped to ±1, and the exponent 2·x·ln2 makes the factor about 2^(2x). So x = 0.5 is
    // roughly one octave up, and the limits are two octaves each way.
    const double x = std::clamp (bendOffset + pitchMod + pitchEnvAmount * filterEnvOut, -1.0, 1.0);
    return baseIncrement * glideFactor * ExpBySquaring (2.0 * x * 0.693147);
}

float Nyx::ModulatedCutoff (const KeyZoneStruct& zone, float filterKeyTrackFactor, float filterEnvOut,
                            float filterMod) noexcept
{
    // The bracket is 1 − amount·(1 − env) + filterMod. With env 1 the envelope leaves the cutoff
    // alone; with amount 0.5 and env 0 it halves it.
    const float k = zone.cutoff * filterKeyTrackFactor
                    * (filterEnvOut * zone.filterEnvAmount - zone.filterEnvAmount + 1.0f + filterMod);
    return std::clamp (k, 0.0f, 1.0f);
}

float Nyx::AmplitudeModulation (float zoneLevel, float sampleGain, float ampModSum) noexcept
{
    // An ampModSum of −1 or lower silences the voice, and the result never exceeds full level.
    return std::clamp (zoneLevel * sampleGain * (1.0f + ampModSum), 0.0f, 1.0f);
}

