// Program browsing and editing from the editor, as round trips through the program bank file in
// a temporary data folder.

#include "EditorFixture.h"

#include <sys/stat.h>

namespace
{
    // Round-trips program browsing, saving, deleting, initializing and factory restore through the
    // bank file in the fixture's temporary data folder. Each test checks the file, its backup, the
    // program list, the selector and the recalled sound. bankText and programText build bank XML
    // with one volume parameter per program, so each program's sound is a single known number.
    // useBank writes that text, deletes any backup, loads the bank and recalls a program. The
    // helpers then drive the editor the way a user would: change() for buttons and menus, the
    // entry overlay for names, and Return or Escape for the confirm dialog.
    juce::String bankText (const juce::String& programs)
    {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<Tamber>\n" + programs + "</Tamber>\n";
    }

    juce::String programText (int id, const juce::String& name, bool favourite, float volume)
    {
        // Each program holds only sld_Volume, with its Name copied from the parameter table, so a
        // recall can be checked through one value; for example, programText (1, "One", true, 0.1f)
        // gives a program with Favorite="1" and volume 0.1.
        return "<Program ID=\"" + juce::String (id) + "\" Name=\"" + name + "\" Favorite=\"" + (favourite ? "1" : "0")
             + "\"><Parameter ID=\"sld_Volume\" Name=\"" + Tamber::Parameters[Tamber::FindParameterIndex ("sld_Volume")].Name
             + "\" Value=\"" + juce::String (volume) + "\"/></Program>\n";
    }

    // The volume stored in a program of the list (the last "sld_Volume" entry counts, as on a recall).
    float storedVolume (const ZelProgramManager::ProgramStruct& program)
    {
        // -1 is outside every volume these tests store, so a program with no sld_Volume row cannot
        // pass a check for a real value.
        float value = -1.0f;
        for (const auto& row : program.ParamList)
            if (row.ID == "sld_Volume")
                value = row.Value;
        return value;
    }
}

class InteractionProgramsTest : public EditorTest
{
protected:
    // An entry overlay focuses its field 250 ms after it opens; that call must run before the
    // process ends, or it is left behind as a leak. (A test here may have replaced the editor
    // that opened one.)
    void TearDown() override
    {
        guitest::pumpMessages (300);
        EditorTest::TearDown();
    }

    void change (const juce::String& id, double value) { editor->HandleControlChange ("TMBR", id, value); }

    ZelProgramManager& manager() { return *processor->programManager; }
    juce::File bankFile() { return juce::File (manager().BankFilePath); }
    juce::File backupFile() { return manager().GetBackupFile(); }

    // Replaces the bank file, then has the processor load it and recall `current`.
    void useBank (const juce::String& programs, int current)
    {
        ASSERT_TRUE (bankFile().replaceWithText (bankText (programs)));
        // Deleting the backup lets a test tell from backupFile().exists() whether the action it
        // runs made one.
        backupFile().deleteFile();
        ASSERT_TRUE (manager().LoadProgramBankFromFile());
        processor->setCurrentProgram (current);
    }

    ZelCustomComboBox& selector() { return *dynamic_cast<ZelCustomComboBox*> (editor->programCombo); }

    // The selector after the posted "ProgramChanged" has arrived.
    juce::String shownProgram()
    {
        guitest::pumpMessages (30);
        return selector().shownText;
    }

    juce::StringArray listedNames()
    {
        juce::StringArray names;
        for (auto* item : selector().items)
            names.add (item->getText());
        return names;
    }

    float volume() { return processor->getParameters()[Tamber::FindParameterIndex ("sld_Volume")]->getValue(); }

    void answer (bool ok)
    {
        ASSERT_TRUE (editor->dialog->isVisible());
        // Return answers OK and Escape cancels; the assert first makes sure a dialog is there to
        // answer.
        editor->dialog->keyPressed (juce::KeyPress (ok ? juce::KeyPress::returnKey : juce::KeyPress::escapeKey), nullptr);
    }

    void saveAs (const juce::String& name)
    {
        // btn_Write opens the name entry; confirming it runs the save with whatever name was set,
        // even an empty one.
        change ("btn_Write", 0);
        ASSERT_NE (editor->textEntry, nullptr);
        editor->textEntry->field.setText (name, false);
        editor->textEntry->ConfirmChange();
    }

