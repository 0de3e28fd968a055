// The editor's side of the data file: the first-start question, the confirmation, the overlay,
// the end of a download (the processor prepared again, the cymbals then sounding) and the
// editor closing in the middle of a transfer. The server is a loopback one.
#include "DownloadTemporaryFile.h"
#include "DownloadTestSupport.h"
#include "EditorFixture.h"
#include "PublishedDataFile.h"

#include <unistd.h>

using namespace downloadtest;
using Response = LoopbackHttpServer::Response;

namespace
{
    const juce::File publishedFile (TAMBER_BINARY_DIR "/Cymbals.bin");

    // Built with AddressSanitizer or ThreadSanitizer, where moving the whole published size is slow.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    constexpr bool downloadFlowUnderSanitizer = true;
#elif defined(__has_feature)
 #if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
    constexpr bool downloadFlowUnderSanitizer = true;
 #else
    constexpr bool downloadFlowUnderSanitizer = false;
 #endif
#else
    constexpr bool downloadFlowUnderSanitizer = false;
#endif

    class DownloadFlowTest : public EditorTest
    {
    protected:
        DownloadFlowTest() { downloadQuestionAnswered = false; }

        void TearDown() override
        {
            EditorTest::TearDown();
            Tamber::DataFileAddress::SetBaseForTests ({});
        }

        bool dialogShows (const juce::String& title) const
        {
            return editor->dialog->isVisible() && editor->dialog->title == title;
        }

        // Return answers OK, Escape answers Cancel.
        void answer (bool ok)
        {
            editor->dialog->keyPressed (juce::KeyPress (ok ? juce::KeyPress::returnKey : juce::KeyPress::escapeKey),
                                        editor->dialog.get());
        }

        juce::File dataFile() const { return juce::File (processor->dataFilePath); }

        // The largest sample of a block in which a hi-hat note starts (no drum module plays 42).
        float hiHatPeak()
        {
            juce::AudioBuffer<float> buffer (processor->getTotalNumOutputChannels(), 512);
            juce::MidiBuffer midi;
            midi.addEvent (juce::MidiMessage::noteOn (1, 42, (juce::uint8) 120), 0);
            processor->processBlock (buffer, midi);
            float peak = 0.0f;
            for (int c = 0; c < buffer.getNumChannels(); ++c)
                peak = std::max (peak, buffer.getMagnitude (c, 0, buffer.getNumSamples()));
            return peak;
        }

        // Zeros of the published size: what a server sends that has lost the file's contents.
        juce::File zerosOfThePublishedSize (const juce::File& file) const
        {
            EXPECT_TRUE (file.getParentDirectory().createDirectory());
            EXPECT_TRUE (file.create());
            EXPECT_EQ (truncate (file.getFullPathName().toRawUTF8(), (off_t) Nyx::PublishedDataFile::byteSize), 0);
            return file;
        }

        void confirmDownload()
        {
            editor->DownloadDataFile();
            ASSERT_TRUE (guitest::pumpUntil ([&] { return dialogShows ("DOWNLOAD DATA FILE"); }));
            answer (true);
            ASSERT_NE (editor->downloader, nullptr);
        }
    };
}

TEST_F (DownloadFlowTest, TheFirstStartQuestionIsAskedOncePerDataFolder)
{
    openEditor();
    guitest::ScopedOnDesktop onDesktop (*editor);
    ASSERT_TRUE (guitest::pumpUntil ([&] { return dialogShows ("Download samples?"); }));

    answer (false);
    EXPECT_EQ (processor->GetGlobalOption ("DownloadAlert", "absent"), "1");
    guitest::pumpMessages (300);
    EXPECT_FALSE (editor->dialog->isVisible());
    EXPECT_EQ (editor->downloader, nullptr);
    ASSERT_NE (widget ("SETTINGS", "btn_DownloadCymbals"), nullptr);
    EXPECT_TRUE (widget ("SETTINGS", "btn_DownloadCymbals")->isVisible());

    // The next editor on the same data folder asks nothing; the button still offers the download.
    editor.reset();
    openEditor();
    guitest::ScopedOnDesktop again (*editor);
    guitest::pumpMessages (300);
    EXPECT_FALSE (editor->dialog->isVisible());
    EXPECT_TRUE (widget ("SETTINGS", "btn_DownloadCymbals")->isVisible());
}

