#pragma once

#include <cmath>

// Per-sample coefficient of a one-pole smoother in which a difference falls to 1 % in
// `milliseconds`: exp(ln(0.01) / samples). Single precision and in this product order on
// purpose, so that constructors and the parameter laws give bit-identical coefficients.
inline float timeConstantCoefficient (float milliseconds, float sampleRate) noexcept
{
    return std::exp (-4.6051702f / (milliseconds * sampleRate * 0.001f));
}
