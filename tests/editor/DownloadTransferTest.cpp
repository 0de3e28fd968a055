// The download overlay against a loopback HTTP server: what each kind of answer leaves on disk
// and shows on the label.
#include "DownloadTestSupport.h"
#include "TempHome.h"

using namespace downloadtest;
using Response = LoopbackHttpServer::Response;

namespace
{
    // Three whole mebibytes and a bit: the label moves at each mebibyte.
    constexpr juce::int64 expectedSize = 3 * 1048576 + 12345;

    class DownloadTransferTest : public TempHomeTest
    {
    protected:
        void SetUp() override
        {
            TempHomeTest::SetUp();
            folder = juce::File (juce::String (dataFolder()));
            target = folder.getChildFile ("Cymbals.bin");
        }

        void TearDown() override
        {
            Tamber::DataFileAddress::SetBaseForTests ({});
            TempHomeTest::TearDown();
        }

        juce::URL addressOn (const LoopbackHttpServer& server)
        {
            Tamber::DataFileAddress::SetBaseForTests (server.base());
            return Tamber::DataFileAddress::Get();
        }

        juce::File folder, target;
        const juce::MemoryBlock body = makeBody ((size_t) expectedSize);
    };
}

TEST_F (DownloadTransferTest, AWholeFileIsPutInPlaceOverAStaleOneAndTheFolderIsMadeFirst)
{
    LoopbackHttpServer server ([this] (const juce::String&) { Response r; r.body = body; return r; });

    ASSERT_FALSE (folder.exists()); // the data folder does not exist yet
    DownloadRun run (addressOn (server), target, expectedSize);
    EXPECT_EQ (run.startAndWait(), "OK");

    EXPECT_TRUE (fileHolds (target, body));
    EXPECT_EQ (filesIn (folder), juce::StringArray ("Cymbals.bin"));
    EXPECT_EQ (server.requestedPaths(), juce::StringArray ("/products/Tamber/files/Cymbals.bin"));
    ASSERT_TRUE (guitest::pumpUntil ([&] { return run.downloader.GetLabel().getText() == "File downloaded."; }));
    EXPECT_EQ (run.downloader.GetLabel().getProgress(), 1.0);

    // A second download replaces a wrong-size file and a stale temporary one.
    ASSERT_TRUE (target.replaceWithText ("cut off"));
    ASSERT_TRUE (DataFileTransfer::TemporaryFileFor (target).replaceWithText ("stale"));
    DownloadRun again (addressOn (server), target, expectedSize);
    EXPECT_EQ (again.startAndWait(), "OK");
    EXPECT_TRUE (fileHolds (target, body));
    EXPECT_EQ (filesIn (folder), juce::StringArray ("Cymbals.bin"));
}

// Every answer that must not produce a data file: the result reported, and nothing on disk.
TEST_F (DownloadTransferTest, RefusedAndMalformedAnswersLeaveNoFile)
{
    const auto tooMany = makeBody ((size_t) expectedSize + 100000);
    const auto oneMore = makeBody ((size_t) expectedSize + 1);

    struct Case { const char* name; std::function<Response()> answer; juce::String expected; };
    const std::vector<Case> cases {
        { "404", [] { Response r; r.statusLine = "HTTP/1.1 404 Not Found"; r.body.append ("gone", 4); return r; },
          "ERROR: Server returned Status 404" },
        { "500", [] { Response r; r.statusLine = "HTTP/1.1 500 Internal Server Error"; return r; },
          "ERROR: Server returned Status 500" },
        { "302 is not followed", [] { Response r; r.statusLine = "HTTP/1.1 302 Found";
                                      r.extraHeaders.add ("Location: /elsewhere/Cymbals.bin"); return r; },
          "ERROR: Server returned Status 302" },
        { "body shorter than its length", [this] { Response r; r.body = body; r.body.setSize (100000);
                                                    r.announcedLength = expectedSize; return r; },
          DataFileTransfer::resultFailed },
        { "no length, too many bytes", [&] { Response r; r.body = tooMany; r.announcedLength = Response::noLength; return r; },
          DataFileTransfer::errorWrongSize },
        { "announced length differs", [&] { Response r; r.body = oneMore; return r; },
          DataFileTransfer::errorWrongSize },
        { "no length, too few bytes", [this] { Response r; r.body = body; r.body.setSize (body.getSize() - 1);
                                               r.announcedLength = Response::noLength; return r; },
          DataFileTransfer::errorWrongSize },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        LoopbackHttpServer server ([&] (const juce::String&) { return c.answer(); });
        DownloadRun run (addressOn (server), target, expectedSize);

        EXPECT_EQ (run.startAndWait(), c.expected);
        EXPECT_FALSE (target.exists());
        EXPECT_EQ (filesIn (folder), juce::StringArray());
        EXPECT_EQ (server.requestedPaths().size(), 1); // the redirect was not followed
        ASSERT_TRUE (guitest::pumpUntil ([&] { return run.downloader.GetLabel().getText() == "Aborted."; }));
    }
}

