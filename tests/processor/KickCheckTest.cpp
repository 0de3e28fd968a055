// The recording check of the end-to-end audio test: it must pass a kick as the processor plays
// it and fail everything the end-to-end test has to catch.
#include "KickCheck.h"
#include "ProcessorFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    // The one rate used by every case in this file.
    constexpr double rate = 48000.0;

    // Stereo audio of `seconds`, silent except where `fill` writes.
    template <typename Fill>
    juce::AudioBuffer<float> makeAudio (double seconds, Fill&& fill)
    {
        juce::AudioBuffer<float> audio (2, (int) (seconds * rate));
        audio.clear();
        for (int i = 0; i < audio.getNumSamples(); ++i)
        {
            // The sample index divided by the rate gives the time in seconds passed to fill.
            const float v = fill (i / rate);
            audio.setSample (0, i, v);
            audio.setSample (1, i, v);
        }
        return audio;
    }

    // A decaying sine burst from `start` on.
    auto burst (double start, double hz, float gain)
    {
        return [=] (double t)
        {
            if (t < start)
                return 0.0f;
            const double u = t - start;
            return (float) (gain * std::exp (-u * 8.0) * std::sin (2.0 * juce::MathConstants<double>::pi * hz * u));
        };
    }
}

class KickCheckProcessorTest : public ProcessorTest {};

TEST_F (KickCheckProcessorTest, TheProcessorsKickPassesAfterSilence)
{
    prepare (rate, 512);
    juce::AudioBuffer<float> recording (2, (int) (2.0 * rate));
    recording.clear();
    const int block = 512;
    for (int start = 0; start + block <= recording.getNumSamples(); start += block)
    {
        // The kick goes into the block that starts at the last multiple of 512 at or before 1 s:
        // 48000 / 512 truncates to 93, so sample 47616, about 0.992 s.
        const bool kickNow = start == (int) (1.0 * rate) / block * block;
        auto out = kickNow ? render (block, { { 0x99, 36, 100 } }) : render (block);
        for (int c = 0; c < 2; ++c)
            recording.copyFrom (c, start, out, c, 0, block);
    }

    // Judge returns an empty string on a pass and a reason otherwise; 0.9 s is the stretch that
    // must be silent.
    const auto report = KickCheck::Analyse (recording, rate, 0.9);
    EXPECT_EQ (KickCheck::Judge (report, 0.9), "");
    EXPECT_NEAR (report.onsetSeconds, 1.0, 0.05);
}

TEST (KickCheck, FailsWhatIsNotAKickAfterSilence)
{
    // Each case names a substring the failure reason must contain. The hiss is a 0.01 level before
    // 0.5 s, and the quiet kick peaks near 0.02.
    const struct { const char* name; juce::AudioBuffer<float> audio; double silentFor; const char* why; } cases[] = {
        { "silence", makeAudio (2.0, [] (double) { return 0.0f; }), 1.0, "no sound" },
        { "a hiss before the start",
          makeAudio (2.0, [k = burst (1.2, 60.0, 0.8f)] (double t) { return k (t) + (t < 0.5 ? 0.01f : 0.0f); }), 1.0, "before" },
        { "a kick too early", makeAudio (2.0, burst (0.5, 60.0, 0.8f)), 1.0, "before" },
        { "a quiet kick", makeAudio (2.0, burst (1.2, 60.0, 0.02f)), 1.0, "peaks" },
        { "a high tone", makeAudio (2.0, burst (1.2, 2000.0, 0.8f)), 1.0, "below 200 Hz" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto why = KickCheck::Judge (KickCheck::Analyse (c.audio, rate, c.silentFor), c.silentFor);
        EXPECT_NE (why.find (c.why), std::string::npos) << why;
    }

    const auto kick = makeAudio (2.0, burst (1.2, 60.0, 0.8f));
    const auto report = KickCheck::Analyse (kick, rate, 1.0);
    EXPECT_EQ (KickCheck::Judge (report, 1.0), "");
    EXPECT_NEAR (report.onsetSeconds, 1.2, 0.01);
    // The first 60 Hz peak comes at about 4.2 ms, where the envelope is about 0.967. That gives
    // 0.774, about -2.2 dB, within 0.5 dB of 20 log10 0.8 ≈ -1.9 dB.
    EXPECT_NEAR (report.peakAfterDb, 20.0 * std::log10 (0.8), 0.5);
    // Nearly all of a 60 Hz burst's energy lies below the 200 Hz limit the failure reason names.
    EXPECT_GT (report.lowShare, 0.9);
}
