// The data-file check at start and the download of the data file.
#include "TamberAudioProcessorEditor.h"

#include "PluginProcessor.h"

void TamberAudioProcessorEditor::CheckDataFile()
{
    // Not built yet: until then the download button stays and no question is asked.
}

void TamberAudioProcessorEditor::DownloadDataFile()
{
}
