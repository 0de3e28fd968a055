#pragma once

namespace Nyx
{
    // The sample engine's exponential: (1 + x / 256)^256 by eight squarings in double precision.
    // Close to exp(x) for the small arguments it is used with, and cheap enough per voice start.
    inline double ExpBySquaring (double x) noexcept
    {
        double y = 1.0 + x / 256.0;
        for (int i = 0; i < 8; ++i)
            y *= y;
        return y;
    }
}
