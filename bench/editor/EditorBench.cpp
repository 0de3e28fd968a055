// The editor's speed on this machine:
// - EditorConstruction: building the editor on a running processor (skin parsed, pictures
//   decoded, every value shown). The counter first_ms is the very first construction of the
//   process, before the framework's image cache holds the skin's pictures and before the skin's
//   typefaces are loaded: the one a user waits for. The goal is under 100 ms. It is measured
//   after the framework's own start-up (framework_start_ms: the desktop's displays and settings
//   and the scan of the font files), which the application's main window pays before the editor
//   exists.
// - EditorIdle: the editor open on the desktop, nothing happening, the message loop running for
//   ten seconds; message_thread_cpu_percent is the message thread's own CPU time over that
//   wall-clock time, in percent of one core. The goal is under 2 %.
#include "BenchHome.h"
#include "GuiTestSupport.h"
#include "PluginProcessor.h"
#include "SkinFonts.h"
#include "TamberAudioProcessorEditor.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <memory>

namespace
{
    double ThreadCpuSeconds()
    {
        timespec t {};
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
        return (double) t.tv_sec + (double) t.tv_nsec * 1e-9;
    }

    // One processor for the whole run, as in the application, where the editor is built on a
    // processor that already runs. Made and destroyed by main, inside the framework's lifetime.
    TamberAudioProcessor* processorInUse = nullptr;

    TamberAudioProcessor& Processor() { return *processorInUse; }

    double firstConstructionMs = -1.0;
    double frameworkStartMs = -1.0;

    void EditorConstruction (benchmark::State& state)
    {
        auto& processor = Processor();

        for (auto _ : state)
        {
            auto editor = std::make_unique<TamberAudioProcessorEditor> (processor);
            benchmark::DoNotOptimize (editor.get());
            state.PauseTiming();
            editor.reset();
            state.ResumeTiming();
        }

        state.counters["first_ms"] = firstConstructionMs;
        state.counters["framework_start_ms"] = frameworkStartMs;
    }

    void EditorIdle (benchmark::State& state)
    {
        auto& processor = Processor();

        for (auto _ : state)
        {
            TamberAudioProcessorEditor editor (processor);
            guitest::ScopedOnDesktop onDesktop (editor);
            juce::MessageManager::getInstance()->runDispatchLoopUntil (1000);  // settle: first paints

            // The application's own loop, which sleeps until something is due (the loop for a
            // given time wakes every millisecond by itself, and would measure that).
            const auto wallStart = std::chrono::steady_clock::now();
            const double cpuStart = ThreadCpuSeconds();
            juce::Timer::callAfterDelay (10000, [] { juce::MessageManager::getInstance()->stopDispatchLoop(); });
            juce::MessageManager::getInstance()->runDispatchLoop();
            const double cpu = ThreadCpuSeconds() - cpuStart;
            const double wall = std::chrono::duration<double> (std::chrono::steady_clock::now() - wallStart).count();

            state.SetIterationTime (wall);
            state.counters["message_thread_cpu_percent"] = 100.0 * cpu / wall;
        }
    }
}

BENCHMARK (EditorConstruction)->Unit (benchmark::kMillisecond)->MinTime (2.0);
BENCHMARK (EditorIdle)->Unit (benchmark::kSecond)->Iterations (1)->UseManualTime();

int main (int argc, char** argv)
{
    bench::BenchHome home;  // options and programs as on a first start
    guitest::prepareVirtualDisplay();
    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI framework;
        Tamber::InstallFallbackFont();
        guitest::ignoreXErrors();

        TamberAudioProcessor processor;
        processor.SetGlobalOption ("DownloadAlert", "1");  // no question covering the editor
        processorInUse = &processor;

        {
            // The framework's one-time work that the application's main window pays before the
            // editor exists (the desktop's displays and settings, the font files scanned at the
            // first text measured), timed on its own.
            const auto frameworkStart = std::chrono::steady_clock::now();
            juce::ignoreUnused (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay());
            juce::ignoreUnused (juce::Font (15.0f).getStringWidthFloat ("Tamber"));
            frameworkStartMs = std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - frameworkStart).count();

            const auto start = std::chrono::steady_clock::now();
            TamberAudioProcessorEditor first (Processor());
            firstConstructionMs = std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count();
        }

        benchmark::Initialize (&argc, argv);
        if (! benchmark::ReportUnrecognizedArguments (argc, argv))
            benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    }
    return result;
}