TEST_F (DownloadFlowTest, OkAsksToConfirmWithTheFileSizeAndARefusalIsReported)
{
    LoopbackHttpServer server ([] (const juce::String&) { Response r; r.statusLine = "HTTP/1.1 404 Not Found"; return r; });
    Tamber::DataFileAddress::SetBaseForTests (server.base());

    openEditor();
    guitest::ScopedOnDesktop onDesktop (*editor);
    ASSERT_TRUE (guitest::pumpUntil ([&] { return dialogShows ("Download samples?"); }));
    answer (true);
    EXPECT_EQ (processor->GetGlobalOption ("DownloadAlert", "absent"), "1");
    ASSERT_TRUE (guitest::pumpUntil ([&] { return dialogShows ("DOWNLOAD DATA FILE"); }));
    EXPECT_EQ (editor->dialog->text, "A 180 MB data file will be downloaded from the Internet, make sure you have a fast "
                                     "connection. Click OK to start downloading.");

    answer (true);
    ASSERT_NE (editor->downloader, nullptr);
    EXPECT_EQ (editor->downloader->getParentComponent(), editor->pluginUI.get());
    EXPECT_EQ (editor->downloader->getBounds(), editor->pluginUI->getBounds());
    EXPECT_EQ (editor->pluginUI->getIndexOfChildComponent (editor->downloader.get()),
               editor->pluginUI->getNumChildComponents() - 1); // above everything the skin holds

    ASSERT_TRUE (guitest::pumpUntil ([&] { return dialogShows ("DOWNLOAD ERROR"); }, 10000));
    EXPECT_EQ (editor->dialog->text, "ERROR: Server returned Status 404");
    EXPECT_TRUE (guitest::pumpUntil ([&] { return ! editor->downloader->isVisible(); }));
    EXPECT_TRUE (widget ("SETTINGS", "btn_DownloadCymbals")->isVisible());
    EXPECT_FALSE (dataFile().exists());
}

// The whole road: the published data file served over loopback from a mirror the address
// redirects to, put in place, the processor prepared again (no audio device has ever prepared it
// here), the cymbals then sounding.
TEST_F (DownloadFlowTest, ACompletedDownloadLoadsTheCymbals)
{
    if (publishedFile.getSize() != (juce::int64) Nyx::PublishedDataFile::byteSize)
        GTEST_SKIP() << "the build has not made Cymbals.bin";

    LoopbackHttpServer server ([] (const juce::String& path) {
        Response r;
        if (path == "/mirror/Cymbals.bin")
            r.bodyFile = publishedFile;
        else
        {
            r.statusLine = "HTTP/1.1 302 Found";
            r.extraHeaders.add ("Location: /mirror/Cymbals.bin");
        }
        return r; });
    Tamber::DataFileAddress::SetBaseForTests (server.base());

    openEditor ({ { "DownloadAlert", "1" } });
    guitest::ScopedOnDesktop onDesktop (*editor);
    EXPECT_EQ (hiHatPeak(), 0.0f); // no data file: the hi-hat is silent

    confirmDownload();
    // The deadline only stops a hung transfer: the whole file under AddressSanitizer takes over a
    // minute on a quiet machine, and a crowded one may need several times that.
    ASSERT_TRUE (guitest::pumpUntil ([&] { return editor->downloader->GetLabel().getText() == "File downloaded."; }, 1200000))
        << editor->downloader->GetLabel().getText();
    ASSERT_TRUE (guitest::pumpUntil ([&] { return ! editor->downloader->isVisible(); }));

    EXPECT_EQ (server.requestedPaths(), juce::StringArray ({ Tamber::DataFileAddress::path, "/mirror/Cymbals.bin" }));
    EXPECT_TRUE (processor->CheckDataFile());
    EXPECT_TRUE (processor->sampler->loaded);
    EXPECT_FALSE (widget ("SETTINGS", "btn_DownloadCymbals")->isVisible());
    EXPECT_EQ (filesIn (dataFile().getParentDirectory()).contains ("Cymbals.bin.download"), false);
    EXPECT_GT (hiHatPeak(), 0.01f);

    // With the file in place the button's download does nothing.
    editor->dialog->Close();
    guitest::pumpMessages (300);
    editor->DownloadDataFile();
    guitest::pumpMessages (300);
    EXPECT_FALSE (editor->dialog->isVisible());
}

TEST_F (DownloadFlowTest, AValidDataFileHidesTheButtonAndAsksNothing)
{
    if (! publishedFile.existsAsFile())
        GTEST_SKIP() << "the build has not made Cymbals.bin";
    ASSERT_EQ (symlink (publishedFile.getFullPathName().toRawUTF8(), processor->dataFilePath.toRawUTF8()), 0);

    openEditor ({ { "DownloadAlert", "0" } });
    guitest::ScopedOnDesktop onDesktop (*editor);
    guitest::pumpMessages (300);
    EXPECT_FALSE (editor->dialog->isVisible());
    EXPECT_FALSE (widget ("SETTINGS", "btn_DownloadCymbals")->isVisible());
}

