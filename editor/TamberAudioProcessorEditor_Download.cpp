// The data-file check at start and the download of the data file.
#include "TamberAudioProcessorEditor.h"

#include "DataFileAddress.h"
#include "PluginProcessor.h"
#include "PublishedDataFile.h"

namespace
{
    // Used for the preparation after a download when no audio device has ever prepared the
    // processor: a rate of 0 would build the engine for nothing.
    constexpr double fallbackSampleRate = 44100.0;
    constexpr int fallbackBlockSize = 512;

    // The data file's size as the question states it, in decimal megabytes ("180 MB").
    juce::String DataFileSizeText()
    {
        return juce::String (juce::roundToInt ((double) Nyx::PublishedDataFile::byteSize / 1.0e6)) + " MB";
    }
}

void TamberAudioProcessorEditor::CheckDataFile()
{
    if (audioProcessor.CheckDataFile())
    {
        HideDownloadButton();
        return;
    }

    // Asked once per data folder: the answer is stored there with the other options.
    if (audioProcessor.GetGlobalOption ("DownloadAlert", "0") == "0")
        sendActionMessage ("AlertDownload");
}

void TamberAudioProcessorEditor::DownloadDataFile()
{
    if (audioProcessor.CheckDataFile() || dialog == nullptr)
        return;

    juce::Component::SafePointer<TamberAudioProcessorEditor> self (this);
    dialog->Open (ZelDialogWindow::Question, "DOWNLOAD DATA FILE",
                  "A " + DataFileSizeText() + " data file will be downloaded from the Internet, make sure you "
                  "have a fast connection. Click OK to start downloading.",
                  [self] (bool ok)
                  {
                      if (self != nullptr && ok)
                          self->StartDataFileDownload();
                  });
}

void TamberAudioProcessorEditor::StartDataFileDownload()
{
    if (pluginUI == nullptr)
        return;

    downloader.reset(); // a previous overlay (and any transfer it still runs) goes first
    downloader = std::make_unique<ZelFileDownloader> (Tamber::DataFileAddress::Get(),
                                                      juce::File (audioProcessor.dataFilePath),
                                                      (juce::int64) Nyx::PublishedDataFile::byteSize);
    downloader->setBounds (pluginUI->getBounds());
    // Only a file the sample engine loads is put in place. The engine's load settings never
    // change after its construction, and the overlay's transfer ends before the processor goes.
    downloader->contentCheck = [&engine = *audioProcessor.sampler] (const juce::File& body)
    {
        return DataFileVerdict::EngineAccepts (body.getFullPathName(), engine);
    };

    juce::Component::SafePointer<TamberAudioProcessorEditor> self (this);
    downloader->onFinished = [self] (const juce::String& result)
    {
        if (self != nullptr)
            self->DataFileDownloadFinished (result);
    };

    pluginUI->addChildComponent (*downloader);
    juce::Desktop::getInstance().getAnimator().fadeIn (downloader.get(), 200);

    const auto result = downloader->StartDownload();
    if (result.substring (0, 5) == "ERROR")
    {
        sendActionMessage ("CloseDownloader");
        if (dialog != nullptr)
            dialog->Open (ZelDialogWindow::Error, "DOWNLOAD ERROR", result, nullptr);
    }
}

// Runs on the message thread: the overlay hands every end of a transfer over to it.
void TamberAudioProcessorEditor::DataFileDownloadFinished (const juce::String& result)
{
    sendActionMessage ("CloseDownloader");

    if (result == "OK")
    {
        // A new preparation loads the data file into the sample engine. It rebuilds what the
        // render call uses, so processing stays suspended meanwhile (suspending waits for a
        // render call under way to end).
        const double rate = audioProcessor.getSampleRate() > 0.0 ? audioProcessor.getSampleRate() : fallbackSampleRate;
        const int block = audioProcessor.getBlockSize() > 0 ? audioProcessor.getBlockSize() : fallbackBlockSize;
        audioProcessor.suspendProcessing (true);
        audioProcessor.prepareToPlay (rate, block);
        audioProcessor.suspendProcessing (false);
    }
    else if (result.startsWith ("ERROR") && dialog != nullptr)
    {
        // Unreachable, a refused status, a wrong size, a damaged file, a folder that cannot take
        // the file. A transfer cancelled, cut off or broken off ("KO") only closes the overlay,
        // its label having said "Aborted.".
        dialog->Open (ZelDialogWindow::Error, "DOWNLOAD ERROR", result, nullptr);
    }
}

void TamberAudioProcessorEditor::HideDownloadButton()
{
    if (auto* settings = findPage ("SETTINGS"))
        if (auto* button = pluginUI->getChildComponentByID ("btn_DownloadCymbals", settings, 0))
            button->setVisible (false);
}
