#include "PercussionModule.h"

#include <algorithm>

PercussionModule::PercussionModule (float sampleRate) noexcept
    : carrier (sampleRate),
      modulator (sampleRate),
      ampEnv (sampleRate, 0.005f),
      filter (sampleRate)
{
}

void PercussionModule::Trigger (int velocity) noexcept
{
    carrier.phase = 0.0f;
    modulator.phase = 0.0f;
    ampEnv.Trigger (DrumModule::VelocityLevel (velocity, sens));
}

void PercussionModule::SetParameter (DrumModule::Parameters parameter, float v) noexcept
{
    switch (parameter)
    {
        case DrumModule::Sens:    sens = v; break;
        case DrumModule::Filter:  filter.SetCutoffFromValue (v); break;
        case DrumModule::Pitch:   pitch = v * v * 2970.0f + 30.0f; break;
        case DrumModule::Bend:    bend = 4.0f * v - 2.0f; break;
        case DrumModule::Decay:   ampEnv.SetDecayFromValue (v); break;
        case DrumModule::Balance:
            // Floor at 0.1 Hz so the modulator never stops dead at value 0.
            modulator.increment = std::max (0.1f, v * v * 4999.0f) * modulator.invRate;
            break;
        case DrumModule::Click:   fmAmount = 2.0f * v; break;
        default:                  break;
    }
}

void PercussionModule::ProcessSample (float& left, float& right, float& send) noexcept
{
    const float e = ampEnv.Step();

    // The modulator steps once per output sample, so the carrier frequency is constant
    // across its eight sub-steps.
    const float m = modulator.Step();
    const float fm = (m + 0.5f) * fmAmount + 1.0f;

    const float f = std::max (0.1f, (e * bend - bend + 1.0f) * pitch * fm);
    carrier.increment = f * carrier.invRate;
    carrier.Step();

    const float y = DrumModule::SoftClip (filter.Process (carrier.output));

    // The envelope output squared again: a faster, snappier fade than the drum modules'.
    const float a = y * (volume * e * e);
    left = a * panLeft;
    right = a * panRight;
    send = (left + right) * 0.5f;
}