    void deleteCurrent()
    {
        // File menu item 2 asks about deleting; the title and text checks make sure the dialog
        // being confirmed is that question.
        change ("cmb_FileMenu", 2);
        EXPECT_EQ (editor->dialog->title, "DELETE PROGRAM?");
        EXPECT_EQ (editor->dialog->text, "Are you sure you want to delete the selected Program?");
        answer (true);
    }

    void expectErrorDialog()
    {
        EXPECT_TRUE (editor->dialog->isVisible());
        EXPECT_EQ (editor->dialog->mode, 2);
        EXPECT_EQ (editor->dialog->title, "ERROR!");
        EXPECT_EQ (editor->dialog->text, "There was an error trying to save the Program Bank file.");
    }
};

TEST_F (InteractionProgramsTest, ListShowsEveryProgramInIdOrderWithFavouritesMarked)
{
    openEditor();
    // The programs are written with IDs 4 then 1, yet the list orders them by ID, so index 0, the
    // current program, is "One".
    useBank (programText (4, "Four", false, 0.4f) + programText (1, "One", true, 0.1f), 0);
    editor->FillProgramLists();

    EXPECT_EQ (listedNames(), juce::StringArray ({ "One", "Four" }));
    // Item IDs count from 1, while program indexes count from 0.
    EXPECT_EQ (selector().items[0]->itemID, 1);
    EXPECT_EQ (selector().items[1]->itemID, 2);
    // Only the favourite gets the 0xfffdfb30 text colour.
    EXPECT_EQ (selector().items[0]->findColour (juce::Label::textColourId), juce::Colour (0xfffdfb30));
    EXPECT_NE (selector().items[1]->findColour (juce::Label::textColourId), juce::Colour (0xfffdfb30));
    EXPECT_EQ (shownProgram(), "One");
}

TEST_F (InteractionProgramsTest, PreviousAndNextStopAtTheEndsAndTheListSelects)
{
    openEditor();
    useBank (programText (0, "A", false, 0.1f) + programText (1, "B", false, 0.2f) + programText (2, "C", false, 0.3f), 0);
    editor->FillProgramLists();

    // Prev at index 0 stays put, just as Next does at the last index further down.
    change ("btn_Prev", 0);
    EXPECT_EQ (processor->getCurrentProgram(), 0);

    change ("btn_Next", 0);
    EXPECT_EQ (processor->getCurrentProgram(), 1);
    EXPECT_FLOAT_EQ (volume(), 0.2f);

    // Selector item 3 is program index 2, which is the item ID minus one.
    change ("cmb_SelectProgram", 3);
    EXPECT_EQ (processor->getCurrentProgram(), 2);
    EXPECT_EQ (shownProgram(), "C");

    change ("btn_Next", 0);
    EXPECT_EQ (processor->getCurrentProgram(), 2);

    change ("btn_Prev", 0);
    EXPECT_EQ (processor->getCurrentProgram(), 1);
    EXPECT_EQ (shownProgram(), "B");
}

