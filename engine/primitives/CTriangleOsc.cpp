/*
 * Starts at phase 0 and 440 Hz; at 44.1 kHz the step is about 0.00998.
 */
#include "CTriangleOsc.h"

CTriangleOsc::CTriangleOsc (float sampleRate) noexcept
    : invRate (1.0f / sampleRate),
      phase (0.0f),
      increment (440.0f / sampleRate)
{
}
