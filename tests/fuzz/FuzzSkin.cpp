// Fuzzes the skin reader: each input is read as a skin into a fresh host, which is then laid out
// and painted, every page in turn, and destroyed. The widgets are never put on the desktop, so
// the run needs no display.
#include "FuzzFramework.h"

#include "PluginUI.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    static FuzzFramework framework;
    (void) framework;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    // Callers pass framework strings; bytes that are no UTF-8 are outside the reader's contract.
    const auto* text = reinterpret_cast<const char*> (data);
    if (! juce::CharPointer_UTF8::isValidString (text, (int) size))
        return 0;

    PluginUI host;
    host.ParseXmlUI (juce::String::fromUTF8 (text, (int) size));

    // Painting reaches every widget's drawing with the values the skin gave it. The picture is
    // kept small whatever size the skin asks for: only the drawing code is under test here.
    const auto area = host.getLocalBounds().getIntersection ({ 0, 0, 320, 200 });
    FUZZ_CHECK (host.tabs != nullptr);

    for (int page = 0; page < std::min (host.tabs->getNumTabs(), 8); ++page)
    {
        host.tabs->setCurrentTabIndex (page);
        if (! area.isEmpty())
            (void) host.createComponentSnapshot (area, true, 0.5f);
    }

    return 0;
}
