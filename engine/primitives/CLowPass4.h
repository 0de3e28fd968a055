#pragma once

#include <algorithm>

// Four one-pole low-pass stages in two resonant sections. Nothing sets the resonance today,
// so both feedback terms stay 0, but the path is kept so a resonance control can be added
// without changing the filter's character.
struct CLowPass4
{
    explicit CLowPass4 (float sampleRate) noexcept;

    float rateScale;  // 44100 / sample rate: cutoff values were tuned at 44.1 kHz
    float cutoff;     // stage coefficient
    float resonance;
    float feedback1;
    float stage1, stage2;  // first section
    float feedback2;
    float stage3, stage4;  // second section

    // Filter value 0..1 on a square law. The floor keeps the filter from freezing and the
    // ceiling keeps the one-pole stages stable (and 1 - cutoff away from zero).
    void SetCutoffFromValue (float v) noexcept
    {
        cutoff = std::min (0.975f, std::max (0.001f, v * v * rateScale));
        feedback1 = resonance / (1.0f - cutoff) + resonance;
        feedback2 = feedback1 * 0.5f;
    }

    float Process (float x) noexcept
    {
        const float g = cutoff;
        stage1 = stage1 + g * ((stage1 - stage2) * feedback1 + (x - stage1));
        stage2 = stage2 + g * (stage1 - stage2);
        stage3 = stage3 + g * ((stage3 - stage4) * feedback2 + (stage2 - stage3));
        stage4 = stage4 + g * (stage3 - stage4);
        return stage4;
    }
};
