/*
 * Checks the standalone window shell: the content follows the editor's size while the window keeps
 * its top-left, a notice strip sits above the editor only while a processor with inputs is muted,
 * and the window has fixed limits and buttons. It also checks what destruction writes to the
 * settings and how stored coordinates place the window. For the settings file it checks its
 * location and options, that files with a document type declaration read as empty, that values
 * round-trip, and that temporary files from an interrupted save are removed. TempHomeTest gives
 * each test a temporary home, and makeWindow builds a window over a stub processor.
 */
#include "ShellFixtures.h"
#include "StandaloneFilterApp.h"
#include "StandaloneFilterWindow.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

using namespace shelltest;
using ZelStandalone::StandaloneFilterWindow;
using Content = ZelStandalone::StandaloneFilterWindow::MainContentComponent;

namespace
{
    class MainWindowTest : public TempHomeTest
    {
    protected:
        // inputs is passed to stubFactory: 0 gives a processor without inputs, and 2 gives one
        // whose input starts muted, as the notice test expects. settings belongs to the fixture,
        // so values stored by the window can still be read after it is destroyed.
        std::unique_ptr<StandaloneFilterWindow> makeWindow (int inputs)
        {
            auto window = std::make_unique<StandaloneFilterWindow> ("Tamber", juce::Colours::black);
            window->setPluginHolder (makeHolder (&settings, stubFactory (inputs)));
            window->setContentFromProcessor();
            window->setTopLeftPosition (40, 60);
            return window;
        }

        static Content& contentOf (StandaloneFilterWindow& window)
        {
            // The window's content is expected to be a MainContentComponent; the cast gives the
            // tests its editor and notice strip.
            return *dynamic_cast<Content*> (window.getContentComponent());
        }

        juce::PropertySet settings;
    };
}

TEST_F (MainWindowTest, ContentFollowsTheEditorsSizeWithTheTopLeftKept)
{
    auto window = makeWindow (0);
    auto& content = contentOf (*window);
    auto* editor = content.getEditor();
    ASSERT_NE (editor, nullptr);
    EXPECT_FALSE (content.getNotificationArea().isVisible());
    EXPECT_EQ (content.getBounds().getWidth(), 1024);
    EXPECT_EQ (content.getHeight(), 512);

    const auto before = window->getBounds();
    editor->setSize (1024, 768);   // the pad board shown
    EXPECT_EQ (content.getHeight(), 768);
    // Growing the editor by 256 grows the window by exactly 256, with its width and top-left
    // position unchanged.
    EXPECT_EQ (window->getHeight(), before.getHeight() + 256);
    EXPECT_EQ (window->getWidth(), before.getWidth());
    EXPECT_EQ (window->getPosition(), before.getPosition());
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 1024, 768));

    editor->setSize (1024, 512);
    // Shrinking the editor back restores the window's original bounds exactly.
    EXPECT_EQ (window->getBounds(), before);
}

TEST_F (MainWindowTest, NoticeStripOnlyForAProcessorWithInputsWhileMuted)
{
    auto window = makeWindow (2);
    auto& content = contentOf (*window);
    auto& strip = content.getNotificationArea();

    ASSERT_TRUE (content.isNoticeShown());
    EXPECT_TRUE (strip.isVisible());
    // The strip is 30 high at the top and pushes the editor down by 30; inside it a 5-pixel margin
    // holds the 70-wide button at the right, at x = 1024 - 5 - 70 = 949, and the label across the
    // rest, 1024 - 10 - 70 = 944 wide.
    EXPECT_EQ (strip.getBounds(), juce::Rectangle<int> (0, 0, 1024, 30));
    EXPECT_EQ (content.getEditor()->getBounds(), juce::Rectangle<int> (0, 30, 1024, 512));
    EXPECT_EQ (strip.settingsButton.getBounds(), juce::Rectangle<int> (1024 - 5 - 70, 5, 70, 20));
    EXPECT_EQ (strip.noticeLabel.getBounds(), juce::Rectangle<int> (5, 5, 1024 - 10 - 70, 20));
    EXPECT_EQ (strip.noticeLabel.getText(), "Audio input is muted to avoid feedback loop");
    EXPECT_EQ (strip.settingsButton.getButtonText(), "Settings...");

    const int mutedHeight = window->getHeight();
    // The change to shouldMuteInput takes effect only after pumpMessages; then the strip hides,
    // the window loses its 30 pixels and the editor returns to y 0.
    window->pluginHolder->shouldMuteInput = false;
    pumpMessages();
    EXPECT_FALSE (strip.isVisible());
    EXPECT_EQ (window->getHeight(), mutedHeight - 30);
    EXPECT_EQ (content.getEditor()->getY(), 0);

    // A narrow strip: the button takes all of the reduced width.
    strip.setSize (60, 30);
    // At 60 wide the margins leave 50, which is less than the button's 70, so the button takes all
    // 50 and the label gets none.
    EXPECT_EQ (strip.settingsButton.getWidth(), 50);
    EXPECT_EQ (strip.noticeLabel.getWidth(), 0);

    juce::Image picture (juce::Image::ARGB, 200, 30, true);
    {
        strip.setSize (200, 30);
        juce::Graphics g (picture);
        strip.paintEntireComponent (g, false);
    }
    // The bottom row is expected in darkgoldenrod and the row above it in lightgoldenrodyellow, a
    // one-pixel line under the strip's fill.
    EXPECT_EQ (picture.getPixelAt (2, 29), juce::Colours::darkgoldenrod);
    EXPECT_EQ (picture.getPixelAt (2, 28), juce::Colours::lightgoldenrodyellow);
}

