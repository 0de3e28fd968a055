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

void CMasterChain::ProcessStages (float* left, float* right, const float* cymbalLeft, const float* cymbalRight, int n,
                                  bool asSamples) noexcept
{
    if (asSamples)
        cymbalEQ->ProcessBlockAsSamples (left, right, cymbalLeft, cymbalRight, n);
    else
        cymbalEQ->ProcessBlock (left, right, cymbalLeft, cymbalRight, n);

    if (! limiter->bypass)
        limiter->ProcessBlock (left, right, n);

    if (asSamples)
    {
        pingPongDelay->ProcessBlockAsSamples (left, right, n);
        reverb->ProcessBlockAsSamples (left, right, n);
    }
    else
    {
        pingPongDelay->ProcessBlock (left, right, n);
        reverb->ProcessBlock (left, right, n);
    }
}

void CMasterChain::ProcessBlock (float* left, float* right, const float* cymbalLeft, const float* cymbalRight, int n) noexcept
{
    if (! mutingSystem->PrepareBlock())
    {
        // A queued change runs in the muting system's step of one sample and acts from the
        // next: the stages run over the stretch through that sample, the muting system one
        // sample at a time, and the rest of the block goes on from there. The stretch gives
        // what one sample at a time through the chain gives, down to the sign of a zero (a
        // block form may leave a silent stretch as it is where a sample adds zeros).
        int done = 0;
        while (done < n && mutingSystem->HasQueuedChanges())
        {
            const int m = mutingSystem->SamplesThroughNextChange (n - done);
            ProcessStages (left + done, right + done, cymbalLeft + done, cymbalRight + done, m, true);
            masterLevel->ProcessBlock (left + done, right + done, m);
            mutingSystem->ProcessStretch (left + done, right + done, m);
            done += m;
        }

        left += done;
        right += done;
        cymbalLeft += done;
        cymbalRight += done;
        n -= done;
        if (n == 0)
            return;
    }

    ProcessStages (left, right, cymbalLeft, cymbalRight, n, false);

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
