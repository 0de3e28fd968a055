#pragma once

#include <cstdint>

// 12 dB/octave state-variable filter of a sample voice, for a stereo pair or one channel.
// The caller writes inLeft/inRight, calls the step through process, and reads *outLeft and
// *outRight, which point at the low, band or high states (or the inputs) of each channel.
class StereoSVF12
{
public:
    using Step = void (StereoSVF12::*)();

    // freqScale 4 / rate and quarterRate rate / 4; damping and input gain 1 (resonance 0);
    // low-pass outputs; stereo step.
    explicit StereoSVF12 (float sampleRate) noexcept;

    // Both channels: low += f band; high = gain in - low - q band; band += f high.
    void CalcStereo() noexcept;
    // The left channel only; the right states then mirror the left, so both outputs are mono.
    void CalcMono() noexcept;

    // Damping and input gain for a zone resonance r: q = sqrt(1 - 2 atan(sqrt(1000 r^4)) / pi),
    // gain = sqrt(q). Recomputed only when r differs from the cached resonance.
    void setResonance (float r) noexcept;

    // Outputs for a zone filter type: 1 low-pass, 2 high-pass, 3 band-pass, else the inputs.
    void selectOutputs (int32_t filterType) noexcept;

    // Silences the filter: every state back to 0.
    void clearState() noexcept;

    void step() noexcept { (this->*process)(); }

    float freqScale;
    float quarterRate;
    float cutoff = 0.0f;
    float damping = 1.0f;
    float inputGain = 1.0f;
    float cachedResonance = 0.0f;
    float inLeft = 0.0f, lowLeft = 0.0f, bandLeft = 0.0f, highLeft = 0.0f;
    float inRight = 0.0f, lowRight = 0.0f, bandRight = 0.0f, highRight = 0.0f;
    float* outLeft;
    float* outRight;
    Step process = &StereoSVF12::CalcStereo;

    // A filter's output pointers refer to its own states, so it is never copied.
    StereoSVF12 (const StereoSVF12&) = delete;
    StereoSVF12& operator= (const StereoSVF12&) = delete;
};
