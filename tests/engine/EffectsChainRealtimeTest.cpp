// The master chain as the render call drives it, block after block, with the operations
// that other code makes between blocks: none of it may allocate or lock on the audio thread.
#include "CMasterChain.h"
#include "RandomSource.h"

#include "support/RealtimeCheck.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

// Runs 400 blocks of 256 samples while the real-time check is active, with parameter setters,
// clears and limiter switches made between blocks as other code would make them.
TEST (EffectsChainRealtime, BlocksWithResizesClearsAndLimiterSwitchesNeitherAllocateNorLock)
{
    if (! rtcheck::available())
        GTEST_SKIP() << "the real-time check is compiled out in sanitizer builds";

    CMasterChain chain (44100.0f);
    RandomSource random (5);
    int bypassChanges = 0;
    bool finite = true;
    std::vector<float> l (256), r (256), cl (256), cr (256);

    // Counts are reset before the scope so that only work done inside this run can show up as a
    // violation.
    rtcheck::reset();
    {
        // Everything done while `realtime` lives falls under the check, so the block-start calls
        // count as much as ProcessBlock.
        rtcheck::ScopedRealtime realtime;

        for (int block = 0; block < 400; ++block)
        {
            // Block start: parameter laws, requests, switches.
            const float v = static_cast<float> (block % 10) * 0.1f;
            chain.limiter->SetAttack (v);
            chain.pingPongDelay->SetTime (v);
            chain.pingPongDelay->SetLevel (v);
            chain.pingPongDelay->SetFeedback (v);
            chain.cymbalEQ->SetMidGain (v);
            chain.cymbalEQ->SetMidFreq (v);
            if (block % 20 == 0)
                chain.reverb->SetSize (v);
            if (block % 30 == 0)
            {
                chain.ClearMemories();
                chain.pingPongDelay->requestClear();
                chain.reverb->requestClear();
            }
            // Blocks 0, 40, 80 and so on ask for the values 0, 1, 0, 1 in turn, ten switches in
            // all.
            if (block % 40 == 0)
                chain.SwitchLimiter (static_cast<float> ((block / 40) % 2), 18);
            // Applied after the requests and before processing, as the render call would do it.
            chain.ApplyPendingRequests();

            for (size_t i = 0; i < l.size(); ++i)
            {
                const float noise = static_cast<float> (random.next() % 2001 - 1000) * 0.001f;
                l[i] = noise;
                r[i] = -noise;
                cl[i] = noise * 0.5f;
                cr[i] = noise * 0.25f;
            }

            const bool bypassBefore = chain.limiter->bypass;
            chain.ProcessBlock (l.data(), r.data(), cl.data(), cr.data(), static_cast<int> (l.size()));
            for (size_t i = 0; i < l.size(); ++i)
                finite = finite && std::isfinite (l[i]) && std::isfinite (r[i]);
            // Counting bypass flips across ProcessBlock shows that the switches take effect inside
            // the blocks.
            bypassChanges += chain.limiter->bypass != bypassBefore ? 1 : 0;
        }
    }

    EXPECT_EQ (rtcheck::violations(), 0) << rtcheck::firstViolation();
    EXPECT_TRUE (finite);
    EXPECT_GT (bypassChanges, 3) << "the limiter switches ran inside the blocks";
}
