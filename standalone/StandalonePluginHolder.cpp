/*
 * Keeps an audio processor running as a desktop application: the constructor builds the processor
 * through the factory, then init opens the audio and MIDI devices, restores the saved device setup
 * and processor state, and only then hands the processor to the player. Each device block passes
 * through audioDeviceIOCallbackWithContext, which swaps the input for a silent buffer while input
 * is muted, before the player runs the processor. The mute choice lives in a Value on the message
 * thread and reaches the audio thread through an atomic. A timer polls the MIDI inputs, and the
 * destructor stops it before it takes the processor and callbacks down.
 */
#include "StandalonePluginHolder.h"

#include "SafePropertiesFile.h"
#include "SettingsComponent.h"
#include "StoredBlockText.h"

namespace ZelStandalone
{
    StandalonePluginHolder::StandalonePluginHolder (ProcessorFactory processorFactory,
                                                    juce::PropertySet* settingsToUse,
                                                    bool takeOwnershipOfSettings,
                                                    const juce::String& preferredDefaultDeviceName,
                                                    const juce::AudioDeviceManager::AudioDeviceSetup* preferredSetupOptions,
                                                    const juce::Array<PluginInOuts>& channels,
                                                    bool shouldAutoOpenMidiDevices)
        : settings (settingsToUse, takeOwnershipOfSettings),
          channelConfiguration (channels),
          autoOpenMidiDevices (shouldAutoOpenMidiDevices),
          makeProcessor (std::move (processorFactory))
    {
        // The listener is attached before the assignment, so valueChanged keeps the muteInput
        // atomic in step with this Value.
        shouldMuteInput.addListener (this);
        shouldMuteInput = true;

        createPlugin();

        // Same rule as mainInputChannels: the first channel configuration wins over the
        // processor's main bus.
        const int inputs = channelConfiguration.size() > 0 ? channelConfiguration[0].numIns
                                                           : processor->getMainBusNumInputChannels();

        if (preferredSetupOptions != nullptr)
            preferredSetup = std::make_unique<juce::AudioDeviceManager::AudioDeviceSetup> (*preferredSetupOptions);

        // Audio input is requested only when the processor takes inputs, so an instrument with no
        // inputs never opens an input device.
        init (inputs > 0, preferredDefaultDeviceName);
    }

    StandalonePluginHolder::~StandalonePluginHolder()
    {
        // The timer stops first so that no MIDI poll touches the device manager during teardown.
        // The processor's state is not stored here, so savePluginState must run before this point,
        // because deletePlugin drops the processor.
        stopTimer();
        deletePlugin();
        saveDeviceSetup();

        deviceManager.removeMidiInputDeviceCallback ({}, &player);
        deviceManager.removeAudioCallback (this);
    }

    //==============================================================================================
    void StandalonePluginHolder::createPlugin()
    {
        // The processor built by the factory reads the wrapper type while it is constructed, so
        // both settings must be in place before makeProcessor runs.
        juce::PluginHostType::jucePlugInClientCurrentWrapperType = juce::AudioProcessor::wrapperType_Standalone;
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
        auto created = makeProcessor();
        // Reset straight away so that any processor created later is not tagged as standalone.
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);

        jassert (created != nullptr);
        processor = std::move (created);
        processor->disableNonMainBuses();
        // A provisional rate and block size, which hold until the player prepares the processor
        // for the device that actually opens.
        processor->setRateAndBufferSizeDetails (44100, 512);

