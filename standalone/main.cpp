// The desktop application's entry point.
#include "DisplayCheck.h"
#include "StandaloneFilterApp.h"
#include "StartMemory.h"
#include "WindowProtocolAtoms.h"

#include <cstdio>

int main (int argc, char* argv[])
{
    ZelStandalone::ReuseFreedMemoryFromTheStart();

    // The framework aborts deep inside its start-up without a display; say why instead. The
    // display is opened once and stays open: a check on a connection of its own, closed again,
    // would let a server with no other client reset, and the next connection wait for it.
    if (! ZelStandalone::MakeWindowProtocolAtoms())
    {
        auto reason = whyNoDisplay();
        if (reason.empty())
            reason = "the graphical display could not be opened";
        std::fprintf (stderr, "Tamber cannot start: %s.\n", reason.c_str());
        return 2;
    }

    juce::JUCEApplicationBase::createInstance = &juce_CreateApplication;
    return juce::JUCEApplicationBase::main (argc, (const char**) argv);
}
