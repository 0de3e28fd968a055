#pragma once

#include <cstdint>
#include <vector>

// Sympathetic resonance of 88 strings (keys 21 to 108) with dampers. It listens to the
// sample engine's soft-clipped output and adds a faint ringing: the strings are computed on
// every second sample with delays sized for half the rate, their sum reaches the left channel
// at once and the right one through a 7 ms delay line. Every buffer is sized here, once per
// sample rate; processing, dampers and clearing allocate nothing.
class NyxStringResonance
{
public:
    static constexpr int stringCount = 88;
    static constexpr int lowestKey = 21;
    static constexpr int highestDampedKey = 90;        // keys 91 to 108 have no dampers
    static constexpr int dampedStrings = highestDampedKey - lowestKey + 1; // 70
    static constexpr float dampedFeedback = 0.85f;

    struct String
    {
        std::vector<float> buffer; // 4 x the integer delay, at least 4 samples
        float delay = 0.0f;        // in processing steps (two samples each), at least 1
        int32_t delayInteger = 0;
        int32_t writePosition = 0;
        float feedback = 0.0f;
        float output = 0.0f;       // the last output y
    };

    explicit NyxStringResonance (float sampleRate);

    // Per output sample, on the soft-clipped engine output: left += lowLeft, right += lowRight.
    void Process (float& left, float& right) noexcept;

    // Dampers. Keys outside 21 to 90 have none and are ignored.
    void NoteOn (int key) noexcept;
    void NoteOff (int key) noexcept;
    // Down lifts every damper; up drops the dampers of the strings whose key is not held.
    void SetPedal (bool down) noexcept;

    // Silences the strings, the output delay line and the smoothers; the alternation state and
    // the feedbacks stay.
    void ClearMemories() noexcept;

    // The output delay line: 7 ms when the resonance sounds (resonanceMode 2), else 1 sample;
    // zeroed. Uses the room sized at construction.
    void SetOutputDelay (bool resonanceOn) noexcept;
    int32_t outputDelayLength() const noexcept { return outputLength; }

    float rate;
    float inputGain = 0.000625f;
    float dampingTable[stringCount];
    bool undamped[stringCount];
    bool pedal = false;
    float frequencies[128];
    int32_t phaseCounter = 0;
    float sum = 0.0f;
    String strings[stringCount];
    std::vector<float> outputLine; // room for the 7 ms delay; outputLength of it is used
    int32_t outputLength = 1;
    int32_t outputPosition = 0;
    float lowLeft = 0.0f, lowRight = 0.0f;
    static constexpr float smootherPole = 0.95f;
    static constexpr float smootherGain = 0.050000012f;

private:
    int32_t sevenMilliseconds() const noexcept;
};
