/*
 * Runs a two-channel state-variable filter that advances one sample per Calc call and updates low,
 * band and high outputs from the cutoff, damping and inputGain values. selectOutputs points
 * outLeft and outRight at one of those outputs, or at the input, so callers read the chosen
 * response through the pointers. setResonance derives damping and inputGain, and clearState zeroes
 * the filter memory.
 */
#include "StereoSVF12.h"

#include <cmath>

// The outputs start on the low-pass states.
StereoSVF12::StereoSVF12 (float sampleRate) noexcept
    : freqScale (4.0f / sampleRate),
      quarterRate (sampleRate / 4.0f),
      outLeft (&lowLeft),
      outRight (&lowRight)
{
}

void StereoSVF12::CalcStereo() noexcept
{
    // The order matters: low uses the previous band, high uses the new low, and band uses the new
    // high.
    lowLeft += cutoff * bandLeft;
    highLeft = inputGain * inLeft - lowLeft - damping * bandLeft;
    bandLeft += cutoff * highLeft;

    lowRight += cutoff * bandRight;
    highRight = inputGain * inRight - lowRight - damping * bandRight;
    bandRight += cutoff * highRight;
}

void StereoSVF12::CalcMono() noexcept
{
    lowLeft += cutoff * bandLeft;
    highLeft = inputGain * inLeft - lowLeft - damping * bandLeft;
    bandLeft += cutoff * highLeft;

    // Copying the left states keeps the right side in step, so a later CalcStereo continues from
    // the same state.
    lowRight = lowLeft;
    bandRight = bandLeft;
    highRight = highLeft;
}

void StereoSVF12::setResonance (float r) noexcept
{
    if (r == cachedResonance)
        return;

    constexpr float pi = 3.14159265f;
    const float r4 = r * r * r * r;
    // r 0 gives damping 1 and inputGain 1. r 1 gives damping about 0.142 and inputGain about
    // 0.377.
    damping = std::sqrt (1.0f - 2.0f * std::atan (std::sqrt (1000.0f * r4)) / pi);
    inputGain = std::sqrt (damping);
    cachedResonance = r;
}

void StereoSVF12::selectOutputs (int32_t filterType) noexcept
{
    switch (filterType)
    {
        case 1:  outLeft = &lowLeft;  outRight = &lowRight;  break;
        case 2:  outLeft = &highLeft; outRight = &highRight; break;
        case 3:  outLeft = &bandLeft; outRight = &bandRight; break;
        // Any other type passes the input straight through.
        default: outLeft = &inLeft;   outRight = &inRight;   break;
    }
}

void StereoSVF12::clearState() noexcept
{
    inLeft = lowLeft = bandLeft = highLeft = 0.0f;
    inRight = lowRight = bandRight = highRight = 0.0f;
}
