// The sample engine inside the processor, with the published data file linked into the test's
// own data folder.
#include "ProcessorFixture.h"

#include "support/RealtimeCheck.h"

#include <cmath>
#include <unistd.h>

namespace
{
    // The build's data file; each test skips when it is missing, then either links the data
    // folder's Cymbals.bin to it or makes a file one byte shorter than it.
    const juce::File publishedFile (TAMBER_BINARY_DIR "/Cymbals.bin");
}

// Each test first arranges the data folder and only then calls start, which builds the processor,
// so the processor finds exactly the file the test left there (or none).
class CymbalsTest : public ProcessorTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        // A skip from SetUp skips the test body as well, so no test runs without the published
        // file.
        if (! publishedFile.existsAsFile())
            GTEST_SKIP() << "the build has not made Cymbals.bin";

        // The folder must exist before linkDataFile or the short copy can place Cymbals.bin in it.
        ASSERT_TRUE (juce::File (dataFolder()).createDirectory());
    }

    void linkDataFile()
    {
        // symlink returns 0 on success; the link lets the processor read the published file
        // without a copy.
        ASSERT_EQ (symlink (publishedFile.getFullPathName().toRawUTF8(), (dataFolder() + "Cymbals.bin").c_str()), 0);
    }

    void start()
    {
        // With this streaming argument the sample engine's requests wait until the test calls
        // ServePendingRequests, as renderSeconds and the real-time test do after each block.
        processor = std::make_unique<TamberAudioProcessor> (Nyx_Player::StreamingThread::servedByCaller);
        // Disables output buses 1 to 6 and enables bus 7, leaving bus 0 as it is; the tests then
        // read bus 7 at channels 2 and 3.
        for (int b = 1; b < 8; ++b)
            processor->getBus (false, b)->enable (b == 7);
        prepare (44100.0, 512, false);
        render (0);
    }

    // Renders `seconds` in blocks, serving the sample engine's requests after each block.
    juce::AudioBuffer<float> renderSeconds (double seconds, std::initializer_list<std::vector<uint8_t>> events = {})
    {
        // For example 1.0 s gives 44100 samples: 86 blocks of 512 and a last block of 68.
        const int total = (int) (seconds * 44100.0);
        juce::AudioBuffer<float> out (processor->getTotalNumOutputChannels(), total);
        bool first = true;
        for (int start = 0; start < total; start += 512)
        {
            const int n = std::min (512, total - start);
            // The events go into the first block only; later blocks render with no MIDI.
            auto block = first ? render (n, events) : render (n);
            first = false;
            processor->sampler->ServePendingRequests();
            for (int c = 0; c < out.getNumChannels(); ++c)
                out.copyFrom (c, start, block, c, 0, n);
        }
        return out;
    }

    // False at the first NaN or infinity on any channel.
    static bool allFinite (const juce::AudioBuffer<float>& b)
    {
        for (int c = 0; c < b.getNumChannels(); ++c)
            for (int i = 0; i < b.getNumSamples(); ++i)
                if (! std::isfinite (b.getSample (c, i)))
                    return false;
        return true;
    }
};

TEST_F (CymbalsTest, HiHatAndCrashSoundOnTheCymbalsBus)
{
    linkDataFile();
    start();
    ASSERT_TRUE (processor->samplerAvailable.load());
    ASSERT_TRUE (processor->sampler->loaded);

    for (int note : { 42, 49 })
    {
        auto out = renderSeconds (1.0, { { 0x90, (uint8_t) note, 110 } });
        EXPECT_TRUE (allFinite (out)) << note;
        // Channels 2 and 3 are the cymbal pair (only bus 7 is enabled besides the mix).
        EXPECT_GT (out.getMagnitude (2, 0, out.getNumSamples()), 0.01f) << note;
        // The main mix must carry the hit too, at a lower threshold than the cymbal pair.
        EXPECT_GT (out.getMagnitude (0, 0, out.getNumSamples()), 0.001f) << note;
        // A note-off and half a second of rendering, so the first note has ended before the second
        // is struck.
        renderSeconds (0.5, { { 0x80, (uint8_t) note, 0 } });
    }
}

