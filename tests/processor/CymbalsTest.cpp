// The sample engine inside the processor, with the published data file linked into the test's
// own data folder.
#include "ProcessorFixture.h"

#include "support/RealtimeCheck.h"

#include <cmath>
#include <unistd.h>

namespace
{
    const juce::File publishedFile (TAMBER_BINARY_DIR "/Cymbals.bin");
}

class CymbalsTest : public ProcessorTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        if (! publishedFile.existsAsFile())
            GTEST_SKIP() << "the build has not made Cymbals.bin";

        ASSERT_TRUE (juce::File (dataFolder()).createDirectory());
    }

    void linkDataFile()
    {
        ASSERT_EQ (symlink (publishedFile.getFullPathName().toRawUTF8(), (dataFolder() + "Cymbals.bin").c_str()), 0);
    }

    void start()
    {
        processor = std::make_unique<TamberAudioProcessor> (Nyx_Player::StreamingThread::servedByCaller);
        for (int b = 1; b < 8; ++b)
            processor->getBus (false, b)->enable (b == 7);
        prepare (44100.0, 512, false);
        render (0);
    }

    // Renders `seconds` in blocks, serving the sample engine's requests after each block.
    juce::AudioBuffer<float> renderSeconds (double seconds, std::initializer_list<std::vector<uint8_t>> events = {})
    {
        const int total = (int) (seconds * 44100.0);
        juce::AudioBuffer<float> out (processor->getTotalNumOutputChannels(), total);
        bool first = true;
        for (int start = 0; start < total; start += 512)
        {
            const int n = std::min (512, total - start);
            auto block = first ? render (n, events) : render (n);
            first = false;
            processor->sampler->ServePendingRequests();
            for (int c = 0; c < out.getNumChannels(); ++c)
                out.copyFrom (c, start, block, c, 0, n);
        }
        return out;
    }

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
        EXPECT_GT (out.getMagnitude (0, 0, out.getNumSamples()), 0.001f) << note;
        renderSeconds (0.5, { { 0x80, (uint8_t) note, 0 } });
    }
}

TEST_F (CymbalsTest, AFileOneByteShortGivesSilence)
{
    const juce::File copy (dataFolder() + "Cymbals.bin");
    ASSERT_TRUE (copy.getParentDirectory().createDirectory());
    // A sparse file of the wrong size: the check refuses it before anything is read.
    ASSERT_TRUE (copy.create());
    ASSERT_EQ (truncate (copy.getFullPathName().toRawUTF8(), (off_t) publishedFile.getSize() - 1), 0);

    start();
    EXPECT_FALSE (processor->samplerAvailable.load());
    auto out = renderSeconds (0.5, { { 0x90, 42, 110 }, { 0x90, 49, 110 } });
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
    juce::AudioBuffer<float> buffer (processor->getTotalNumOutputChannels(), 256);
    const int notes[] = { 42, 44, 46, 49, 51, 52, 53, 55, 56, 57, 36, 38 };

    rtcheck::reset();
    for (int block = 0; block < 600; ++block)
    {
        midi.clear();
        for (int k = 0; k < 3; ++k)
        {
            const uint8_t on[] = { 0x90, (uint8_t) notes[(block * 3 + k) % 12], (uint8_t) (40 + (block * 7) % 87) };
            midi.addEvent (on, 3, k);
        }
        const uint8_t off[] = { 0x80, (uint8_t) notes[block % 12], 0 };
        midi.addEvent (off, 3, 10);
        {
            rtcheck::ScopedRealtime realtime;
            processor->processBlock (buffer, midi);
        }
        processor->sampler->ServePendingRequests();
    }
    EXPECT_EQ (rtcheck::violations(), 0) << rtcheck::firstViolation();
}
