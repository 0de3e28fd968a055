/*
 * Sets up and runs the cymbal EQ: a band stage, then a high-pass stage, each a StereoSVF12.
 * ProcessSample feeds the cymbal signal through the mid band, adds the band output back to the dry
 * cymbal, high-passes the sum and adds it, scaled by volume, to the main mix.
 */
#include "CymbalEQClass.h"

// tap selects which of the filter's outputs outLeft and outRight point at: the high-pass outputs
// or the band-pass outputs.
CymbalEQClass::StereoSVF12::StereoSVF12 (float sampleRate, float dampingValue,
                                         float inputGainValue, Tap tap) noexcept
    : freqScale (4.0f / sampleRate),
      quarterRate (sampleRate / 4.0f),
      damping (dampingValue),
      inputGain (inputGainValue),
      outLeft (tap == Tap::high ? &highLeft : &bandLeft),
      outRight (tap == Tap::high ? &highRight : &bandRight)
{
}

void CymbalEQClass::StereoSVF12::CalcStereo() noexcept
{
    StepStereo();
}

CymbalEQClass::CymbalEQClass (float sampleRate) noexcept
    : hiPass (sampleRate, 1.0f, 1.0f, StereoSVF12::Tap::high),
      midBand (sampleRate, 0.28302187f, 0.531998f, StereoSVF12::Tap::band)
{
}

void CymbalEQClass::ProcessSample (float& left, float& right,
                                   float cymbalLeft, float cymbalRight) noexcept
{
    // The band stage's input is scaled by its level, and its output is added to the unscaled
    // cymbal below.
    midBand.inLeft = cymbalLeft * midBand.level;
    midBand.inRight = cymbalRight * midBand.level;
    // Comparing the member pointer lets the usual case call StepStereo directly, while any other
    // process is still called through the pointer.
    if (midBand.process == &StereoSVF12::CalcStereo)
        midBand.StepStereo(); // the usual step, without the indirection
    else
        (midBand.*midBand.process)();

    const float xL = cymbalLeft + *midBand.outLeft;
    const float xR = cymbalRight + *midBand.outRight;

    hiPass.inLeft = xL * hiPass.level;
    hiPass.inRight = xR * hiPass.level;
    if (hiPass.process == &StereoSVF12::CalcStereo)
        hiPass.StepStereo(); // the usual step, without the indirection
    else
        (hiPass.*hiPass.process)();

    // Only the high-passed sum reaches the mix, scaled by volume and added to the incoming
    // samples.
    left += *hiPass.outLeft * volume;
    right += *hiPass.outRight * volume;
}
