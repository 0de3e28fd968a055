#include "CPingPongDelay.h"

#include "TimeConstant.h"

#include <algorithm>

namespace
{
    int halfSecond (float sampleRate) noexcept
    {
        return std::max (1, static_cast<int> (sampleRate * 0.5f));
    }

    // Reads the line `delayFraction` of its length behind the write position, interpolating
    // linearly: the delay is delayFraction x N + 1 samples. The read position is kept inside
    // the line: at a fraction of 1 it would fall one sample before the oldest sample, so the
    // delay is limited to N samples.
    inline float readBehind (const CDelayLine& line, float delayFraction) noexcept
    {
        const int n = line.length;
        const float nf = static_cast<float> (n);
        const float p = std::clamp (nf - delayFraction * nf - 1.0f, 0.0f, nf - 1.0f);
        const int i = static_cast<int> (p);

        int a = i + line.writeIndex;
        if (a >= n)
            a -= n;
        int b = a + 1;
        if (b >= n)
            b -= n;

        const float fr = p - static_cast<float> (i);
        const float* buf = line.buffer.data();
        return buf[a] + fr * (buf[b] - buf[a]);
    }
}

CPingPongDelay::CPingPongDelay (float sampleRate)
    : lineLeft (halfSecond (sampleRate)),
      lineRight (halfSecond (sampleRate)),
      timeCoef (timeConstantCoefficient (250.0f, sampleRate))
{
}

void CPingPongDelay::ProcessSample (float& left, float& right, bool reverbBusy) noexcept
{
    const float m = (left + right) * 0.5f;

    smoothedTime = (smoothedTime - time) * timeCoef + time;
    const float t = smoothedTime;

    outLeft = readBehind (lineLeft, t);
    lineLeft.Write (outRight * feedback + m);   // outRight of the previous sample

    outRight = readBehind (lineRight, t * spread);
    lineRight.Write (outLeft);

    smoothedLevel = level * levelTake + (smoothedLevel + 0.000001f) * levelKeep;

    if (! reverbBusy)
    {
        left += outLeft * smoothedLevel;
        right += outRight * smoothedLevel;
    }
}

void CPingPongDelay::Clear() noexcept
{
    smoothedTime = time;
    lineLeft.Clear();
    lineRight.Clear();
}

void CPingPongDelay::requestClear() noexcept
{
    clearPending.store (true, std::memory_order_release);
}

bool CPingPongDelay::applyPendingRequests() noexcept
{
    if (! clearPending.exchange (false, std::memory_order_acquire))
        return false;

    Clear();
    return true;
}
