#pragma once

// Shared pieces of the download tests: generated bodies, the downloader's watchdog tick, and a
// downloader run against a server until it reports.

#include "DataFileAddress.h"
#include "GuiTestSupport.h"
#include "LoopbackHttpServer.h"
#include "ZelFileDownloader.h"

#include <gtest/gtest.h>

// The watchdog's tick without waiting a second for each.
struct ZelFileDownloaderTestAccess
{
    static void tick (ZelFileDownloader& d) { d.timerCallback(); }
    // Tests tick by hand; the real 1000 ms ticks would land in between at random.
    static void stopRealTicks (ZelFileDownloader& d) { d.stopTimer(); }
    static int stallTicks (const ZelFileDownloader& d) { return d.stallTicks.load(); }
    static void progress (ZelFileDownloader& d, juce::int64 bytes, juce::int64 total) { d.transferProgress (bytes, total); }
};

namespace downloadtest
{
    // Bytes that differ from position to position, so a shifted or truncated copy shows.
    inline juce::MemoryBlock makeBody (size_t size, juce::uint32 seed = 7)
    {
        juce::MemoryBlock block (size);
        auto* bytes = static_cast<juce::uint8*> (block.getData());
        juce::uint32 x = seed;
        for (size_t i = 0; i < size; ++i)
        {
            x = x * 1664525u + 1013904223u;
            bytes[i] = (juce::uint8) (x >> 24);
        }
        return block;
    }

    inline bool fileHolds (const juce::File& file, const juce::MemoryBlock& expected)
    {
        juce::MemoryBlock actual;
        return file.loadFileAsData (actual) && actual == expected;
    }

    // Everything in a folder (the target's folder: no leftover temporary file may be there).
    inline juce::StringArray filesIn (const juce::File& folder)
    {
        juce::StringArray names;
        for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, false))
            names.add (f.getFileName());
        names.sort (false);
        return names;
    }

    // Runs a command to its end (bounded), output returned; exit code through the pointer.
    inline juce::String runCommand (const juce::StringArray& args, int* exitCode = nullptr, int timeoutMs = 30000)
    {
        juce::ChildProcess p;
        if (! p.start (args))
        {
            if (exitCode != nullptr) *exitCode = -1;
            return "(could not start " + args[0] + ")";
        }
        const auto out = p.readAllProcessOutput();
        if (! p.waitForProcessToFinish (timeoutMs))
            p.kill();
        if (exitCode != nullptr) *exitCode = (int) p.getExitCode();
        return out;
    }

    // Whether a command may run in a mount namespace of its own (unshare -m); why not, if not.
    inline bool mountNamespaceAvailable (juce::String& refusal)
    {
        int code = 0;
        refusal = runCommand ({ "unshare", "-m", "true" }, &code);
        return code == 0;
    }

    // The command line of one transfer in a process of its own (tests/support/DownloadProbe.cpp).
    inline juce::String probeCommand (const juce::String& url, const juce::File& target, juce::int64 expectedSize)
    {
        return juce::String (TAMBER_DOWNLOAD_PROBE).quoted ('\'') + " " + url.quoted ('\'') + " "
               + target.getFullPathName().quoted ('\'') + " " + juce::String (expectedSize);
    }

    // Runs a download into target and pumps the message loop until onFinished has reported
    // (first report) or the time is up.
    struct DownloadRun
    {
        DownloadRun (const juce::URL& url, const juce::File& target, juce::int64 expectedSize, int connectionTimeoutMs = 5000)
            : downloader (url, target, expectedSize)
        {
            downloader.connectionTimeoutMs = connectionTimeoutMs;
            downloader.onFinished = [this] (const juce::String& r) { reports.add (r); };
        }

        juce::String startAndWait (int timeoutMs = 20000)
        {
            const auto started = downloader.StartDownload();
            if (started != "OK")
                return started;
            guitest::pumpUntil ([this] { return ! reports.isEmpty(); }, timeoutMs);
            return reports.isEmpty() ? juce::String ("(no report)") : reports[0];
        }

        ZelFileDownloader downloader;
        juce::StringArray reports;
    };
}
