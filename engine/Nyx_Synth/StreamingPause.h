#pragma once

#include "WakeSignal.h"

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace Nyx
{
    // Lets the thread that rebuilds the sample engine stop the streaming thread's work before
    // it replaces what that thread reads (voices, chunk buffers, the data file's path), and
    // let it go on afterwards. The streaming thread looks in at a checkpoint between two
    // requests; Pause returns once it is parked there (or is not running at all), so no
    // request is being served while the pause is held. Neither side is ever the audio thread.
    class StreamingPause
    {
    public:
        // `work` is what the worker sleeps on while it has nothing to do; the request queues
        // notify it, and so do Pause and Stop.
        explicit StreamingPause (WakeSignal& work) : workArrived (work) {}

        // Rebuilding side. Pauses nest; the worker goes on when the last one is resumed.
        void Pause();
        void Resume();

        // Worker side. WorkerStarting is called before the thread is created, so that a pause
        // taken at once waits for the new thread to park.
        void WorkerStarting();
        void Checkpoint();
        // The worker's wait when it has nothing to do: until work arrives, a pause is wanted
        // or the worker is stopped. No period: an idle engine never wakes it.
        void Idle();
        void WorkerStopped();

        // Releases a parked worker for good, so that it can see its run flag and end.
        void Stop();

    private:
        WakeSignal& workArrived;
        std::mutex mutex;
        std::condition_variable changed;
        std::atomic<bool> wanted { false }; // lets Checkpoint skip the lock in the usual case
        int depth = 0;
        bool workerRunning = false;
        bool workerParked = false;
        bool stopping = false;
    };

    class ScopedStreamingPause
    {
    public:
        explicit ScopedStreamingPause (StreamingPause& p) : pause (p) { pause.Pause(); }
        ~ScopedStreamingPause() { pause.Resume(); }
        ScopedStreamingPause (const ScopedStreamingPause&) = delete;
        ScopedStreamingPause& operator= (const ScopedStreamingPause&) = delete;

    private:
        StreamingPause& pause;
    };
}
