#include "ShellFixtures.h"
#include "StoredBlockText.h"
#include "FileLock.h"
#include "PluginProcessor.h"
#include "SafePropertiesFile.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace shelltest;
using ZelStandalone::StandalonePluginHolder;

namespace
{
    // The instrument, remembering a parameter's value when the player first prepares it.
    class WatchedInstrument : public TamberAudioProcessor
    {
    public:
        void prepareToPlay (double rate, int block) override
        {
            if (valueAtFirstPrepare < 0.0f)
                valueAtFirstPrepare = parameter (watched)->getValue();
            TamberAudioProcessor::prepareToPlay (rate, block);
        }

        static constexpr int watched = 0;
        float valueAtFirstPrepare = -1.0f;
    };

    StandalonePluginHolder::ProcessorFactory watchedInstrument()
    {
        return [] { return std::make_unique<WatchedInstrument>(); };
    }

    WatchedInstrument& instrumentOf (StandalonePluginHolder& holder)
    {
        return dynamic_cast<WatchedInstrument&> (*holder.processor);
    }

    class PluginHolderTest : public TempHomeTest {};
}

TEST_F (PluginHolderTest, StateSavedByOneHolderIsInPlaceAtTheNextHoldersFirstPreparation)
{
    juce::PropertySet settings;
    float changed = 0.0f;
    {
        auto a = makeHolder (&settings, watchedInstrument());
        auto* p = instrumentOf (*a).parameter (WatchedInstrument::watched);
        changed = p->getValue() > 0.5f ? 0.125f : 0.875f;
        p->setValueNotifyingHost (changed);
        a->savePluginState();
    }
    ASSERT_TRUE (settings.getValue ("filterState").containsChar ('.'));

    auto b = makeHolder (&settings, watchedInstrument());
    auto& instrument = instrumentOf (*b);
    EXPECT_NEAR (instrument.parameter (WatchedInstrument::watched)->getValue(), changed, 1.0e-4f);

    chooseFakeDevice (*b, false);
    ASSERT_NE (FakeDevice::current, nullptr);
    EXPECT_NEAR (instrument.valueAtFirstPrepare, changed, 1.0e-4f);
}

TEST_F (PluginHolderTest, DamagedFilterStateRestoresNothingAndDoesNotAbort)
{
    const float constructed = TamberAudioProcessor().parameter (WatchedInstrument::watched)->getValue();

    for (const char* damaged : { "-5.AAAA", "99999999999.A", "0.", "abc", "12.AB" })
    {
        SCOPED_TRACE (damaged);
        juce::PropertySet settings;
        settings.setValue ("filterState", damaged);
        auto holder = makeHolder (&settings, watchedInstrument());
        EXPECT_FLOAT_EQ (instrumentOf (*holder).parameter (WatchedInstrument::watched)->getValue(), constructed);
    }
}

TEST_F (PluginHolderTest, AudioSetupIsEmptyUntilADeviceIsChosenThenOneLine)
{
    juce::PropertySet settings;
    {
        auto holder = makeHolder (&settings, stubFactory (0));
        chooseFakeDevice (*holder, false);
    }
    EXPECT_TRUE (settings.containsKey ("audioSetup"));
    EXPECT_EQ (settings.getValue ("audioSetup"), "");

    {
        auto holder = makeHolder (&settings, stubFactory (0));
        chooseFakeDevice (*holder, true);
    }
    const auto stored = settings.getValue ("audioSetup");
    EXPECT_TRUE (stored.startsWith ("<DEVICESETUP")) << stored;
    EXPECT_FALSE (stored.containsAnyOf ("\r\n")) << stored;
    EXPECT_TRUE (stored.contains ("Fake")) << stored;
}

TEST_F (PluginHolderTest, ShouldMuteInputIsRestoredAndStored)
{
    struct Case { const char* stored; bool mutedAfterStart; const char* storedAfter; };
    for (const auto& c : { Case { nullptr, true, "1" }, Case { "0", false, "0" }, Case { "1", true, "1" },
                           Case { "maybe", false, "0" } })
    {
        SCOPED_TRACE (c.stored != nullptr ? c.stored : "(missing)");
        juce::PropertySet settings;
        if (c.stored != nullptr)
            settings.setValue ("shouldMuteInput", c.stored);
        {
            auto holder = makeHolder (&settings, stubFactory (2));
            pumpMessages();
            EXPECT_EQ (holder->muteInput.load(), c.mutedAfterStart);
            EXPECT_EQ ((bool) holder->shouldMuteInput.getValue(), c.mutedAfterStart);
        }
        EXPECT_EQ (settings.getValue ("shouldMuteInput"), c.storedAfter);
    }
}

