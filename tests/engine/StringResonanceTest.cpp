#include "NyxStringResonance.h"

#include "RandomSource.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
    // Feeds a noise burst of `burst` samples, then silence; returns the resonance's own share
    // of each channel (lowLeft and lowRight after each sample).
    void run (NyxStringResonance& r, int samples, int burst, std::vector<float>& left, std::vector<float>& right)
    {
        RandomSource noise (7);
        left.clear();
        right.clear();
        for (int n = 0; n < samples; ++n)
        {
            const float x = n < burst ? static_cast<float> (noise.next()) / RandomSource::maxValue - 0.5f : 0.0f;
            float l = x, rr = x;
            r.Process (l, rr);
            left.push_back (r.lowLeft);
            right.push_back (r.lowRight);
        }
    }

    double energy (const std::vector<float>& v, size_t from, size_t to)
    {
        double e = 0.0;
        for (size_t i = from; i < to; ++i)
            e += static_cast<double> (v[i]) * v[i];
        return e;
    }
}

TEST (StringResonance, StringFrequenciesAreStretchedEqualTemperamentFromA440)
{
    NyxStringResonance r (44100.0f);
    struct Case { int note; double tempered, stretch; };
    const Case cases[] = { { 0, 8.1757989, 0.995 }, { 21, 27.5, 0.995 + 21 / 12800.0 }, { 64, 329.62756, 1.0 },
                           { 69, 440.0, 0.995 + 69 / 12800.0 }, { 108, 4186.009, 0.995 + 108 / 12800.0 },
                           { 127, 12543.854, 1.0049219 } };
    for (const auto& c : cases)
        EXPECT_NEAR (r.frequencies[c.note], c.tempered * c.stretch, c.tempered * 2e-6) << c.note;
}

TEST (StringResonance, StringsAreSizedForHalfTheRateWithDampersOnTheLowSeventy)
{
    NyxStringResonance r (44100.0f);
    for (int k = 0; k < NyxStringResonance::stringCount; ++k)
    {
        const auto& s = r.strings[k];
        EXPECT_FLOAT_EQ (s.delay, 22050.0f / r.frequencies[21 + k] - 1.0f) << k;
        EXPECT_EQ (s.delayInteger, static_cast<int32_t> (s.delay));
        EXPECT_EQ (s.buffer.size(), static_cast<size_t> (4 * s.delayInteger));
        EXPECT_FLOAT_EQ (r.dampingTable[k], 0.993f + k * 5.6e-5f);
        EXPECT_EQ (r.undamped[k], k >= 70) << k;
        EXPECT_EQ (s.feedback, k < 70 ? 0.85f : r.dampingTable[k]) << k;
    }
    EXPECT_EQ (r.outputDelayLength(), 308);
    EXPECT_FLOAT_EQ (r.inputGain, 0.000625f);
}

TEST (StringResonance, LeftChannelHearsTheStringsAtOnceAndTheRightOne7msLater)
{
    NyxStringResonance r (44100.0f);
    std::vector<float> left, right;
    run (r, 4000, 2000, left, right);

    // The highest strings answer within a few of their two-sample steps.
    int firstAudible = -1;
    for (int n = 0; n < 4000 && firstAudible < 0; ++n)
        if (std::fabs (left[static_cast<size_t> (n)]) > 1e-7f)
            firstAudible = n;
    EXPECT_GE (firstAudible, 0);
    EXPECT_LT (firstAudible, 20);

    // The right channel is the left one delayed by exactly 308 samples (7 ms at 44.1 kHz).
    for (size_t n = 0; n < 308; ++n)
        ASSERT_EQ (right[n], 0.0f) << n;
    for (size_t n = 308; n < right.size(); ++n)
        ASSERT_EQ (right[n], left[n - 308]) << n;
}

TEST (StringResonance, OutputDelayIsOneSampleWhenTheResonanceIsOffInTheHeader)
{
    NyxStringResonance r (48000.0f);
    EXPECT_EQ (r.outputDelayLength(), 336);
    r.SetOutputDelay (false);
    EXPECT_EQ (r.outputDelayLength(), 1);

    std::vector<float> left, right;
    run (r, 600, 300, left, right);
    EXPECT_EQ (right[0], 0.0f);
    for (size_t n = 1; n < right.size(); ++n)
        ASSERT_EQ (right[n], left[n - 1]) << n;

    r.SetOutputDelay (true);
    EXPECT_EQ (r.outputDelayLength(), 336);
}