TEST_F (CymbalsTest, AFileOneByteShortGivesSilence)
{
    const juce::File copy (dataFolder() + "Cymbals.bin");
    ASSERT_TRUE (copy.getParentDirectory().createDirectory());
    // A sparse file of the wrong size: the check refuses it before anything is read.
    ASSERT_TRUE (copy.create());
    // truncate grows the empty file to one byte less than the published size without writing its
    // contents.
    ASSERT_EQ (truncate (copy.getFullPathName().toRawUTF8(), (off_t) publishedFile.getSize() - 1), 0);

    start();
    EXPECT_FALSE (processor->samplerAvailable.load());
    auto out = renderSeconds (0.5, { { 0x90, 42, 110 }, { 0x90, 49, 110 } });
    // Exactly zero: with the sampler unavailable, the cymbal pair stays silent for both notes.
    EXPECT_EQ (out.getMagnitude (2, 0, out.getNumSamples()), 0.0f);
}

TEST_F (CymbalsTest, DenseCymbalPatternIsRealTimeSafe)
{
    if (! rtcheck::available())
        GTEST_SKIP() << "the real-time check is compiled out in sanitizer builds";

    linkDataFile();
    start();
    juce::MidiBuffer midi;
    midi.ensureSize (4096);
    // A block of 256 samples, half the 512 the processor was prepared for.
    juce::AudioBuffer<float> buffer (processor->getTotalNumOutputChannels(), 256);
    const int notes[] = { 42, 44, 46, 49, 51, 52, 53, 55, 56, 57, 36, 38 };

    rtcheck::reset();
    for (int block = 0; block < 600; ++block)
    {
        midi.clear();
        for (int k = 0; k < 3; ++k)
        {
            // Three note-ons at offsets 0 to 2 cycle through the twelve notes, with velocities 40
            // to 126; for block 5 they are notes[3], notes[4], notes[5] at velocity 40 + 35 = 75.
            const uint8_t on[] = { 0x90, (uint8_t) notes[(block * 3 + k) % 12], (uint8_t) (40 + (block * 7) % 87) };
            midi.addEvent (on, 3, k);
        }
        // One note-off per block at offset 10, for notes[block % 12].
        const uint8_t off[] = { 0x80, (uint8_t) notes[block % 12], 0 };
        midi.addEvent (off, 3, 10);
        {
            // Only processBlock runs inside the real-time scope; serving requests afterwards is
            // allowed to allocate and block.
            rtcheck::ScopedRealtime realtime;
            processor->processBlock (buffer, midi);
        }
        processor->sampler->ServePendingRequests();
    }
    // Counts every violation since reset over all 600 blocks; the first one is printed to locate
    // it.
    EXPECT_EQ (rtcheck::violations(), 0) << rtcheck::firstViolation();
}

namespace
{
    // Zero crossings per second of a channel: a rough pitch measure that follows a retune.
    double crossingRate (const juce::AudioBuffer<float>& b, int channel)
    {
        // Counts sign changes between neighbouring samples, treating zero as non-negative, then
        // divides by the length in seconds: 880 changes over 17640 samples (0.4 s) give 2200 per
        // second.
        int crossings = 0;
        for (int i = 1; i < b.getNumSamples(); ++i)
            if ((b.getSample (channel, i - 1) < 0.0f) != (b.getSample (channel, i) < 0.0f))
                ++crossings;
        return crossings / (b.getNumSamples() / 44100.0);
    }
}

