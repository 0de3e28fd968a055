/*
 * Coordinates a rebuilding thread with the streaming worker under one mutex: Pause raises a
 * nesting depth and the wanted flag, wakes an idle worker and waits until it parks or is not
 * running. The worker's Checkpoint parks while the depth is above zero, and the last Resume or a
 * Stop lets it go. WorkerStopped clears the running and parked flags so that a waiting Pause
 * returns.
 */
#include "StreamingPause.h"

namespace Nyx
{
    void StreamingPause::Pause()
    {
        std::unique_lock<std::mutex> lock (mutex);
        ++depth;
        wanted.store (true, std::memory_order_release);
        workArrived.Notify(); // a worker sleeping in Idle comes to its checkpoint now
        changed.wait (lock, [this] { return workerParked || ! workerRunning; });
    }

    void StreamingPause::Resume()
    {
        std::lock_guard<std::mutex> lock (mutex);
        // An unmatched Resume at depth 0 does nothing, so the depth never goes negative.
        if (depth > 0 && --depth == 0)
        {
            wanted.store (false, std::memory_order_release);
            changed.notify_all();
        }
    }

    void StreamingPause::WorkerStarting()
    {
        std::lock_guard<std::mutex> lock (mutex);
        workerRunning = true;
        stopping = false;
    }

    void StreamingPause::Checkpoint()
    {
        if (! wanted.load (std::memory_order_acquire))
            return;

        std::unique_lock<std::mutex> lock (mutex);
        // Rechecked under the lock, because the flag may be stale after a Resume or Stop.
        if (depth == 0 || stopping)
            return;

        workerParked = true;
        changed.notify_all();
        changed.wait (lock, [this] { return depth == 0 || stopping; });
        workerParked = false;
    }

    void StreamingPause::Idle()
    {
        workArrived.Wait();
    }

    void StreamingPause::WorkerStopped()
    {
        std::lock_guard<std::mutex> lock (mutex);
        workerRunning = false;
        workerParked = false;
        changed.notify_all();
    }

    void StreamingPause::Stop()
    {
        std::lock_guard<std::mutex> lock (mutex);
        stopping = true;
        changed.notify_all();
        workArrived.Notify();
    }
}
