// The editor's side of the data file: the first-start question, the confirmation, the overlay,
// the end of a download (the processor prepared again, the cymbals then sounding) and the
// editor closing in the middle of a transfer. The server is a loopback one.
#include "DownloadTestSupport.h"
#include "EditorFixture.h"
#include "PublishedDataFile.h"

#include <unistd.h>

using namespace downloadtest;
using Response = LoopbackHttpServer::Response;

namespace
{
    const juce::File publishedFile (TAMBER_BINARY_DIR "/Cymbals.bin");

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

// The whole road: the published data file served over loopback, put in place, the processor
// prepared again (no audio device has ever prepared it here), the cymbals then sounding.
TEST_F (DownloadFlowTest, ACompletedDownloadLoadsTheCymbals)
{
    if (publishedFile.getSize() != (juce::int64) Nyx::PublishedDataFile::byteSize)
        GTEST_SKIP() << "the build has not made Cymbals.bin";

    LoopbackHttpServer server ([] (const juce::String&) { Response r; r.bodyFile = publishedFile; return r; });
    Tamber::DataFileAddress::SetBaseForTests (server.base());

    openEditor ({ { "DownloadAlert", "1" } });
    guitest::ScopedOnDesktop onDesktop (*editor);
    EXPECT_EQ (hiHatPeak(), 0.0f); // no data file: the hi-hat is silent

    confirmDownload();
    // The deadline only stops a hung transfer: the whole file under AddressSanitizer takes over a
    // minute on a quiet machine, and a busy two-core one may need several.
    ASSERT_TRUE (guitest::pumpUntil ([&] { return editor->downloader->GetLabel().getText() == "File downloaded."; }, 400000))
        << editor->downloader->GetLabel().getText();
    ASSERT_TRUE (guitest::pumpUntil ([&] { return ! editor->downloader->isVisible(); }));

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
        ASSERT_TRUE (guitest::pumpUntil ([&] { return DataFileTransfer::TemporaryFileFor (dataFile()).exists(); }));
        // The overlay covers the skin and shows the mebibytes so far against the whole file.
        EXPECT_TRUE (guitest::pumpUntil ([&] { return editor->downloader->GetLabel().getText() == "Downloading... 1024 / 175849 KB"; }))
            << editor->downloader->GetLabel().getText();
        EXPECT_TRUE (editor->downloader->isVisible());
        EXPECT_EQ (editor->downloader->GetLabel().getBounds(), juce::Rectangle<int> (112, 226, 800, 60));
    }
    editor.reset();

    EXPECT_EQ (filesIn (dataFile().getParentDirectory()).contains ("Cymbals.bin"), false);
    EXPECT_FALSE (DataFileTransfer::TemporaryFileFor (dataFile()).exists());
    EXPECT_FALSE (processor->CheckDataFile());
}
