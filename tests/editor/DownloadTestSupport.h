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
