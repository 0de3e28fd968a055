/*
 * Starts the carrier at 440 Hz, with its phase step split across the eight sub-steps of each
 * output sample.
 */
#include "COversampledOsc.h"

COversampledOsc::COversampledOsc (float sampleRate) noexcept
    : invRate (1.0f / (8.0f * sampleRate)),
      phase (0.0f),
      increment (440.0f / (8.0f * sampleRate)),
      outputScale (0.125f),
      output (0.0f)
{
}
