// Fuzzes the global options file, read whenever a processor is constructed. Each input replaces
// "Tamber.globals" in the data folder and a processor is built and destroyed over it.
#include "FuzzFramework.h"

#include "PluginProcessor.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace
{
    std::string optionsPath;
}

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    static FuzzFramework framework;
    (void) framework;

    // A first processor makes the data folder and its factory bank, so that every input meets
    // the folder a normal start meets.
    TamberAudioProcessor first;
    optionsPath = (first.dataFolder + "Tamber.globals").toStdString();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    fuzzsupport::writeFile (optionsPath, data, size);

    TamberAudioProcessor processor;
    const int shift = processor.octaveShift.load();
    FUZZ_CHECK (shift == 0 || shift == -12 || shift == 12);
    return 0;
}
