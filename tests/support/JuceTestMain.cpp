// Test main for everything that needs the framework: a message manager for the whole run,
// and a throw-away HOME so that no test can reach the developer's data folder.
#include "TempHome.h"

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <gtest/gtest.h>

int main (int argc, char** argv)
{
    const auto processHome = testhome::pointHomeAtNewFolder();
    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI framework;
        ::testing::InitGoogleTest (&argc, argv);
        result = RUN_ALL_TESTS();
    }
    testhome::removeFolder (processHome);
    return result;
}
