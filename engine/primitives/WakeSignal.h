#pragma once

#include <atomic>
#include <cerrno>
#include <semaphore.h>

// Wakes one sleeping worker thread when there is work for it, so that the worker needs no
// polling period: it sleeps until some thread says "work arrived".
//
// Notify is safe on the audio thread: no allocation, no lock and no wait, only an atomic
// exchange and, when the worker has not yet been told, one semaphore post (a counter increment
// and at most a kernel wake). Notifies that come before the worker has looked are folded into
// one, so the semaphore's count stays at one however often the render call announces work.
//
// The worker's loop is: look for work and do it all; when there is none, Wait. A notify that
// comes at any point of that loop is never lost: either the worker had not yet cleared the
// flag (and then sees the work that came before the notify when it looks again), or the
// notify finds the flag clear and posts, so the next Wait returns at once.
class WakeSignal
{
public:
    WakeSignal() noexcept { sem_init (&semaphore, 0, 0); }
    ~WakeSignal() { sem_destroy (&semaphore); }

    WakeSignal (const WakeSignal&) = delete;
    WakeSignal& operator= (const WakeSignal&) = delete;

    // Any thread, including the audio thread. Call after publishing the work.
    void Notify() noexcept
    {
        if (! told.exchange (true, std::memory_order_acq_rel))
            sem_post (&semaphore);
    }

    // The worker thread alone: sleeps until a Notify, then clears the flag. What was published
    // before that Notify is visible to the worker afterwards.
    void Wait() noexcept
    {
        while (sem_wait (&semaphore) != 0 && errno == EINTR)
        {
        }
        told.exchange (false, std::memory_order_acq_rel);
    }

private:
    sem_t semaphore;
    std::atomic<bool> told { false };
};