TEST_F (DownloadFlowTest, ClosingTheEditorMidTransferLeavesNoFile)
{
    const auto body = makeBody (2 * 1048576);
    LoopbackHttpServer server ([&] (const juce::String&) {
        Response r; r.body = body; r.announcedLength = (juce::int64) Nyx::PublishedDataFile::byteSize;
        r.stallAfter = 1048576; return r; });
    Tamber::DataFileAddress::SetBaseForTests (server.base());

    openEditor ({ { "DownloadAlert", "1" } });
    {
        guitest::ScopedOnDesktop onDesktop (*editor);
        confirmDownload();
        ASSERT_TRUE (guitest::pumpUntil ([&] { return server.isHolding(); }, 10000));
        ASSERT_TRUE (guitest::pumpUntil ([&] { return DownloadTemporaryFile::FindAllFor (dataFile()).size() == 1; }));
        // The overlay covers the skin and shows the mebibytes so far against the whole file.
        EXPECT_TRUE (guitest::pumpUntil ([&] { return editor->downloader->GetLabel().getText() == "Downloading... 1024 / 175849 KB"; }, 10000))
            << editor->downloader->GetLabel().getText();
        EXPECT_TRUE (editor->downloader->isVisible());
        EXPECT_EQ (editor->downloader->GetLabel().getBounds(), juce::Rectangle<int> (112, 226, 800, 60));
    }
    editor.reset();

    EXPECT_EQ (filesIn (dataFile().getParentDirectory()).contains ("Cymbals.bin"), false);
    EXPECT_TRUE (DownloadTemporaryFile::FindAllFor (dataFile()).isEmpty());
    EXPECT_FALSE (processor->CheckDataFile());
}

// A file of the published size that the sample engine cannot load is no data file: the button
// offers the download, the first start asks for it, and the download may replace it.
TEST_F (DownloadFlowTest, ADamagedDataFileCountsAsMissing)
{
    zerosOfThePublishedSize (dataFile());
    RecreateProcessor(); // started with the damaged file in place: its load fails

    openEditor ({ { "DownloadAlert", "0" } });
    guitest::ScopedOnDesktop onDesktop (*editor);
    ASSERT_TRUE (guitest::pumpUntil ([&] { return dialogShows ("Download samples?"); }));
    EXPECT_TRUE (widget ("SETTINGS", "btn_DownloadCymbals")->isVisible());
    answer (true);
    EXPECT_TRUE (guitest::pumpUntil ([&] { return dialogShows ("DOWNLOAD DATA FILE"); }));
}

// The whole body arrives, of the right size, but the sample engine refuses it: it is not put in
// place, and the user is told.
TEST_F (DownloadFlowTest, ADamagedDownloadIsReportedAndNotKept)
{
    if (downloadFlowUnderSanitizer)
        GTEST_SKIP() << "moving the whole size takes over a minute under a sanitizer; the transfer "
                        "tests hold the same refusal with a small body";
    const auto body = zerosOfThePublishedSize (juce::File (juce::String (home)).getChildFile ("zeros.bin"));
    LoopbackHttpServer server ([&] (const juce::String&) { Response r; r.bodyFile = body; return r; });
    Tamber::DataFileAddress::SetBaseForTests (server.base());

    openEditor ({ { "DownloadAlert", "1" } });
    guitest::ScopedOnDesktop onDesktop (*editor);
    confirmDownload();
    // The deadline only stops a hung transfer (the whole size moves, slowly under a sanitizer).
    ASSERT_TRUE (guitest::pumpUntil ([&] { return ! editor->downloader->IsRunning(); }, 400000));
    ASSERT_TRUE (guitest::pumpUntil ([&] { return dialogShows ("DOWNLOAD ERROR"); }));
    EXPECT_EQ (editor->dialog->text, DataFileTransfer::errorDamaged);
    EXPECT_EQ (server.bytesSent(), (juce::int64) Nyx::PublishedDataFile::byteSize);
    EXPECT_TRUE (guitest::pumpUntil ([&] { return ! editor->downloader->isVisible(); }));
    EXPECT_EQ (filesIn (dataFile().getParentDirectory()).contains ("Cymbals.bin"), false);
    EXPECT_TRUE (DownloadTemporaryFile::FindAllFor (dataFile()).isEmpty());
    EXPECT_TRUE (widget ("SETTINGS", "btn_DownloadCymbals")->isVisible());
}

