#pragma once

#include "FuzzSupport.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>

// What a processor target holds for its whole run, as a static made once in
// LLVMFuzzerInitialize: HOME pointed at a scratch folder first, so that no framework call ever
// sees the real data folder, then the framework with its message manager on the fuzzing thread.
struct FuzzFramework
{
    FuzzFramework()
    {
        // The framework keeps the list of objects it deletes at shutdown in a static that the
        // first such object makes. Statics are destroyed in the reverse order of their making,
        // so the list must exist before this object is complete, or the shutdown at exit would
        // find it already destroyed.
        struct FirstDeletedAtShutdown : juce::DeletedAtShutdown {};
        FirstDeletedAtShutdown first;
    }

    std::string home = fuzzsupport::pointHomeAtScratchFolder();
    juce::ScopedJuceInitialiser_GUI framework;
};
