// Fuzzes the plug-in state, a block of bytes a host stores with its project and hands back
// later, possibly from another version or damaged. Each input is restored into one processor
// held for the run; whatever it restored must then survive a save and restore unchanged, as a
// host's project does.
#include "FuzzFramework.h"

#include "PluginProcessor.h"

#include <cstddef>
#include <cstdint>

namespace
{
    struct StateRun
    {
        FuzzFramework framework;
        TamberAudioProcessor processor;
    };

    StateRun* run = nullptr;
}

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    static StateRun stateRun;
    run = &stateRun;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    TamberAudioProcessor& processor = run->processor;
    processor.setStateInformation (data, static_cast<int> (size));

    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    processor.setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));

    juce::MemoryBlock savedAgain;
    processor.getStateInformation (savedAgain);
    FUZZ_CHECK (saved == savedAgain);
    return 0;
}