TEST_F (InteractionProgramsTest, SaveAsCreatesOverwritesOrIgnoresAnEmptyName)
{
    openEditor();
    useBank (programText (0, "A", false, 0.1f) + programText (3, "B", false, 0.2f), 0);
    editor->FillProgramLists();
    guitest::pumpMessages (30);

    // The entry starts with the current program's name.
    change ("btn_Write", 0);
    EXPECT_EQ (editor->textEntry->field.getText(), "A");
    EXPECT_EQ (editor->textEntry->titleLabel.getText(), "Save Program as:");

    // An empty name does nothing, without a dialog.
    const auto before = bankFile().loadFileAsString();
    // An empty name makes no write and no backup, so neither file changes and no dialog opens.
    saveAs ("");
    EXPECT_EQ (bankFile().loadFileAsString(), before);
    EXPECT_FALSE (backupFile().exists());
    EXPECT_FALSE (editor->dialog->isVisible());

    // A new name: appended with the next ID, listed last and selected.
    processor->getParameters()[Tamber::FindParameterIndex ("sld_Volume")]->setValueNotifyingHost (0.75f);
    // The new program gets ID 4, one above the highest ID in use (3), and unlike the empty name
    // this save leaves a backup file.
    saveAs ("New Kit");
    EXPECT_EQ (listedNames(), juce::StringArray ({ "A", "B", "New Kit" }));
    EXPECT_EQ (manager().GetProgramList()[2].ID, 4);
    EXPECT_EQ (processor->getCurrentProgram(), 2);
    EXPECT_EQ (shownProgram(), "New Kit");
    EXPECT_TRUE (backupFile().exists());

    // Its own name: overwritten in place and selected again with the values just stored.
    processor->getParameters()[Tamber::FindParameterIndex ("sld_Volume")]->setValueNotifyingHost (0.5f);
    // Saving under the current program's own name keeps the count at 3 and recalls the 0.5 just
    // stored.
    saveAs ("New Kit");
    EXPECT_EQ (manager().GetProgramList().size(), 3);
    EXPECT_EQ (processor->getCurrentProgram(), 2);
    EXPECT_FLOAT_EQ (volume(), 0.5f);

    // Another program's name: that program takes the current values, then the program at the
    // current position is recalled from the file.
    processor->getParameters()[Tamber::FindParameterIndex ("sld_Volume")]->setValueNotifyingHost (0.9f);
    // Saving as "A" writes 0.9 into A at position 0, but the recall is of position 2, New Kit,
    // which still holds 0.5, so the live volume drops from 0.9 to 0.5.
    saveAs ("A");
    EXPECT_EQ (manager().GetProgramList().size(), 3);
    EXPECT_FLOAT_EQ (storedVolume (manager().GetProgramList()[0]), 0.9f);
    EXPECT_EQ (processor->getCurrentProgram(), 2);
    EXPECT_FLOAT_EQ (volume(), 0.5f);
    EXPECT_FALSE (editor->dialog->isVisible());
}

TEST_F (InteractionProgramsTest, DeleteRemovesTheCurrentProgramWithoutABackup)
{
    openEditor();
    useBank (programText (0, "A", false, 0.1f) + programText (1, "B", false, 0.2f) + programText (2, "C", false, 0.3f), 1);
    editor->FillProgramLists();

    // Cancel keeps everything.
    change ("cmb_FileMenu", 2);
    answer (false);
    EXPECT_EQ (manager().GetProgramList().size(), 3);

    // Deleting B at position 1 writes the bank without a backup and keeps the current index at 1,
    // which now shows C; C is not recalled, so the volume stays at B's 0.2.
    deleteCurrent();
    EXPECT_EQ (listedNames(), juce::StringArray ({ "A", "C" }));
    EXPECT_EQ (bankFile().loadFileAsString().indexOf ("Name=\"B\""), -1);
    EXPECT_FALSE (backupFile().exists());
    EXPECT_EQ (processor->getCurrentProgram(), 1);
    EXPECT_EQ (shownProgram(), "C");        // the program that moved into the place
    EXPECT_FLOAT_EQ (volume(), 0.2f);       // the sound stays until another program is chosen

    // The last position: the selector then shows "Empty Program", and a second delete removes nothing.
    deleteCurrent();
    // The second delete removes C, so the list is only A and the current index 1 points past its
    // end; the selector then shows "Empty Program".
    EXPECT_EQ (shownProgram(), "Empty Program");
    const auto bank = bankFile().loadFileAsString();
    // With nothing at the current index, this delete is still asked and confirmed, but the bank
    // text stays the same.
    deleteCurrent();
    EXPECT_EQ (bankFile().loadFileAsString(), bank);
    EXPECT_EQ (listedNames(), juce::StringArray ({ "A" }));
    EXPECT_FALSE (editor->dialog->isVisible());
}

TEST_F (InteractionProgramsTest, DeletingTheOnlyProgramLeavesTheDefaultProgram)
{
    openEditor();
    useBank (programText (7, "Only", false, 0.1f), 0);
    editor->FillProgramLists();

    // Deleting the last program puts a default program with ID 0 in its place and recalls it, so
    // the volume returns to the parameter table's default.
    deleteCurrent();

    ASSERT_EQ (manager().GetProgramList().size(), 1);
    EXPECT_EQ (manager().GetProgramList()[0].Name, "DEFAULT PROGRAM");
    EXPECT_EQ (manager().GetProgramList()[0].ID, 0);
    EXPECT_EQ (listedNames(), juce::StringArray ({ "DEFAULT PROGRAM" }));
    EXPECT_EQ (shownProgram(), "DEFAULT PROGRAM");
    EXPECT_FLOAT_EQ (volume(), Tamber::Parameters[Tamber::FindParameterIndex ("sld_Volume")].Value);
    EXPECT_FALSE (backupFile().exists());
}

