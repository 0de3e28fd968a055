#pragma once

#include <juce_core/juce_core.h>

#include <memory>

// Serialises every read-modify-write of a file that several instances share (the program bank,
// the options file) between processes: two application instances, a plug-in and the
// application, two plug-in instances in one host. It is an advisory lock on a lock file beside
// the shared one, so a write re-reads the file under the lock and never writes over what another
// instance has just written.
//
// The lock is flock(2), which belongs to the open file description: two instances in one
// process exclude each other as two processes do. The kernel drops it when a process dies, so
// a killed instance never leaves the file locked.
//
// A lock file only needs to be opened, never written, so an existing one is opened read-only
// (flock works on any descriptor): one left by another account (a run under sudo) serves as
// well as our own. Nothing at the lock's path is followed: a link there, even a dangling one,
// is never opened and nothing is ever created at its target.
class FileLock
{
public:
    ~FileLock();

    // Why a lock could not be had.
    enum class Failure
    {
        none,
        heldElsewhere,    // another instance holds it (or waits for it) past the deadline
        cannotServeAsLock // the lock path is a directory, a link, a FIFO, a socket or a device, or
                          // it cannot be opened or created: nobody can hold such a lock
    };

    // Waits up to `timeoutMs` for the lock on `lockFile`, which is created when missing.
    // nullptr when it cannot be had; `error` then tells why, and `failure` (when given) which
    // of the two kinds of failure it was.
    static std::unique_ptr<FileLock> Acquire (const juce::File& lockFile, int timeoutMs, juce::String& error,
                                              Failure* failure = nullptr);

    // The gate that waiters of `lockFile` queue at, a file of its own beside the lock (see
    // Acquire): "X.lock" has "X.gate".
    static juce::File GateFor (const juce::File& lockFile);

    // A save takes milliseconds; only an instance that is stuck keeps a waiter this long.
    static constexpr int defaultTimeoutMs = 10000;

private:
    explicit FileLock (int descriptor) : fd (descriptor) {}

    int fd = -1;

    JUCE_DECLARE_NON_COPYABLE (FileLock)
};