        // Input and output together can feed the output back into the input, for example through a
        // microphone near a speaker.
        processorHasPotentialFeedbackLoop = mainInputChannels() > 0 && mainOutputChannels() > 0;
    }

    void StandalonePluginHolder::deletePlugin()
    {
        // The player lets go first, so the audio callback never reaches a processor that is being
        // destroyed.
        player.setProcessor (nullptr);
        processor = nullptr;
    }

    int StandalonePluginHolder::mainInputChannels() const
    {
        return channelConfiguration.size() > 0 ? channelConfiguration[0].numIns
                                               : processor->getMainBusNumInputChannels();
    }

    int StandalonePluginHolder::mainOutputChannels() const
    {
        return channelConfiguration.size() > 0 ? channelConfiguration[0].numOuts
                                               : processor->getMainBusNumOutputChannels();
    }

    //==============================================================================================
    void StandalonePluginHolder::init (bool enableAudioInput, const juce::String& preferredDefaultDeviceName)
    {
        deviceManager.addAudioCallback (this);
        // Removing before adding keeps a repeated init from registering the player twice.
        deviceManager.removeMidiInputDeviceCallback ({}, &player);
        deviceManager.addMidiInputDeviceCallback ({}, &player);

        std::unique_ptr<juce::XmlElement> savedSetup;
        if (settings != nullptr)
        {
            // A missing or empty "audioSetup" value parses to null, and the device manager then
            // falls back to its defaults.
            savedSetup = juce::parseXML (settings->getValue ("audioSetup"));
            // Input stays muted unless the user stored otherwise.
            shouldMuteInput.setValue (settings->getBoolValue ("shouldMuteInput", true));
        }

        const bool hasStoredSetup = savedSetup != nullptr && savedSetup->hasTagNameIgnoringNamespace ("DEVICESETUP");

        // Held while the devices are listed and opened, to the end of this function.
        const auto turn = takeTurnAtTheDevices();
        // When the saved setup cannot be opened, the true argument lets the device manager fall
        // back to a default device.
        deviceManager.initialise (enableAudioInput ? mainInputChannels() : 0,
                                  mainOutputChannels(),
                                  savedSetup.get(),
                                  true,
                                  preferredDefaultDeviceName,
                                  preferredSetup.get());

        // A JACK server is preferred only when nothing was stored or asked for, so it never
        // overrides a choice.
        if (! hasStoredSetup && preferredDefaultDeviceName.isEmpty() && preferredSetup == nullptr)
            preferRunningJackServer();

        if (settings != nullptr)
        {
            juce::MemoryBlock state;
            // State is restored only when the text decodes and holds at least one byte, which
            // means a damaged or empty value leaves the processor at its defaults.
            if (DecodeStoredBlock (settings->getValue ("filterState"), state) && state.getSize() > 0)
                processor->setStateInformation (state.getData(), (int) state.getSize());
        }

        // The player receives the processor only after its state is restored, so the first
        // processed block already uses that state.
        player.setProcessor (processor.get());

        // MIDI inputs are polled every 500 ms, and timerCallback enables any new ones.
        if (autoOpenMidiDevices)
            startTimer (500);
    }

    // Without a stored setup the framework opens the first device type's default, which on this
    // platform is ALSA. A musician who runs a JACK server expects the instrument there, so when
    // one runs its default device becomes the default. Not an explicit choice: "audioSetup"
    // stays empty until the user picks a device.
    void StandalonePluginHolder::preferRunningJackServer()
    {
        for (auto* type : deviceManager.getAvailableDeviceTypes())
        {
            if (type->getTypeName() != "JACK")
                continue;

            // The device names are filled in only by a scan, so getDeviceNames must come after
            // scanForDevices.
            type->scanForDevices();
            if (! type->getDeviceNames().isEmpty() && deviceManager.getCurrentAudioDeviceType() != "JACK")
                deviceManager.setCurrentAudioDeviceType ("JACK", false);
        }
    }

    // Opening the devices, the framework lists the JACK server's ports through a client it opens
    // and closes, then opens its own. Two instances doing so at the same moment (two started at
    // once) can leave libjack deadlocked in a close, and that instance never shows its window.
    // The instances of a user take turns at a lock beside the settings file. A turn takes a
    // fraction of a second: after five seconds, or without a settings file or a usable lock, the
    // devices are opened without it.
    std::unique_ptr<FileLock> StandalonePluginHolder::takeTurnAtTheDevices() const
    {
        // Only a SafePropertiesFile exposes a file path, so other property sets take no lock.
        const auto* file = dynamic_cast<const SafePropertiesFile*> (settings.get());
        if (file == nullptr || file->getFile() == juce::File())
            return nullptr;

        const auto folder = file->getFile().getParentDirectory();
        // createDirectory also succeeds when the folder already exists.
        if (! folder.createDirectory())
            return nullptr;

        juce::String error;
        // For a settings file named "Tamber.settings", the lock is "Tamber.devices.lock" in the
        // same folder, and the wait lasts up to 5000 ms.
        return FileLock::Acquire (folder.getChildFile (file->getFile().getFileNameWithoutExtension() + ".devices.lock"), 5000, error);
    }

    void StandalonePluginHolder::savePluginState()
    {
        if (settings == nullptr || processor == nullptr)
            return;

        juce::MemoryBlock state;
        processor->getStateInformation (state);
        settings->setValue ("filterState", EncodeStoredBlock (state));
    }

    void StandalonePluginHolder::saveDeviceSetup()
    {
        if (settings == nullptr)
            return;

        const auto state = deviceManager.createStateXml();
        // The setup is stored on one line without an XML header, and an empty string is stored
        // when the device manager has no state.
        settings->setValue ("audioSetup",
                            state != nullptr ? state->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader())
                                             : juce::String());
        settings->setValue ("shouldMuteInput", (bool) shouldMuteInput.getValue());
    }

    //==============================================================================================
    int StandalonePluginHolder::getMaxSettingsInputChannels() const
    {
        // The processor's input bus, when it has one, overrides the channel configuration. For
        // example, a configuration of 2 inputs on a bus whose default layout is mono gives 1.
        // Negative values become 0.
        int inputs = channelConfiguration.size() > 0 ? juce::jmax (0, (int) channelConfiguration[0].numIns) : 0;
        if (auto* bus = processor->getBus (true, 0))
            inputs = juce::jmax (0, bus->getDefaultLayout().size());
        return inputs;
    }

    int StandalonePluginHolder::getMaxSettingsOutputChannels() const
    {
        int outputs = channelConfiguration.size() > 0 ? juce::jmax (0, (int) channelConfiguration[0].numOuts) : 0;
        if (auto* bus = processor->getBus (false, 0))
            outputs = juce::jmax (0, bus->getDefaultLayout().size());
        return outputs;
    }

    void StandalonePluginHolder::showAudioSettingsDialog()
    {
        auto panel = std::make_unique<SettingsComponent> (*this, deviceManager,
                                                          getMaxSettingsInputChannels(),
                                                          getMaxSettingsOutputChannels());
        panel->setSize (500, 550);

        juce::DialogWindow::LaunchOptions options;
        options.dialogTitle = TRANS ("Audio/MIDI Settings");
        options.dialogBackgroundColour = panel->getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId);
        // The dialog takes ownership of the panel, and launchAsync returns before the dialog
        // closes.
        options.content.setOwned (panel.release());
        options.escapeKeyTriggersCloseButton = true;
        options.useNativeTitleBar = true;
        options.resizable = false;
        options.launchAsync();
    }

    //==============================================================================================
    void StandalonePluginHolder::audioDeviceIOCallbackWithContext (const float* const* inputChannelData, int numInputChannels,
                                                                   float* const* outputChannelData, int numOutputChannels,
                                                                   int numSamples,
                                                                   const juce::AudioIODeviceCallbackContext& context)
    {
        // Muting never writes to the device's input. The processor is handed the silent buffer's
        // pointers in its place, so the device data stays untouched.
        if (muteInput.load (std::memory_order_relaxed))
        {
            // The buffer is cleared only when it is not already clear, so a muted block normally
            // writes nothing.
            if (! emptyBuffer.hasBeenCleared())
                emptyBuffer.clear();

            inputChannelData = emptyBuffer.getArrayOfReadPointers();
        }

        player.audioDeviceIOCallbackWithContext (inputChannelData, numInputChannels,
                                                 outputChannelData, numOutputChannels,
                                                 numSamples, context);
    }

    void StandalonePluginHolder::audioDeviceAboutToStart (juce::AudioIODevice* device)
    {
        // One silent channel per active device input, as long as a device block, so that the
        // substituted pointers cover what the player reads.
        emptyBuffer.setSize (device->getActiveInputChannels().countNumberOfSetBits(),
                             device->getCurrentBufferSizeSamples());
        emptyBuffer.clear();

        player.audioDeviceAboutToStart (device);
        // MIDI output follows the device manager's default output from the moment the device
        // starts.
        player.setMidiOutput (deviceManager.getDefaultMidiOutput());
    }

    void StandalonePluginHolder::audioDeviceStopped()
    {
        player.setMidiOutput (nullptr);
        player.audioDeviceStopped();
        // Releases the silent buffer's memory while no device is running.
        emptyBuffer.setSize (0, 0);
    }

    void StandalonePluginHolder::valueChanged (juce::Value& value)
    {
        // Runs on the message thread, and the atomic carries the choice to the audio thread.
        muteInput.store ((bool) value.getValue());
    }

    void StandalonePluginHolder::timerCallback()
    {
        const auto available = juce::MidiInput::getAvailableDevices();
        // An unchanged list leaves the enabled inputs alone, so a device the user disabled stays
        // disabled.
        if (available == lastMidiDevices)
            return;

        // A device that has disappeared is disabled. On the first tick the last list is empty, so
        // every device present is enabled.
        for (auto& old : lastMidiDevices)
            if (! available.contains (old))
                deviceManager.setMidiInputDeviceEnabled (old.identifier, false);

        for (auto& device : available)
            if (! lastMidiDevices.contains (device))
                deviceManager.setMidiInputDeviceEnabled (device.identifier, true);

        lastMidiDevices = available;
    }
}
