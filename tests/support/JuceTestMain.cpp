// Test main for everything that needs the framework: a message manager for the whole run,
// the application's fallback font (where the skin toolkit is linked), and a throw-away HOME so that no test can reach the developer's data folder.
#include "TempHome.h"

#if TAMBER_WITH_SKIN
 #include "GuiTestSupport.h"
 #include "SkinFonts.h"
#endif

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <gtest/gtest.h>

int main (int argc, char** argv)
{
    const auto processHome = testhome::pointHomeAtNewFolder();
    int result = 0;
#if TAMBER_WITH_SKIN
    guitest::prepareVirtualDisplay();
#endif
    {
        juce::ScopedJuceInitialiser_GUI framework;
#if TAMBER_WITH_SKIN
        Tamber::InstallFallbackFont(); // as the application does: fonts the system lacks still draw
#endif
        ::testing::InitGoogleTest (&argc, argv);
        result = RUN_ALL_TESTS();
    }
    testhome::removeFolder (processHome);
    return result;
}
