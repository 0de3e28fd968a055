#include "MessageThreadWaker.h"

#include <pthread.h>

MessageThreadWaker::MessageThreadWaker (std::function<void()> workToRun)
    : work (std::move (workToRun))
{
    // Last: the thread may post as soon as it runs.
    thread = std::thread ([this] { run(); });
}

MessageThreadWaker::~MessageThreadWaker()
{
    running.store (false, std::memory_order_release);
    signal.Notify();
    thread.join();

    // A message posted before the thread ended is dropped undelivered.
    cancelPendingUpdate();
}

void MessageThreadWaker::run()
{
    pthread_setname_np (pthread_self(), "tamber-waker");

    for (;;)
    {
        signal.Wait();
        if (! running.load (std::memory_order_acquire))
            return;
        triggerAsyncUpdate();
    }
}
