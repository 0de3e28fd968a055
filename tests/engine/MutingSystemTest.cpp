#include "CMutingSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{
    // Renders a constant 1.0 through a muting system and records, per sample, the gain it
    // applied, and which changes ran at which sample.
    struct MutingFixture
    {
        struct Run { int sample; int index; float value; };

        explicit MutingFixture (float rate) : muting (rate)
        {
            runs.reserve (4096);
            gains.reserve (1 << 16);
        }

        static void record (void* context, int index, float value)
        {
            auto* self = static_cast<MutingFixture*> (context);
            self->runs.push_back ({ self->sample, index, value });
        }

        bool request (int index, float value = 0.0f)
        {
            return muting.MuteQ ({ &MutingFixture::record, this, index, value });
        }

        void render (int samples)
        {
            for (int i = 0; i < samples; ++i, ++sample)
            {
                float l = 1.0f, r = 1.0f;
                muting.ProcessSample (l, r);
                EXPECT_EQ (l, r);
                gains.push_back (l);
            }
        }

        int firstBelowFull (int from) const
        {
            for (int i = from; i < static_cast<int> (gains.size()); ++i)
                if (gains[static_cast<size_t> (i)] < 1.0f)
                    return i;
            return -1;
        }

        int silentSamples() const
        {
            return static_cast<int> (std::count (gains.begin(), gains.end(), 0.0f));
        }

        CMutingSystem muting;
        std::vector<Run> runs;
        std::vector<float> gains;
        int sample = 0;
    };
}

TEST (CMutingSystem, OneRequestWaitsFadesOutChangesInSilenceAndFadesIn)
{
    struct Case { float rate; int delay; int untouched; };
    const Case cases[] = { { 44100.0f, 2205, 2204 }, { 48000.0f, 2400, 2399 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.rate);
        MutingFixture f (c.rate);
        EXPECT_EQ (f.muting.delaySamples, c.delay);
        EXPECT_FLOAT_EQ (f.muting.step, 1.0f / static_cast<float> (c.delay));
        const float step = f.muting.step;

        ASSERT_TRUE (f.request (18, 1.0f));
        EXPECT_TRUE (f.runs.empty()) << "nothing happens until samples are rendered";
        f.render (4 * c.delay);

        // Untouched while the countdown runs.
        ASSERT_EQ (f.firstBelowFull (0), c.untouched);
        for (int i = 0; i < c.untouched; ++i)
            ASSERT_EQ (f.gains[static_cast<size_t> (i)], 1.0f);

        // The change runs once, in silence, after a linear fade-out of about 50 ms.
        ASSERT_EQ (f.runs.size(), 1u);
        EXPECT_EQ (f.runs[0].index, 18);
        EXPECT_EQ (f.runs[0].value, 1.0f);
        const int gap = f.runs[0].sample;
        EXPECT_EQ (f.gains[static_cast<size_t> (gap)], 0.0f);
        EXPECT_GE (gap - c.untouched, c.delay);
        EXPECT_LE (gap - c.untouched, c.delay + 1);
        for (int i = c.untouched; i < gap - 1; ++i)
            ASSERT_NEAR (f.gains[static_cast<size_t> (i)] - f.gains[static_cast<size_t> (i + 1)], step, 1e-5f) << "at " << i;

        // Then a linear fade-in of about 50 ms back to full, where it stays.
        int full = gap + 1;
        while (f.gains[static_cast<size_t> (full)] < 1.0f)
        {
            ASSERT_NEAR (f.gains[static_cast<size_t> (full)] - f.gains[static_cast<size_t> (full - 1)], step, 1e-5f);
            ++full;
        }
        EXPECT_GE (full - gap, c.delay);
        EXPECT_LE (full - gap, c.delay + 1);
        for (size_t i = static_cast<size_t> (full); i < f.gains.size(); ++i)
            ASSERT_EQ (f.gains[i], f.gains[static_cast<size_t> (full)]);
        EXPECT_LT (f.gains.back(), 1.0f + step);
        EXPECT_EQ (f.muting.state, 0);
        EXPECT_EQ (f.muting.countdown, 0);
    }
}

TEST (CMutingSystem, RequestsDuringTheWaitOrTheFadeOutShareOneGap)
{
    // 30 ms apart (still waiting), and during the fade-out: both changes run in order in one
    // silent gap, and no second fade follows.
    struct Case { int secondAt; int fadeStarts; };
    const Case cases[] = { { 1323, 1323 + 2204 }, { 3000, 2204 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.secondAt);
        MutingFixture f (44100.0f);
        f.request (1);
        f.render (c.secondAt);
        f.request (2);
        f.render (30000 - c.secondAt);

        EXPECT_EQ (f.firstBelowFull (0), c.fadeStarts);
        EXPECT_EQ (f.silentSamples(), 1);
        ASSERT_EQ (f.runs.size(), 2u);
        EXPECT_EQ (f.runs[0].index, 1);
        EXPECT_EQ (f.runs[1].index, 2);
        EXPECT_EQ (f.runs[0].sample, f.runs[1].sample);
        EXPECT_GE (f.gains.back(), 1.0f);
        EXPECT_GE (*std::min_element (f.gains.begin() + f.runs[0].sample + 2300, f.gains.end()), 1.0f);
    }
}

TEST (CMutingSystem, RequestDuringTheFadeInStartsASecondFadeFromTheGainReached)
{
    MutingFixture f (44100.0f);
    f.request (1);
    f.render (4410);
    ASSERT_EQ (f.runs.size(), 1u);
    const int gap = f.runs[0].sample;
    f.render (gap + 1 - f.sample);   // up to the silent sample: the fade-in starts next

    f.request (2);
    f.render (12000);

    ASSERT_EQ (f.runs.size(), 2u);
    const int secondGap = f.runs[1].sample;
    EXPECT_EQ (f.runs[1].index, 2);
    EXPECT_EQ (f.silentSamples(), 2);

    // The fade-in goes on for the new request's countdown, but that ends just before full
    // level: the fade-out starts from the gain reached, not from 1.
    const auto peak = std::max_element (f.gains.begin() + gap, f.gains.begin() + secondGap);
    EXPECT_EQ (peak - f.gains.begin(), gap + 1 + 2204 - 1);
    EXPECT_LT (*peak, 1.0f);
    EXPECT_GT (*peak, 0.999f);
    EXPECT_LT (f.gains[static_cast<size_t> (peak - f.gains.begin() + 1)], *peak);
}

TEST (CMutingSystem, AFullQueueRefusesAndLosesNothingItAccepted)
{
    MutingFixture f (44100.0f);
    const int capacity = CMutingSystem::queueCapacity;

    // The render call takes a first batch into its own list, then the hand-over queue fills.
    for (int i = 0; i < capacity; ++i)
        ASSERT_TRUE (f.request (i));
    EXPECT_FALSE (f.request (-1)) << "the hand-over queue is full";
    f.render (1);
    for (int i = capacity; i < 2 * capacity; ++i)
        ASSERT_TRUE (f.request (i));
    EXPECT_FALSE (f.request (-1));
    EXPECT_FALSE (f.muting.MuteQ ({ nullptr, &f, 0, 0.0f })) << "nothing to call";

    f.render (30000);
    ASSERT_EQ (f.runs.size(), static_cast<size_t> (2 * capacity));
    for (int i = 0; i < 2 * capacity; ++i)
        ASSERT_EQ (f.runs[static_cast<size_t> (i)].index, i);
    EXPECT_EQ (f.silentSamples(), 2) << "the second batch waits for a gap of its own";

    EXPECT_TRUE (f.request (7)) << "room again";
}
