// The data file changed on disk while a streamed cymbal plays. The engine holds the file it
// loaded open, so a file replaced by a new one (the usual way: written beside and renamed) does
// not reach the voices before the next load; a file overwritten in place can put anything into
// a chunk, and a chunk whose samples are not finite is silenced on the streaming thread, so no
// NaN ever reaches a voice's filter (where it would stay for good). A rebuild reads the file
// again unless it is the very file of the last load, untouched since.
#include "SampleVoiceFixture.h"

#include "DataScrambler.h"
#include "PublishedDataFile.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <limits>
#include <memory>
#include <sys/stat.h>
#include <thread>
#include <vector>

using namespace voicetest;

namespace
{
    // 1010 Hz with a 0.2 s preload: chunks of 202 frames, 20 of them in the sample.
    constexpr float sampleRate = 1010.0f;
    constexpr int frames = 4040;

    Nyx::DataFileContent StreamedSet (int channels)
    {
        Nyx::DataFileContent c;
        c.header = PlainHeader();
        c.zones = { PlainZone() };
        c.samples = { Sample (channels, frames, sampleRate, [] (int channel, int frame) {
            return 0.5f * std::sin (0.05f * (float) frame + (float) channel);
        }) };
        return c;
    }

    // Renders n samples, left and right in turn.
    std::vector<float> Render (LoadedPlayer& p, int n)
    {
        std::vector<float> out;
        for (int i = 0; i < n; ++i)
        {
            float l = 0.0f, r = 0.0f;
            p.Render (l, r);
            out.push_back (l);
            out.push_back (r);
        }
        return out;
    }

    // The sample's data in the file, every frame of both channels a NaN once descrambled.
    void OverwriteSampleDataWithNaN (const std::string& path, uint64_t dataOffset, int channels)
    {
        std::vector<float> nans (static_cast<size_t> (frames), std::numeric_limits<float>::quiet_NaN());
        Nyx::XorWithKey (nans.data(), nans.size() * sizeof (float), Nyx::KeyIndexForFrame (0), Nyx::PublishedDataFile::key);

        std::FILE* f = std::fopen (path.c_str(), "r+b");
        ASSERT_NE (f, nullptr);
        for (int c = 0; c < channels; ++c)
        {
            ASSERT_EQ (fseeko (f, (off_t) (dataOffset + 4u * (uint64_t) frames * (uint64_t) c), SEEK_SET), 0);
            ASSERT_EQ (std::fwrite (nans.data(), sizeof (float), nans.size(), f), nans.size());
        }
        ASSERT_EQ (std::fclose (f), 0);
    }
}

TEST (DataFileReplaced, OverwrittenInPlaceWithNonFiniteDataGivesSilenceNeverNaN)
{
    for (int channels : { 1, 2 })
    {
        SCOPED_TRACE (testing::Message() << channels << " channel(s)");
        LoadedPlayer p;
        auto content = StreamedSet (channels);
        p.Load (content, sampleRate);
        ASSERT_EQ (p.player.data.samples[0].wholeInMemory, 0);

        p.player.NoteOn (60, 100);
        const auto before = Render (p, 300);
        float loudest = 0.0f;
        for (float s : before)
            loudest = std::max (loudest, std::abs (s));
        ASSERT_GT (loudest, 0.01f);

        OverwriteSampleDataWithNaN (p.folder.file ("Cymbals.bin"), p.player.data.samples[0].dataOffset, channels);

        const auto after = Render (p, frames);
        int nonFinite = 0;
        for (float s : after)
            nonFinite += std::isfinite (s) ? 0 : 1;
        EXPECT_EQ (nonFinite, 0);

        // The voice goes on: a new note plays its (finite) preload again.
        p.player.NoteOn (60, 100);
        const auto again = Render (p, 100);
        float loudestAgain = 0.0f;
        for (float s : again)
        {
            ASSERT_TRUE (std::isfinite (s));
            loudestAgain = std::max (loudestAgain, std::abs (s));
        }
        EXPECT_GT (loudestAgain, 0.01f);
    }
}

TEST (DataFileReplaced, FileReplacedByRenameIsPickedUpByTheNextLoadOnly)
{
    LoadedPlayer reference;
    auto content = StreamedSet (2);
    reference.Load (content, sampleRate);
    reference.player.NoteOn (60, 100);
    const auto expected = Render (reference, frames);

    LoadedPlayer p;
    p.Load (content, sampleRate);
    p.player.NoteOn (60, 100);
    auto rendered = Render (p, 300);

    // A different file of the same size takes the old one's name.
    const auto path = p.folder.file ("Cymbals.bin");
    auto bytes = nyxtest::ReadBytes (path);
    const auto offset = (size_t) p.player.data.samples[0].dataOffset;
    for (size_t i = offset; i < bytes.size(); ++i)
        bytes[i] = (uint8_t) (bytes[i] ^ 0x01); // finite values, all different
    nyxtest::WriteBytes (path + ".new", bytes);
    ASSERT_EQ (std::rename ((path + ".new").c_str(), path.c_str()), 0);

    const auto rest = Render (p, frames - 300);
    rendered.insert (rendered.end(), rest.begin(), rest.end());
    ASSERT_EQ (rendered.size(), expected.size());
    EXPECT_TRUE (rendered == expected) << "the chunks came from the replacing file";

    // The next load reads the new file.
    p.player.LoadDataFile (path);
    ASSERT_TRUE (p.player.loaded);
    p.player.NoteOn (60, 100);
    const auto reloaded = Render (p, frames);
    EXPECT_FALSE (reloaded == expected);
}

