// The processor's hand-overs from the render call to the message thread (program changes,
// parameter messages) run only when the render call announces work: no timer polls for it.
#include "MessageThreadWaker.h"
#include "ProcessorFixture.h"

#include "support/RealtimeCheck.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

namespace
{
    void Pump (int milliseconds)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
    }

    // Pumps until done() holds or a deadline far beyond a working wake has passed.
    template <typename Condition>
    bool PumpUntil (Condition&& done)
    {
        const auto end = juce::Time::getMillisecondCounter() + 10000u;
        while (! done())
        {
            if (juce::Time::getMillisecondCounter() > end)
                return false;
            Pump (2);
        }
        return true;
    }

    struct CountingWork
    {
        std::atomic<int> runs { 0 };
        std::atomic<bool> offMessageThread { false };
        std::function<void()> onRun;

        std::function<void()> work()
        {
            return [this]
            {
                if (! juce::MessageManager::getInstance()->isThisTheMessageThread())
                    offMessageThread = true;
                ++runs;
                if (onRun)
                    onRun();
            };
        }
    };
}

TEST (MessageThreadWaker, WakesFromARealTimeThreadFoldIntoARunOnTheMessageThreadAndNothingRunsBetween)
{
    CountingWork counter;
    MessageThreadWaker waker (counter.work());

    // Nothing announced: nothing runs, however long the loop turns.
    Pump (100);
    EXPECT_EQ (counter.runs.load(), 0);

    rtcheck::reset();
    std::thread audio ([&]
    {
        rtcheck::ScopedRealtime realtime;
        for (int i = 0; i < 1000; ++i)
            waker.wake();
    });
    audio.join();
    EXPECT_EQ (rtcheck::violations(), 0) << rtcheck::firstViolation();

    // The waker thread may post its last message a while after the wakes on a crowded machine;
    // a second is far beyond any working hand-over.
    ASSERT_TRUE (PumpUntil ([&] { return counter.runs.load() > 0; }));
    Pump (1000);
    const int runs = counter.runs.load();
    EXPECT_GE (runs, 1);
    EXPECT_LE (runs, 3) << "a thousand wakes before the work ran fold into a run or two";
    EXPECT_FALSE (counter.offMessageThread.load());

    // Quiet again: no further run.
    Pump (1000);
    EXPECT_EQ (counter.runs.load(), runs);
}

TEST (MessageThreadWaker, AWakeWhileTheWorkRunsGivesOneMoreRun)
{
    // Work the render call announces while the previous batch is being handled must not wait
    // for some later, unrelated wake.
    CountingWork counter;
    MessageThreadWaker waker (counter.work());
    counter.onRun = [&] { if (counter.runs.load() == 1) waker.wake(); };

    waker.wake();
    EXPECT_TRUE (PumpUntil ([&] { return counter.runs.load() == 2; }));
    Pump (50);
    EXPECT_EQ (counter.runs.load(), 2);
}

TEST (MessageThreadWaker, AWakeLeftPendingAtDestructionNeverRuns)
{
    CountingWork counter;
    for (int i = 0; i < 20; ++i)
    {
        auto waker = std::make_unique<MessageThreadWaker> (counter.work());
        waker->wake();
        if (i % 2 == 0)
            std::this_thread::sleep_for (std::chrono::milliseconds (2));   // let its message be posted
        waker.reset();
    }
    Pump (100);
    EXPECT_EQ (counter.runs.load(), 0);
}

// The processor's two hand-overs, driven from a render thread of its own while the message
// thread only turns its loop.
TEST_F (ProcessorTest, ProgramChangesAndControllersFromTheRenderThreadReachTheMessageThreadOnTheirWake)
{
    prepare();
    MessageLog log;
    processor->addActionListener (&log);
    Pump (50);
    log.messages.clear();

    std::atomic<bool> rendered { false };
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        // The controller first: events after a program change wait for its recall.
        const uint8_t cc[] = { 0xB0, 20, 64 };
        const uint8_t pc[] = { 0xC0, 5 };
        midi.addEvent (cc, 3, 0);
        midi.addEvent (pc, 2, 1);
        processor->processBlock (buffer, midi);
        rendered = true;
    });
    audio.join();
    ASSERT_TRUE (rendered.load());

    EXPECT_TRUE (PumpUntil ([&] { return processor->getCurrentProgram() == 5; }));
    EXPECT_TRUE (PumpUntil ([&] { return log.messages.contains ("UpdateParameter=" + juce::String (Tamber::ParamIndex::DelayTime)); }))
        << log.messages.joinIntoString (" ");
    processor->removeActionListener (&log);
}
