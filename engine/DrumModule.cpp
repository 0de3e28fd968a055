/*
 * A drum voice: an oscillator whose pitch follows the amplitude envelope, mixed with a shared
 * noise stream and a noise click gated by the click envelope, then filtered, soft-clipped, scaled
 * by the amplitude envelope and panned. Trigger restarts both envelopes at a level set by
 * velocity. SetParameter maps 0..1 controls into the fields that ProcessSample reads on every
 * sample.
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
        // v = 0 gives 30 Hz, 0.5 gives 772.5 Hz and 1 gives 3000 Hz.
        case Pitch:   pitch = v * v * 2970.0f + 30.0f; break;
        // Bend runs from -2 to 2. ProcessSample multiplies pitch by 1 + bend x (eA - 1), which
        // gives the set pitch at full envelope and (1 - bend) x pitch once the envelope has
        // decayed.
        case Bend:    bend = 4.0f * v - 2.0f; break;
        case Decay:   ampEnv.SetDecayFromValue (v); break;
        case Balance:
            // v = 0 gives noise only, 0.5 gives both at full level, and 1 gives tone only.
            tone = std::min (1.0f, 2.0f * v);
            noise = std::min (1.0f, 2.0f - 2.0f * v);
            break;
        case Click:   click = 5.0f * v; break;
        default:      break;
    }
}

float DrumModule::SoftClip (float s) noexcept
{
    // The cubic reaches ±1 with zero slope at c = ±1, which is |s| of about 1.82, so the clamp
    // joins it without a kink.
    const float c = std::min (1.0f, std::max (-1.0f, s * 0.55f));
    return 1.5f * c - 0.5f * (c * c * c);
}

void DrumModule::ProcessSample (float& left, float& right, float& send) noexcept
{
    const float eA = ampEnv.Step();
    const float eC = clickEnv.Step();

    // Drawn every sample, sounding or not, so the shared sequence stays in step.
    const float n = static_cast<float> (noiseSource->next()) * 4.656612873077392578125e-10f - 0.5f;

    // A deep downward bend would cross zero; hold the oscillator at a crawl instead.
    const float f = std::max (0.1f, (eA * bend - bend + 1.0f) * pitch);
    osc.increment = f * osc.invRate;
    const float t = osc.Step();

    const float x = t * tone + n * noise + eC * n * click;
    const float y = SoftClip (filter.Process (x));

    const float a = y * (eA * volume);
    left = a * panLeft;
    right = a * panRight;
    send = (left + right) * 0.5f;
}
