#pragma once

#include "ClickableLabelWithProgressBar.h"
#include "DataFileTransfer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>
#include <memory>

// The full-surface overlay that runs one download of the data file and shows its progress.
// While visible it covers the skin and takes its mouse input, so no control is used meanwhile.
//
// The transfer runs on a thread of its own (DataFileTransfer); every result reaches onFinished
// on the message thread. A 1000 ms watchdog aborts a transfer that has reported no progress for
// 16 consecutive ticks. Destroying the overlay cancels a running transfer without any callback
// and leaves no file behind.
class ZelFileDownloader : public juce::Component,
                          private DataFileTransfer::Listener,
                          private juce::Timer
{
public:
    ZelFileDownloader (const juce::URL& url, const juce::File& targetFile, juce::int64 expectedSize);
    ~ZelFileDownloader() override;

    // Message thread. "OK" (the transfer, its watchdog included, is under way; its end arrives
    // at onFinished) or an error text beginning with "ERROR".
    juce::String StartDownload();

    // Message thread. Cancels a running transfer: the partial file is removed, the label shows
    // "Aborted." and onFinished gets "KO". Nothing happens when no transfer runs.
    void StopDownload();

    // Called on the message thread with "OK" (the target is in place), "KO" (cancelled by
    // StopDownload, cut off by the watchdog, or broken off mid-body) or a user-facing error text
    // beginning with "ERROR" (server unreachable, refused status, wrong size, a damaged file, a
    // folder that cannot take the file). Every end but a cancel leaves the label at "File
    // downloaded." or "Aborted." with a full bar.
    std::function<void (const juce::String&)> onFinished;

    // Set before StartDownload: judges the whole body before it is put in place (on the transfer
    // thread); a body it refuses ends as DataFileTransfer::errorDamaged. Empty: any body of the
    // expected size is taken.
    DataFileTransfer::ContentCheck contentCheck;

    const juce::URL url;
    const juce::File targetFile;
    const juce::int64 expectedSize;

    // How long to wait for a connection and for the first answer; set before StartDownload.
    int connectionTimeoutMs = DataFileTransfer::defaultConnectionTimeoutMs;

    static constexpr int watchdogPeriodMs = 1000;
    const int maxStallTicks = 15;

    const ClickableLabelWithProgressBar& GetLabel() const { return *label; }
    bool IsRunning() const { return task != nullptr && ! task->IsFinished(); }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    friend struct ZelFileDownloaderTestAccess;

    // Transfer thread.
    void transferProgress (juce::int64 bytesDownloaded, juce::int64 totalLength) override;
    void transferFinished (const juce::String& result) override;

    // Message thread.
    void timerCallback() override;
    void finished (const juce::String& result);

    std::unique_ptr<DataFileTransfer> task;
    std::unique_ptr<ClickableLabelWithProgressBar> label;
    std::atomic<int> stallTicks { 0 };

    // Made on the message thread before the transfer starts; the transfer thread only copies it
    // into the message that carries its result back.
    juce::Component::SafePointer<ZelFileDownloader> safeThis;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZelFileDownloader)
};