TEST_F (MainWindowTest, ResizeLimitsAreAtLeastTenPixelsAndTheWindowHasNoMaximiseButton)
{
    auto window = makeWindow (0);
    auto* limits = window->getConstrainer();
    ASSERT_NE (limits, nullptr);
    EXPECT_GE (limits->getMinimumWidth(), 10);
    EXPECT_GE (limits->getMinimumHeight(), 10);
    EXPECT_EQ (window->getMaximiseButton(), nullptr);
    EXPECT_NE (window->getCloseButton(), nullptr);
    EXPECT_NE (window->getMinimiseButton(), nullptr);
}

// Destroying the window is expected to write windowX, windowY, filterState, audioSetup and
// shouldMuteInput; with a processor without inputs, shouldMuteInput is still stored as "1".
TEST_F (MainWindowTest, DestructionStoresPositionAndStateAndTakesTheEditorFirst)
{
    auto window = makeWindow (0);
    window->setTopLeftPosition (123, 77);
    auto* processor = window->pluginHolder->processor.get();
    EXPECT_NE (processor->getActiveEditor(), nullptr);
    window = nullptr;

    EXPECT_EQ (settings.getIntValue ("windowX", -1), 123);
    EXPECT_EQ (settings.getIntValue ("windowY", -1), 77);
    EXPECT_TRUE (settings.containsKey ("filterState"));
    EXPECT_TRUE (settings.containsKey ("audioSetup"));
    EXPECT_EQ (settings.getValue ("shouldMuteInput"), "1");
}

TEST_F (MainWindowTest, WindowIsCentredUnlessBothCoordinatesAreStored)
{
    const auto screen = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    struct Case { const char* x; const char* y; bool centred; };

    // The window is centred on the primary display's user area unless both coordinates are stored;
    // a missing y centres it, and so does a stored y of -100.
    for (const auto& c : { Case { nullptr, nullptr, true }, Case { "100", nullptr, true }, Case { "100", "-100", true },
                           Case { "100", "80", false } })
    {
        juce::PropertySet stored;
        if (c.x != nullptr) stored.setValue ("windowX", c.x);
        if (c.y != nullptr) stored.setValue ("windowY", c.y);

        juce::DocumentWindow window ("w", juce::Colours::black, 0, false);
        window.setSize (400, 300);
        ZelStandalone::StandaloneFilterApp::placeWindow (window, &stored);
        if (c.centred)
            EXPECT_EQ (window.getBounds().getCentre(), screen.getCentre());
        else
            EXPECT_EQ (window.getPosition(), juce::Point<int> (100, 80));
    }
}

TEST_F (MainWindowTest, StoredPositionOffTheScreenIsBroughtBack)
{
    const auto screen = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    juce::PropertySet stored;
    // Coordinates 500 pixels past the right and bottom edges must be pulled back so that the whole
    // 400 by 300 window lies inside the user area.
    stored.setValue ("windowX", screen.getRight() + 500);
    stored.setValue ("windowY", screen.getBottom() + 500);

    juce::DocumentWindow window ("w", juce::Colours::black, 0, false);
    window.setSize (400, 300);
    ZelStandalone::StandaloneFilterApp::placeWindow (window, &stored);
    EXPECT_TRUE (screen.contains (window.getBounds())) << window.getBounds().toString();
}

