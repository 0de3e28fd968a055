#include "CADenv.h"

CADenv::CADenv (float sampleRate, float decaySeconds) noexcept
    : value (0.0f),
      rate (sampleRate),
      attackStep (1.0f / (0.001f * sampleRate)),
      decayStep (1.0f / (decaySeconds * sampleRate)),
      peak (1.0f),
      state (Idle)
{
}
