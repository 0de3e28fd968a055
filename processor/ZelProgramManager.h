#pragma once

#include <atomic>

#include "FileLock.h"
#include "TamberParameters.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

// The user's programs, kept in one XML file in the data folder (the program bank file).
//
// The file is the only store of programs: `Programs` is an index of the file made by the last
// load, and a recall always reads the file again. Every operation runs on the message thread;
// the manager holds no lock of its own.
class ZelProgramManager
{
public:
    // One program of the bank.
    struct ProgramStruct
    {
        int ID = 0;
        juce::String Name;
        juce::String Description;
        bool Favorite = false;
        int ProgramChange = -1;  // carried, not acted on
        juce::Array<Tamber::ParamStruct> ParamList;  // ID, Name, Value and ValueString filled

        // The list is ordered by ID alone.
        bool operator< (const ProgramStruct& other) const noexcept { return ID < other.ID; }
    };

    // A parameter stored as text: its "Value" is written as -1 and its text in "ValueString".
    struct NameListParameterStruct
    {
        juce::String ID;
        std::function<juce::String()> GetValueString;
        std::function<void (const juce::String&)> SetValueString;
    };

    // `processorParameters` are the processor's parameters in parameter-index order (not owned);
    // parameter i stores and recalls under the ID of row i of Tamber::Parameters. An empty
    // `bankFilePath` means there is no data folder: the programs are the factory programs in
    // memory, nothing is read or written, and every operation that would write fails.
    ZelProgramManager (const juce::String& dataFolder,
                       const juce::String& bankName,
                       const juce::Array<juce::AudioProcessorParameter*>& processorParameters,
                       const juce::String& bankFilePath,
                       int currentProgramIndex = -1);

    // Reads the list of programs from the bank file. When the file holds no bank, a bank file
    // that exists is first kept under a name of its own (see UnreadableCopyPrefix), then a bank
    // holding "DEFAULT PROGRAM" is saved and false is returned. A bank file that exists but
    // cannot be read (no permission, an input/output error) is never written over: the list
    // becomes the factory programs, held in memory only, BankReadError says why, and false is
    // returned. So it does when that bank cannot be saved (the folder cannot be made or
    // written), and when there is no bank file at all.
    bool LoadProgramBankFromFile();

    // Stores the current parameter values under `name` (a new program, or the first one of that
    // exact name, values replaced in place). Returns the list index of the program written, or
    // -1 when nothing was written.
    int SaveProgram (const juce::String& name);

    enum class DeleteResult
    {
        deleted,          // the program is gone from the file and the list
        nothingDeleted,   // no such program: no list position, no bank, or no element of its ID
        failed            // the bank file could not be locked, read or written; it is as it was
    };

    // Removes the program at list position `index` from the bank file and reloads the list. The
    // first element of the bank whose "ID" is that program's ID goes (whatever its tag); the
    // file is written without a backup. A bank left without programs gets one "DEFAULT
    // PROGRAM" holding the table defaults, to which the parameters are set. Runs on the message
    // thread like every other program operation, under the bank file's lock.
    DeleteResult DeleteProgramAtIndex (int index);

    // Writes the embedded factory bank over the bank file (the old file goes to the backup) and
    // loads it. The caller recalls a program when it wants one.
    void ReloadFactoryBank();

    // Applies the stored values of the program at `index`; an index outside the list applies the
    // program with ID 0. Nothing changes when the bank file does not hold that program.
    void RecallProgramAtIndex (int index);

    // Sets every parameter to its table default.
    void RecallInitializedProgram();

    juce::Array<ProgramStruct> GetProgramList() const;

    // Shared with the processor's state restore and rename, which follow the same file rules.

    // True when `element` is a bank's document element: its tag equals BankName, ignoring case.
    bool IsBankElement (const juce::XmlElement& element) const;

    // Applies the Parameter children of a program element to the parameters, matched by "ID";
    // negative and non-finite values are skipped, an absent "Value" counts as 0.
    void ApplyProgramElement (const juce::XmlElement& program);

    // Writes a bank document to the bank file in the framework's file layout (through a
    // temporary file beside it). False when the write failed.
    bool WriteBankFile (const juce::XmlElement& bank) const;

    // Every read-modify-write of the bank file holds this lock from its read to its write, so
    // that two instances never lose each other's programs. nullptr when it cannot be had; the
    // operation then writes nothing.
    std::unique_ptr<FileLock> LockBankFile() const;

    // True while the bank file cannot be read, or no bank could be written: the programs are
    // the factory bank, in memory, and nothing is written over the user's file.
    bool IsBankUnreadable() const { return BankReadError.isNotEmpty(); }

    bool HasBankFile() const { return BankFilePath.isNotEmpty(); }

    juce::File GetBackupFile() const;

    // An unreadable bank file is kept beside the bank as this prefix followed by a time stamp.
    juce::String UnreadableCopyPrefix() const;

    juce::Array<NameListParameterStruct> NameListParameters;
    juce::String DataFolder;
    juce::String BankName;
    juce::String BankFilePath;
    juce::Array<juce::AudioProcessorParameter*> ProcessorParameters;
    juce::Array<ProgramStruct> Programs;
    int CurrentProgramIndex = -1;

    // Why the bank file could not be read at the last load (empty when it could), for the
    // editor to show.
    juce::String BankReadError;

    // The size of Programs after the last load, for the render call, which must not read the
    // list itself (a MIDI program change compares its number with it).
    std::atomic<int> ProgramCount { 0 };

private:
    int SaveProgram (const juce::String& name, bool keepBackup);
    std::unique_ptr<juce::XmlElement> ParseBankFile();
    void ReadProgramsFrom (const juce::XmlElement& bank);
    void UseFactoryProgramsInMemory (const juce::String& why);
    bool WriteBackup (const juce::MemoryBlock& bankBytes) const;
    void KeepUnreadableBankFile (const juce::MemoryBlock& bankBytes) const;
    int ListIndexOfProgramElement (const juce::XmlElement& bank, const juce::XmlElement& program) const;
    static void SetParameterNotifying (juce::AudioProcessorParameter& parameter, float value);

    JUCE_DECLARE_NON_COPYABLE (ZelProgramManager)
};
