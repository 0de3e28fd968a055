#pragma once

#include "CADenv.h"
#include "CLowPass4.h"
#include "CTriangleOsc.h"
#include "RandomSource.h"

#include <algorithm>

// One analog-style drum voice (kick, snare or tom): a triangle oscillator with a pitch
// envelope, white noise, a click transient, a four-pole low-pass and a soft clipper.
// Monophonic and self-decaying; there are no note-offs.
class DrumModule
{
public:
    // The selector of CTamber::SetParameter. The percussion module reads Balance as its
    // modulator frequency and Click as its modulation depth. The underlying type is fixed so
    // that any int is a value of the enumeration: a selector outside the list is refused
    // rather than being undefined behaviour.
    enum Parameters : int { Sens, Filter, Pitch, Bend, Decay, Balance, Click };

    // The noise comes from a source shared by every drum module, so the modules together
    // draw one sequence in a fixed order and a render is repeatable for a given seed.
    DrumModule (float sampleRate, RandomSource& sharedNoise) noexcept;

    // Starts the envelopes at the level a velocity gives under this module's sensitivity.
    void Trigger (int velocity, bool resetPhase) noexcept;

    // v is the parameter's value 0..1; a selector outside the enumeration changes nothing.
    void SetParameter (Parameters parameter, float v) noexcept;

    // One output sample: the stereo contribution and the mono send. Defined below, in the
    // header, so the per-sample call from the drum synth inlines.
    void ProcessSample (float& left, float& right, float& send) noexcept;

    // Level of a note: sensitivity 0 plays every velocity at full level.
    static float VelocityLevel (int velocity, float sensitivity) noexcept
    {
        return (static_cast<float> (velocity) / 127.0f) * sensitivity - sensitivity + 1.0f;
    }

    // Scales into the clipper's knee, bounds to -1..1 and rounds the edges; c = 1 gives 1.
    static float SoftClip (float s) noexcept
    {
        const float c = std::min (1.0f, std::max (-1.0f, s * 0.55f));
        return 1.5f * c - 0.5f * (c * c * c);
    }

    CTriangleOsc osc;
    CADenv ampEnv;    // also drives the pitch envelope
    CADenv clickEnv;  // fixed times
    CLowPass4 filter;
    float sens = 1.0f;
    float bend = 1.0f;     // -2..2; 0 is no bend
    float pitch = 400.0f;  // Hz
    float volume = 1.0f;
    float panLeft = 1.0f;
    float panRight = 1.0f;
    float tone = 1.0f;
    float noise = 1.0f;
    float click = 1.0f;    // 0..5

    RandomSource* noiseSource;
};

inline void DrumModule::ProcessSample (float& left, float& right, float& send) noexcept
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