// Each end of a transfer as the user meets it: the overlay closes every time; an unreachable
// server, a refused status, a wrong size and a data folder that takes no file open the error
// dialog; a body that breaks off or stalls and the user's cancel only leave "Aborted." on the
// label. Nothing is left on disk, and the button still offers the download.
TEST_F (DownloadFlowTest, EachEndClosesTheOverlayAndOnlyAnExplainedOneOpensADialog)
{
    const auto published = (juce::int64) Nyx::PublishedDataFile::byteSize;
    const auto start = makeBody (2 * 1048576);
    const auto folder = dataFile().getParentDirectory();
    enum class Then { wait, tickTheWatchdog, cancel };
    // No answer: nobody listens. An empty dialog text: no dialog. An empty label: not looked at
    // (the download never started).
    struct Case { const char* name; LoopbackHttpServer::Handler answer; Then then; bool folderIsAFile;
                  juce::String dialog, label; double bar; };
    const std::vector<Case> cases {
        { "nobody listening", {}, Then::wait, false, DataFileTransfer::errorUnreachable, "Aborted.", 1.0 },
        { "a refused status", [] (const juce::String&) { Response r; r.statusLine = "HTTP/1.1 403 Forbidden"; return r; },
          Then::wait, false, "ERROR: Server returned Status 403", "Aborted.", 1.0 },
        { "redirects without end", [] (const juce::String& path) {
              Response r; r.statusLine = "HTTP/1.1 302 Found"; r.extraHeaders.add ("Location: " + path + "x"); return r; },
          Then::wait, false, "ERROR: Server returned Status 302", "Aborted.", 1.0 },
        { "the wrong length announced", [&] (const juce::String&) { Response r; r.body = start; return r; },
          Then::wait, false, DataFileTransfer::errorWrongSize, "Aborted.", 1.0 },
        { "the server closes mid-body", [&] (const juce::String&) { Response r; r.body = start; r.announcedLength = published; return r; },
          Then::wait, false, {}, "Aborted.", 1.0 },
        { "the server stalls", [&] (const juce::String&) {
              Response r; r.body = start; r.announcedLength = published; r.stallAfter = 1048576; return r; },
          Then::tickTheWatchdog, false, {}, "Aborted.", 1.0 },
        { "the data folder is a file", [&] (const juce::String&) { Response r; r.body = start; return r; },
          Then::wait, true, DataFileTransfer::ErrorForFolder (folder), {}, 0.0 },
        { "the user's cancel", [&] (const juce::String&) {
              Response r; r.body = start; r.announcedLength = published; r.stallAfter = 1048576; return r; },
          Then::cancel, false, {}, "Aborted.", 0.0 },
    };

    openEditor ({ { "DownloadAlert", "1" } });
    guitest::ScopedOnDesktop onDesktop (*editor);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        std::unique_ptr<LoopbackHttpServer> server;
        if (c.answer)
            server = std::make_unique<LoopbackHttpServer> (c.answer);
        Tamber::DataFileAddress::SetBaseForTests (server != nullptr ? server->base()
                                                                    : "http://127.0.0.1:" + juce::String (unusedLoopbackPort()));
        if (c.folderIsAFile)
            ASSERT_TRUE (folder.deleteRecursively() && folder.replaceWithText ("not a folder"));

        confirmDownload();
        if (c.then != Then::wait)
        {
            ZelFileDownloaderTestAccess::stopRealTicks (*editor->downloader);
            ASSERT_TRUE (guitest::pumpUntil ([&] { return server->isHolding(); }, 10000));
            guitest::pumpMessages (200);
            if (c.then == Then::cancel)
                editor->downloader->StopDownload();
            else
                for (int tick = 0; tick <= editor->downloader->maxStallTicks; ++tick)
                    ZelFileDownloaderTestAccess::tick (*editor->downloader);
        }

        if (c.dialog.isEmpty())
        {
            ASSERT_TRUE (guitest::pumpUntil ([&] { return ! editor->downloader->isVisible(); }, 20000));
            guitest::pumpMessages (300);
            EXPECT_FALSE (editor->dialog->isVisible()) << editor->dialog->text;
        }
        else
        {
            ASSERT_TRUE (guitest::pumpUntil ([&] { return dialogShows ("DOWNLOAD ERROR"); }, 20000));
            EXPECT_EQ (editor->dialog->text, c.dialog);
            EXPECT_TRUE (guitest::pumpUntil ([&] { return ! editor->downloader->isVisible(); }));
            editor->dialog->Close();
        }
        if (c.label.isNotEmpty())
        {
            EXPECT_EQ (editor->downloader->GetLabel().getText(), c.label);
            EXPECT_EQ (editor->downloader->GetLabel().getProgress(), c.bar);
        }
        EXPECT_FALSE (dataFile().exists());
        EXPECT_TRUE (DownloadTemporaryFile::FindAllFor (dataFile()).isEmpty());
        EXPECT_TRUE (widget ("SETTINGS", "btn_DownloadCymbals")->isVisible());

        if (c.folderIsAFile)
            ASSERT_TRUE (folder.deleteFile() && folder.createDirectory());
        guitest::pumpMessages (300);
    }
}
