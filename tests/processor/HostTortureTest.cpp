// What a plug-in validator does to a processor: every rate and block size, blocks shorter than
// prepared, random MIDI of every kind in bursts, random parameter and state traffic, releases and
// rebuilds with the data file present, missing and replaced. The output must stay finite and
// bounded, and the render call must never allocate or lock.
#include "ProcessorFixture.h"

#include "support/RealtimeCheck.h"

#include <cmath>
#include <unistd.h>

namespace
{
    const juce::File publishedFile (TAMBER_BINARY_DIR "/Cymbals.bin");

    // Every kind of message, with random data bytes.
    void addRandomEvent (juce::MidiBuffer& midi, juce::Random& random, int blockLength)
    {
        const int position = blockLength > 0 ? random.nextInt (blockLength) : 0;
        const auto d1 = (uint8_t) random.nextInt (128), d2 = (uint8_t) random.nextInt (128);
        const auto channel = (uint8_t) random.nextInt (16);

        switch (random.nextInt (12))
        {
            case 0: case 1: case 2: { const uint8_t m[] = { (uint8_t) (0x90 | channel), d1, d2 }; midi.addEvent (m, 3, position); break; }
            case 3: { const uint8_t m[] = { (uint8_t) (0x80 | channel), d1, d2 }; midi.addEvent (m, 3, position); break; }
            case 4: { const uint8_t m[] = { (uint8_t) (0xA0 | channel), d1, d2 }; midi.addEvent (m, 3, position); break; }
            case 5: case 6: { const uint8_t m[] = { (uint8_t) (0xB0 | channel), d1, d2 }; midi.addEvent (m, 3, position); break; }
            case 7: { const uint8_t m[] = { (uint8_t) (0xC0 | channel), (uint8_t) random.nextInt (12) }; midi.addEvent (m, 2, position); break; }
            case 8: { const uint8_t m[] = { (uint8_t) (0xD0 | channel), d1 }; midi.addEvent (m, 2, position); break; }
            case 9: { const uint8_t m[] = { (uint8_t) (0xE0 | channel), d1, d2 }; midi.addEvent (m, 3, position); break; }
            case 10: { const uint8_t m[] = { 0xF0, 0x7E, d1, d2, 0x09, 0x01, 0xF7 }; midi.addEvent (m, 7, position); break; }
            default: { const uint8_t m[] = { (uint8_t) (0xF8 + random.nextInt (8)) }; midi.addEvent (m, 1, position); break; }
        }
    }
}

class HostTortureTest : public ProcessorTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        ASSERT_TRUE (juce::File (dataFolder()).createDirectory());
        dataFile = juce::File (dataFolder() + "Cymbals.bin");
        setDataFile (DataFile::present);
        processor = std::make_unique<TamberAudioProcessor>();
    }

    enum class DataFile { present, missing, replaced };

    void setDataFile (DataFile kind)
    {
        dataFile.deleteFile();
        if (! publishedFile.existsAsFile() || kind == DataFile::missing)
            return;
        if (kind == DataFile::present)
            ASSERT_EQ (symlink (publishedFile.getFullPathName().toRawUTF8(), dataFile.getFullPathName().toRawUTF8()), 0);
        else   // the right size, foreign content: it passes the size check and the loader refuses it
            ASSERT_EQ (truncate ((dataFile.create(), dataFile.getFullPathName().toRawUTF8()), (off_t) publishedFile.getSize()), 0);
    }

    // Renders `blocks` blocks of up to `blockSize` samples with random traffic between them.
    void torture (juce::Random& random, int blockSize, int blocks)
    {
        juce::MidiBuffer midi;
        midi.ensureSize (64 * 1024);
        juce::AudioBuffer<float> buffer (processor->getTotalNumOutputChannels(), blockSize);

        for (int b = 0; b < blocks; ++b)
        {
            // Blocks shorter than prepared, down to none at all.
            const int length = random.nextInt (4) == 0 ? random.nextInt (blockSize + 1) : blockSize;
            buffer.setSize (buffer.getNumChannels(), length, false, false, true);

            midi.clear();
            const int events = random.nextInt (40) == 0 ? 1000 : random.nextInt (8);
            for (int e = 0; e < events; ++e)
                addRandomEvent (midi, random, length);

            {
                rtcheck::ScopedRealtime realtime;
                processor->processBlock (buffer, midi);
            }
            processor->sampler->ServePendingRequests();

            for (int c = 0; c < buffer.getNumChannels(); ++c)
                for (int i = 0; i < length; ++i)
                {
                    const float v = buffer.getSample (c, i);
                    ASSERT_TRUE (std::isfinite (v)) << "channel " << c << " sample " << i;
                    ASSERT_LE (std::abs (v), 64.0f) << "channel " << c << " sample " << i;
                }

            // Message-thread traffic between blocks.
            if (random.nextInt (8) == 0)
            {
                auto* p = processor->parameter (random.nextInt (Tamber::NumParameters));
                p->setValueNotifyingHost (random.nextFloat());
                (void) p->getValue();
                (void) p->getText (p->getValue(), 32);
            }
            if (random.nextInt (64) == 0)
                pumpMessages (1);
        }
    }

    juce::File dataFile;
};

TEST_F (HostTortureTest, SurvivesEveryRateBlockSizeAndKindOfTraffic)
{
    juce::Random random (2024);
    rtcheck::reset();

    struct Setup { double rate; int block; int blocks; DataFile file; };
    const Setup setups[] = {
        { 44100.0, 512, 400, DataFile::present },
        { 48000.0, 1, 6000, DataFile::present },
        { 96000.0, 17, 1500, DataFile::missing },
        { 44100.0, 4096, 40, DataFile::replaced },
        { 48000.0, 512, 300, DataFile::present },
        { 96000.0, 4096, 30, DataFile::present },
    };

    for (const auto& s : setups)
    {
        SCOPED_TRACE (juce::String (s.rate) + " Hz, block " + juce::String (s.block));
        setDataFile (s.file);

        // Every other setup runs with all buses on, as a host may.
        const bool allBuses = s.block % 2 == 0;
        for (int b = 1; b < 8; ++b)
            processor->getBus (false, b)->enable (allBuses);

        processor->setRateAndBufferSizeDetails (s.rate, s.block);
        processor->prepareToPlay (s.rate, s.block);
        // A missing file keeps the earlier load playing; a foreign one fails its load and leaves
        // the cymbals silent until the next rebuild.
        if (publishedFile.existsAsFile())
            EXPECT_EQ (processor->sampler->loaded && ! processor->sampler->data.samples.empty(), s.file != DataFile::replaced);
        torture (random, s.block, s.blocks);

        // State traffic, garbage included.
        juce::MemoryBlock state;
        processor->getStateInformation (state);
        juce::MemoryBlock garbage (state);
        for (int i = 0; i < 40; ++i)
            static_cast<char*> (garbage.getData())[random.nextInt ((int) garbage.getSize())] = (char) random.nextInt (256);
        processor->setStateInformation (garbage.getData(), (int) garbage.getSize());
        processor->setStateInformation (state.getData(), random.nextInt ((int) state.getSize()));
        processor->setStateInformation (state.getData(), (int) state.getSize());

        // Stopped and started again without a new preparation.
        processor->releaseResources();
        torture (random, s.block, s.blocks / 4 + 1);
        processor->releaseResources();
        pumpMessages (5);
    }

    EXPECT_EQ (rtcheck::violations(), 0) << rtcheck::firstViolation();
}
