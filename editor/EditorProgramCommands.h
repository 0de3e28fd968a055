#pragma once

#include <juce_core/juce_core.h>

class TamberAudioProcessorEditor;

// What the editor does with the program controls of the main page: stepping through and choosing
// programs, saving the current sound under a name, the file menu's initialise, delete and
// factory restore. The program bank itself is the processor's; these only drive it and keep the
// program list in step. Message thread only.
namespace EditorPrograms
{
    void SelectPrevious (TamberAudioProcessorEditor& editor);   // no wrap at the first program
    void SelectNext (TamberAudioProcessorEditor& editor);       // no wrap at the last program
    void Select (TamberAudioProcessorEditor& editor, int index);

    // Opens the name entry, starting with the current program's name.
    void OpenSaveAs (TamberAudioProcessorEditor& editor);

    // Stores the current values under `name` and selects the result; a failed write opens the
    // error dialog. An empty name does nothing.
    void SaveAs (TamberAudioProcessorEditor& editor, const juce::String& name);

    void Initialize (TamberAudioProcessorEditor& editor);

    // Each asks first, in the editor's dialog.
    void AskDelete (TamberAudioProcessorEditor& editor);
    void AskRestoreFactoryBank (TamberAudioProcessorEditor& editor);

    // The delete itself, once confirmed: the current program goes from the bank.
    void DeleteCurrent (TamberAudioProcessorEditor& editor);
}