TEST_F (DownloadTransferTest, ABodyWithoutLengthOfExactlyTheExpectedSizeIsAccepted)
{
    LoopbackHttpServer server ([this] (const juce::String&) {
        Response r; r.body = body; r.announcedLength = Response::noLength; return r; });
    DownloadRun run (addressOn (server), target, expectedSize);
    EXPECT_EQ (run.startAndWait(), "OK");
    EXPECT_TRUE (fileHolds (target, body));
}

TEST_F (DownloadTransferTest, NobodyListeningIsUnreachable)
{
    DownloadRun run (juce::URL ("http://127.0.0.1:" + juce::String (unusedLoopbackPort()) + Tamber::DataFileAddress::path),
             target, expectedSize);
    EXPECT_EQ (run.startAndWait(), DataFileTransfer::errorUnreachable);
    EXPECT_FALSE (target.exists());
}

TEST_F (DownloadTransferTest, ADataFolderThatCannotBeMadeIsReportedAtOnce)
{
    // A file where the data folder should be.
    ASSERT_TRUE (folder.getParentDirectory().createDirectory());
    ASSERT_TRUE (folder.replaceWithText ("not a folder"));
    ZelFileDownloader downloader (juce::URL ("http://127.0.0.1:1/"), target, expectedSize);
    EXPECT_EQ (downloader.StartDownload(), DataFileTransfer::errorUnreachable);
    EXPECT_FALSE (downloader.IsRunning());
    EXPECT_EQ (folder.loadFileAsString(), "not a folder");
}

TEST_F (DownloadTransferTest, TheBuiltInAddressIsHttpsOnTheFixedPath)
{
    const auto address = Tamber::DataFileAddress::Get().toString (false);
    EXPECT_TRUE (address.startsWith ("https://")) << address;
    EXPECT_TRUE (address.endsWith ("/products/Tamber/files/Cymbals.bin")) << address;
}

// The label changes at whole mebibytes only (and at 0).
TEST_F (DownloadTransferTest, ProgressReportsShowWholeMebibytesInKilobytes)
{
    ZelFileDownloader downloader (juce::URL ("http://127.0.0.1:1/"), target, expectedSize);
    const auto& label = downloader.GetLabel();

    struct Case { juce::int64 bytes, total; const char* text; double bar; };
    const Case cases[] {
        { 0,       3158073, "Downloading... 0 / 3084 KB",    0.0 },
        { 1048576, 3158073, "Downloading... 1024 / 3084 KB", 1048576.0 / 3158073.0 },
        { 1081344, 3158073, "Downloading... 1024 / 3084 KB", 1048576.0 / 3158073.0 }, // no change
        { 2097152, -1,      "Downloading... 2048 / 0 KB",    0.0 },                   // length unknown
        { 4194304, 3158073, "Downloading... 4096 / 3084 KB", 1.0 },                   // bar limited
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.bytes);
        ZelFileDownloaderTestAccess::progress (downloader, c.bytes, c.total);
        guitest::pumpMessages (20);
        EXPECT_EQ (label.getText(), c.text);
        EXPECT_DOUBLE_EQ (label.getProgress(), c.bar);
    }
}

// Progress moves the text once per mebibyte; the watchdog counts ticks without progress and
// aborts on the 16th; the abort removes what was written.
TEST_F (DownloadTransferTest, AStalledTransferIsAbortedOnTheSixteenthSilentTick)
{
    constexpr juce::int64 stallAt = 2 * 1048576;
    LoopbackHttpServer server ([this] (const juce::String&) { Response r; r.body = body; r.stallAfter = stallAt; return r; });
    DownloadRun run (addressOn (server), target, expectedSize, 60000);

    ASSERT_EQ (run.downloader.StartDownload(), "OK");
    ZelFileDownloaderTestAccess::stopRealTicks (run.downloader);
    const auto totalKB = juce::String (expectedSize / 1024);
    ASSERT_TRUE (guitest::pumpUntil ([&] { return run.downloader.GetLabel().getText() == "Downloading... 2048 / " + totalKB + " KB"; }, 10000))
        << run.downloader.GetLabel().getText();
    EXPECT_NEAR (run.downloader.GetLabel().getProgress(), (double) stallAt / (double) expectedSize, 1e-9);
    ASSERT_TRUE (server.isHolding());
    guitest::pumpMessages (300); // the reader is now blocked waiting for the next block
    ASSERT_TRUE (DataFileTransfer::TemporaryFileFor (target).exists());

    for (int tick = 1; tick <= 15; ++tick)
        ZelFileDownloaderTestAccess::tick (run.downloader);
    EXPECT_TRUE (run.downloader.IsRunning());
    EXPECT_TRUE (run.reports.isEmpty());

    ZelFileDownloaderTestAccess::tick (run.downloader);
    EXPECT_FALSE (run.downloader.IsRunning());
    EXPECT_EQ (run.reports, juce::StringArray ("KO", "KO")); // the abort, then the watchdog's end
    EXPECT_FALSE (target.exists());
    EXPECT_EQ (filesIn (folder), juce::StringArray());
    guitest::pumpMessages (100);
    EXPECT_EQ (run.downloader.GetLabel().getText(), "Aborted.");
    EXPECT_EQ (run.downloader.GetLabel().getProgress(), 1.0);
}

