// The application as a user meets it, each run in a fresh process so that nothing is warm but
// the file cache:
// - start_to_first_block_ms: from the moment the process is started (taken by the parent just
//   before it starts the child, so loading the libraries counts) to the end of the first block
//   rendered by the stand-in audio device, with the data file in the data folder;
// - start_to_editor_shown_ms: to the first paint of the editor in its window on the display.
// The last run then leaves the editor open, with the stand-in device rendering a block every
// 512 samples at 48 kHz as a sound card would, and reports the CPU time of the whole process
// (every thread: message thread, render thread, streaming thread) over that time in percent of
// one core, with each thread's share; then the memory of the running process.
// Goals: start under 400 ms, idle under 2 % of one core.
//
//   xvfb-run -a bench_app [--runs N] [--idle-seconds S]
#include "BenchHome.h"
#include "GuiTestSupport.h"
#include "PluginProcessor.h"
#include "SkinFonts.h"
#include "StartMemory.h"
#include "TamberAudioProcessorEditor.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace
{
    constexpr const char* startVariable = "TAMBER_APP_BENCH_START_NS";
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;

    long long MonotonicNs()
    {
        timespec t {};
        clock_gettime (CLOCK_MONOTONIC, &t);
        return (long long) t.tv_sec * 1000000000LL + t.tv_nsec;
    }

    double CpuSeconds (clockid_t clock)
    {
        timespec t {};
        clock_gettime (clock, &t);
        return (double) t.tv_sec + (double) t.tv_nsec * 1e-9;
    }

    // A line of /proc/self/status in kB ("VmRSS", "VmHWM"); -1 when absent.
    long StatusKb (const std::string& key)
    {
        std::ifstream status ("/proc/self/status");
        std::string line;
        while (std::getline (status, line))
            if (line.rfind (key + ":", 0) == 0)
                return std::strtol (line.c_str() + key.size() + 1, nullptr, 10);
        return -1;
    }

    // CPU ticks (user + system) of each thread of this process, by thread id, with its name.
    std::map<std::string, std::pair<std::string, long long>> ThreadTicks()
    {
        std::map<std::string, std::pair<std::string, long long>> ticks;
        for (const auto& task : std::filesystem::directory_iterator ("/proc/self/task"))
        {
            std::ifstream statFile (task.path() / "stat");
            std::string stat ((std::istreambuf_iterator<char> (statFile)), {});
            const auto close = stat.rfind (')');
            const auto open = stat.find ('(');
            if (close == std::string::npos || open == std::string::npos)
                continue;
            std::istringstream fields (stat.substr (close + 2));
            std::string field;
            long long utime = 0, stime = 0;
            for (int i = 3; i <= 15 && fields >> field; ++i)
            {
                if (i == 14) utime = std::atoll (field.c_str());
                if (i == 15) stime = std::atoll (field.c_str());
            }
            ticks[task.path().filename().string()] = { stat.substr (open + 1, close - open - 1), utime + stime };
        }
        return ticks;
    }

    // Where the start's time goes: each phase's wall time and the message thread's CPU time in
    // it, in milliseconds, and the process's page faults in it (on a virtual machine each costs
    // microseconds of system time: memory first touched is start-up time). The first phase runs
    // from the parent's clock to main (the process image and its libraries loaded); a wall time
    // well above the CPU time is waiting (the display server, the disk, other processes on a
    // loaded machine).
    class StartPhases
    {
    public:
        explicit StartPhases (long long startNs) : lastNs (startNs) {}

        void Mark (const char* name) { MarkAt (name, MonotonicNs()); }

        void MarkAt (const char* name, long long endNs)
        {
            const double cpu = CpuSeconds (CLOCK_THREAD_CPUTIME_ID);
            rusage usage {};
            getrusage (RUSAGE_SELF, &usage);
            line += std::string (line.empty() ? "" : "  ") + name + " " + Format ((double) (endNs - lastNs) * 1e-6)
                    + "/" + Format ((cpu - lastCpu) * 1e3) + "/" + Format ((double) (usage.ru_minflt - lastFaults));
            lastNs = endNs;
            lastCpu = cpu;
            lastFaults = usage.ru_minflt;
        }

        void Print() const { std::printf ("  phases wall ms/cpu ms/page faults: %s\n", line.c_str()); }

    private:
        static std::string Format (double value)
        {
            char text[32];
            std::snprintf (text, sizeof (text), "%.0f", value);
            return text;
        }

        long long lastNs;
        double lastCpu = 0.0;   // the main thread's CPU time before main counts into the first phase
        long lastFaults = 0;
        std::string line;
    };

    // Stands in for the sound card: one block every 512 samples, on its own thread.
    class FakeDevice
    {
    public:
        explicit FakeDevice (TamberAudioProcessor& p) : processor (p)
        {
            thread = std::thread ([this] { Run(); });
        }

        ~FakeDevice()
        {
            running = false;
            thread.join();
        }

        std::atomic<long long> firstBlockEndNs { 0 };
        std::atomic<long long> renderCpuNs { 0 };   // this thread's CPU time so far

    private:
        void Run()
        {
            juce::AudioBuffer<float> buffer (2, blockSize);
            juce::MidiBuffer midi;
            const auto period = std::chrono::nanoseconds ((long long) (1e9 * blockSize / sampleRate));
            auto next = std::chrono::steady_clock::now();

            while (running)
            {
                processor.processBlock (buffer, midi);
                if (firstBlockEndNs == 0)
                    firstBlockEndNs = MonotonicNs();
                renderCpuNs = (long long) (CpuSeconds (CLOCK_THREAD_CPUTIME_ID) * 1e9);
                next += period;
                std::this_thread::sleep_until (next);
            }
        }

        TamberAudioProcessor& processor;
        std::atomic<bool> running { true };
        std::thread thread;
    };

    // The editor's window content; notes the end of its first paint.
    class Window : public juce::Component
    {
    public:
        explicit Window (juce::Component& editor)
        {
            setSize (editor.getWidth(), editor.getHeight());
            addAndMakeVisible (editor);
        }

        void paintOverChildren (juce::Graphics&) override
        {
            if (firstPaintEndNs == 0)
                firstPaintEndNs = MonotonicNs();
        }

        long long firstPaintEndNs = 0;
    };

    int Child (long long startNs, double idleSeconds)
    {
        ZelStandalone::ReuseFreedMemoryFromTheStart();  // as the application's main
        StartPhases phases (startNs);
        phases.Mark ("libraries");

        guitest::prepareVirtualDisplay();
        juce::ScopedJuceInitialiser_GUI framework;
        Tamber::InstallFallbackFont();
        phases.Mark ("framework");

        // As the application: the desktop (which the application's window brings up first), the
        // processor with its options and data file, the device started (prepare, then blocks on
        // the device's thread), then the window with the editor.
        juce::ignoreUnused (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay());
        phases.Mark ("desktop");
        auto processor = std::make_unique<TamberAudioProcessor>();
        processor->SetGlobalOption ("DownloadAlert", "1");  // no first-start question over the editor
        phases.Mark ("processor");
        processor->setRateAndBufferSizeDetails (sampleRate, blockSize);
        processor->prepareToPlay (sampleRate, blockSize);
        phases.Mark ("prepare");
        auto device = std::make_unique<FakeDevice> (*processor);

        {
            auto editor = std::make_unique<TamberAudioProcessorEditor> (*processor);
            phases.Mark ("editor");
            Window window (*editor);
            window.addToDesktop (juce::ComponentPeer::windowHasTitleBar);
            window.setVisible (true);
            phases.Mark ("window");

            if (! guitest::pumpUntil ([&] { return window.firstPaintEndNs != 0 && device->firstBlockEndNs != 0; }, 10000))
            {
                std::fprintf (stderr, "bench_app: no first paint or block within 10 s\n");
                return 1;
            }

            std::printf ("start_to_first_block_ms %.1f  start_to_editor_shown_ms %.1f\n",
                         (double) (device->firstBlockEndNs - startNs) * 1e-6,
                         (double) (window.firstPaintEndNs - startNs) * 1e-6);
            phases.MarkAt ("first_paint", window.firstPaintEndNs);
            phases.Print();
            std::fflush (stdout);

            if (idleSeconds > 0.0)
            {
                // Settle: first paints, page fades, and the one-time read of the data file that
                // warms the disk cache (a thread of its own), which is start-up work, not idle.
                guitest::pumpMessages (3000);

                // The application's own loop, which sleeps until something is due.
                const auto wallStart = std::chrono::steady_clock::now();
                const double processStart = CpuSeconds (CLOCK_PROCESS_CPUTIME_ID);
                const double messageStart = CpuSeconds (CLOCK_THREAD_CPUTIME_ID);
                const long long renderStart = device->renderCpuNs;
                const auto ticksStart = ThreadTicks();

                juce::Timer::callAfterDelay ((int) (idleSeconds * 1000.0),
                                             [] { juce::MessageManager::getInstance()->stopDispatchLoop(); });
                juce::MessageManager::getInstance()->runDispatchLoop();

                const double wall = std::chrono::duration<double> (std::chrono::steady_clock::now() - wallStart).count();
                const double total = CpuSeconds (CLOCK_PROCESS_CPUTIME_ID) - processStart;
                const double message = CpuSeconds (CLOCK_THREAD_CPUTIME_ID) - messageStart;
                const double render = (double) (device->renderCpuNs - renderStart) * 1e-9;

                std::printf ("idle_with_editor_open over %.1f s: process_cpu_percent %.2f "
                             "(message_thread %.2f, render_thread %.2f, other_threads %.2f)\n",
                             wall, 100.0 * total / wall, 100.0 * message / wall, 100.0 * render / wall,
                             100.0 * (total - message - render) / wall);
                // Each thread's share, to find where the time goes (tick resolution: 1/100 s).
                const double ticksPerSecond = (double) sysconf (_SC_CLK_TCK);
                for (const auto& [tid, entry] : ThreadTicks())
                {
                    const auto before = ticksStart.find (tid);
                    const long long spent = entry.second - (before != ticksStart.end() ? before->second.second : 0);
                    std::printf ("  thread %s (%s): %.2f %%\n", tid.c_str(), entry.first.c_str(),
                                 100.0 * (double) spent / ticksPerSecond / wall);
                }
                std::printf ("memory: VmRSS %ld kB, VmHWM %ld kB, data file %lld kB\n",
                             StatusKb ("VmRSS"), StatusKb ("VmHWM"),
                             (long long) std::filesystem::file_size (TAMBER_BINARY_DIR "/Cymbals.bin") / 1024);
            }

            window.removeFromDesktop();
        }

        device.reset();
        processor.reset();
        return 0;
    }

    // Starts this program again as the measured child, with the start time in its environment.
    int RunChild (const char* self, double idleSeconds)
    {
        // Made before the clock starts: preparing the HOME is no part of the start.
        bench::BenchHome home (TAMBER_BINARY_DIR "/Cymbals.bin");
        if (! home.withData)
        {
            std::fprintf (stderr, "bench_app: Cymbals.bin is not built\n");
            return 1;
        }

        setenv (startVariable, std::to_string (MonotonicNs()).c_str(), 1);
        const auto idle = std::to_string (idleSeconds);
        char* argv[] = { const_cast<char*> (self), const_cast<char*> ("--idle-seconds"),
                         const_cast<char*> (idle.c_str()), nullptr };
        pid_t child = 0;
        if (posix_spawn (&child, "/proc/self/exe", nullptr, nullptr, argv, environ) != 0)
            return 1;
        int status = 0;
        waitpid (child, &status, 0);
        unsetenv (startVariable);
        return WIFEXITED (status) ? WEXITSTATUS (status) : 1;
    }
}

int main (int argc, char** argv)
{
    int runs = 5;
    double idleSeconds = 10.0;
    for (int i = 1; i + 1 < argc; i += 2)
    {
        if (std::strcmp (argv[i], "--runs") == 0)
            runs = std::max (1, std::atoi (argv[i + 1]));
        else if (std::strcmp (argv[i], "--idle-seconds") == 0)
            idleSeconds = std::atof (argv[i + 1]);
    }

    if (const char* start = std::getenv (startVariable))
        return Child (std::atoll (start), idleSeconds);

    // The parent stays connected to the display: a virtual server with no client left resets
    // between runs, and the next run would wait for it, which no desktop session does.
    guitest::prepareVirtualDisplay();

    // Each run a fresh process; only the last one stays open for the idle figure.
    for (int run = 0; run < runs; ++run)
        if (RunChild (argv[0], run + 1 == runs ? idleSeconds : 0.0) != 0)
            return 1;
    return 0;
}
