// The program list and the program operations of the main page: previous and next, selection
// from the list, save as, and the file menu's initialise, delete and factory restore.
#include "TamberAudioProcessorEditor.h"

#include "EditorProgramCommands.h"
#include "PluginProcessor.h"
#include "ZelCustomComboBox.h"

namespace
{
    const juce::Colour favouriteColour (0xfffdfb30);
    const juce::Colour overlayColour (0xf02a2a2a);

    const char* const bankWriteError = "There was an error trying to save the Program Bank file.";

    ZelProgramManager& programs (TamberAudioProcessorEditor& editor)
    {
        return *editor.audioProcessor.programManager;
    }

    void showBankWriteError (TamberAudioProcessorEditor& editor)
    {
        if (editor.dialog != nullptr)
            editor.dialog->Open (2, "ERROR!", bankWriteError, nullptr);
    }

    // Runs `action` on the editor when the dialog's question is answered with OK, provided the
    // editor still exists by then.
    void ask (TamberAudioProcessorEditor& editor, const juce::String& title, const juce::String& text,
              std::function<void (TamberAudioProcessorEditor&)> action)
    {
        if (editor.dialog == nullptr)
            return;

        juce::Component::SafePointer<TamberAudioProcessorEditor> safeEditor (&editor);
        editor.dialog->Open (3, title, text, [safeEditor, action] (bool ok)
        {
            if (ok && safeEditor != nullptr)
                action (*safeEditor);
        });
    }
}

void TamberAudioProcessorEditor::FillProgramLists()
{
    auto* combo = dynamic_cast<ZelCustomComboBox*> (programCombo);
    const auto list = audioProcessor.programManager->GetProgramList();

    if (list.isEmpty() || combo == nullptr)
        return;

    combo->Hide();
    combo->items.clear();

    for (int i = 0; i < list.size(); ++i)
    {
        const auto& program = list.getReference (i);
        combo->addItem (program.Name, i + 1, true, program.Favorite ? favouriteColour : juce::Colour());
    }

    // Arrives later and selects the current program's item.
    sendActionMessage ("ProgramChanged");
}

namespace EditorPrograms
{
    void SelectPrevious (TamberAudioProcessorEditor& editor)
    {
        const int current = editor.audioProcessor.getCurrentProgram();
        if (current > 0)
            editor.audioProcessor.setCurrentProgram (current - 1);
    }

    void SelectNext (TamberAudioProcessorEditor& editor)
    {
        const int current = editor.audioProcessor.getCurrentProgram();
        if (current + 1 < programs (editor).GetProgramList().size())
            editor.audioProcessor.setCurrentProgram (current + 1);
    }

    void Select (TamberAudioProcessorEditor& editor, int index)
    {
        editor.audioProcessor.setCurrentProgram (index);
    }

    void OpenSaveAs (TamberAudioProcessorEditor& editor)
    {
        if (editor.pluginUI == nullptr)
            return;

        auto& ui = *editor.pluginUI;
        editor.textEntry = std::make_unique<MobileStyleTextEditor> (32, juce::String());
        auto& entry = *editor.textEntry;
        entry.setBounds (ui.getLocalBounds());
        entry.setColour (juce::Label::backgroundColourId, overlayColour);
        entry.setExtraText ("Keep the same name to overwrite the current Program. "
                            "Type a different name to create a new Program.");

        // The overlay belongs to the editor, so it never outlives it.
        entry.onConfirm = [&editor] (const juce::String& name) { SaveAs (editor, name); };

        const auto* combo = dynamic_cast<ZelCustomComboBox*> (editor.programCombo);
        entry.ShowHide (true, "Save Program as:", combo != nullptr ? combo->shownText : juce::String(), 480, 36);
        ui.addAndMakeVisible (entry);
        entry.toFront (false);
    }

    void SaveAs (TamberAudioProcessorEditor& editor, const juce::String& name)
    {
        if (name.isEmpty())
            return;

        auto& manager = programs (editor);

        bool existed = false;
        for (const auto& program : manager.GetProgramList())
            existed = existed || program.Name == name;

        int index = manager.SaveProgram (name);

        // Saving over another program's name overwrites that program and then recalls the
        // program at the current position, as the instrument has always done.
        if (index >= 0 && existed)
            index = editor.audioProcessor.getCurrentProgram();

        editor.FillProgramLists();

        if (index >= 0)
            editor.audioProcessor.setCurrentProgram (index);
        else
            showBankWriteError (editor);
    }

    void Initialize (TamberAudioProcessorEditor& editor)
    {
        programs (editor).RecallInitializedProgram();
    }

    void AskDelete (TamberAudioProcessorEditor& editor)
    {
        ask (editor, "DELETE PROGRAM?", "Are you sure you want to delete the selected Program?", DeleteCurrent);
    }

    void DeleteCurrent (TamberAudioProcessorEditor& editor)
    {
        // The current index stays: the list then shows the program that moved into its place, or
        // "Empty Program" when the last one went, and the sound stays until another is chosen.
        const auto result = programs (editor).DeleteProgramAtIndex (editor.audioProcessor.getCurrentProgram());
        editor.FillProgramLists();

        if (result == ZelProgramManager::DeleteResult::failed)
            showBankWriteError (editor);
    }

    void AskRestoreFactoryBank (TamberAudioProcessorEditor& editor)
    {
        ask (editor, "RESTORE FACTORY BANK?", "Do you wish to delete all current Programs and restore the Factory Bank?",
             [] (TamberAudioProcessorEditor& e)
             {
                 programs (e).ReloadFactoryBank();
                 e.FillProgramLists();
                 e.audioProcessor.setCurrentProgram (0);
             });
    }
}
