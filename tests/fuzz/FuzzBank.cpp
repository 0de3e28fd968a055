// Fuzzes the program bank file, which the user may edit, copy between machines or find damaged.
// Each input replaces the bank file; the manager of one processor, held for the run, loads it,
// recalls programs across and beyond the list, and saves a new program and an existing one.
#include "FuzzFramework.h"

#include "PluginProcessor.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace
{
    struct BankRun
    {
        FuzzFramework framework;
        TamberAudioProcessor processor;
    };

    BankRun* run = nullptr;

    // A bank that cannot be read is kept under a name of its own, one copy per content; the
    // copies of earlier inputs would pile up in the folder and slow every later load.
    void removeKeptCopies (const ZelProgramManager& manager)
    {
        const juce::File folder (manager.DataFolder);
        for (const auto& kept : folder.findChildFiles (juce::File::findFiles, false, manager.UnreadableCopyPrefix() + "*"))
            kept.deleteFile();
    }
}

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    static BankRun bankRun;
    run = &bankRun;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    ZelProgramManager& manager = *run->processor.programManager;
    removeKeptCopies (manager);
    fuzzsupport::writeFile (manager.BankFilePath.toStdString(), data, size);
    manager.CurrentProgramIndex = -1;

    manager.LoadProgramBankFromFile();

    const auto programs = manager.GetProgramList();
    const int count = programs.size();
    for (int index : { -1, 0, count / 2, count - 1, count })
        manager.RecallProgramAtIndex (index);

    manager.SaveProgram ("FUZZ PROGRAM");
    if (count > 0)
        manager.SaveProgram (programs.getReference (0).Name);

    return 0;
}
