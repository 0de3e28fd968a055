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
class FileLock
{
public:
    ~FileLock();

    // Waits up to `timeoutMs` for the lock on `lockFile`, which is created when missing.
    // nullptr when it cannot be had (another instance holds it too long, or the file cannot
    // be created); `error` then tells why.
    static std::unique_ptr<FileLock> Acquire (const juce::File& lockFile, int timeoutMs, juce::String& error);

    // A save takes milliseconds; only an instance that is stuck keeps a waiter this long.
    static constexpr int defaultTimeoutMs = 10000;

private:
    explicit FileLock (int descriptor) : fd (descriptor) {}

    int fd = -1;

    JUCE_DECLARE_NON_COPYABLE (FileLock)
};
