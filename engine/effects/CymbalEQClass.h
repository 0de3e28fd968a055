#pragma once

// Equaliser of the sampler's stereo cymbal signal: a mid band added to the signal, then a
// high-pass, scaled by the cymbal volume and added to the drum mix.
//
// Threading: the settings are plain fields. Only the audio thread writes them while the
// render call runs (the processor applies parameter laws at the start of a block), so the
// per-sample step never sees a torn or half-applied setting.
class CymbalEQClass
{
public:
    // Stereo state-variable filter, 12 dB per octave. The mid band takes its output from the
    // band state, the high-pass from the high state.
    class Filter
    {
    public:
        Filter (float sampleRate, float dampingValue, float inputGainValue) noexcept;

        // One step for both channels: low += g band; high = in inputGain - low - q band;
        // band += g high.
        void StepStereo() noexcept
        {
            const float g = cutoff;
            const float q = damping;

            lowLeft = lowLeft + g * bandLeft;
            highLeft = inLeft * inputGain - lowLeft - q * bandLeft;
            bandLeft = bandLeft + g * highLeft;

            lowRight = lowRight + g * bandRight;
            highRight = inRight * inputGain - lowRight - q * bandRight;
            bandRight = bandRight + g * highRight;
        }

        float freqScale;
        float quarterRate;
        float cutoff = 0.0f;
        float damping;
        float inputGain;
        float level = 1.0f;   // the caller multiplies it into the input before the step
        float inLeft = 0.0f, lowLeft = 0.0f, bandLeft = 0.0f, highLeft = 0.0f;
        float inRight = 0.0f, lowRight = 0.0f, bandRight = 0.0f, highRight = 0.0f;
    };

    explicit CymbalEQClass (float sampleRate) noexcept;

    // Equalises (cymbalLeft, cymbalRight) and adds it, times `volume`, to (left, right).
    void ProcessSample (float& left, float& right, float cymbalLeft, float cymbalRight) noexcept;

    // The same as n ProcessSample calls. A silent cymbal block into settled filters is skipped
    // (the mix is then left as it is, where the per-sample form adds zeros).
    void ProcessBlock (float* left, float* right, const float* cymbalLeft, const float* cymbalRight,
                       int n) noexcept;

    // n ProcessSample calls bit for bit, a zero's sign included: a silent block is not
    // skipped.
    void ProcessBlockAsSamples (float* left, float* right, const float* cymbalLeft, const float* cymbalRight,
                                int n) noexcept;

    // The parameter laws: v is the parameter's value, 0..1.
    void SetHiPass (float v) noexcept   { hiPass.cutoff = v * 0.25f * hiPass.freqScale * hiPass.quarterRate; }
    void SetMidFreq (float v) noexcept  { midBand.cutoff = v * midBand.freqScale * midBand.quarterRate; }
    void SetMidGain (float v) noexcept  { midBand.level = v * v * 4.0f - 1.0f; }
    void SetVolume (float v) noexcept   { volume = 2.0f * v; }

    Filter hiPass;
    Filter midBand;
    float volume = 0.5f;

private:
    bool FiltersAtRest() const noexcept;
    void ProcessSteps (float* left, float* right, const float* cymbalLeft,
                            const float* cymbalRight, int n) noexcept;
};