namespace
{
    // The process-wide numbers of a player's preloads: new ones whenever the file is read.
    std::vector<uint64_t> PreloadNumbers (const LoadedPlayer& p)
    {
        std::vector<uint64_t> numbers;
        for (const auto& b : p.player.data.preloadBuffers)
            numbers.push_back (b.uniqueNumber);
        return numbers;
    }

    // File times move in coarse steps, so a file changed less than a second before it was
    // read is read again at the next rebuild; after this the next load's stamp can be trusted.
    void LetTheFileSettle()
    {
        std::this_thread::sleep_for (std::chrono::milliseconds (1100));
    }

    void Rebuild (LoadedPlayer& p, float rate)
    {
        p.player.Prepare (rate);
        p.player.LoadDataFile (p.folder.file ("Cymbals.bin"));
        ASSERT_TRUE (p.player.loaded);
    }
}

TEST (DataFileReload, AnUntouchedFileIsKeptAsLoadedAndPlaysAsAFreshReadWould)
{
    auto content = StreamedSet (2);
    content.header.userSlots[0] = { 0, Nyx::FourCharCode ("uzal"), {} };
    LoadedPlayer p;
    p.Load (content, sampleRate);
    LetTheFileSettle();
    Rebuild (p, sampleRate);
    const auto numbers = PreloadNumbers (p);

    // Playing changes the set: chunks streamed, a zone level written, a record's loop taken
    // away (as a release sample's start does).
    p.player.NoteOn (60, 100);
    Render (p, 700);
    p.player.setUserParameter (0, 0.1f);
    Render (p, 1);
    ASSERT_EQ (p.player.data.zones[0].level, 0.1f);
    p.player.data.samples[0].loopLength = 5;

    // The rebuild for another rate keeps the set without reading it...
    Rebuild (p, 2.0f * sampleRate);
    EXPECT_EQ (PreloadNumbers (p), numbers);
    EXPECT_EQ (p.player.data.zones[0].level, content.zones[0].level);
    EXPECT_EQ (p.player.data.samples[0].loopLength, content.samples[0].record.loopLength);

    // ...and plays exactly as a fresh read of the file at that rate.
    LoadedPlayer fresh;
    fresh.Load (content, 2.0f * sampleRate);
    for (LoadedPlayer* q : { &p, &fresh })
        q->player.NoteOn (60, 90);
    EXPECT_TRUE (Render (p, 2 * frames) == Render (fresh, 2 * frames));
}

TEST (DataFileReload, AChangedFileOrWayOfReadingIsReadAgain)
{
    struct Case
    {
        const char* what;
        std::function<void (LoadedPlayer&)> change;
        bool newContent; // the preloads must then hold the changed file's data
    };
    const auto flipData = [] (LoadedPlayer& p, const std::string& target)
    {
        const auto path = p.folder.file ("Cymbals.bin");
        auto bytes = nyxtest::ReadBytes (path);
        for (size_t i = (size_t) p.player.data.samples[0].dataOffset; i < bytes.size(); ++i)
            bytes[i] = (uint8_t) (bytes[i] ^ 0x01);
        nyxtest::WriteBytes (target, bytes);
    };
    const Case cases[] = {
        { "rewritten in place with its times set back", [&] (LoadedPlayer& p) {
              const auto path = p.folder.file ("Cymbals.bin");
              struct stat before {};
              ASSERT_EQ (::stat (path.c_str(), &before), 0);
              auto bytes = nyxtest::ReadBytes (path);
              for (size_t i = (size_t) p.player.data.samples[0].dataOffset; i < bytes.size(); ++i)
                  bytes[i] = (uint8_t) (bytes[i] ^ 0x01);
              std::FILE* f = std::fopen (path.c_str(), "r+b");
              ASSERT_NE (f, nullptr);
              ASSERT_EQ (std::fwrite (bytes.data(), 1, bytes.size(), f), bytes.size());
              ASSERT_EQ (std::fclose (f), 0);
              const timespec times[2] = { before.st_atim, before.st_mtim };
              ASSERT_EQ (::utimensat (AT_FDCWD, path.c_str(), times, 0), 0);
          }, true },
        { "replaced by rename", [&] (LoadedPlayer& p) {
              const auto path = p.folder.file ("Cymbals.bin");
              flipData (p, path + ".new");
              ASSERT_EQ (std::rename ((path + ".new").c_str(), path.c_str()), 0);
          }, true },
        { "another loading mode", [] (LoadedPlayer& p) { p.player.loadingMode = 1; }, false },
        { "another preload length", [] (LoadedPlayer& p) { p.player.preloadSeconds = 0.1f; }, false },
    };

    auto content = StreamedSet (1);
    std::vector<std::unique_ptr<LoadedPlayer>> players;
    for (size_t i = 0; i < std::size (cases); ++i)
    {
        players.push_back (std::make_unique<LoadedPlayer>());
        players.back()->Load (content, sampleRate);
    }
    LetTheFileSettle();

    for (size_t i = 0; i < std::size (cases); ++i)
    {
        SCOPED_TRACE (cases[i].what);
        LoadedPlayer& p = *players[i];
        Rebuild (p, sampleRate);
        const auto numbers = PreloadNumbers (p);
        const auto preload = p.player.data.preloadBuffers[0].channel1;

        cases[i].change (p);
        Rebuild (p, sampleRate);
        EXPECT_NE (PreloadNumbers (p), numbers) << "the file was not read again";
        if (cases[i].newContent)
            EXPECT_NE (p.player.data.preloadBuffers[0].channel1, preload);
    }
}