TEST_F (CymbalsTest, LevelAndTuneParametersChangeARenderedCymbal)
{
    linkDataFile();
    start();

    // Sends all-notes-off (controller 123), eight note-offs 0.1 s apart, then silences the sampler
    // outright, so each measured hit starts from silence and lasts 0.4 s at velocity 100.
    auto hit = [this] (int note) {
        renderSeconds (0.3, { { 0xB0, 123, 0 } });   // let the last hit die away
        for (int i = 0; i < 8; ++i)
            renderSeconds (0.1, { { 0x80, (uint8_t) note, 0 } });
        processor->sampler->AllSoundsOff();
        return renderSeconds (0.4, { { 0x90, (uint8_t) note, 100 } });
    };

    // One hit, rendered until well after its take has ended.
    auto renderWholeTake = [this] (int note) { return renderSeconds (11.0, { { 0x90, (uint8_t) note, 100 } }); };

    struct Case { int levelIndex; int tuneIndex; int note; };
    for (auto c : { Case { Tamber::ParamIndex::CrashLevel, Tamber::ParamIndex::CrashTune, 49 },
                    Case { Tamber::ParamIndex::RideLevel, Tamber::ParamIndex::RideTune, 51 } })
    {
        // Both at 0.5 give the reference hit that the quieter level is measured against.
        processor->parameter (c.levelIndex)->setValueNotifyingHost (0.5f);
        processor->parameter (c.tuneIndex)->setValueNotifyingHost (0.5f);
        const auto reference = hit (c.note);

        processor->parameter (c.levelIndex)->setValueNotifyingHost (0.1f);
        const auto quieter = hit (c.note);
        // The lower level must bring the cymbal pair's RMS below 80 % of the reference.
        EXPECT_LT (quieter.getRMSLevel (2, 0, quieter.getNumSamples()),
                   0.8f * reference.getRMSLevel (2, 0, reference.getNumSamples())) << c.note;

        // Tune: the take is played faster, so it reaches its last frame sooner. (Noise-like
        // cymbals have no pitch to measure; the interpolation of a retuned take also softens
        // its top, so counting zero crossings would not do.)
        auto lastSound = [&] {
            // Silences the sampler first so the last nonzero sample on channel 2 belongs to this
            // hit alone.
            processor->sampler->AllSoundsOff();
            const auto out = renderWholeTake (c.note);
            int last = 0;
            for (int i = 0; i < out.getNumSamples(); ++i)
                if (out.getSample (2, i) != 0.0f)
                    last = i;
            return (double) last;
        };
        processor->parameter (c.levelIndex)->setValueNotifyingHost (0.5f);
        processor->parameter (c.tuneIndex)->setValueNotifyingHost (0.5f);
        const double atDefault = lastSound();
        // Raising tune from 0.5 to 1.0 must shorten the take by half a semitone: 2^(0.5/12) ≈
        // 1.0293, within 0.005.
        processor->parameter (c.tuneIndex)->setValueNotifyingHost (1.0f);
        const double raised = lastSound();
        // If the take still sounded in the last sample (index 485099), the measured end would be
        // the render's end and the ratio would mean nothing.
        ASSERT_LT (atDefault, 11.0 * 44100.0 - 1.0) << "the take must end inside the render";
        EXPECT_NEAR (atDefault / raised, std::pow (2.0, 0.5 / 12.0), 0.005) << c.note;
    }
}

TEST_F (CymbalsTest, CymbalParametersWithoutAValidFileOnlyAnnounceThemselves)
{
    start();   // no data file
    ASSERT_FALSE (processor->samplerAvailable.load());

    // Clears messages queued before the listener is attached, so the log holds only what the
    // change sends.
    pumpMessages();
    MessageLog log;
    processor->addActionListener (&log);
    processor->parameter (Tamber::ParamIndex::HiHatLevel)->setValueNotifyingHost (0.9f);
    // One block lets the change be handled; the second pump delivers its message.
    render (64);
    pumpMessages();
    processor->removeActionListener (&log);

    // The joined log must be this single update message, so nothing else reacts to a cymbal
    // parameter while the sampler is unavailable.
    EXPECT_EQ (log.messages.joinIntoString (","), "UpdateParameter=55");
}
