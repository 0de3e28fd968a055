// Fuzzes the program bank reader: the file the user may edit, copy between machines or find
// damaged. Each input replaces the bank file of one program manager, held for the run over
// stand-alone parameters (no processor); it loads the file and recalls programs across and
// beyond the list, and now and then saves a new program and an existing one, which read the
// file again and rewrite it.
#include "FuzzFramework.h"

#include "TamberParameters.h"
#include "ZelProgramManager.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace
{
    struct BankRun
    {
        BankRun()
        {
            for (int i = 0; i < Tamber::NumParameters; ++i)
            {
                owned.push_back (Tamber::CreateParameter (i));
                parameters.add (owned.back().get());
            }

            // In memory where there is a memory file system: every save flushes to the disk.
            const auto folder = fuzzsupport::makeScratchFolderInMemory ("tamber-fuzz-bank") + "/";
            manager = std::make_unique<ZelProgramManager> (folder, "Tamber", parameters, folder + "Tamber.programs", -1);
        }

        FuzzFramework framework;
        std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::Parameter>> owned;
        juce::Array<juce::AudioProcessorParameter*> parameters;
        std::unique_ptr<ZelProgramManager> manager;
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
    ZelProgramManager& manager = *run->manager;
    removeKeptCopies (manager);
    fuzzsupport::writeFile (manager.BankFilePath.toStdString(), data, size);
    manager.CurrentProgramIndex = -1;

    const bool loaded = manager.LoadProgramBankFromFile();
    FUZZ_CHECK (loaded || manager.IsBankUnreadable() || manager.Programs.size() <= 1);

    const int count = manager.Programs.size();
    for (int index : { 0, count - 1, count })
        manager.RecallProgramAtIndex (index);

    // Saving rebuilds the whole bank, far slower than reading it: one input in eight that held
    // a bank also saves a new program and an existing one (the choice follows the input, so a
    // found input replays the same way).
    if (loaded && size % 8 == 0)
    {
        manager.SaveProgram ("FUZZ PROGRAM");
        if (count > 0)
            manager.SaveProgram (manager.Programs.getReference (0).Name);
    }

    return 0;
}
