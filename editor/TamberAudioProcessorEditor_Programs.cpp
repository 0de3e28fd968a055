// The program list: filling the program combo box from the processor's program bank.
#include "TamberAudioProcessorEditor.h"

#include "PluginProcessor.h"

void TamberAudioProcessorEditor::FillProgramLists()
{
    // Not built yet: until then the program combo box stays as the skin made it.
}
