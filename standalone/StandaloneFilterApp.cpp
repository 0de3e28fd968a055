#include "StandaloneFilterApp.h"

#include "DisplayLoss.h"
#include "InstrumentProcessor.h"
#include "PluginProcessor.h"
#include "QueuedXEvents.h"
#include "QuitSignals.h"
#include "SafeFileWriter.h"
#include "SkinFonts.h"
#include "WindowPlacement.h"

namespace ZelStandalone
{
    StandaloneFilterApp::StandaloneFilterApp()
    {
        juce::PluginHostType::jucePlugInClientCurrentWrapperType = juce::AudioProcessor::wrapperType_Standalone;
        appSettings = openSettings (getApplicationName());

        // The instrument is played, not watched: keep the display awake while it is in front.
        juce::Desktop::setScreenSaverEnabled (false);
    }

    StandaloneFilterApp::~StandaloneFilterApp()
    {
        // The framework still takes itself down after this object; a display lost then finds
        // nothing left to store.
        SaveSessionWhenTheDisplayIsLost ({});
    }

    juce::PropertiesFile::Options StandaloneFilterApp::settingsOptions (const juce::String& applicationName)
    {
        juce::PropertiesFile::Options options;
        options.applicationName = applicationName;
        options.filenameSuffix = ".settings";
        options.osxLibrarySubFolder = "Application Support";
        // An absolute folder takes the place of the platform's default settings folder.
        options.folderName = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getFullPathName()
                             + "/" + applicationName + "/";
        options.commonToAllUsers = false;
        options.ignoreCaseOfKeyNames = false;
        options.doNotSave = false;
        options.millisecondsBeforeSaving = 3000;
        options.storageFormat = juce::PropertiesFile::storeAsXML;
        options.processLock = nullptr;
        return options;
    }

    std::unique_ptr<SafePropertiesFile> StandaloneFilterApp::openSettings (const juce::String& applicationName)
    {
        const auto options = settingsOptions (applicationName);
        // A save cut off by a kill or a crash leaves its temporary file beside the settings; as
        // for the bank and the options, the next start clears it.
        const auto file = options.getDefaultFile();
        Tamber::RemoveStaleTemporaryFiles (file.getParentDirectory(), file.getFileName());
        auto settings = std::make_unique<SafePropertiesFile> (options.getDefaultFile(), options.millisecondsBeforeSaving);
        settings->reload();
        return settings;
    }

    void StandaloneFilterApp::initialise (const juce::String&)
    {
        Tamber::InstallFallbackFont();

        RouteQuitSignalsToMessageThread ([]
        {
            if (auto* app = juce::JUCEApplicationBase::getInstance())
                app->systemRequestedQuit();
        });

        mainWindow.reset (createWindow());
        mainWindow->setVisible (true);

        // The framework has opened its display by now, and with it installed its own handler
        // of a lost display, which only ends the message loop before Xlib ends the process.
        SaveSessionWhenTheDisplayIsLost ([this] { saveWithoutTheDisplay(); });
        // Without it, a click that Xlib queued while the window repainted waits for the next one.
        StartDispatchingQueuedXEvents();
    }

    StandaloneFilterWindow* StandaloneFilterApp::createWindow()
    {
        const auto title = getApplicationName();
        const auto background = juce::LookAndFeel::getDefaultLookAndFeel()
                                    .findColour (juce::ResizableWindow::backgroundColourId);

        auto* settings = appSettings.get();

        auto window = std::make_unique<StandaloneFilterWindow> (title, background);

        // The window holds the holder before its content is built: building the editor's skin
        // asks the window on the desktop for the settings panel.
        window->setPluginHolder (std::make_unique<StandalonePluginHolder> (
            &MakeInstrumentProcessor, settings, false, juce::String(), nullptr,
            juce::Array<PluginInOuts>(), false));

        window->setContentFromProcessor();
        placeWindow (*window, window->pluginHolder->settings.get());

        if (auto* editor = window->pluginHolder->processor->getActiveEditor())
            window->setResizable (editor->isResizable(), false);

        return window.release();
    }

    void StandaloneFilterApp::placeWindow (juce::ResizableWindow& window, juce::PropertySet* settings)
    {
        constexpr int notStored = -100;
        const int width = window.getWidth();
        const int height = window.getHeight();
        const auto& displays = juce::Desktop::getInstance().getDisplays();

        if (settings != nullptr)
        {
            const int x = settings->getIntValue ("windowX", notStored);
            const int y = settings->getIntValue ("windowY", notStored);

            if (x != notStored && y != notStored)
            {
                // Keep the whole window on the screen it was on, so it can always be grabbed.
                window.setBoundsConstrained (KeptOnDisplay (x, y, width, height, displays));
                return;
            }
        }

        if (const auto* main = displays.getPrimaryDisplay())
            window.setBounds (juce::Rectangle<int> (width, height).withCentre (main->userArea.getCentre()));
        else
            window.centreWithSize (width, height);
    }

    void StandaloneFilterApp::systemRequestedQuit()
    {
        if (mainWindow != nullptr && mainWindow->pluginHolder != nullptr)
            mainWindow->pluginHolder->savePluginState();

        auto* modal = juce::ModalComponentManager::getInstance();
        const bool hadModal = modal->getNumModalComponents() > 0;
        modal->cancelAllModalComponents();

        if (hadModal)
        {
            juce::Timer::callAfterDelay (100, []
            {
                if (auto* app = juce::JUCEApplicationBase::getInstance())
                    app->systemRequestedQuit();
            });
            return;
        }

        quit();
    }

    void StandaloneFilterApp::saveWithoutTheDisplay()
    {
        // Empty while the shutdown takes the window down: what it has stored by then is written.
        if (mainWindow != nullptr && mainWindow->pluginHolder != nullptr)
        {
            auto& holder = *mainWindow->pluginHolder;
            // As in a quit: the position, and the state with playback stopped.
            mainWindow->storeSession();
            holder.saveDeviceSetup();

            if (auto* instrument = dynamic_cast<TamberAudioProcessor*> (holder.processor.get());
                instrument != nullptr && instrument->globalOptions != nullptr)
                instrument->globalOptions->saveBeforeClosing();
        }

        if (appSettings != nullptr)
            appSettings->saveBeforeClosing();
    }

    void StandaloneFilterApp::shutdown()
    {
        mainWindow = nullptr;
        StopDispatchingQueuedXEvents();
        appSettings->saveBeforeClosing();
    }
}

juce::JUCEApplicationBase* juce_CreateApplication()
{
    return new ZelStandalone::StandaloneFilterApp();
}
