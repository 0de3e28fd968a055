// Fuzzes the global options reader: the file is read at every start of the instrument. Each
// input replaces the options file; it is read, written back and read again, which must keep
// every option (a value written as XML comes back in the framework's own form, which then
// stays as it is).
// The reader alone runs here, no processor, so thousands of inputs run each second.
#include "FuzzFramework.h"

#include "SafePropertiesFile.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace
{
    struct OptionsRun
    {
        FuzzFramework framework;
        std::string folder = fuzzsupport::makeScratchFolderInMemory ("tamber-fuzz-options");
        juce::File file { juce::String (folder) + "/Tamber.globals" };
        SafePropertiesFile options { file, 3000 };
    };

    OptionsRun* run = nullptr;
}

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    static OptionsRun optionsRun;
    run = &optionsRun;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    SafePropertiesFile& options = run->options;
    fuzzsupport::writeFile (run->file.getFullPathName().toStdString(), data, size);

    const auto found = options.reload();
    FUZZ_CHECK (found != Tamber::XmlFileStatus::missing && found != Tamber::XmlFileStatus::cannotRead);
    const auto read = options.getAllProperties();
    FUZZ_CHECK (found == Tamber::XmlFileStatus::parsed || read.size() == 0);

    FUZZ_CHECK (options.save());
    FUZZ_CHECK (options.reload() == Tamber::XmlFileStatus::parsed);
    const auto written = options.getAllProperties();
    FUZZ_CHECK (written.getAllKeys() == read.getAllKeys());

    FUZZ_CHECK (options.save());
    FUZZ_CHECK (options.reload() == Tamber::XmlFileStatus::parsed);
    FUZZ_CHECK (options.getAllProperties() == written);
    return 0;
}
