#pragma once

#include "WakeSignal.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <thread>

// Runs a piece of work on the message thread soon after another thread, the audio thread
// included, announces it with wake(). Nothing polls: while nobody announces anything, no
// thread wakes and no message is sent.
//
// The audio thread cannot post a message itself (posting takes the message queue's lock and
// may allocate), so wake() only notifies a small thread of the waker's own, which sleeps on a
// WakeSignal and posts one message for it. Wakes announced before the work has run fold into
// one run; a wake that comes while the work runs gives one more run, so nothing announced is
// left waiting.
class MessageThreadWaker : private juce::AsyncUpdater
{
public:
    // `work` runs on the message thread.
    explicit MessageThreadWaker (std::function<void()> work);

    // Message thread. Once it returns, `work` runs no more.
    ~MessageThreadWaker() override;

    // Any thread. Real-time safe: no allocation, no lock, no wait.
    void wake() noexcept { signal.Notify(); }

private:
    void handleAsyncUpdate() override { work(); }
    void run();

    std::function<void()> work;
    WakeSignal signal;
    std::atomic<bool> running { true };
    std::thread thread;
};
