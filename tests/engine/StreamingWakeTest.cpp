// The sample streaming thread has no polling period: it sleeps until the audio thread queues
// work and wakes it. A wake that is lost leaves the work waiting for ever, so these tests wait
// for the work with a deadline far beyond what a working hand-over needs; they measure no time.
#include "SampleVoiceFixture.h"

#include "RandomSource.h"
#include "WakingSpscQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace voicetest;

namespace
{
    // A working hand-over takes microseconds; a lost wake never ends. A minute also covers a
    // starved machine under ThreadSanitizer.
    constexpr auto farBeyondAHandOver = std::chrono::seconds (60);

    // Waits until done() holds or the deadline has passed; true when it holds.
    template <typename Condition>
    bool WaitFor (Condition&& done)
    {
        const auto deadline = std::chrono::steady_clock::now() + farBeyondAHandOver;
        while (! done())
        {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for (std::chrono::microseconds (200));
        }
        return true;
    }

    Nyx::DataFileContent LongSample()
    {
        Nyx::DataFileContent c;
        c.header = PlainHeader();
        c.zones = { PlainZone() };
        c.samples = { Sample (2, 5000, 1000.0f, [] (int channel, int frame) { return (channel + 1) * 1e-4f * (frame % 100); }) };
        return c;
    }
}

// Also run under ThreadSanitizer: what is pushed before a wake is seen by the woken consumer.
// The producer pauses between bursts, so the consumer falls asleep between them over and over.
TEST (WakingSpscQueue, AConsumerThatSleepsWhenItFindsNothingGetsEveryValueInOrder)
{
    WakeSignal signal;
    WakingSpscQueue<int, 64> queue (signal);
    constexpr int count = 30000;
    std::atomic<int> received { 0 };
    std::atomic<bool> inOrder { true }, giveUp { false };

    std::thread consumer ([&]
    {
        int expected = 0, value = 0;
        while (expected < count && ! giveUp.load())
        {
            while (queue.pop (value))
            {
                if (value != expected)
                    inOrder = false;
                ++expected;
            }
            received = expected;
            if (expected < count)
                signal.Wait();
        }
    });

    // A consumer that never wakes leaves the ring full: the producer then stops at the deadline.
    const auto deadline = std::chrono::steady_clock::now() + farBeyondAHandOver;
    RandomSource random (7);
    for (int i = 0; i < count && std::chrono::steady_clock::now() < deadline;)
    {
        const int burst = 1 + static_cast<int> (random.next() % 50);
        for (int k = 0; k < burst && i < count; ++k)
        {
            if (queue.push (i))
                ++i;
            else
                std::this_thread::yield();
        }
        if (random.next() % 8 == 0)
            std::this_thread::sleep_for (std::chrono::microseconds (50));
        else
            std::this_thread::yield();
    }

    const bool all = WaitFor ([&] { return received.load() == count; });
    giveUp = true;
    signal.Notify();
    consumer.join();
    EXPECT_TRUE (all) << "the consumer sleeps with " << count - received.load() << " values waiting";
    EXPECT_TRUE (inOrder.load());
}

// The streaming thread may get to run only well after the engine was built and loaded (a
// crowded machine): a request the audio thread queued before then is served, not dropped.
TEST (SampleStreamingThreads, ARequestQueuedBeforeTheStreamingThreadFirstRunsIsServed)
{
    LoadedPlayer p (Nyx_Player::StreamingThread::run);
    // Taken at once, so the new thread parks before it has done anything, as a thread that has
    // not yet been scheduled would; the load and the note come while it is parked.
    p.player.StreamingThreadPause().Pause();
    p.player.preloadSeconds = 0.1f;
    auto content = LongSample();
    p.Load (content, 1000.0f);
    p.player.NoteOn (60, 100);
    Nyx_Voice& voice = p.Voice (0);
    ASSERT_EQ (voice.note, 60);
    ASSERT_NE (voice.loadTarget, nullptr);
    p.player.StreamingThreadPause().Resume();

    EXPECT_TRUE (WaitFor ([&] { return voice.loadTarget->IsLoaded (voice.loadTicket); }));
}

// A note's first chunk request (streaming) and its request for the rest of the sample (the
// in-memory modes) each wake the sleeping thread, which serves them although nothing renders.
TEST (SampleStreamingThreads, TheSleepingStreamingThreadServesWhatANoteAsksWithoutAnotherWake)
{
    struct Case { int32_t loadingMode; const char* name; };
    for (const Case c : { Case { Nyx_Voice::streamingMode, "streaming" }, Case { 1, "in memory" } })
    {
        SCOPED_TRACE (c.name);
        LoadedPlayer p (Nyx_Player::StreamingThread::run);
        p.player.loadingMode = c.loadingMode;
        p.player.preloadSeconds = 0.1f;
        auto content = LongSample();
        p.Load (content, 1000.0f);
        ASSERT_EQ (p.player.data.samples[0].wholeInMemory, 0) << "the sample must be longer than its preload";

        // Let the thread fall asleep on an engine with nothing to do, then ask once.
        std::this_thread::sleep_for (std::chrono::milliseconds (20));
        p.player.NoteOn (60, 100);
        Nyx_Voice& voice = p.Voice (0);
        ASSERT_EQ (voice.note, 60);

        if (c.loadingMode == Nyx_Voice::streamingMode)
        {
            ASSERT_NE (voice.loadTarget, nullptr);
            EXPECT_TRUE (WaitFor ([&] { return voice.loadTarget->IsLoaded (voice.loadTicket); }));
        }
        else
        {
            ASSERT_NE (voice.completion, nullptr);
            EXPECT_TRUE (WaitFor ([&] { return voice.completion->Whole() != nullptr; }));
        }
    }
}
