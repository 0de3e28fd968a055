#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

// Fetches one file over HTTP(S) on a thread of its own and puts it in place only when it is
// whole. The message thread never waits on the network: connecting (which the framework's
// stream does synchronously, up to the connection timeout) happens on this thread.
//
// What it guarantees:
// - the status is checked before anything is written; redirects are not followed;
// - the body goes to a temporary file beside the target, which is renamed over the target only
//   when its size is exactly the expected one; a body longer than expected or an announced
//   length that differs stops the transfer;
// - the temporary file is removed on every failure, on cancel and on destruction, so a broken
//   transfer never leaves something that looks like the data file;
// - the target's folder is created first.
// Certificates are verified by the network library as always; nothing here relaxes that.
class DataFileTransfer : private juce::Thread
{
public:
    // Called on the transfer thread.
    struct Listener
    {
        virtual ~Listener() = default;
        // Before each block of at most blockSize bytes, and once more when the body has ended.
        virtual void transferProgress (juce::int64 bytesDownloaded, juce::int64 totalLength) = 0;
        // Once at the end, unless cancelled: resultOk, resultFailed, or a text beginning with
        // "ERROR" meant for the user.
        virtual void transferFinished (const juce::String& result) = 0;
    };

    static constexpr int blockSize = 32768;
    static constexpr int defaultConnectionTimeoutMs = 20000;

    static const juce::String resultOk;            // "OK": the target is in place
    static const juce::String resultFailed;        // "KO": the stream broke or could not be written
    static const juce::String errorUnreachable;    // no connection, no TLS trust, folder unwritable
    static const juce::String errorWrongSize;      // announced, too long or too short a body
    static juce::String ErrorForStatus (int status);

    DataFileTransfer (const juce::URL& url, const juce::File& target, juce::int64 expectedSize,
                      Listener& listener, int connectionTimeoutMs = defaultConnectionTimeoutMs);

    // Cancels a running transfer (no listener call follows), waits for its thread and removes
    // the temporary file.
    ~DataFileTransfer() override;

    void Start();

    // True once the transfer has ended by itself (before the listener's transferFinished).
    bool IsFinished() const noexcept { return hasFinished.load(); }

    // The name the body is written under until it is complete.
    static juce::File TemporaryFileFor (const juce::File& target);

private:
    void run() override;
    juce::String Transfer();
    bool Cancelled() const { return threadShouldExit(); }

    const juce::URL url;
    const juce::File target;
    const juce::File temporary;
    const juce::int64 expectedSize;
    const int connectionTimeoutMs;
    Listener& listener;

    std::atomic<bool> hasFinished { false };

    // The stream being read, so that destruction can cut a blocking connect or read short.
    juce::CriticalSection streamLock;
    juce::WebInputStream* stream = nullptr;

    JUCE_DECLARE_NON_COPYABLE (DataFileTransfer)
};
