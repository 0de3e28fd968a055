#pragma once

#include <juce_core/juce_core.h>

#include <memory>

// Serialises every read-modify-write of the program bank file between processes (two
// application instances, a plug-in and the application, two plug-in instances in one host):
// an advisory lock on a lock file beside the bank, so a save re-reads the bank under the lock
// and never writes over a program another instance has just saved.
//
// The lock is flock(2), which belongs to the open file description: two instances in one
// process exclude each other as two processes do. The kernel drops it when a process dies, so
// a killed instance never leaves the bank locked.
class BankFileLock
{
public:
    ~BankFileLock();

    // Waits up to `timeoutMs` for the lock on `lockFile`, which is created when missing.
    // nullptr when it cannot be had (another instance holds it too long, or the file cannot
    // be created); `error` then tells why.
    static std::unique_ptr<BankFileLock> Acquire (const juce::File& lockFile, int timeoutMs, juce::String& error);

    // A save takes milliseconds; only an instance that is stuck keeps a waiter this long.
    static constexpr int defaultTimeoutMs = 10000;

private:
    explicit BankFileLock (int descriptor) : fd (descriptor) {}

    int fd = -1;

    JUCE_DECLARE_NON_COPYABLE (BankFileLock)
};