TEST (StringResonance, DampersFollowKeysAndPedal)
{
    NyxStringResonance r (44100.0f);
    const auto feedbackOf = [&r] (int key) { return r.strings[key - 21].feedback; };
    const auto d = [&r] (int key) { return r.dampingTable[key - 21]; };

    // Keys 91 and up, and keys without a string, change nothing.
    const std::vector<float> before = [&] { std::vector<float> f; for (auto& s : r.strings) f.push_back (s.feedback); return f; }();
    for (int key : { 0, 20, 91, 100, 108, 109, 127, -5 })
    {
        r.NoteOn (key);
        r.NoteOff (key);
    }
    for (int k = 0; k < 88; ++k)
        EXPECT_EQ (r.strings[k].feedback, before[static_cast<size_t> (k)]) << k;

    r.NoteOn (60);
    EXPECT_EQ (feedbackOf (60), d (60));
    EXPECT_TRUE (r.undamped[60 - 21]);
    r.NoteOff (60);
    EXPECT_EQ (feedbackOf (60), 0.85f);
    EXPECT_FALSE (r.undamped[60 - 21]);

    // Pedal down lifts all 70 dampers; a key released under the pedal keeps ringing.
    r.NoteOn (40);
    r.NoteOn (90);
    r.SetPedal (true);
    for (int key = 21; key <= 108; ++key)
        EXPECT_EQ (feedbackOf (key), d (key)) << key;
    r.NoteOff (90);
    EXPECT_EQ (feedbackOf (90), d (90));

    // Pedal up drops the dampers of every key not held; the held key and the top strings ring on.
    r.SetPedal (false);
    for (int key = 21; key <= 108; ++key)
        EXPECT_EQ (feedbackOf (key), key == 40 || key >= 91 ? d (key) : 0.85f) << key;
}

TEST (StringResonance, LiftedDampersRingLonger)
{
    NyxStringResonance damped (44100.0f), lifted (44100.0f);
    lifted.SetPedal (true);
    std::vector<float> dl, dr, ll, lr;
    run (damped, 44100, 4410, dl, dr);
    run (lifted, 44100, 4410, ll, lr);
    // Half a second after the burst, the undamped strings hold far more energy.
    EXPECT_GT (energy (ll, 22050, 44100), 10.0 * energy (dl, 22050, 44100));
}

TEST (StringResonance, ClearingSilencesTheStringsButKeepsFeedbacksAndAlternation)
{
    NyxStringResonance cleared (44100.0f), kept (44100.0f);
    cleared.SetPedal (true);
    kept.SetPedal (true);
    std::vector<float> left, right, keptLeft, keptRight;
    run (cleared, 1001, 1001, left, right);
    run (kept, 1001, 1001, keptLeft, keptRight);
    const int32_t phase = cleared.phaseCounter;

    cleared.ClearMemories();
    EXPECT_EQ (cleared.lowLeft, 0.0f);
    EXPECT_EQ (cleared.lowRight, 0.0f);
    EXPECT_EQ (cleared.phaseCounter, phase);
    for (int k = 0; k < 70; ++k)
        EXPECT_EQ (cleared.strings[k].feedback, cleared.dampingTable[k]);
    for (const auto& s : cleared.strings)
    {
        EXPECT_EQ (s.writePosition, 0);
        for (float x : s.buffer)
            ASSERT_EQ (x, 0.0f);
    }

    // Fed silence, the cleared strings keep only what their last outputs carry into the next
    // step: far below the ringing of the strings that were not cleared.
    run (cleared, 4000, 0, left, right);
    run (kept, 4000, 0, keptLeft, keptRight);
    EXPECT_LT (energy (left, 0, 4000), 0.01 * energy (keptLeft, 0, 4000));
    EXPECT_LT (energy (right, 0, 4000), 0.01 * energy (keptRight, 0, 4000));
}

TEST (StringResonance, LowRatesGiveTheTopStringsAtLeastOneStepAndRunSafely)
{
    // Below about 16.8 kHz half the rate over the top strings' frequencies is under two; the
    // delays are held at one step so no buffer is empty (ASan watches the indexing).
    for (float rate : { 8000.0f, 11025.0f, 16000.0f, 22050.0f, 96000.0f })
    {
        SCOPED_TRACE (rate);
        auto r = std::make_unique<NyxStringResonance> (rate);
        for (const auto& s : r->strings)
        {
            EXPECT_GE (s.delay, 1.0f);
            EXPECT_EQ (s.buffer.size(), static_cast<size_t> (4 * s.delayInteger));
            EXPECT_GE (s.buffer.size(), 4u);
        }
        if (rate < 16800.0f)
            EXPECT_EQ (r->strings[87].delay, 1.0f);
        EXPECT_EQ (r->outputDelayLength(), static_cast<int32_t> (0.007f * rate));

        RandomSource noise (3);
        bool finite = true;
        for (int n = 0; n < static_cast<int> (rate) * 2; ++n)
        {
            if (n % 1000 == 0)
            {
                const int key = 21 + (n / 1000) % 88;
                r->NoteOn (key);
                r->NoteOff (key - 5);
                r->SetPedal ((n / 3000) % 2 == 0);
            }
            float l = static_cast<float> (noise.next()) / RandomSource::maxValue * 2.0f - 1.0f, rr = -l;
            r->Process (l, rr);
            finite = finite && std::isfinite (l) && std::isfinite (rr);
        }
        EXPECT_TRUE (finite);
        r->ClearMemories();
    }
}
