// The render call works through a block stage by stage. Whatever the host's block length, the
// same events at the same sample positions must render the same output on every bus: this holds
// the stage-by-stage chain to the one-sample-at-a-time chain (block length 1) through notes,
// cymbals, controller changes and limiter switches.
#include "ProcessorFixture.h"

#include <random>
#include <unistd.h>

namespace
{
    const juce::File publishedFile (TAMBER_BINARY_DIR "/Cymbals.bin");

    // Events act at the start of the block they fall in, so they are placed where every block
    // length under test starts a block.
    constexpr int eventSpacing = 4096;
    constexpr int steps = 24;
    constexpr int totalSamples = eventSpacing * steps;
    constexpr int servePeriod = 512;   // the sample engine's requests are served on this grid

    struct Step
    {
        std::vector<std::vector<uint8_t>> events;
        int limiterSwitch = -1;  // -1 leaves it, else the new switch value
    };

    // A fixed, varied score: drums, cymbals, controllers and limiter switches, with a quiet
    // stretch in the middle so that tails die away and sound comes back.
    std::vector<Step> makeScore()
    {
        std::mt19937 random (20261214);
        const uint8_t drums[] = { 36, 38, 48, 45, 41, 37 };
        const uint8_t cymbals[] = { 42, 46, 49, 51, 57 };
        const uint8_t controllers[] = { 7, 93, 20, 21, 22, 91, 23, 24, 25 };

        std::vector<Step> score (steps);
        for (int s = 0; s < steps; ++s)
        {
            if (s >= 10 && s < 16)
                continue;

            auto& events = score[(size_t) s].events;
            for (int k = 0; k < 3; ++k)
                events.push_back ({ 0x90, drums[random() % 6], (uint8_t) (1 + random() % 127) });
            events.push_back ({ 0x90, cymbals[random() % 5], (uint8_t) (1 + random() % 127) });
            if (s % 3 == 0)
                events.push_back ({ 0xB0, controllers[random() % 9], (uint8_t) (random() % 128) });
            if (s % 5 == 2)
                score[(size_t) s].limiterSwitch = (s / 5) % 2 == 0 ? 1 : 0;
        }
        return score;
    }
}

class BlockLengthTest : public TempHomeTest,
                        public ::testing::WithParamInterface<bool>
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        if (GetParam())
        {
            if (! publishedFile.existsAsFile())
                GTEST_SKIP() << "the build has not made Cymbals.bin";
            ASSERT_TRUE (juce::File (dataFolder()).createDirectory());
            ASSERT_EQ (symlink (publishedFile.getFullPathName().toRawUTF8(), (dataFolder() + "Cymbals.bin").c_str()), 0);
        }
    }

    // Renders the score in blocks of `blockLength` with every bus on.
    juce::AudioBuffer<float> renderScore (int blockLength)
    {
        TamberAudioProcessor processor (Nyx_Player::StreamingThread::servedByCaller);
        for (int b = 1; b < processor.getBusCount (false); ++b)
            processor.getBus (false, b)->enable (true);
        processor.setRateAndBufferSizeDetails (44100.0, blockLength);
        processor.prepareToPlay (44100.0, blockLength);

        const auto score = makeScore();
        const int limiterIndex = Tamber::FindParameterIndex ("btn_Limiter_OnOff");

        juce::AudioBuffer<float> out (processor.getTotalNumOutputChannels(), totalSamples);
        juce::AudioBuffer<float> block (out.getNumChannels(), blockLength);
        for (int start = 0; start < totalSamples; start += blockLength)
        {
            juce::MidiBuffer midi;
            if (start % eventSpacing == 0)
            {
                const auto& step = score[(size_t) (start / eventSpacing)];
                for (const auto& e : step.events)
                    midi.addEvent (e.data(), (int) e.size(), 0);
                if (step.limiterSwitch >= 0)
                    processor.parameter (limiterIndex)->setValueNotifyingHost ((float) step.limiterSwitch);
            }

            processor.processBlock (block, midi);
            if ((start + blockLength) % servePeriod == 0)
                processor.sampler->ServePendingRequests();

            for (int c = 0; c < out.getNumChannels(); ++c)
                out.copyFrom (c, start, block, c, 0, blockLength);
        }
        return out;
    }
};

TEST_P (BlockLengthTest, EveryBlockLengthRendersTheSame)
{
    const auto reference = renderScore (1);

    for (const int blockLength : { 64, 512 })
    {
        SCOPED_TRACE ("block length " + std::to_string (blockLength));
        const auto output = renderScore (blockLength);
        ASSERT_EQ (output.getNumChannels(), reference.getNumChannels());

        for (int c = 0; c < reference.getNumChannels(); ++c)
        {
            int firstDifference = -1;
            for (int i = 0; i < totalSamples && firstDifference < 0; ++i)
                if (output.getSample (c, i) != reference.getSample (c, i))
                    firstDifference = i;
            EXPECT_EQ (firstDifference, -1) << "channel " << c;
        }
    }

    // The score must actually sound, on the main pair and on the separate outputs.
    EXPECT_GT (reference.getMagnitude (0, 0, totalSamples), 0.01f);
    EXPECT_GT (reference.getMagnitude (2, 0, totalSamples), 0.01f);
}

INSTANTIATE_TEST_SUITE_P (DataFile, BlockLengthTest, ::testing::Values (false, true),
                          [] (const auto& info) { return info.param ? "WithCymbals" : "DrumsOnly"; });
