/*
 * Runs one download on a DataFileTransfer and shows its progress on a label. StartDownload creates
 * the transfer and starts a one-second watchdog timer. The transfer thread resets the stall
 * counter and updates the label as data arrives. Its result is posted to the message thread, where
 * finished stops the timer, sets the label and calls onFinished. StopDownload, the watchdog and
 * the destructor end a transfer by destroying it.
 */
#include "ZelFileDownloader.h"

namespace
{
    // 1 << 20 = 1048576 bytes.
    constexpr juce::int64 progressStep = 1 << 20; // the text and bar move once per mebibyte
}

ZelFileDownloader::ZelFileDownloader (const juce::URL& u, const juce::File& target, juce::int64 size)
    : url (u), targetFile (target), expectedSize (size)
{
    label = std::make_unique<ClickableLabelWithProgressBar> ("ProgressBar", "Downloading");
    label->setComponentID ("ProgressBar");
    label->setJustificationType (juce::Justification::centred);
    label->setColour (juce::Label::backgroundColourId, juce::Colours::transparentWhite);
    addAndMakeVisible (*label);
}

ZelFileDownloader::~ZelFileDownloader()
{
    // Stopping the timer first keeps timerCallback from destroying the task while the destructor
    // does.
    stopTimer();
    task.reset(); // the transfer and its thread end before the label goes
    label.reset();
}

juce::String ZelFileDownloader::StartDownload()
{
    // A finished transfer that has not been reset also counts, so a downloader starts only one
    // transfer.
    if (task != nullptr)
        return "ERROR: A download is already running.";

    const auto folder = targetFile.getParentDirectory();
    if (! folder.createDirectory())
        return DataFileTransfer::ErrorForFolder (folder);

    // Set before the thread starts, because transferFinished reads it from that thread.
    safeThis = this;
    stallTicks = 0;
    DataFileTransfer::Listener& listener = *this;
    task = std::make_unique<DataFileTransfer> (url, targetFile, expectedSize, listener, connectionTimeoutMs, contentCheck);
    task->Start();
    startTimer (watchdogPeriodMs);
    return "OK";
}

void ZelFileDownloader::StopDownload()
{
    if (! IsRunning())
        return;

    task.reset(); // cancels, joins, removes the partial file
    stopTimer();
    label->setProgress (0.0, "Aborted.");
    if (onFinished)
        onFinished (DataFileTransfer::resultAborted);
}

void ZelFileDownloader::transferProgress (juce::int64 bytesDownloaded, juce::int64 totalLength)
{
    stallTicks = 0;

    // Only exact multiples of the step update the label: 3145728 bytes shows "3072 / ... KB".
    if ((bytesDownloaded % progressStep) != 0)
        return;

    const auto text = juce::String::formatted ("Downloading... %d / %d KB",
                                               (int) (bytesDownloaded / 1024),
                                               (int) (totalLength / 1024));
    // A total of zero gives an empty bar rather than a division by zero.
    double fraction = totalLength != 0 ? (double) bytesDownloaded / (double) totalLength : 0.0;
    fraction = juce::jlimit (0.0, 1.0, fraction);
    label->setProgress (fraction, text);
}

void ZelFileDownloader::transferFinished (const juce::String& result)
{
    juce::MessageManager::callAsync ([target = safeThis, result]
    {
        // The SafePointer is null once the downloader is deleted, and then the posted result is
        // dropped.
        if (auto* downloader = target.getComponent())
            downloader->finished (result);
    });
}

void ZelFileDownloader::finished (const juce::String& result)
{
    stopTimer();
    label->setProgress (1.0, result == DataFileTransfer::resultOk ? "File downloaded." : "Aborted.");
    if (onFinished)
        onFinished (result);
}

void ZelFileDownloader::timerCallback()
{
    if (! IsRunning())
        return;

    // The counter is read before it is incremented. The transfer is cut on the tick when the old
    // value reaches 15, that is, after 16 silent ticks, about 16 seconds.
    const int previous = stallTicks++;
    if (previous < maxStallTicks)
        return;

    // The transfer went silent: it ends like a body cut short, "Aborted." with a full bar.
    stopTimer();
    task.reset(); // cancels, joins, removes the partial file
    finished (DataFileTransfer::resultAborted);
}

void ZelFileDownloader::paint (juce::Graphics& g)
{
    // Translucent black dims the skin under the overlay.
    g.fillAll (juce::Colour (0xe0000000));
}

void ZelFileDownloader::resized()
{
    label->setBounds (getLocalBounds().withSizeKeepingCentre (800, 60));
}
