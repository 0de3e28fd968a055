// Start-up cost: constructing the processor (bank, options, first engine rebuild and data-file
// load), the player's preparation (the second rebuild and load) and the first block.
#include "BenchHome.h"
#include "PluginProcessor.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

namespace
{
    void StartUpToFirstBlock (benchmark::State& state)
    {
        juce::ScopedJuceInitialiser_GUI framework;
        bench::BenchHome home (TAMBER_BINARY_DIR "/Cymbals.bin");
        if (! home.withData)
            state.SkipWithError ("Cymbals.bin is not built");

        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;

        for (auto _ : state)
        {
            TamberAudioProcessor processor;
            processor.disableNonMainBuses();
            processor.setRateAndBufferSizeDetails (48000.0, 512);
            processor.prepareToPlay (48000.0, 512);
            processor.processBlock (buffer, midi);
            benchmark::DoNotOptimize (buffer.getSample (0, 0));
        }
    }
}

BENCHMARK (StartUpToFirstBlock)->Unit (benchmark::kMillisecond)->Iterations (5);
BENCHMARK_MAIN();
