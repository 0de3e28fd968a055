// The master chain as the render call drives it, block after block, with the operations
// that other code makes between blocks: none of it may allocate or lock on the audio thread.
#include "CLimiter1176.h"
#include "CMasterLevel.h"
#include "CMutingSystem.h"
#include "CPingPongDelay.h"
#include "CymbalEQClass.h"
#include "FX_Reverb.h"
#include "RandomSource.h"
#include "TimeConstant.h"

#include "support/RealtimeCheck.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    void setLimiterBypass (void* limiter, int, float value)
    {
        static_cast<CLimiter1176*> (limiter)->bypass = (value == 0.0f);
    }
}

TEST (EffectsChainRealtime, BlocksWithResizesClearsAndLimiterSwitchesNeitherAllocateNorLock)
{
    if (! rtcheck::available())
        GTEST_SKIP() << "the real-time check is compiled out in sanitizer builds";

    const float rate = 44100.0f;
    CymbalEQClass eq (rate);
    CLimiter1176 limiter (rate);
    CPingPongDelay delay (rate);
    FX_Reverb reverb (rate);
    CMasterLevel level (rate);
    CMutingSystem muting (rate);
    RandomSource random (5);
    int bypassChanges = 0;
    bool finite = true;

    rtcheck::reset();
    {
        rtcheck::ScopedRealtime realtime;

        for (int block = 0; block < 400; ++block)
        {
            // Block start: parameter laws, requests, switches.
            const float v = static_cast<float> (block % 10) * 0.1f;
            limiter.follower.attackCoef = timeConstantCoefficient (v * 195.0f + 5.0f, limiter.follower.rate);
            delay.time = v;
            delay.level = v * v;
            delay.feedback = v * 0.95f;
            eq.midBand.level = v * v * 4.0f - 1.0f;
            eq.midBand.cutoff = v * eq.midBand.freqScale * eq.midBand.quarterRate;
            if (block % 20 == 0)
                reverb.MakeRevBuffers (v + 0.5f);
            if (block % 25 == 0)
                reverb.requestResize (1.5f - v);
            if (block % 30 == 0)
            {
                delay.Clear();
                reverb.Reset();
                delay.requestClear();
            }
            if (block % 40 == 0)
                muting.MuteQ ({ &setLimiterBypass, &limiter, 18, static_cast<float> ((block / 40) % 2) });
            reverb.applyPendingRequests();
            delay.applyPendingRequests();

            const bool bypassBefore = limiter.bypass;
            for (int i = 0; i < 256; ++i)
            {
                const float noise = static_cast<float> (random.next() % 2001 - 1000) * 0.001f;
                float l = noise, r = -noise;
                eq.ProcessSample (l, r, noise * 0.5f, noise * 0.25f);
                limiter.ProcessSample (l, r);
                const bool busy = reverb.isBusy();
                delay.ProcessSample (l, r, busy);
                reverb.ProcessSample (l, r);
                level.ProcessSample (l, r);
                muting.ProcessSample (l, r);
                finite = finite && std::isfinite (l) && std::isfinite (r);
            }
            bypassChanges += limiter.bypass != bypassBefore ? 1 : 0;
        }
    }

    EXPECT_EQ (rtcheck::violations(), 0) << rtcheck::firstViolation();
    EXPECT_TRUE (finite);
    EXPECT_GT (bypassChanges, 3) << "the limiter switches ran inside the stretch";
}