TEST_F (InteractionProgramsTest, AWriteProtectedBankOpensTheErrorDialogOnSaveAndDelete)
{
    openEditor();
    useBank (programText (0, "A", false, 0.1f) + programText (1, "B", false, 0.2f), 0);
    editor->FillProgramLists();
    const auto bank = bankFile().loadFileAsString();
    // Mode 0444 makes the bank read-only, so both the save and the delete fail to write; the text
    // kept above shows that neither one touched the file.
    ASSERT_EQ (::chmod (bankFile().getFullPathName().toRawUTF8(), 0444), 0);

    saveAs ("New");
    expectErrorDialog();
    EXPECT_EQ (listedNames(), juce::StringArray ({ "A", "B" }));
    // The error dialog is closed by hand so the delete's question can open.
    editor->dialog->Close();

    deleteCurrent();
    expectErrorDialog();
    EXPECT_EQ (listedNames(), juce::StringArray ({ "A", "B" }));

    ASSERT_EQ (::chmod (bankFile().getFullPathName().toRawUTF8(), 0644), 0);
    EXPECT_EQ (bankFile().loadFileAsString(), bank);
}

TEST_F (InteractionProgramsTest, InitializeChangesNoFileAndFactoryRestoreEndsOnTheFirstProgram)
{
    openEditor();
    useBank (programText (0, "A", false, 0.1f) + programText (1, "B", false, 0.2f), 1);
    editor->FillProgramLists();
    const auto bank = bankFile().loadFileAsString();

    // File menu item 1 sets the parameters to their defaults without writing the bank or changing
    // the selected program.
    change ("cmb_FileMenu", 1);
    EXPECT_FLOAT_EQ (volume(), Tamber::Parameters[Tamber::FindParameterIndex ("sld_Volume")].Value);
    EXPECT_EQ (bankFile().loadFileAsString(), bank);
    EXPECT_EQ (shownProgram(), "B");

    change ("cmb_FileMenu", 3);
    EXPECT_EQ (editor->dialog->title, "RESTORE FACTORY BANK?");
    answer (false);
    EXPECT_EQ (bankFile().loadFileAsString(), bank);

    change ("cmb_FileMenu", 3);
    answer (true);
    // Confirming loads the eight-program factory bank, selects the first program and leaves the
    // previous bank text in the backup file.
    EXPECT_EQ (manager().GetProgramList().size(), 8);
    EXPECT_EQ (processor->getCurrentProgram(), 0);
    EXPECT_EQ (shownProgram(), "Welcome to Tamber");
    EXPECT_EQ (backupFile().loadFileAsString(), bank);
}

TEST_F (InteractionProgramsTest, SavedAndDeletedProgramsSurviveARestart)
{
    openEditor();
    // No useBank here, so the bank is the one the fixture starts with.
    processor->getParameters()[Tamber::FindParameterIndex ("sld_Volume")]->setValueNotifyingHost (0.625f);
    saveAs ("Kept");
    // Selector item 1 is index 0, the first factory program, which the next line deletes.
    change ("cmb_SelectProgram", 1);
    deleteCurrent();   // the first factory program

    // The editor is destroyed before the processor it refers to is replaced; the new processor
    // loads the bank from the data folder, as a restart would.
    editor.reset();
    processor = std::make_unique<TamberAudioProcessor>();
    openEditor();

    const auto names = listedNames();
    EXPECT_TRUE (names.contains ("Kept"));
    EXPECT_FALSE (names.contains ("Welcome to Tamber"));
    // Selecting by list position plus one finds "Kept" wherever the factory programs place it.
    change ("cmb_SelectProgram", names.indexOf ("Kept") + 1);
    EXPECT_FLOAT_EQ (volume(), 0.625f);
}
