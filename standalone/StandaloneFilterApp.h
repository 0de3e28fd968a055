#pragma once

#include "SafePropertiesFile.h"
#include "StandaloneFilterWindow.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace ZelStandalone
{
    // The application object: fixes where the settings file lives, keeps the display awake,
    // builds the main window with everything in it in one fixed order and takes it down again
    // in reverse, so that the state, the device setup and the window position are stored
    // however the application ends.
    class StandaloneFilterApp : public juce::JUCEApplication
    {
    public:
        StandaloneFilterApp();
        ~StandaloneFilterApp() override;

        const juce::String getApplicationName() override { return "Tamber"; }
        const juce::String getApplicationVersion() override { return JucePlugin_VersionString; }
        bool moreThanOneInstanceAllowed() override { return true; }
        void initialise (const juce::String& commandLine) override;
        void shutdown() override;
        void anotherInstanceStarted (const juce::String&) override {}
        void systemRequestedQuit() override;

        virtual StandaloneFilterWindow* createWindow();

        // The options of the settings file, $HOME/.config/Tamber/Tamber.settings on this platform.
        static juce::PropertiesFile::Options settingsOptions (const juce::String& applicationName);

        // The settings file, read through the guarded XML entry points (a damaged or hostile file
        // gives empty settings) and written through the safe file writer, in the framework's
        // properties format, 3000 ms after its last change and at shutdown.
        static std::unique_ptr<SafePropertiesFile> openSettings (const juce::String& applicationName);

        // Places a window at the position stored in `settings`, kept on the screen, or centres
        // it on the main screen when none is stored.
        static void placeWindow (juce::ResizableWindow& window, juce::PropertySet* settings);

    private:
        // What the shutdown stores, stored without the display, which has gone: the window
        // position, the processor state, the device setup and a pending options change are
        // written and nothing is taken down (a window's destruction would talk to the display).
        void saveWithoutTheDisplay();

        std::unique_ptr<SafePropertiesFile> appSettings;
        std::unique_ptr<StandaloneFilterWindow> mainWindow;
    };
}

juce::JUCEApplicationBase* juce_CreateApplication();
