/*
 * Implements the shell fixtures declared in the header. It provides a stub processor whose buses
 * come from its input and output counts, factories and holders built the way the application
 * builds them, and a fake device that renders only when a test calls render. It also registers a
 * gtest global environment that creates the window protocol atoms before any test runs.
 */
#include "ShellFixtures.h"

#include "WindowProtocolAtoms.h"

#include <juce_events/juce_events.h>
#include <gtest/gtest.h>

namespace shelltest
{
    // The lambda builds the bus layout before the base class is constructed. With zero inputs no
    // input bus exists at all. For example, StubProcessor (2) has a stereo input and a stereo
    // output.
    StubProcessor::StubProcessor (int inputs, int outputs)
        : InertProcessor ([&]
          {
              BusesProperties buses;
              if (inputs > 0)
                  buses = buses.withInput ("In", juce::AudioChannelSet::canonicalChannelSet (inputs), true);
              return buses.withOutput ("Out", juce::AudioChannelSet::canonicalChannelSet (outputs), true);
          }())
    {
    }

    ZelStandalone::StandalonePluginHolder::ProcessorFactory stubFactory (int inputs, int outputs)
    {
        // The counts are captured by value, and every call of the factory makes a new processor.
        return [inputs, outputs] { return std::make_unique<StubProcessor> (inputs, outputs); };
    }

    std::unique_ptr<ZelStandalone::StandalonePluginHolder> makeHolder (juce::PropertySet* settings,
                                                                       ZelStandalone::StandalonePluginHolder::ProcessorFactory factory)
    {
        return std::make_unique<ZelStandalone::StandalonePluginHolder> (std::move (factory), settings, false, juce::String(),
                                                                       nullptr, juce::Array<ZelStandalone::PluginInOuts>(), false);
    }

    FakeDevice* FakeDevice::current = nullptr;

    // close stops any running callback first. current is cleared only when it points to this
    // device, so a device opened later stays recorded.
    FakeDevice::~FakeDevice()
    {
        close();
        if (current == this)
            current = nullptr;
    }

    juce::String FakeDevice::open (const juce::BigInteger&, const juce::BigInteger& outputs, double, int)
    {
        activeOutputs = outputs;
        // Only channels 0 and 1 can stay active. For example, a request of 0b1111 leaves 0b11.
        activeOutputs.setRange (2, 64, false);
        isOpenNow = true;
        current = this;
        return {};
    }

    void FakeDevice::start (juce::AudioIODeviceCallback* cb)
    {
        // start ignores a null callback and ignores a second start while one is running. The
        // callback hears audioDeviceAboutToStart before render can reach it.
        if (cb == nullptr || callback != nullptr)
            return;
        cb->audioDeviceAboutToStart (this);
        callback = cb;
    }

    void FakeDevice::stop()
    {
        // The callback is cleared before audioDeviceStopped is called, so isPlaying is already
        // false during that call.
        if (auto* cb = std::exchange (callback, nullptr))
            cb->audioDeviceStopped();
    }

    float FakeDevice::render (juce::AudioBuffer<float>& out)
    {
        // The buffer is always resized and cleared, so a device with no callback returns a peak of
        // 0.
        out.setSize (2, 256);
        out.clear();
        if (callback == nullptr)
            return 0.0f;

        // The driver's thread: the render runs off the message thread, as it does in the app.
        juce::AudioIODeviceCallbackContext context;
        std::thread driver ([&]
        {
            callback->audioDeviceIOCallbackWithContext (nullptr, 0, out.getArrayOfWritePointers(), 2, 256, context);
        });
        // The join comes before the magnitude is read, so the block is complete when its peak is
        // measured.
        driver.join();
        return out.getMagnitude (0, 256);
    }

    void chooseFakeDevice (ZelStandalone::StandalonePluginHolder& holder, bool explicitly)
    {
        auto& manager = holder.deviceManager;
        bool known = false;
        // The type is added only if it is missing, so calling this repeatedly on one holder
        // registers it once.
        for (auto* type : manager.getAvailableDeviceTypes())
            known = known || type->getTypeName() == "Fake";
        if (! known)
            manager.addAudioDeviceType (std::make_unique<FakeDeviceType>());
        manager.setCurrentAudioDeviceType ("Fake", explicitly);
    }

    void pumpMessages (int milliseconds)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
    }
}

namespace
{
    // The windows these tests open need the protocol atoms the application makes in main.
    struct WindowAtoms : ::testing::Environment
    {
        void SetUp() override { ZelStandalone::MakeWindowProtocolAtoms(); }
    };

    // gtest takes ownership of the environment, which is registered during static initialisation
    // before any test starts.
    const auto* const windowAtoms = ::testing::AddGlobalTestEnvironment (new WindowAtoms());
}
