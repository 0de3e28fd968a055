// The master chain as the processor runs it: the block form against one sample at a time through
// the same chain, with parameter laws, clears and limiter switches between blocks.
#include "CMasterChain.h"
#include "RandomSource.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
    float noise (RandomSource& r) { return static_cast<float> (r.next() % 2001 - 1000) * 0.001f; }

    // Settings and requests at the start of a block, the same for both chains.
    void blockStart (CMasterChain& chain, int block, int limiterSwitch)
    {
        const float v = static_cast<float> (block % 10) * 0.1f;
        chain.limiter->SetAttack (v);
        chain.limiter->SetInput (0.5f + 0.5f * v);
        chain.pingPongDelay->SetTime (v);
        chain.pingPongDelay->SetLevel (v);
        chain.pingPongDelay->SetFeedback (v);
        chain.cymbalEQ->SetMidGain (v);
        chain.cymbalEQ->SetMidFreq (v);
        chain.reverb->SetDamp (v);
        if (block % 20 == 7)
            chain.reverb->SetSize (v);
        if (block % 30 == 11)
        {
            chain.pingPongDelay->requestClear();
            chain.reverb->requestClear();
        }
        if (limiterSwitch >= 0)
            ASSERT_TRUE (chain.SwitchLimiter (static_cast<float> (limiterSwitch), 18));
        chain.ApplyPendingRequests();
    }

    bool sameBits (float a, float b) { return std::memcmp (&a, &b, sizeof a) == 0; }
}

TEST (MasterChain, BlockFormGivesWhatTheSampleFormGives)
{
    for (const int blockLength : { 1, 37, 256, 1000 })
    {
        CMasterChain blockwise (44100.0f), samplewise (44100.0f);
        RandomSource random (3);
        int bypassChanges = 0;

        // About a second and a half; the limiter switches every 0.2 s, long enough for the
        // muting system to run the change in a silent gap.
        std::vector<float> l (blockLength), r (blockLength), cl (blockLength), cr (blockLength);
        std::vector<float> sl (blockLength), sr (blockLength);
        const int switchEvery = 8820;
        for (int block = 0, processed = 0; processed < 66150; ++block, processed += blockLength)
        {
            const bool switchNow = processed / switchEvery != (processed + blockLength) / switchEvery;
            const int limiterSwitch = switchNow ? ((processed + blockLength) / switchEvery) % 2 : -1;
            blockStart (blockwise, block, limiterSwitch);
            blockStart (samplewise, block, limiterSwitch);

            // Sound, then silence, so that the skipping paths of the block forms run too.
            const float amplitude = (processed / 11025) % 2 == 0 ? 1.0f : 0.0f;
            for (int i = 0; i < blockLength; ++i)
            {
                l[i] = noise (random) * amplitude;
                r[i] = noise (random) * amplitude;
                cl[i] = noise (random) * amplitude;
                cr[i] = noise (random) * amplitude;
            }
            sl = l;
            sr = r;

            const bool bypassBefore = blockwise.limiter->bypass;
            blockwise.ProcessBlock (l.data(), r.data(), cl.data(), cr.data(), blockLength);
            for (int i = 0; i < blockLength; ++i)
                samplewise.ProcessSample (sl[i], sr[i], cl[i], cr[i]);
            bypassChanges += blockwise.limiter->bypass != bypassBefore ? 1 : 0;

            // Skipped silent work may leave a zero of the other sign: compared by value there.
            for (int i = 0; i < blockLength; ++i)
            {
                ASSERT_TRUE (sameBits (l[i], sl[i]) || (l[i] == 0.0f && sl[i] == 0.0f)) << blockLength << " " << block << " " << i;
                ASSERT_TRUE (sameBits (r[i], sr[i]) || (r[i] == 0.0f && sr[i] == 0.0f)) << blockLength << " " << block << " " << i;
            }
            ASSERT_EQ (blockwise.limiter->bypass, samplewise.limiter->bypass);
        }

        EXPECT_GT (bypassChanges, 3) << "the limiter switch ran inside the blocks";
        EXPECT_EQ (blockwise.masterLevel->meterLevel.load(), samplewise.masterLevel->meterLevel.load());
    }
}

TEST (MasterChain, ParameterLawsTable)
{
    // Each law against its stated formula at a few values, including the range's ends.
    CMasterChain chain (48000.0f);
    for (const float v : { 0.0f, 0.3f, 1.0f })
    {
        chain.masterLevel->SetVolume (v);
        EXPECT_EQ (chain.masterLevel->target, v);
        chain.cymbalEQ->SetHiPass (v);
        EXPECT_FLOAT_EQ (chain.cymbalEQ->hiPass.cutoff, v * 0.25f);   // freqScale x quarterRate = 1
        chain.cymbalEQ->SetMidFreq (v);
        EXPECT_FLOAT_EQ (chain.cymbalEQ->midBand.cutoff, v);
        chain.cymbalEQ->SetMidGain (v);
        EXPECT_EQ (chain.cymbalEQ->midBand.level, v * v * 4.0f - 1.0f);
        chain.cymbalEQ->SetVolume (v);
        EXPECT_EQ (chain.cymbalEQ->volume, 2.0f * v);
        chain.limiter->SetInput (v);
        chain.limiter->SetOutput (v);
        EXPECT_EQ (chain.limiter->inputGain, 2.0f * v);
        EXPECT_EQ (chain.limiter->outputGain, 2.0f * v);
        chain.pingPongDelay->SetLevel (v);
        chain.pingPongDelay->SetFeedback (v);
        EXPECT_EQ (chain.pingPongDelay->level, v * v);
        EXPECT_EQ (chain.pingPongDelay->feedback, v * 0.95f);
        chain.reverb->SetLevel (v);
        chain.reverb->SetDecay (v);
        chain.reverb->SetDamp (v);
        EXPECT_EQ (chain.reverb->level, v * v);
        EXPECT_EQ (chain.reverb->decay, v * 0.85f);
        EXPECT_EQ (chain.reverb->undampRight, 1.0f - v);
    }

    // The reverb size spans the factors 0.5..1.5, and no value reaches past them.
    FX_Reverb unit (48000.0f);
    const int atOne = unit.leftDelay.length;
    chain.reverb->SetSize (0.5f);
    EXPECT_EQ (chain.reverb->leftDelay.length, atOne);
    chain.reverb->SetSize (7.0f);
    const int longest = chain.reverb->leftDelay.length;
    chain.reverb->SetSize (1.0f);
    EXPECT_EQ (chain.reverb->leftDelay.length, longest);
    chain.reverb->SetSize (-3.0f);
    const int shortest = chain.reverb->leftDelay.length;
    chain.reverb->SetSize (0.0f);
    EXPECT_EQ (chain.reverb->leftDelay.length, shortest);
    chain.reverb->SetSize (std::nanf (""));
    EXPECT_GE (chain.reverb->leftDelay.length, shortest);
    EXPECT_LE (chain.reverb->leftDelay.length, longest);
}