TEST_F (PluginHolderTest, FeedbackLoopOnlyWithInputAndOutput)
{
    EXPECT_FALSE (makeHolder (nullptr, stubFactory (0))->processorHasPotentialFeedbackLoop);
    EXPECT_TRUE (makeHolder (nullptr, stubFactory (2))->processorHasPotentialFeedbackLoop);
    EXPECT_FALSE (makeHolder (nullptr, watchedInstrument())->processorHasPotentialFeedbackLoop);
}

TEST_F (PluginHolderTest, OnlyTheInstrumentsMainBusIsEnabledAndNoSettingsMeansNothingStored)
{
    auto holder = makeHolder (nullptr, watchedInstrument());
    auto& processor = *holder->processor;
    ASSERT_EQ (processor.getBusCount (false), 8);
    EXPECT_TRUE (processor.getBus (false, 0)->isEnabled());
    for (int bus = 1; bus < 8; ++bus)
        EXPECT_FALSE (processor.getBus (false, bus)->isEnabled()) << bus;
    EXPECT_EQ (holder->getMaxSettingsInputChannels(), 0);
    EXPECT_EQ (holder->getMaxSettingsOutputChannels(), 2);
    holder->savePluginState();   // without settings: nothing to do, and no crash
}

TEST_F (PluginHolderTest, NoteFromAnEnabledMidiInputIsRenderedThroughTheDevice)
{
    auto holder = makeHolder (nullptr, watchedInstrument());
    chooseFakeDevice (*holder, true);
    auto* device = FakeDevice::current;
    ASSERT_NE (device, nullptr);

    juce::AudioBuffer<float> out;
    EXPECT_EQ (device->render (out), 0.0f);

    // The device manager hands an enabled input's messages to the player as its MIDI callback,
    // stamped with the time of arrival.
    juce::MidiInputCallback& midiCallback = holder->player;
    midiCallback.handleIncomingMidiMessage (nullptr, juce::MidiMessage::noteOn (10, 36, (juce::uint8) 127)
                                                        .withTimeStamp (juce::Time::getMillisecondCounterHiRes() * 0.001));

    float peak = 0.0f;
    for (int block = 0; block < 8; ++block)
        peak = std::max (peak, device->render (out));
    EXPECT_GT (peak, 0.01f);
}

// Instances take turns at opening the audio devices (two opening JACK at once can deadlock in
// libjack): a holder whose settings have a file waits while another instance has the turn, and
// opens the devices as soon as that one is done.
TEST_F (PluginHolderTest, OpensTheDevicesOnlyOnceAnotherInstanceIsDoneWithThem)
{
    const auto settingsFile = juce::File (home).getChildFile (".config/Tamber/Tamber.settings");
    ASSERT_TRUE (settingsFile.getParentDirectory().createDirectory());
    SafePropertiesFile settings (settingsFile, 3000);

    // Another instance's turn: a lock of its own on the same file, let go after a second. It
    // says so just before letting go, so that the order of the two is checked, not a duration.
    juce::String error;
    auto otherTurn = FileLock::Acquire (settingsFile.getSiblingFile ("Tamber.devices.lock"), 1000, error);
    ASSERT_NE (otherTurn, nullptr) << error;
    std::atomic<bool> otherDone { false };
    const auto began = std::chrono::steady_clock::now();
    std::thread other ([&otherTurn, &otherDone] {
        std::this_thread::sleep_for (std::chrono::seconds (1));
        otherDone = true;
        otherTurn.reset();
    });

    auto holder = makeHolder (&settings, stubFactory (0));
    const auto tookMs = std::chrono::duration_cast<std::chrono::milliseconds> (std::chrono::steady_clock::now() - began).count();
    const bool otherWasDone = otherDone;
    other.join();

    EXPECT_TRUE (otherWasDone) << "the devices were opened during another instance's turn";
    // A holder that gives up on the turn does so 5 s after it began to wait, which began after
    // `began`: however slow the machine, one that took less waited for the other instance only.
    EXPECT_LT (tookMs, 4900) << "gave up on the turn instead of taking it once the other was done";
}
