// The desktop application. Until its own shell exists, the framework's stock standalone window
// hosts the processor: audio through JACK when a server runs, otherwise ALSA's default device.
#include "DisplayCheck.h"
#include "PluginProcessor.h"
#include "StandInEditor.h"

#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

#include <cstdio>

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    auto* processor = new TamberAudioProcessor();
    // The processor is handed a factory that builds a StandInEditor for it.
    processor->SetEditorFactory ([] (TamberAudioProcessor& p) { return new StandInEditor (p); });
    return processor;
}

namespace
{
    class TamberApplication : public juce::JUCEApplication
    {
    public:
        const juce::String getApplicationName() override { return "Tamber"; }
        const juce::String getApplicationVersion() override { return JucePlugin_VersionString; }
        bool moreThanOneInstanceAllowed() override { return true; }

        void initialise (const juce::String&) override
        {
            juce::PropertiesFile::Options options;
            options.applicationName = "Tamber";
            options.filenameSuffix = ".settings";
            options.folderName = "Tamber";
            options.osxLibrarySubFolder = "Application Support";
            options.millisecondsBeforeSaving = 3000;
            settings.setStorageParameters (options);

            auto* userSettings = settings.getUserSettings();
            // audioSetup holds the stored device setup. JACK is preferred only when it is missing,
            // so a device chosen later is not replaced at the next start.
            const bool firstStart = ! userSettings->containsKey ("audioSetup");

            // The window uses the user settings without owning them; settings still does, which is
            // why shutdown resets the window before closeFiles.
            window = std::make_unique<juce::StandaloneFilterWindow> (
                getApplicationName(), juce::Colours::black, userSettings, false);

            if (firstStart)
                preferJackWhenRunning (window->getDeviceManager());

            window->setVisible (true);
        }

        // The framework opens ALSA's default device first; when a JACK server is running, a
        // musician expects the instrument to appear as a JACK client instead.
        static void preferJackWhenRunning (juce::AudioDeviceManager& deviceManager)
        {
            for (auto* type : deviceManager.getAvailableDeviceTypes())
            {
                // Only the JACK type is tried, and it becomes current only if its scan lists a
                // device; otherwise the framework's first choice stays.
                if (type->getTypeName() != "JACK")
                    continue;

                // scanForDevices runs before getDeviceNames, which lists only what the last scan
                // found.
                type->scanForDevices();
                if (! type->getDeviceNames().isEmpty())
                    deviceManager.setCurrentAudioDeviceType (type->getTypeName(), true);
            }
        }

        void shutdown() override
        {
            window.reset();
            settings.closeFiles();
        }

        void systemRequestedQuit() override
        {
            // The state goes into the user settings before quit(); shutdown then writes and closes
            // the file.
            if (window != nullptr)
                window->pluginHolder->savePluginState();
            quit();
        }

    private:
        juce::ApplicationProperties settings;
        std::unique_ptr<juce::StandaloneFilterWindow> window;
    };

    juce::JUCEApplicationBase* createTamberApplication()
    {
        return new TamberApplication();
    }
}

int main (int argc, char* argv[])
{
    // An empty reason means a display can be used. Otherwise the reason is printed and the process
    // exits with 2 before the framework starts.
    const auto reason = whyNoDisplay();
    if (! reason.empty())
    {
        std::fprintf (stderr, "Tamber cannot start: %s.\n", reason.c_str());
        return 2;
    }

    // Setting createInstance before the framework's main tells it which application object to
    // build.
    juce::JUCEApplicationBase::createInstance = &createTamberApplication;
    return juce::JUCEApplicationBase::main (argc, (const char**) argv);
}
