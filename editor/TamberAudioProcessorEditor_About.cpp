// The about screen over the whole skin.
#include "TamberAudioProcessorEditor.h"

void TamberAudioProcessorEditor::ShowAboutScreen()
{
    // Not built yet.
}
