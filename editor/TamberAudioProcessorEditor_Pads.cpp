// The pad board below the skin.
#include "TamberAudioProcessorEditor.h"

#include "PluginProcessor.h"

void TamberAudioProcessorEditor::ShowPadBoard()
{
    // Not built yet: until then the pad layout leaves the space below the skin black.
}
