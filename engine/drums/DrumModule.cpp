/*
 * Sets up a drum voice and maps its controls: Trigger starts both envelopes at one velocity level,
 * and SetParameter turns each 0..1 value into its working range.
 */
#include "DrumModule.h"

#include <algorithm>

DrumModule::DrumModule (float sampleRate, RandomSource& sharedNoise) noexcept
    : osc (sampleRate),
      ampEnv (sampleRate, 0.005f),
      clickEnv (sampleRate, 0.025f),
      filter (sampleRate),
      noiseSource (&sharedNoise)
{
}

void DrumModule::Trigger (int velocity, bool resetPhase) noexcept
{
    // Velocity 0 with sens 1 gives 0, and velocity 127 always gives 1.
    const float level = VelocityLevel (velocity, sens);

    if (resetPhase)
        osc.phase = 0.0f;

    ampEnv.Trigger (level);
    clickEnv.Trigger (level);
}

void DrumModule::SetParameter (Parameters parameter, float v) noexcept
{
    switch (parameter)
    {
        case Sens:    sens = v; break;
        case Filter:  filter.SetCutoffFromValue (v); break;
        // Square law: v 0 gives 30 Hz, 0.5 gives 772.5 Hz, and 1 gives 3000 Hz.
        case Pitch:   pitch = v * v * 2970.0f + 30.0f; break;
        case Bend:    bend = 4.0f * v - 2.0f; break;
        case Decay:   ampEnv.SetDecayFromValue (v); break;
        case Balance:
            // Crossfade: v 0.5 keeps both at 1, and v 0.25 gives tone 0.5 with noise 1.
            tone = std::min (1.0f, 2.0f * v);
            noise = std::min (1.0f, 2.0f - 2.0f * v);
            break;
        case Click:   click = 5.0f * v; break;
        default:      break;
    }
}
