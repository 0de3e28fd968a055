#pragma once

#include "PluginProcessor.h"
#include "support/TempHome.h"

#include <juce_events/juce_events.h>

#include <memory>
#include <vector>

// A processor in a fresh HOME, prepared like the standalone application prepares it (separate
// buses off) unless a test changes the layout.
class ProcessorTest : public TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        processor = std::make_unique<TamberAudioProcessor>();
    }

    void TearDown() override
    {
        processor.reset();
        TempHomeTest::TearDown();
    }

    void prepare (double rate = 44100.0, int block = 512, bool mainBusOnly = true)
    {
        if (mainBusOnly)
            processor->disableNonMainBuses();
        processor->setRateAndBufferSizeDetails (rate, block);
        processor->prepareToPlay (rate, block);
    }

    // Renders one block with the given raw MIDI messages (all at position 0).
    juce::AudioBuffer<float> render (int numSamples, std::initializer_list<std::vector<uint8_t>> events = {})
    {
        juce::MidiBuffer midi;
        for (const auto& e : events)
            midi.addEvent (e.data(), (int) e.size(), 0);
        return render (numSamples, midi);
    }

    juce::AudioBuffer<float> render (int numSamples, juce::MidiBuffer& midi)
    {
        juce::AudioBuffer<float> buffer (processor->getTotalNumOutputChannels(), numSamples);
        processor->processBlock (buffer, midi);
        return buffer;
    }

    static void pumpMessages (int milliseconds = 50)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
    }

    // Pumps the message loop until `done` holds or the time runs out; a loaded machine (or a
    // sanitizer build) may take a while to run the processor's hand-overs.
    template <typename Condition>
    static bool pumpUntil (Condition&& done, int timeoutMilliseconds = 5000)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMilliseconds;
        while (! done())
        {
            if (juce::Time::getMillisecondCounter() > end)
                return false;
            pumpMessages (5);
        }
        return true;
    }

    int moduleState (int module) const
    {
        auto& synth = *processor->drumSynth;
        return module < 5 ? synth.modules[(size_t) module]->ampEnv.state : synth.percussion->ampEnv.state;
    }

    std::unique_ptr<TamberAudioProcessor> processor;
};

// Collects the processor's action messages on the message thread.
struct MessageLog : public juce::ActionListener
{
    void actionListenerCallback (const juce::String& message) override { messages.add (message); }
    juce::StringArray messages;
};
