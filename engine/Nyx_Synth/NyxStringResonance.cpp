/*
 * Sympathetic strings as fractional delay lines: the constructor derives each string's delay from
 * a stretched equal-tempered frequency table and sizes every buffer once. Process steps all
 * strings on every second call and sums them into one value, smoothed straight into the left
 * channel and, through the output delay line, into the right. NoteOn, NoteOff and SetPedal only
 * switch a damped string's feedback between its table value and dampedFeedback, and undamped
 * remembers held keys so a lifted pedal leaves them ringing.
 */
#include "NyxStringResonance.h"

#include <algorithm>
#include <cmath>

NyxStringResonance::NyxStringResonance (float sampleRate)
    : rate (sampleRate)
{
    for (int k = 0; k < stringCount; ++k)
    {
        // The feedback grows towards the top: k 0 gives 0.993, k 87 gives 0.993 + 87 x 5.6e-5 =
        // 0.997872.
        dampingTable[k] = 0.993f + static_cast<float> (k) * 5.6e-5f;
        undamped[k] = k >= dampedStrings;
    }

    // Equal temperament from A4 = 440 Hz, stretched a little towards the top as real strings are.
    for (int n = 0; n < 128; ++n)
    {
        const float tempered = static_cast<float> (7.716926582122638 * std::pow (1.059463094359, n + 1));
        frequencies[n] = tempered * (0.995f + static_cast<float> (n) / 12800.0f);
    }

    for (int k = 0; k < stringCount; ++k)
    {
        String& s = strings[k];
        // Below about 16.8 kHz the top strings would come out shorter than one step, with an
        // empty buffer; one step is the shortest delay the read and write can work with.
        s.delay = std::max ((rate * 0.5f) / frequencies[lowestKey + k] - 1.0f, 1.0f);
        s.delayInteger = static_cast<int32_t> (s.delay);
        // With delay 10.4 the integer part is 10 and the buffer holds 40 samples, so the read
        // point, at most delay + 1 steps back, always falls inside it.
        s.buffer.assign (static_cast<size_t> (4 * s.delayInteger), 0.0f);
        s.feedback = k < dampedStrings ? dampedFeedback : dampingTable[k];
    }

    outputLine.assign (static_cast<size_t> (sevenMilliseconds()), 0.0f);
    outputLength = sevenMilliseconds();
}

int32_t NyxStringResonance::sevenMilliseconds() const noexcept
{
    // At least one sample, so the output line is never empty and Process always has a slot to wrap
    // to.
    return std::max (static_cast<int32_t> (0.007f * rate), 1);
}

void NyxStringResonance::Process (float& left, float& right) noexcept
{
    const float u = (left + right) * inputGain + 1e-12f;

    // phaseCounter alternates: a call that finds 0 only sets it to 1 and reuses the previous sum,
    // and the next call finds 1, resets it and steps the strings.
    const int32_t t = phaseCounter;
    phaseCounter += 1;
    if (t > 0)
    {
        phaseCounter = 0;
        sum = 0.0f;
        float o[stringCount];
        // Top string first, so o[k + 7] already holds this step's value when string k adds it.
        for (int k = stringCount - 1; k >= 0; --k)
        {
            String& s = strings[k];
            float* buffer = s.buffer.data();
            const int32_t length = static_cast<int32_t> (s.buffer.size());

            // Example: writePosition 3, delay 10.4 and length 40 give r = 32.6, i 32, f 0.6 and j
            // 31; j wraps to the last slot when i is 0.
            float r = static_cast<float> (s.writePosition) - s.delay;
            if (r < 0.0f)
                r += static_cast<float> (length);
            const int32_t i = static_cast<int32_t> (r);
            const float f = r - static_cast<float> (i);
            const int32_t j = i == 0 ? length - 1 : i - 1;

            const float y = buffer[j] + f * (buffer[i] - s.output);
            s.output = y;

            buffer[s.writePosition] = y * s.feedback + u;
            if (++s.writePosition == length)
                s.writePosition = 0;

            // Each string's share also carries the chain of strings a fifth, two fifths, ...
            // above it, so the lower strings pass on the ringing of their upper partials.
            o[k] = k >= 75 ? y : y + o[k + 7];
            sum += o[k];
        }
    }

    // Gain 0.050000012 over 1 - 0.95 is about 1, so the smoother passes a steady sum at its own
    // level and only rounds off the held steps.
    lowLeft = smootherPole * lowLeft + smootherGain * sum;

    // Read before write: d is the sum stored outputLength calls ago, so the right channel lags the
    // left by that many samples, one when outputLength is 1.
    const float d = outputLine[static_cast<size_t> (outputPosition)];
    outputLine[static_cast<size_t> (outputPosition)] = sum;
    if (++outputPosition >= outputLength)
        outputPosition = 0;
    lowRight = smootherPole * lowRight + smootherGain * d;

    left += lowLeft;
    right += lowRight;
}

void NyxStringResonance::NoteOn (int key) noexcept
{
    if (key < lowestKey || key > highestDampedKey)
        return;
    const int k = key - lowestKey;
    undamped[k] = true;
    strings[k].feedback = dampingTable[k];
}

void NyxStringResonance::NoteOff (int key) noexcept
{
    if (key < lowestKey || key > highestDampedKey)
        return;
    const int k = key - lowestKey;
    undamped[k] = false;
    if (! pedal)
        strings[k].feedback = dampedFeedback;
}

void NyxStringResonance::SetPedal (bool down) noexcept
{
    pedal = down;
    for (int k = 0; k < dampedStrings; ++k)
    {
        if (down)
            strings[k].feedback = dampingTable[k];
        else if (! undamped[k])
            strings[k].feedback = dampedFeedback;
    }
}

void NyxStringResonance::ClearMemories() noexcept
{
    for (String& s : strings)
    {
        std::fill (s.buffer.begin(), s.buffer.end(), 0.0f);
        s.writePosition = 0;
    }
    std::fill (outputLine.begin(), outputLine.end(), 0.0f);
    outputPosition = 0;
    lowLeft = 0.0f;
    lowRight = 0.0f;
}

void NyxStringResonance::SetOutputDelay (bool resonanceOn) noexcept
{
    outputLength = resonanceOn ? static_cast<int32_t> (outputLine.size()) : 1;
    std::fill (outputLine.begin(), outputLine.end(), 0.0f);
    // Reset, since the old position may lie past a shorter outputLength.
    outputPosition = 0;
}
