// The desktop application's entry point.
#include "DisplayCheck.h"
#include "StandaloneFilterApp.h"
#include "WindowProtocolAtoms.h"

#include <cstdio>

int main (int argc, char* argv[])
{
    // The framework aborts deep inside its start-up without a display; say why instead.
    const auto reason = whyNoDisplay();
    if (! reason.empty())
    {
        std::fprintf (stderr, "Tamber cannot start: %s.\n", reason.c_str());
        return 2;
    }

    ZelStandalone::MakeWindowProtocolAtoms();
    juce::JUCEApplicationBase::createInstance = &juce_CreateApplication;
    return juce::JUCEApplicationBase::main (argc, (const char**) argv);
}
