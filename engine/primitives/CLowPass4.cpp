/*
 * Starts the four-stage low-pass with a cutoff of zero, so every stage stays at zero and the
 * output stays silent until SetCutoffFromValue sets a cutoff.
 */
#include "CLowPass4.h"

CLowPass4::CLowPass4 (float sampleRate) noexcept
    : rateScale (44100.0f / sampleRate),
      cutoff (0.0f),
      resonance (0.0f),
      feedback1 (0.0f),
      stage1 (0.0f),
      stage2 (0.0f),
      feedback2 (0.0f),
      stage3 (0.0f),
      stage4 (0.0f)
{
}
