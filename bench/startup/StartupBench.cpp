// Start-up cost: constructing the processor (bank, options, first engine rebuild and data-file
// load), the player's preparation (the second rebuild and load) and the first block.
#include "PluginProcessor.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace
{
    // A throw-away HOME holding only the published data file.
    struct BenchHome
    {
        BenchHome()
        {
            auto pattern = (std::filesystem::temp_directory_path() / "tamber-bench-XXXXXX").string();
            path = mkdtemp (pattern.data());
            setenv ("HOME", path.c_str(), 1);
            const auto data = path + "/.config/Corvane/Tamber";
            std::filesystem::create_directories (data);
            const std::string published = TAMBER_BINARY_DIR "/Cymbals.bin";
            withData = std::filesystem::exists (published)
                       && symlink (published.c_str(), (data + "/Cymbals.bin").c_str()) == 0;
        }

        ~BenchHome() { std::filesystem::remove_all (path); }

        std::string path;
        bool withData = false;
    };

    void StartUpToFirstBlock (benchmark::State& state)
    {
        juce::ScopedJuceInitialiser_GUI framework;
        BenchHome home;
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