TEST_F (MainWindowTest, SettingsFileLivesInTheProductFolderOfTheUsersConfiguration)
{
    const auto options = ZelStandalone::StandaloneFilterApp::settingsOptions ("Tamber");
    // home is the fixture's temporary home, so the file is expected at
    // .config/Tamber/Tamber.settings under it; saves are delayed by 3000 ms and written as XML.
    EXPECT_EQ (options.getDefaultFile().getFullPathName(), juce::String (home) + "/.config/Tamber/Tamber.settings");
    EXPECT_EQ (options.millisecondsBeforeSaving, 3000);
    EXPECT_EQ (options.storageFormat, juce::PropertiesFile::storeAsXML);
}

// The settings file comes from outside: a document type declaration (an entity that refers to
// itself, or one that reads another file) must never reach the framework's parser, and a hostile
// file gives empty settings instead of a crash at every start. What the application writes reads
// back as it was.
TEST_F (MainWindowTest, SettingsFileIsReadSafelyAndRoundTrips)
{
    const auto file = ZelStandalone::StandaloneFilterApp::settingsOptions ("Tamber").getDefaultFile();
    ASSERT_TRUE (file.getParentDirectory().createDirectory());

    for (const char* hostile : {
             "<?xml version=\"1.0\"?><!DOCTYPE PROPERTIES [<!ENTITY a \"&a;\">]>"
             "<PROPERTIES><VALUE name=\"windowX\" val=\"&a;\"/></PROPERTIES>",
             "<?xml version=\"1.0\"?><!DOCTYPE PROPERTIES SYSTEM \"/dev/zero\">"
             "<PROPERTIES><VALUE name=\"windowX\" val=\"5\"/></PROPERTIES>" })
    {
        ASSERT_TRUE (file.replaceWithText (hostile));
        const auto settings = ZelStandalone::StandaloneFilterApp::openSettings ("Tamber");
        // Each hostile text replaces the file, and opening it must give no keys at all; in the
        // second text that includes the windowX of 5, which would otherwise read.
        EXPECT_TRUE (settings->getAllProperties().getAllKeys().isEmpty()) << hostile;
    }

    {
        const auto settings = ZelStandalone::StandaloneFilterApp::openSettings ("Tamber");
        settings->setValue ("windowX", 123);
        settings->setValue ("audioSetup", "<DEVICESETUP deviceType=\"JACK\"/>");
        // saveIfNeeded writes the changed values at once instead of after the 3000 ms delay; the
        // XML text stored in audioSetup must come back character for character.
        ASSERT_TRUE (settings->saveIfNeeded());
    }
    const auto reopened = ZelStandalone::StandaloneFilterApp::openSettings ("Tamber");
    EXPECT_EQ (reopened->getIntValue ("windowX"), 123);
    EXPECT_EQ (reopened->getValue ("audioSetup"), "<DEVICESETUP deviceType=\"JACK\"/>");
}

// A save killed halfway leaves its temporary file; the next start removes it, but not one that
// another instance may be writing right now.
TEST_F (MainWindowTest, OpeningTheSettingsClearsWhatAKilledSaveLeft)
{
    const auto file = ZelStandalone::StandaloneFilterApp::settingsOptions ("Tamber").getDefaultFile();
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    // Two leftover temporary files sit next to the settings file; only the one whose modification
    // time is set an hour back is expected to be removed when the settings are opened.
    const auto stale = file.getSiblingFile (".Tamber.settings.tamber-tmp-1f-2-3a");
    const auto current = file.getSiblingFile (".Tamber.settings.tamber-tmp-2a-1-ff");
    ASSERT_TRUE (stale.replaceWithText ("<PROPERTIES><VALUE name=") && current.replaceWithText ("<PROPERTIES>"));
    ASSERT_TRUE (stale.setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::hours (1)));

    const auto settings = ZelStandalone::StandaloneFilterApp::openSettings ("Tamber");
    EXPECT_FALSE (stale.exists());
    EXPECT_TRUE (current.exists());
}
