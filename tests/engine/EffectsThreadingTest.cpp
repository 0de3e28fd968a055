// Requests from other threads against a rendering thread. Meant for the ThreadSanitizer
// build (-DTAMBER_TSAN=ON), which reports any unsynchronised access; the checks below also
// catch lost, repeated or reordered requests in every build.
#include "CMutingSystem.h"
#include "CPingPongDelay.h"
#include "FX_Reverb.h"
#include "RandomSource.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

namespace
{
    constexpr int producers = 3;
    constexpr int requestsPerProducer = 3000;

    // Lives on the rendering thread: the changes must run there, so plain fields suffice
    // (the sanitizer would flag a change run on a requesting thread).
    struct ChangeLog
    {
        std::array<int, producers> next {};
        int received = 0;
        bool outOfOrder = false;

        static void apply (void* context, int producer, float value)
        {
            auto& log = *static_cast<ChangeLog*> (context);
            const int sequence = static_cast<int> (value);
            if (sequence != log.next[static_cast<size_t> (producer)])
                log.outOfOrder = true;
            log.next[static_cast<size_t> (producer)] = sequence + 1;
            ++log.received;
        }
    };
}

TEST (EffectsThreading, MuteRequestsFromSeveralThreadsAllRunOnceInOrderOnTheRenderThread)
{
    // A low rate keeps the 150 ms mute cycles short in samples.
    CMutingSystem muting (2000.0f);
    ChangeLog log;
    std::atomic<int> producersDone { 0 };
    std::atomic<int> refusals { 0 };
    constexpr int total = producers * requestsPerProducer;

    std::thread renderer ([&]
    {
        for (long block = 0; block < 2'000'000; ++block)
        {
            for (int i = 0; i < 64; ++i)
            {
                float l = 1.0f, r = 1.0f;
                muting.ProcessSample (l, r);
            }
            if (producersDone.load (std::memory_order_acquire) == producers && log.received == total)
                break;
        }
    });

    std::vector<std::thread> requesters;
    for (int p = 0; p < producers; ++p)
        requesters.emplace_back ([&, p]
        {
            for (int i = 0; i < requestsPerProducer; ++i)
                while (! muting.MuteQ ({ &ChangeLog::apply, &log, p, static_cast<float> (i) }))
                {
                    refusals.fetch_add (1, std::memory_order_relaxed);
                    std::this_thread::yield();   // full: the caller decides; here, try again
                }
            producersDone.fetch_add (1, std::memory_order_release);
        });

    for (auto& t : requesters)
        t.join();
    renderer.join();

    EXPECT_EQ (log.received, total);
    EXPECT_FALSE (log.outOfOrder);
    for (int next : log.next)
        EXPECT_EQ (next, requestsPerProducer);
}

TEST (EffectsThreading, ReverbAndDelayRequestsAgainstRendering)
{
    FX_Reverb reverb (44100.0f);
    CPingPongDelay delay (44100.0f);
    delay.level = 0.5f;
    delay.time = 0.01f;
    delay.feedback = 0.6f;
    delay.spread = 1.0f;

    std::atomic<bool> requesterDone { false };
    bool allFinite = true;

    std::thread renderer ([&]
    {
        RandomSource random (11);
        for (long block = 0; block < 1'000'000; ++block)
        {
            // The start of a block: what other threads asked for is carried out here.
            const bool last = requesterDone.load (std::memory_order_acquire);
            reverb.applyPendingRequests();
            delay.applyPendingRequests();

            for (int i = 0; i < 32; ++i)
            {
                float l = static_cast<float> (random.next() % 2001 - 1000) * 0.001f;
                float r = l;
                delay.ProcessSample (l, r);
                reverb.ProcessSample (l, r);
                allFinite = allFinite && std::isfinite (l) && std::isfinite (r);
            }
            if (last)
                break;
        }
    });

    std::thread requester ([&]
    {
        for (int i = 0; i < 3000; ++i)
        {
            if (i % 3 == 0)
                reverb.requestClear();
            if (i % 5 == 0)
                delay.requestClear();
            if (i % 64 == 0)
                std::this_thread::yield();
        }
        requesterDone.store (true, std::memory_order_release);
    });

    requester.join();
    renderer.join();

    EXPECT_TRUE (allFinite);
    EXPECT_FALSE (reverb.applyPendingRequests()) << "the last request was carried out";
    EXPECT_FALSE (delay.applyPendingRequests());
}
