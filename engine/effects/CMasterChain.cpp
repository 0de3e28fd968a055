#include "CMasterChain.h"

CMasterChain::CMasterChain (float sampleRate)
    : cymbalEQ (std::make_unique<CymbalEQClass> (sampleRate)),
      limiter (std::make_unique<CLimiter1176> (sampleRate)),
      pingPongDelay (std::make_unique<CPingPongDelay> (sampleRate)),
      reverb (std::make_unique<FX_Reverb> (sampleRate)),
      masterLevel (std::make_unique<CMasterLevel> (sampleRate)),
      mutingSystem (std::make_unique<CMutingSystem> (sampleRate))
{
}

void CMasterChain::ApplyPendingRequests() noexcept
{
    pingPongDelay->applyPendingRequests();
    reverb->applyPendingRequests();
}

void CMasterChain::ClearMemories() noexcept
{
    pingPongDelay->Clear();
    reverb->Reset();
}

void CMasterChain::applyLimiterSwitch (void* chain, int, float displayValue)
{
    // Runs in the render call while the output is silent. A chain replaced meanwhile takes its
    // muting system, and with it this change, along.
    static_cast<CMasterChain*> (chain)->limiter->bypass = (displayValue == 0.0f);
}

bool CMasterChain::SwitchLimiter (float displayValue, int parameterIndex) noexcept
{
    CMutingSystem::Change change;
    change.apply = &CMasterChain::applyLimiterSwitch;
    change.context = this;
    change.index = parameterIndex;
    change.value = displayValue;
    return mutingSystem->MuteQ (change);
}

void CMasterChain::ProcessBlock (float* left, float* right, const float* cymbalLeft, const float* cymbalRight, int n) noexcept
{
    if (! mutingSystem->PrepareBlock())
    {
        ProcessSampleBySample (left, right, cymbalLeft, cymbalRight, n);
        return;
    }

    cymbalEQ->ProcessBlock (left, right, cymbalLeft, cymbalRight, n);

    if (! limiter->bypass)
        limiter->ProcessBlock (left, right, n);

    pingPongDelay->ProcessBlock (left, right, n);
    reverb->ProcessBlock (left, right, n);

    // With the muting gain holding still, the output level applies it in its own pass.
    float mutingGain;
    if (mutingSystem->SteadyGain (mutingGain))
    {
        masterLevel->ProcessBlockThenScale (left, right, n, mutingGain);
        mutingSystem->SkipSteadyBlock (n);
        return;
    }

    masterLevel->ProcessBlock (left, right, n);
    mutingSystem->ProcessBlock (left, right, n);
}

void CMasterChain::ProcessSample (float& left, float& right, float cymbalLeft, float cymbalRight) noexcept
{
    cymbalEQ->ProcessSample (left, right, cymbalLeft, cymbalRight);

    if (! limiter->bypass)
        limiter->ProcessSample (left, right);

    pingPongDelay->ProcessSample (left, right);
    reverb->ProcessSample (left, right);

    masterLevel->ProcessSample (left, right);
    mutingSystem->ProcessSample (left, right);
}

void CMasterChain::ProcessSampleBySample (float* left, float* right, const float* cymbalLeft, const float* cymbalRight, int n) noexcept
{
    for (int i = 0; i < n; ++i)
    {
        float l = left[i], r = right[i];
        ProcessSample (l, r, cymbalLeft[i], cymbalRight[i]);
        left[i] = l;
        right[i] = r;
    }
}
