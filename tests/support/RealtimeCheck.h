#pragma once

// A test-build guard for the audio thread's rules. While a ScopedRealtime lives on a thread,
// every allocation, deallocation and blocking lock on that thread is counted as a violation.
// The test executables replace the global allocator and the pthread lock entry points for
// this; in sanitizer builds, whose runtimes own those entry points, the check is compiled out
// and `available()` says so.
namespace rtcheck
{
    bool available();

    // Violations seen on any thread since the last reset.
    int violations();
    void reset();

    // What the first violation since the last reset was ("malloc", "pthread_mutex_lock", ...).
    const char* firstViolation();

    class ScopedRealtime
    {
    public:
        ScopedRealtime();
        ~ScopedRealtime();
        ScopedRealtime (const ScopedRealtime&) = delete;
        ScopedRealtime& operator= (const ScopedRealtime&) = delete;

    private:
        bool previous;
    };
}