TEST_F (DownloadTransferTest, ProgressResetsTheWatchdog)
{
    LoopbackHttpServer server ([this] (const juce::String&) { Response r; r.body = body; r.stallAfter = 65536; return r; });
    DownloadRun run (addressOn (server), target, expectedSize, 60000);
    ASSERT_EQ (run.downloader.StartDownload(), "OK");
    ZelFileDownloaderTestAccess::stopRealTicks (run.downloader);
    ASSERT_TRUE (guitest::pumpUntil ([&] { return server.isHolding(); }, 10000));
    guitest::pumpMessages (300);
    for (int tick = 1; tick <= 15; ++tick)
        ZelFileDownloaderTestAccess::tick (run.downloader);
    EXPECT_EQ (ZelFileDownloaderTestAccess::stallTicks (run.downloader), 15);

    server.release(); // the rest of the body arrives: 15 silent ticks were forgiven
    ASSERT_TRUE (guitest::pumpUntil ([&] { return ! run.reports.isEmpty(); }, 10000));
    EXPECT_EQ (run.reports, juce::StringArray ("OK"));
    EXPECT_EQ (ZelFileDownloaderTestAccess::stallTicks (run.downloader), 0);
    EXPECT_TRUE (fileHolds (target, body));
}

// A server that accepts and never answers: the start returns at once, the message thread keeps
// running its timers, and the connection timeout ends the attempt as unreachable.
TEST_F (DownloadTransferTest, ASilentServerNeverBlocksTheMessageThread)
{
    LoopbackHttpServer server ([] (const juce::String&) { Response r; r.neverAnswer = true; return r; });
    DownloadRun run (addressOn (server), target, expectedSize, 2000);

    struct Ticker : juce::Timer { int count = 0; void timerCallback() override { ++count; } } ticker;
    ticker.startTimer (20);

    const auto before = juce::Time::getMillisecondCounter();
    ASSERT_EQ (run.downloader.StartDownload(), "OK");
    EXPECT_LT (juce::Time::getMillisecondCounter() - before, 500u);

    guitest::pumpMessages (1000);
    EXPECT_TRUE (server.isHolding());
    EXPECT_GE (ticker.count, 20);
    EXPECT_TRUE (run.reports.isEmpty());

    ASSERT_TRUE (guitest::pumpUntil ([&] { return ! run.reports.isEmpty(); }, 10000));
    EXPECT_EQ (run.reports[0], DataFileTransfer::errorUnreachable);
    EXPECT_EQ (filesIn (folder), juce::StringArray());
}

// Destroying the overlay (the editor closing) in the middle of a body or while waiting for an
// answer cancels promptly, reports nothing and leaves no file.
TEST_F (DownloadTransferTest, DestroyingTheOverlayMidTransferLeavesNoFileAndReportsNothing)
{
    for (const bool midBody : { true, false })
    {
        SCOPED_TRACE (midBody ? "mid body" : "before the answer");
        LoopbackHttpServer server ([&] (const juce::String&) {
            Response r; r.body = body;
            if (midBody) r.stallAfter = 100000; else r.neverAnswer = true;
            return r; });

        juce::StringArray reports;
        auto downloader = std::make_unique<ZelFileDownloader> (addressOn (server), target, expectedSize);
        downloader->connectionTimeoutMs = 60000;
        downloader->onFinished = [&] (const juce::String& r) { reports.add (r); };
        ASSERT_EQ (downloader->StartDownload(), "OK");
        ASSERT_TRUE (guitest::pumpUntil ([&] { return server.isHolding(); }, 10000));
        guitest::pumpMessages (200);
        if (midBody)
            EXPECT_TRUE (DataFileTransfer::TemporaryFileFor (target).exists());

        const auto before = juce::Time::getMillisecondCounter();
        downloader.reset();
        EXPECT_LT (juce::Time::getMillisecondCounter() - before, 3000u);
        guitest::pumpMessages (200);
        EXPECT_TRUE (reports.isEmpty());
        EXPECT_FALSE (target.exists());
        EXPECT_EQ (filesIn (folder), juce::StringArray());
    }
}
