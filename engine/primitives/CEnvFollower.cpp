/*
 * Derives both smoothing coefficients through timeConstantCoefficient at construction and keeps
 * the sample rate for the parameter laws that recompute them.
 */
#include "CEnvFollower.h"

#include "TimeConstant.h"

CEnvFollower::CEnvFollower (float sampleRate) noexcept
    : attackCoef (timeConstantCoefficient (50.0f, sampleRate)),
      releaseCoef (timeConstantCoefficient (1000.0f, sampleRate)),
      rate (sampleRate)
{
}
