// The application object in process. Its quit request stops the message loop for good, so these
// tests run in a process of their own (ctest entry standalone_quit_request).
#include "ShellFixtures.h"
#include "StandaloneFilterApp.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

using namespace shelltest;

namespace
{
    struct ModalWatcher : juce::ModalComponentManager::Callback
    {
        explicit ModalWatcher (int& r) : result (r) {}
        void modalStateFinished (int returnValue) override { result = returnValue; }
        int& result;
    };

    class QuitRequest : public TempHomeTest {};
}

TEST_F (QuitRequest, WithADialogOpenTheDialogClosesAndTheApplicationQuitsAfterwardsHavingStoredEverything)
{
    ZelStandalone::StandaloneFilterApp app;
    app.initialise ({});

    int modalResult = -1;
    juce::Component dialog;
    dialog.setSize (100, 100);
    dialog.addToDesktop (0);
    dialog.enterModalState (false, new ModalWatcher (modalResult));
    ASSERT_TRUE (dialog.isCurrentlyModal());

    const auto requested = juce::Time::getMillisecondCounterHiRes();
    app.systemRequestedQuit();
    // The request itself does not quit while a dialog was open ...
    EXPECT_FALSE (juce::MessageManager::getInstance()->hasStopMessageBeenSent());
    pumpMessages (20);
    EXPECT_EQ (modalResult, 0);
    EXPECT_FALSE (dialog.isCurrentlyModal());
    if (juce::Time::getMillisecondCounterHiRes() - requested < 90.0)
        EXPECT_FALSE (juce::MessageManager::getInstance()->hasStopMessageBeenSent());

    // ... its retry, 100 ms later, does (a loaded machine may take longer to get there).
    for (int i = 0; i < 40 && ! juce::MessageManager::getInstance()->hasStopMessageBeenSent(); ++i)
        pumpMessages (50);
    EXPECT_TRUE (juce::MessageManager::getInstance()->hasStopMessageBeenSent());

    app.shutdown();
    const auto file = juce::File (juce::String (home)).getChildFile (".config/Tamber/Tamber.settings");
    ASSERT_TRUE (file.existsAsFile());
    juce::PropertiesFile stored (file, ZelStandalone::StandaloneFilterApp::settingsOptions ("Tamber"));
    for (const char* key : { "filterState", "audioSetup", "shouldMuteInput", "windowX", "windowY" })
        EXPECT_TRUE (stored.containsKey (key)) << key;
    EXPECT_TRUE (stored.getValue ("filterState").upToFirstOccurrenceOf (".", false, false).getIntValue() > 0);
}
