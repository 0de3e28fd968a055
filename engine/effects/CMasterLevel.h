#pragma once

#include <atomic>

// Smoothed master volume and the output peak meter.
//
// Threading: `target` is a plain field written only by the audio thread while the render
// call runs. `meterLevel` is written once per sample by the render call and read by the
// editor's timer on the message thread, hence atomic (relaxed: a stale value is fine).
class CMasterLevel
{
public:
    explicit CMasterLevel (float sampleRate) noexcept;

    void ProcessSample (float& left, float& right) noexcept;

    // The same as n ProcessSample calls; the meter is stored once, at the end.
    void ProcessBlock (float* left, float* right, int n) noexcept;

    // ProcessBlock, then every output value multiplied by `scale` (the muting system's steady
    // gain: finite and positive), in the same pass. The meter sees the values before the scale.
    void ProcessBlockThenScale (float* left, float* right, int n, float scale) noexcept;

    // The parameter law: v is the master volume's value, 0..1.
    void SetVolume (float v) noexcept { target = v; }

    float target = 1.0f;
    float gain = 0.0f;       // starts silent, so a fresh engine fades in
    float keep = 0.99f;
    float take = 1.0f - 0.99f;
    float peak = 0.0f;
    float releaseCoef;       // the meter falls to 1 % of a peak in 5 s
    std::atomic<float> meterLevel { 0.0f };

private:
    template <bool scaled>
    void Process (float* left, float* right, int n, float scale) noexcept;
};
