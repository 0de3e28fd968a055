// The download overlay against a loopback HTTP server: what each kind of answer leaves on disk
// and shows on the label.
#include "DownloadTemporaryFile.h"
#include "DownloadTestSupport.h"
#include "TempHome.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using namespace downloadtest;
using Response = LoopbackHttpServer::Response;

namespace
{
    // Three whole mebibytes and a bit: the label moves at each mebibyte.
    constexpr juce::int64 expectedSize = 3 * 1048576 + 12345;

    // Bounds the waits for bodies to move, only to end a hung transfer. A few mebibytes take a
    // fraction of a second in a plain build, but under AddressSanitizer the framework's stream
    // copies its buffer at every step, and a crowded machine stretches that to tens of seconds.
    constexpr int transferBoundMs = 60000;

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
    // The content check sees the whole body, under a name of the transfer's own.
    juce::StringArray checked;
    run.downloader.contentCheck = [&] (const juce::File& f) { checked.add (f.getFileName()); return fileHolds (f, body); };
    EXPECT_EQ (run.startAndWait (transferBoundMs), "OK");

    EXPECT_TRUE (fileHolds (target, body));
    EXPECT_EQ (filesIn (folder), juce::StringArray ("Cymbals.bin"));
    ASSERT_EQ (checked.size(), 1);
    EXPECT_TRUE (checked[0].startsWith ("Cymbals.bin.download-")) << checked[0];
    EXPECT_EQ (server.requestedPaths(), juce::StringArray ("/products/Tamber/files/Cymbals.bin"));
    ASSERT_TRUE (guitest::pumpUntil ([&] { return run.downloader.GetLabel().getText() == "File downloaded."; }, 10000));
    EXPECT_EQ (run.downloader.GetLabel().getProgress(), 1.0);

    // A second download replaces a wrong-size file.
    ASSERT_TRUE (target.replaceWithText ("cut off"));
    DownloadRun again (addressOn (server), target, expectedSize);
    EXPECT_EQ (again.startAndWait (transferBoundMs), "OK");
    EXPECT_TRUE (fileHolds (target, body));
    EXPECT_EQ (filesIn (folder), juce::StringArray ("Cymbals.bin"));
}

// A whole body the content check refuses is not put in place: a damaged file never takes the
// data file's place, and what was there stays.
TEST_F (DownloadTransferTest, ABodyTheContentCheckRefusesIsReportedDamagedAndNotKept)
{
    LoopbackHttpServer server ([this] (const juce::String&) { Response r; r.body = body; return r; });
    for (const bool withOldFile : { false, true })
    {
        SCOPED_TRACE (withOldFile ? "over an old file" : "no file before");
        if (withOldFile)
            ASSERT_TRUE (target.replaceWithText ("old"));
        DownloadRun run (addressOn (server), target, expectedSize);
        run.downloader.contentCheck = [] (const juce::File&) { return false; };
        EXPECT_EQ (run.startAndWait (transferBoundMs), DataFileTransfer::errorDamaged);
        EXPECT_EQ (filesIn (folder), withOldFile ? juce::StringArray ("Cymbals.bin") : juce::StringArray());
        if (withOldFile)
            EXPECT_EQ (target.loadFileAsString(), "old");
    }
}

// Transfers of the same file side by side (two instances of the instrument) each write a file
// of their own: both succeed and leave one whole data file. One of them ending mid-body (its
// instance closing) removes only its own partial file.
TEST_F (DownloadTransferTest, TransfersSideBySideLeaveOneWholeFile)
{
    constexpr juce::int64 stallAt = 1048576;
    LoopbackHttpServer server ([this] (const juce::String&) { Response r; r.body = body; r.stallAfter = stallAt; return r; });
    const auto address = addressOn (server);

    // The first body stays silent while the others catch up and one of them is closed, which on
    // a crowded machine can outlast both a short connection timeout (the network library also
    // applies it to a body that goes silent) and the watchdog's sixteen seconds. Neither is what
    // this test is about: the timeout is long and the watchdogs do not tick.
    std::vector<std::unique_ptr<DownloadRun>> runs;
    for (int i = 0; i < 3; ++i)
    {
        runs.push_back (std::make_unique<DownloadRun> (address, target, expectedSize, 60000));
        ASSERT_EQ (runs.back()->downloader.StartDownload(), "OK");
        ZelFileDownloaderTestAccess::stopRealTicks (runs.back()->downloader);
    }
    ASSERT_TRUE (guitest::pumpUntil ([&] { return server.connectionsHeld() == 3; }, transferBoundMs));
    ASSERT_TRUE (guitest::pumpUntil ([&] {
        const auto partial = DownloadTemporaryFile::FindAllFor (target);
        return partial.size() == 3 && std::all_of (partial.begin(), partial.end(), [] (auto& f) { return f.getSize() == stallAt; });
    }, transferBoundMs));

    runs.pop_back(); // the third instance closes mid-body
    EXPECT_EQ (DownloadTemporaryFile::FindAllFor (target).size(), 2);

    server.release();
    for (auto& run : runs)
    {
        ASSERT_TRUE (guitest::pumpUntil ([&] { return ! run->reports.isEmpty(); }, transferBoundMs));
        EXPECT_EQ (run->reports, juce::StringArray ("OK"));
    }
    EXPECT_TRUE (fileHolds (target, body));
    EXPECT_EQ (filesIn (folder), juce::StringArray ("Cymbals.bin"));
}

