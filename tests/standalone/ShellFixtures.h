#pragma once

#include "StandalonePluginHolder.h"
#include "support/InertProcessor.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

// Stand-ins for the shell's tests: a small processor whose buses and editor size a test picks,
// and an audio device type whose device a test drives block by block on its own thread.
namespace shelltest
{
    // An editor of a fixed starting size, like the instrument's 1024 x 512.
    class SizedEditor : public juce::AudioProcessorEditor
    {
    public:
        SizedEditor (juce::AudioProcessor& p, int width, int height) : juce::AudioProcessorEditor (p) { setSize (width, height); }
        void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::darkblue); }
    };

    class StubProcessor : public InertProcessor
    {
    public:
        explicit StubProcessor (int inputs, int outputs = 2);

        const juce::String getName() const override { return "Stub"; }
        void prepareToPlay (double, int) override { ++prepareCount; }
        bool acceptsMidi() const override { return true; }
        juce::AudioProcessorEditor* createEditor() override { return new SizedEditor (*this, 1024, 512); }
        bool hasEditor() const override { return true; }

        int prepareCount = 0;
    };

    ZelStandalone::StandalonePluginHolder::ProcessorFactory stubFactory (int inputs, int outputs = 2);

    // A holder as the application builds it, with the given settings and processor.
    std::unique_ptr<ZelStandalone::StandalonePluginHolder> makeHolder (juce::PropertySet* settings,
                                                                       ZelStandalone::StandalonePluginHolder::ProcessorFactory factory);

    // A device that never calls back by itself: render() runs one block through whatever the
    // device manager registered, as a driver's callback thread would.
    class FakeDevice : public juce::AudioIODevice
    {
    public:
        FakeDevice() : juce::AudioIODevice ("Fake Output", "Fake") {}
        ~FakeDevice() override;

        juce::StringArray getOutputChannelNames() override { return { "out 1", "out 2" }; }
        juce::StringArray getInputChannelNames() override { return {}; }
        juce::Array<double> getAvailableSampleRates() override { return { 48000.0 }; }
        juce::Array<int> getAvailableBufferSizes() override { return { 256 }; }
        int getDefaultBufferSize() override { return 256; }
        juce::String open (const juce::BigInteger&, const juce::BigInteger& outputs, double, int) override;
        void close() override { stop(); isOpenNow = false; }
        bool isOpen() override { return isOpenNow; }
        void start (juce::AudioIODeviceCallback* cb) override;
        void stop() override;
        bool isPlaying() override { return callback != nullptr; }
        juce::String getLastError() override { return {}; }
        int getCurrentBufferSizeSamples() override { return 256; }
        double getCurrentSampleRate() override { return 48000.0; }
        int getCurrentBitDepth() override { return 32; }
        juce::BigInteger getActiveOutputChannels() const override { return activeOutputs; }
        juce::BigInteger getActiveInputChannels() const override { return {}; }
        int getOutputLatencyInSamples() override { return 0; }
        int getInputLatencyInSamples() override { return 0; }

        // One block of 256 samples into `out` (two channels); returns its peak.
        float render (juce::AudioBuffer<float>& out);

        static FakeDevice* current;

    private:
        juce::AudioIODeviceCallback* callback = nullptr;
        juce::BigInteger activeOutputs;
        bool isOpenNow = false;
    };

    class FakeDeviceType : public juce::AudioIODeviceType
    {
    public:
        FakeDeviceType() : juce::AudioIODeviceType ("Fake") {}
        void scanForDevices() override {}
        juce::StringArray getDeviceNames (bool wantInputNames) const override
        {
            return wantInputNames ? juce::StringArray() : juce::StringArray ("Fake Output");
        }
        int getDefaultDeviceIndex (bool) const override { return 0; }
        int getIndexOfDevice (juce::AudioIODevice* d, bool asInput) const override { return d != nullptr && ! asInput ? 0 : -1; }
        bool hasSeparateInputsAndOutputs() const override { return true; }
        juce::AudioIODevice* createDevice (const juce::String& output, const juce::String&) override
        {
            return output == "Fake Output" ? new FakeDevice() : nullptr;
        }
    };

    // Adds the fake type to the holder's device manager and opens its device, as a choice
    // in the settings panel would (explicitly) or not.
    void chooseFakeDevice (ZelStandalone::StandalonePluginHolder& holder, bool explicitly);

    // Runs the message loop for a while, so that async updates arrive.
    void pumpMessages (int milliseconds = 50);
}
