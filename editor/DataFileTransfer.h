#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <memory>

// Fetches one file over HTTP(S) on a thread of its own and puts it in place only when it is
// whole. The message thread never waits on the network: connecting (which the framework's
// stream does synchronously, up to the connection timeout) happens on this thread.
//
// What it guarantees:
// - the target's folder is made first, and the body goes to a temporary file of this transfer's
//   own beside the target (DownloadTemporaryFile), so transfers of the same target side by side
//   never touch each other's file;
// - redirects are followed hop by hop, at most maxRedirects of them, and the last answer's status
//   is checked before anything is read; a redirect from https to plain http (or to anything but
//   http(s)) is refused as its status before that address is asked, so the file never travels
//   unprotected once it was asked for over TLS;
// - the temporary file is renamed over the target only when its size is exactly the expected
//   one and the content check (when one is given) accepts it; a body longer than expected or an
//   announced length that differs stops the transfer;
// - the temporary file is removed on every failure, on cancel and on destruction, so a broken
//   transfer never leaves something that looks like the data file;
// - an unreachable server, a refused status, a body of the wrong size, a damaged body and a
//   folder that cannot take the file are reported with a text meant for the user; a body that
//   breaks off (a stream error, fewer bytes than announced, a failed write) ends as resultAborted.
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
        // Once at the end, unless cancelled: resultOk, resultAborted or a text beginning with
        // "ERROR" meant for the user.
        virtual void transferFinished (const juce::String& result) = 0;
    };

    // Called on the transfer thread with the whole body (in its temporary file) before it is put
    // in place: false refuses it as damaged.
    using ContentCheck = std::function<bool (const juce::File& body)>;

    static constexpr int blockSize = 32768;
    // As many as the framework's own download follows by default.
    static constexpr int maxRedirects = 5;
    // How long connecting and the first answer may take, and how long the body may go silent:
    // the network library gives up after this (rounded up to whole seconds) and the transfer
    // reports it. It is shorter than the downloader's watchdog, so a server that never answers
    // is reported as unreachable rather than cut off as stalled.
    static constexpr int defaultConnectionTimeoutMs = 10000;

    static const juce::String resultOk;            // "OK": the target is in place
    static const juce::String resultAborted;       // "KO": cancelled, cut off or broken off mid-body
    static const juce::String errorUnreachable;    // no connection, no answer, no TLS trust
    static const juce::String errorWrongSize;      // announced, too long or too short a body
    static const juce::String errorDamaged;        // whole, but the content check refused it
    static juce::String ErrorForStatus (int status);
    static juce::String ErrorForFolder (const juce::File& folder); // the folder cannot be written

    DataFileTransfer (const juce::URL& url, const juce::File& target, juce::int64 expectedSize,
                      Listener& listener, int connectionTimeoutMs = defaultConnectionTimeoutMs,
                      ContentCheck contentCheck = {});

    // Cancels a running transfer (no listener call follows) and waits for its thread, which
    // removes its temporary file on the way out.
    ~DataFileTransfer() override;

    void Start();

    // True once the transfer has ended by itself (before the listener's transferFinished).
    bool IsFinished() const noexcept { return hasFinished.load(); }

private:
    class Request;

    void run() override;
    juce::String Transfer();
    juce::String Connect (std::unique_ptr<Request>& request);
    bool Cancelled() const { return threadShouldExit(); }

    const juce::URL url;
    const juce::File target;
    const juce::int64 expectedSize;
    const int connectionTimeoutMs;
    const ContentCheck contentCheck;
    Listener& listener;

    std::atomic<bool> hasFinished { false };

    // The stream being read, so that destruction can cut a blocking connect or read short.
    juce::CriticalSection streamLock;
    juce::WebInputStream* stream = nullptr;

    JUCE_DECLARE_NON_COPYABLE (DataFileTransfer)
};