// A temporary file of the data file that nobody holds and that has not been written for a
// minute was left by a process killed mid-transfer: the next transfer clears it. A newer one, or
// one a running transfer holds locked, is left alone.
TEST_F (DownloadTransferTest, StaleTemporaryFilesAreClearedAndLiveOnesKept)
{
    ASSERT_TRUE (folder.createDirectory());
    const auto old = juce::Time::getCurrentTime() - juce::RelativeTime::seconds (DownloadTemporaryFile::staleAfterSeconds + 60);
    auto plant = [&] (const juce::String& name, bool aged) {
        const auto f = folder.getChildFile (name);
        EXPECT_TRUE (f.replaceWithText ("partial"));
        if (aged)
            EXPECT_TRUE (f.setLastModificationTime (old));
        return f;
    };
    plant ("Cymbals.bin.download", true);              // the name older versions used
    plant ("Cymbals.bin.download-1-dead", true);       // a killed process's
    plant ("Cymbals.bin.download-2-recent", false);    // written a moment ago
    const auto held = plant ("Cymbals.bin.download-3-held", true);
    plant ("Cymbals.bin.other", true);                 // not a temporary file

    const int holder = ::open (held.getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE (holder, 0);
    ASSERT_EQ (::flock (holder, LOCK_EX | LOCK_NB), 0);

    LoopbackHttpServer server ([this] (const juce::String&) { Response r; r.body = body; return r; });
    DownloadRun run (addressOn (server), target, expectedSize);
    EXPECT_EQ (run.startAndWait (transferBoundMs), "OK");
    ::close (holder);

    EXPECT_EQ (filesIn (folder), juce::StringArray ({ "Cymbals.bin", "Cymbals.bin.download-2-recent",
                                                      "Cymbals.bin.download-3-held", "Cymbals.bin.other" }));
}

// Every answer that must not produce a data file: the result reported, nothing on disk, and the
// label at "Aborted." with a full bar. A body that breaks off is no message for the user ("KO").
TEST_F (DownloadTransferTest, RefusedBrokenAndMalformedAnswersLeaveNoFile)
{
    const auto tooMany = makeBody ((size_t) expectedSize + 100000);
    const auto oneMore = makeBody ((size_t) expectedSize + 1);

    struct Case { const char* name; std::function<Response()> answer; juce::String expected; };
    const std::vector<Case> cases {
        { "404", [] { Response r; r.statusLine = "HTTP/1.1 404 Not Found"; r.body.append ("gone", 4); return r; },
          "ERROR: Server returned Status 404" },
        { "500", [] { Response r; r.statusLine = "HTTP/1.1 500 Internal Server Error"; return r; },
          "ERROR: Server returned Status 500" },
        { "body shorter than its length", [this] { Response r; r.body = body; r.body.setSize (100000);
                                                    r.announcedLength = expectedSize; return r; },
          DataFileTransfer::resultAborted },
        { "negative length", [this] { Response r; r.body = body; r.announcedLength = Response::noLength;
                                      r.extraHeaders.add ("Content-Length: -5"); return r; },
          DataFileTransfer::resultAborted },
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

        EXPECT_EQ (run.startAndWait (transferBoundMs), c.expected);
        EXPECT_FALSE (target.exists());
        EXPECT_EQ (filesIn (folder), juce::StringArray());
        EXPECT_EQ (server.requestedPaths().size(), 1);
        ASSERT_TRUE (guitest::pumpUntil ([&] { return run.downloader.GetLabel().getText() == "Aborted."; }, 10000));
        EXPECT_EQ (run.downloader.GetLabel().getProgress(), 1.0);
    }
}

// Redirects are followed as the framework's download follows them: up to five, wherever they
// lead (a path relative to the current one, another server), the last answer's status deciding.
// Two servers take the requests; each case says what they answer per path.
TEST_F (DownloadTransferTest, RedirectsAreFollowedUpToFiveAndTheLastAnswerCounts)
{
    using Routes = std::vector<std::pair<juce::String, Response>>;
    struct Case { const char* name; Routes first, other; juce::String expected; juce::StringArray firstPaths, otherPaths; };

    const juce::CriticalSection lock;
    const Case* current = nullptr;
    auto serve = [&] (const Routes Case::* routes, const juce::String& path) {
        const juce::ScopedLock sl (lock);
        for (const auto& [p, r] : current->*routes)
            if (p == path)
                return r;
        Response missing; missing.statusLine = "HTTP/1.1 404 Not Found"; return missing;
    };
    LoopbackHttpServer first ([&] (const juce::String& path) { return serve (&Case::first, path); });
    LoopbackHttpServer other ([&] (const juce::String& path) { return serve (&Case::other, path); });

    const juce::String file (Tamber::DataFileAddress::path);
    const auto moved = [] (int status, const juce::String& location) {
        Response r; r.statusLine = "HTTP/1.1 " + juce::String (status) + " Moved"; r.extraHeaders.add ("Location: " + location); return r; };
    Response whole; whole.body = body;
    // The file behind `hops` redirects /hop1 ... /hopN; the paths asked for until one too many.
    const auto chain = [&] (int hops) {
        Routes routes { { file, moved (302, "/hop1") } };
        juce::StringArray asked { file };
        for (int i = 1; i <= hops; ++i)
        {
            const auto here = "/hop" + juce::String (i);
            routes.push_back ({ here, i == hops ? whole : moved (302, "/hop" + juce::String (i + 1)) });
            if (asked.size() <= DataFileTransfer::maxRedirects)
                asked.add (here);
        }
        return std::make_pair (routes, asked);
    };
    // The framework's stream drops the first header of every answer (it takes that line for the
    // status line), so a Location sent before any other header goes unseen and the redirect is
    // the answer. Held here so that a framework that mends this shows up.
    auto locationFirst = moved (303, "/first/Cymbals.bin");
    locationFirst.announcedLength = Response::noLength;
    const auto [fiveHops, fiveAsked] = chain (5);
    const auto [sixHops, sixAsked] = chain (6);

    const std::vector<Case> cases {
        { "relative path, with a query and a fragment",
          { { file, moved (302, "../mirror/./Cymbals.bin?v=2#part") }, { "/products/Tamber/mirror/Cymbals.bin?v=2", whole } }, {},
          "OK", { file, "/products/Tamber/mirror/Cymbals.bin?v=2" }, {} },
        { "absolute path", { { file, moved (301, "/a/b/../Cymbals.bin") }, { "/a/Cymbals.bin", whole } }, {},
          "OK", { file, "/a/Cymbals.bin" }, {} },
        { "another server", { { file, moved (307, other.base() + "/x/Cymbals.bin") } }, { { "/x/Cymbals.bin", whole } },
          "OK", { file }, { "/x/Cymbals.bin" } },
        { "another server without the scheme", { { file, moved (308, "//127.0.0.1:" + juce::String (other.port()) + "/y") } },
          { { "/y", whole } }, "OK", { file }, { "/y" } },
        { "Location as the first header", { { file, locationFirst }, { "/first/Cymbals.bin", whole } }, {},
          "ERROR: Server returned Status 303", { file }, {} },
        { "five redirects", fiveHops, {}, "OK", fiveAsked, {} },
        { "six redirects", sixHops, {}, "ERROR: Server returned Status 302", sixAsked, {} },
        { "a redirect without Location", { { file, [] { Response r; r.statusLine = "HTTP/1.1 302 Found"; return r; }() } }, {},
          "ERROR: Server returned Status 302", { file }, {} },
        { "a redirect to a missing file", { { file, moved (302, other.base() + "/gone") } }, {},
          "ERROR: Server returned Status 404", { file }, { "/gone" } },
        { "a redirect to another protocol", { { file, moved (301, "ftp://127.0.0.1:" + juce::String (other.port()) + "/Cymbals.bin") } }, {},
          "ERROR: Server returned Status 301", { file }, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        {
            const juce::ScopedLock sl (lock);
            current = &c;
        }
        const auto firstBefore = first.requestedPaths().size();
        const auto otherBefore = other.requestedPaths().size();
        DownloadRun run (addressOn (first), target, expectedSize);

        EXPECT_EQ (run.startAndWait (transferBoundMs), c.expected);
        const auto asked = [] (const LoopbackHttpServer& s, int before) {
            auto paths = s.requestedPaths(); paths.removeRange (0, before); return paths; };
        EXPECT_EQ (asked (first, firstBefore), c.firstPaths);
        EXPECT_EQ (asked (other, otherBefore), c.otherPaths);
        const bool ok = c.expected == DataFileTransfer::resultOk;
        EXPECT_EQ (filesIn (folder), ok ? juce::StringArray ("Cymbals.bin") : juce::StringArray());
        if (ok)
            EXPECT_TRUE (fileHolds (target, body));
        ASSERT_TRUE (guitest::pumpUntil ([&] { return run.downloader.GetLabel().getText() == (ok ? "File downloaded." : "Aborted."); }, 10000));
        EXPECT_EQ (run.downloader.GetLabel().getProgress(), 1.0);
        target.deleteFile();
    }
}

TEST_F (DownloadTransferTest, ABodyWithoutLengthOfExactlyTheExpectedSizeIsAccepted)
{
    LoopbackHttpServer server ([this] (const juce::String&) {
        Response r; r.body = body; r.announcedLength = Response::noLength; return r; });
    DownloadRun run (addressOn (server), target, expectedSize);
    EXPECT_EQ (run.startAndWait (transferBoundMs), "OK");
    EXPECT_TRUE (fileHolds (target, body));
}

TEST_F (DownloadTransferTest, NobodyListeningIsUnreachable)
{
    DownloadRun run (juce::URL ("http://127.0.0.1:" + juce::String (unusedLoopbackPort()) + Tamber::DataFileAddress::path),
             target, expectedSize);
    EXPECT_EQ (run.startAndWait (transferBoundMs), DataFileTransfer::errorUnreachable);
    EXPECT_FALSE (target.exists());
}

// A data folder that cannot be made is reported at once, named, and never as a network fault.
TEST_F (DownloadTransferTest, ADataFolderThatCannotBeMadeIsReportedAtOnce)
{
    struct Case { const char* name; juce::File blocker; };
    for (const auto& c : { Case { "a file where the data folder should be", folder },
                           Case { "a file where a folder above it should be", folder.getParentDirectory() } })
    {
        SCOPED_TRACE (c.name);
        ASSERT_TRUE (c.blocker.getParentDirectory().createDirectory());
        ASSERT_TRUE (c.blocker.deleteRecursively());
        ASSERT_TRUE (c.blocker.replaceWithText ("not a folder"));
        ZelFileDownloader downloader (juce::URL ("http://127.0.0.1:1/"), target, expectedSize);
        const auto result = downloader.StartDownload();
        EXPECT_EQ (result, DataFileTransfer::ErrorForFolder (folder));
        EXPECT_TRUE (result.contains (folder.getFullPathName())) << result;
        EXPECT_FALSE (downloader.IsRunning());
        EXPECT_EQ (c.blocker.loadFileAsString(), "not a folder");
        ASSERT_TRUE (c.blocker.deleteFile());
    }

    // Without a usable HOME the instrument has no data file path: that is said, not an empty name.
    ZelFileDownloader downloader (juce::URL ("http://127.0.0.1:1/"), juce::File(), expectedSize);
    const auto result = downloader.StartDownload();
    EXPECT_TRUE (result.startsWith ("ERROR: There is no data folder")) << result;
    EXPECT_FALSE (downloader.IsRunning());
}

// A folder that exists but takes no new file is found by the transfer, before it connects, and
// named. File permissions do not bind root, so root runs the transfer in a mount namespace of its
// own with a read-only file system over the folder.
TEST_F (DownloadTransferTest, AFolderThatTakesNoFileIsReportedByName)
{
    ASSERT_TRUE (folder.createDirectory());
    LoopbackHttpServer server ([this] (const juce::String&) { Response r; r.body = body; return r; });
    const auto probe = probeCommand (addressOn (server).toString (false), target, expectedSize);

    juce::String output;
    if (geteuid() == 0)
    {
        juce::String refusal;
        if (! mountNamespaceAvailable (refusal))
            GTEST_SKIP() << "unshare -m refused: " << refusal;
        output = runCommand ({ "unshare", "-m", "sh", "-c",
                               "mount -t tmpfs -o ro tmpfs " + folder.getFullPathName().quoted ('\'') + " && exec " + probe });
    }
    else
    {
        ASSERT_TRUE (folder.setReadOnly (true));
        output = runCommand ({ "sh", "-c", "exec " + probe });
        EXPECT_TRUE (folder.setReadOnly (false));
    }

    EXPECT_EQ (output.trim(), DataFileTransfer::ErrorForFolder (folder));
    EXPECT_TRUE (server.requestedPaths().isEmpty());
}

// A write that fails mid-body (the disk full) ends the transfer like a body that breaks off: no
// message, and nothing left behind. The transfer runs in a mount namespace of its own, over a
// file system with room for a third of the body, and lists the folder before the namespace goes.
TEST_F (DownloadTransferTest, AWriteThatFailsMidBodyAbortsAndLeavesNothing)
{
    juce::String refusal;
    if (! mountNamespaceAvailable (refusal))
        GTEST_SKIP() << "unshare -m refused: " << refusal;
    ASSERT_TRUE (folder.createDirectory());
    LoopbackHttpServer server ([this] (const juce::String&) { Response r; r.body = body; return r; });
    const auto probe = probeCommand (addressOn (server).toString (false), target, expectedSize);
    const auto quotedFolder = folder.getFullPathName().quoted ('\'');

    const auto output = runCommand ({ "unshare", "-m", "sh", "-c",
                                      "mount -t tmpfs -o size=1m tmpfs " + quotedFolder
                                      + " && { " + probe + "; echo \"left: [$(ls -A " + quotedFolder + ")]\"; }" });

    const juce::StringArray expected { DataFileTransfer::resultAborted, "left: []" };
    EXPECT_EQ (juce::StringArray::fromLines (output.trim()), expected);
    EXPECT_EQ (server.requestedPaths().size(), 1);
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
    ASSERT_TRUE (guitest::pumpUntil ([&] { return run.downloader.GetLabel().getText() == "Downloading... 2048 / " + totalKB + " KB"; }, transferBoundMs))
        << run.downloader.GetLabel().getText();
    EXPECT_NEAR (run.downloader.GetLabel().getProgress(), (double) stallAt / (double) expectedSize, 1e-9);
    // The server counts itself holding a moment after its last bytes went out.
    ASSERT_TRUE (guitest::pumpUntil ([&] { return server.isHolding(); }, 10000));
    guitest::pumpMessages (300); // the reader is now blocked waiting for the next block
    ASSERT_EQ (DownloadTemporaryFile::FindAllFor (target).size(), 1);

    for (int tick = 1; tick <= 15; ++tick)
        ZelFileDownloaderTestAccess::tick (run.downloader);
    EXPECT_TRUE (run.downloader.IsRunning());
    EXPECT_TRUE (run.reports.isEmpty());

    // Cut off: reported once, with nothing to tell the user beyond the label.
    ZelFileDownloaderTestAccess::tick (run.downloader);
    EXPECT_FALSE (run.downloader.IsRunning());
    EXPECT_EQ (run.reports, juce::StringArray (DataFileTransfer::resultAborted));
    EXPECT_FALSE (target.exists());
    EXPECT_EQ (filesIn (folder), juce::StringArray());
    guitest::pumpMessages (100);
    EXPECT_EQ (run.downloader.GetLabel().getText(), "Aborted.");
    EXPECT_EQ (run.downloader.GetLabel().getProgress(), 1.0);
}

TEST_F (DownloadTransferTest, ProgressResetsTheWatchdog)
{
    constexpr juce::int64 stallAt = 1048576;
    LoopbackHttpServer server ([this] (const juce::String&) { Response r; r.body = body; r.stallAfter = stallAt; return r; });
    DownloadRun run (addressOn (server), target, expectedSize, 60000);
    ASSERT_EQ (run.downloader.StartDownload(), "OK");
    ZelFileDownloaderTestAccess::stopRealTicks (run.downloader);
    // The server holding only means the bytes are in the socket: the label at the stall point
    // means the reader has taken all of them, so no progress can land among the silent ticks.
    const auto totalKB = juce::String (expectedSize / 1024);
    ASSERT_TRUE (guitest::pumpUntil ([&] { return run.downloader.GetLabel().getText() == "Downloading... 1024 / " + totalKB + " KB"; }, transferBoundMs))
        << run.downloader.GetLabel().getText();
    ASSERT_TRUE (guitest::pumpUntil ([&] { return server.isHolding(); }, 10000));
    for (int tick = 1; tick <= 15; ++tick)
        ZelFileDownloaderTestAccess::tick (run.downloader);
    EXPECT_EQ (ZelFileDownloaderTestAccess::stallTicks (run.downloader), 15);

    server.release(); // the rest of the body arrives: 15 silent ticks were forgiven
    ASSERT_TRUE (guitest::pumpUntil ([&] { return ! run.reports.isEmpty(); }, transferBoundMs));
    EXPECT_EQ (run.reports, juce::StringArray ("OK"));
    EXPECT_EQ (ZelFileDownloaderTestAccess::stallTicks (run.downloader), 0);
    EXPECT_TRUE (fileHolds (target, body));
}

// A server that accepts and never answers: the start returns at once, the message thread keeps
// running its timers, and the connection timeout ends the attempt as unreachable.
TEST_F (DownloadTransferTest, ASilentServerNeverBlocksTheMessageThread)
{
    LoopbackHttpServer server ([] (const juce::String&) { Response r; r.neverAnswer = true; return r; });
    DownloadRun run (addressOn (server), target, expectedSize, 5000);

    struct Ticker : juce::Timer { int count = 0; void timerCallback() override { ++count; } } ticker;
    ticker.startTimer (20);

    // A start that waited for the answer would take the whole connection timeout.
    const auto before = juce::Time::getMillisecondCounter();
    ASSERT_EQ (run.downloader.StartDownload(), "OK");
    EXPECT_LT (juce::Time::getMillisecondCounter() - before, 1500u);

    // While the transfer waits for the answer, the timer ticks on. A busy machine may stretch
    // each tick to a few times its period; a thread blocked for the second gets one tick at most.
    ASSERT_TRUE (guitest::pumpUntil ([&] { return server.isHolding(); }, 10000));
    ticker.count = 0;
    guitest::pumpMessages (1000);
    EXPECT_GE (ticker.count, 5);
    EXPECT_TRUE (server.isHolding());
    EXPECT_TRUE (run.reports.isEmpty());

    ASSERT_TRUE (guitest::pumpUntil ([&] { return ! run.reports.isEmpty(); }, 20000));
    EXPECT_EQ (run.reports, juce::StringArray (DataFileTransfer::errorUnreachable));
    EXPECT_EQ (filesIn (folder), juce::StringArray());
}

// With the product's settings the network library gives up on a silent server (rounding its
// timeout up to whole seconds, then finding out within a further second) before the watchdog
// cuts the transfer off: a server that never answers is reported as unreachable, not stalled.
TEST_F (DownloadTransferTest, TheConnectionTimeoutEndsBeforeTheWatchdog)
{
    ZelFileDownloader downloader (juce::URL ("http://127.0.0.1:1/"), target, expectedSize);
    const int libraryGivesUpMs = (downloader.connectionTimeoutMs + 999) / 1000 * 1000 + 1000;
    const int watchdogCutsOffMs = downloader.maxStallTicks * ZelFileDownloader::watchdogPeriodMs;
    EXPECT_LT (libraryGivesUpMs, watchdogCutsOffMs);
}

// The user's own cancel is no fault to report.
TEST_F (DownloadTransferTest, ACancelIsReportedAsKO)
{
    LoopbackHttpServer server ([this] (const juce::String&) { Response r; r.body = body; r.stallAfter = 65536; return r; });
    DownloadRun run (addressOn (server), target, expectedSize);
    ASSERT_EQ (run.downloader.StartDownload(), "OK");
    ASSERT_TRUE (guitest::pumpUntil ([&] { return server.isHolding(); }, 10000));
    run.downloader.StopDownload();
    guitest::pumpMessages (300);
    EXPECT_EQ (run.reports, juce::StringArray (DataFileTransfer::resultAborted));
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
            EXPECT_EQ (DownloadTemporaryFile::FindAllFor (target).size(), 1);

        const auto before = juce::Time::getMillisecondCounter();
        downloader.reset();
        // Expected within about a second (the network library's wait); the bound tells a cancel
        // that is not heard, which would wait out the minute-long connection timeout.
        EXPECT_LT (juce::Time::getMillisecondCounter() - before, 10000u);
        guitest::pumpMessages (200);
        EXPECT_TRUE (reports.isEmpty());
        EXPECT_FALSE (target.exists());
        EXPECT_EQ (filesIn (folder), juce::StringArray());
    }
}
