#include "FX_Reverb.h"

#include <algorithm>

namespace
{
    // Base lengths at 32,768 Hz and factor 1.
    constexpr float diffuserBase[] = { 123.0f, 245.0f, 725.0f, 1156.0f };
    constexpr float leftAllpassBase[] = { 1975.0f, 2274.0f };
    constexpr float rightAllpassBase[] = { 2156.0f, 1856.0f };
    constexpr float leftDelayBase = 3123.0f;
    constexpr float rightDelayBase = 2945.0f;
}

FX_Reverb::FX_Reverb (float sampleRate)
    : scale (sampleRate * (1.0f / 32768.0f)),
      diffuser1 (lengthFor (diffuserBase[0], maxSizeFactor)),
      diffuser2 (lengthFor (diffuserBase[1], maxSizeFactor)),
      diffuser3 (lengthFor (diffuserBase[2], maxSizeFactor)),
      diffuser4 (lengthFor (diffuserBase[3], maxSizeFactor)),
      leftAllpass1 (lengthFor (leftAllpassBase[0], maxSizeFactor)),
      leftAllpass2 (lengthFor (leftAllpassBase[1], maxSizeFactor)),
      rightAllpass1 (lengthFor (rightAllpassBase[0], maxSizeFactor)),
      rightAllpass2 (lengthFor (rightAllpassBase[1], maxSizeFactor)),
      leftDelay (lengthFor (leftDelayBase, maxSizeFactor)),
      rightDelay (lengthFor (rightDelayBase, maxSizeFactor))
{
    MakeRevBuffers (1.0f);
    decay = 0.425f;
    dampLeft = 0.5f;
    undampLeft = 0.5f;
    dampRight = 0.5f;
    undampRight = 0.5f;
}

int FX_Reverb::lengthFor (float base, float sizeFactor) const noexcept
{
    return std::max (1, static_cast<int> ((scale * base) * sizeFactor));
}

void FX_Reverb::MakeRevBuffers (float sizeFactor) noexcept
{
    // A hand-edited program can carry any size; the lines were allocated for 1.5 at most.
    // (Written as max then min so that even a NaN lands inside the range.)
    const float factor = std::min (maxSizeFactor, std::max (minSizeFactor, sizeFactor));

    busy.store (true, std::memory_order_relaxed);

    diffuser1.SetLength (lengthFor (diffuserBase[0], factor));
    diffuser2.SetLength (lengthFor (diffuserBase[1], factor));
    diffuser3.SetLength (lengthFor (diffuserBase[2], factor));
    diffuser4.SetLength (lengthFor (diffuserBase[3], factor));
    leftAllpass1.SetLength (lengthFor (leftAllpassBase[0], factor));
    leftAllpass2.SetLength (lengthFor (leftAllpassBase[1], factor));
    leftDelay.SetLength (lengthFor (leftDelayBase, factor));
    rightAllpass1.SetLength (lengthFor (rightAllpassBase[0], factor));
    rightAllpass2.SetLength (lengthFor (rightAllpassBase[1], factor));
    rightDelay.SetLength (lengthFor (rightDelayBase, factor));

    busy.store (false, std::memory_order_relaxed);
}

void FX_Reverb::Reset() noexcept
{
    for (auto* line : { &diffuser1, &diffuser2, &diffuser3, &diffuser4, &leftAllpass1,
                        &leftAllpass2, &leftDelay, &rightAllpass1, &rightAllpass2, &rightDelay })
        line->Clear();
}

void FX_Reverb::requestResize (float sizeFactor) noexcept
{
    // The factor is published before the flag, so whoever takes the flag sees this factor
    // or a later one.
    pendingSizeFactor.store (sizeFactor, std::memory_order_relaxed);
    pending.fetch_or (resizeRequested, std::memory_order_release);
}

void FX_Reverb::requestClear() noexcept
{
    pending.fetch_or (clearRequested, std::memory_order_release);
}

bool FX_Reverb::applyPendingRequests() noexcept
{
    const int requests = pending.exchange (0, std::memory_order_acquire);

    if ((requests & resizeRequested) != 0)
        MakeRevBuffers (pendingSizeFactor.load (std::memory_order_relaxed));   // also clears
    else if ((requests & clearRequested) != 0)
        Reset();

    return requests != 0;
}

void FX_Reverb::ProcessSample (float& left, float& right) noexcept
{
    if (isBusy())
    {
        left = 0.0f;
        right = 0.0f;
        return;
    }

    const float s = (left + right) * 0.5f;
    const float d = diffuser4.Allpass (diffuser3.Allpass (diffuser2.Allpass (diffuser1.Allpass (s))));

    // Each loop is fed by the other loop's oldest delayed sample.
    const float u = d + decay * rightDelay.Oldest();
    const float a = leftAllpass2.Allpass (leftAllpass1.Allpass (u));
    const float yL = a * undampLeft + dampLeftState * dampLeft;
    dampLeftState = yL;
    leftDelay.Write (yL);

    const float w = d + decay * leftDelay.Oldest();
    const float b = rightAllpass2.Allpass (rightAllpass1.Allpass (w));
    const float yR = b * undampRight + dampRightState * dampRight;
    dampRightState = yR;
    rightDelay.Write (yR);

    left += yL * level;
    right += yR * level;
}
