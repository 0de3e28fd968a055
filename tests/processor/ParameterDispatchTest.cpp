/*
 * Checks how the processor turns a normalized parameter value into its engine's fields.
 * DispatchTest prepares the processor and renders an empty block in SetUp. Its change helper
 * applies a value through parameterValueChanged and renders another empty block before the test
 * reads the engine. The tests cover the value laws, rejection of non-finite values, the reverb
 * resize, the one message per change, the limiter switch's muted hand-over, a rebuild dropping a
 * pending mute, and allocation-free, lock-free controller handling on the audio thread.
 */
#include "ProcessorFixture.h"

#include <cmath>
#include <functional>
#include <limits>

#include "support/RealtimeCheck.h"

namespace
{
    // Expected coefficient for a follower time: milliseconds * rate * 0.001 is the time in
    // samples. For example, 5 ms at 44100 Hz is 220.5 samples, giving exp(-4.6051702 / 220.5).
    float expCoefficient (float milliseconds, float rate)
    {
        return std::exp (-4.6051702f / (milliseconds * rate * 0.001f));
    }
}

class DispatchTest : public ProcessorTest
{
protected:
    void SetUp() override
    {
        // The base SetUp creates the processor in a fresh HOME; it must run before prepare() can
        // reach it.
        ProcessorTest::SetUp();
        // Prepares at 44100 Hz with 512-sample blocks and the non-main buses disabled, so every
        // test starts from a built engine.
        prepare();
        render (0);
    }

    // A change as the editor makes it: the law reaches the engine at the next block.
    void change (const char* id, float value)
    {
        const int index = Tamber::FindParameterIndex (id);
        // A failed ASSERT here returns only from change, not from the test. An unknown id
        // therefore skips the update and render, and the test goes on with a failure recorded.
        ASSERT_GE (index, 0) << id;
        processor->parameterValueChanged (index, value);
        render (0);
    }
};

TEST_F (DispatchTest, EveryLawWritesItsEngineField)
{
    auto& p = *processor;
    const float rate = 44100.0f;
    // The field is a lambda so it is read after the change. The expected value is computed when
    // the table is built, before any change, so an expected value that reads the engine must not
    // depend on the slider.
    struct Case { const char* id; float value; std::function<float()> field; float expected; };
    // The pan cases expect left 1 and right 0 at 0, right 0.5 at 0.25, both gains 1 at the centre
    // (product 1), and left 0 at 1. A value of 2 yields left -2, so nothing clamps it. The limiter
    // cases fit times of 5 and 24.5 ms for attack 0 and 0.1, and 1025 and 2000 ms for release 0.5
    // and 1.0.
    const Case cases[] = {
        { "sld_Volume", 0.3f, [&] { return p.masterChain->masterLevel->target; }, 0.3f },
        { "sld_Volume_2", 0.5f, [&] { return p.drumSynth->modules[1]->volume; }, 0.5f },
        { "sld_Volume_6", 0.7f, [&] { return p.drumSynth->percussion->volume; }, 0.7f },
        { "sld_Pan_1", 0.0f, [&] { return p.drumSynth->modules[0]->panLeft; }, 1.0f },
        { "sld_Pan_1", 0.0f, [&] { return p.drumSynth->modules[0]->panRight; }, 0.0f },
        { "sld_Pan_1", 0.25f, [&] { return p.drumSynth->modules[0]->panRight; }, 0.5f },
        { "sld_Pan_1", 0.5f, [&] { return p.drumSynth->modules[0]->panLeft * p.drumSynth->modules[0]->panRight; }, 1.0f },
        { "sld_Pan_6", 1.0f, [&] { return p.drumSynth->percussion->panLeft; }, 0.0f },
        { "sld_Pan_6", 2.0f, [&] { return p.drumSynth->percussion->panLeft; }, -2.0f },   // a hand-edited value above 1
        { "sld_Filter_3", 1.0f, [&] { return p.drumSynth->modules[2]->filter.cutoff; }, 0.975f },
        { "sld_Pitch_1", 2.0f, [&] { return p.drumSynth->modules[0]->pitch; }, 11910.0f },
        { "sld_Bend_5", 0.0f, [&] { return p.drumSynth->modules[4]->bend; }, -2.0f },
        { "sld_Click_4", 1.0f, [&] { return p.drumSynth->modules[3]->click; }, 5.0f },
        { "sld_Balance_1", 0.0f, [&] { return p.drumSynth->modules[0]->tone; }, 0.0f },
        { "sld_FM_Amount_6", 0.75f, [&] { return p.drumSynth->percussion->fmAmount; }, 1.5f },
        { "sld_Cymbals_MidGain", 0.0f, [&] { return p.masterChain->cymbalEQ->midBand.level; }, -1.0f },
        { "sld_Cymbals_MidGain", 0.5f, [&] { return p.masterChain->cymbalEQ->midBand.level; }, 0.0f },
        { "sld_Cymbals_MidGain", 1.0f, [&] { return p.masterChain->cymbalEQ->midBand.level; }, 3.0f },
        { "sld_Cymbals_Volume", 0.5f, [&] { return p.masterChain->cymbalEQ->volume; }, 1.0f },
        { "sld_Cymbals_MidFreq", 1.0f, [&] { return p.masterChain->cymbalEQ->midBand.cutoff; }, p.masterChain->cymbalEQ->midBand.freqScale * p.masterChain->cymbalEQ->midBand.quarterRate },
        { "sld_Limiter_In", 0.5f, [&] { return p.masterChain->limiter->inputGain; }, 1.0f },
        { "sld_Limiter_Out", 0.25f, [&] { return p.masterChain->limiter->outputGain; }, 0.5f },
        { "sld_Limiter_Attack", 0.0f, [&] { return p.masterChain->limiter->follower.attackCoef; }, expCoefficient (5.0f, rate) },
        { "sld_Limiter_Attack", 0.1f, [&] { return p.masterChain->limiter->follower.attackCoef; }, expCoefficient (24.5f, rate) },
        { "sld_Limiter_Release", 0.5f, [&] { return p.masterChain->limiter->follower.releaseCoef; }, expCoefficient (1025.0f, rate) },
        { "sld_Limiter_Release", 1.0f, [&] { return p.masterChain->limiter->follower.releaseCoef; }, expCoefficient (2000.0f, rate) },
        { "sld_DelayLevel", 0.5f, [&] { return p.masterChain->pingPongDelay->level; }, 0.25f },
        { "sld_DelayTime", 0.3f, [&] { return p.masterChain->pingPongDelay->time; }, 0.3f },
        { "sld_DelayFeedback", 1.0f, [&] { return p.masterChain->pingPongDelay->feedback; }, 0.95f },
        { "sld_DelaySpread", 0.2f, [&] { return p.masterChain->pingPongDelay->spread; }, 0.2f },
        { "sld_ReverbLevel", 0.5f, [&] { return p.masterChain->reverb->level; }, 0.25f },
        { "sld_ReverbDecay", 1.0f, [&] { return p.masterChain->reverb->decay; }, 0.85f },
        { "sld_ReverbDamp", 0.3f, [&] { return p.masterChain->reverb->undampRight; }, 0.7f },
    };

    // The cases run in order on one processor, so a later case for the same id, such as the three
    // sld_Pan_1 rows, overwrites the earlier value.
    for (const auto& c : cases)
    {
        change (c.id, c.value);
        // EXPECT_FLOAT_EQ allows a few ulps of rounding; the message names the id and value of a
        // failing case.
        EXPECT_FLOAT_EQ (c.field(), c.expected) << c.id << " = " << c.value;
    }
}

TEST_F (DispatchTest, NonFiniteValuesNeverReachTheEngine)
{
    change ("sld_Volume", 0.4f);
    change ("sld_Volume", std::numeric_limits<float>::infinity());
    change ("sld_Volume", std::numeric_limits<float>::quiet_NaN());
    // Both infinity and NaN must leave the last finite value, 0.4, in place.
    EXPECT_EQ (processor->masterChain->masterLevel->target, 0.4f);
}

TEST_F (DispatchTest, ReverbSizeResizesAndClearsTheLinesWithinTheirRange)
{
    change ("sld_ReverbSize", 0.5f);
    // Size 0.5 is taken as factor 1.0, so the other cases are measured against this length.
    const int unit = processor->masterChain->reverb->leftDelay.length;   // at factor 1.0, as the rebuild makes it

    // Fill the reverb with a tail.
    change ("sld_ReverbLevel", 1.0f);
    // A full-velocity note-on for note 36 over 2048 samples puts a non-zero tail into the reverb
    // lines, so the all-zero check below proves each resize clears them.
    render (2048, { { 0x90, 36, 127 } });

    struct Case { float value; double factor; };
    // The factors fit 0.5 + value clamped to 0.5..1.5: 0 gives 0.5, 1 gives 1.5, 0.5 returns to
    // 1.0, and 40 stays at 1.5.
    for (auto c : { Case { 0.0f, 0.5 }, Case { 1.0f, 1.5 }, Case { 0.5f, 1.0 }, Case { 40.0f, 1.5 } })
    {
        change ("sld_ReverbSize", c.value);
        // A two-sample tolerance absorbs rounding of unit * factor to a whole length.
        EXPECT_NEAR (processor->masterChain->reverb->leftDelay.length, unit * c.factor, 2.0) << c.value;
        for (auto v : processor->masterChain->reverb->leftDelay.buffer)
            ASSERT_EQ (v, 0.0f);
    }
}

TEST_F (DispatchTest, EveryChangePostsOneMessageAlsoWithoutAnEffect)
{
    // Drains the messages posted during SetUp, so the log sees only the two changes below.
    pumpMessages();
    MessageLog log;
    processor->addActionListener (&log);

    const int hihat = Tamber::ParamIndex::HiHatLevel;
    processor->parameter (hihat)->setValueNotifyingHost (0.8f);
    processor->parameter (7)->setValueNotifyingHost (0.2f);
    pumpMessages();
    processor->removeActionListener (&log);

    // One message per change, in posting order; the hi-hat level is expected as index 55.
    EXPECT_EQ (log.messages.joinIntoString (","), "UpdateParameter=55,UpdateParameter=7");
}

TEST_F (DispatchTest, TheLimiterSwitchWaitsForSilence)
{
    // One second of audio lets the mute cycle from preparing finish, so the countdown below
    // belongs to the switch alone.
    render (44100);   // the rebuild's own mute cycle is over
    change ("sld_Limiter_In", 1.0f);

    struct Case { float value; bool bypass; };
    // Only 0.0 turns the bypass on; 1.0 and 0.3 leave it off.
    for (auto c : { Case { 1.0f, false }, Case { 0.0f, true }, Case { 0.3f, false } })
    {
        const bool before = processor->masterChain->limiter->bypass;
        processor->parameterValueChanged (Tamber::ParamIndex::LimiterOnOff, c.value);
        // 1024 samples is shorter than the 50 ms wait (2205 samples at 44100), so the flag must
        // still hold its old value.
        render (1024);
        EXPECT_EQ (processor->masterChain->limiter->bypass, before) << "switched before the fade";

        // The whole cycle: 50 ms wait, 50 ms fade-out, the change, 50 ms fade-in.
        auto out = render (44100 / 5);
        EXPECT_EQ (processor->masterChain->limiter->bypass, c.bypass) << c.value;
        EXPECT_GE (processor->masterChain->mutingSystem->gain, 1.0f);
    }
}

TEST_F (DispatchTest, ARebuildDropsAPendingMuteAndTheResendQueuesItAgain)
{
    render (44100);
    processor->parameterValueChanged (Tamber::ParamIndex::LimiterOnOff, 1.0f);
    // A single sample is enough to start the mute countdown for the queued switch.
    render (1);
    EXPECT_GT (processor->masterChain->mutingSystem->countdown, 0);

    // Rebuilding at 48000 Hz clears the countdown and resizes by time: 50 ms is 2400 samples, and
    // the delay line holds 24000 samples, half a second.
    processor->ResetDSP (48000.0f);
    EXPECT_EQ (processor->masterChain->mutingSystem->countdown, 0);
    EXPECT_EQ (processor->masterChain->mutingSystem->delaySamples, 2400);
    EXPECT_EQ (processor->masterChain->pingPongDelay->lineLeft.length, 24000);

    // The same times at 44100 Hz give 2205 and 22050 samples.
    prepare (44100.0);
    EXPECT_EQ (processor->masterChain->mutingSystem->delaySamples, 2205);
    EXPECT_EQ (processor->masterChain->pingPongDelay->lineLeft.length, 22050);
    render (1);
    // The countdown runs again after only one rendered sample, so the switch value reached the
    // engine anew through the prepare.
    EXPECT_GT (processor->masterChain->mutingSystem->countdown, 0);   // the re-sent switch waits again
}

// Controllers reach every law that has one, from the audio thread, without allocating or locking.
TEST_F (DispatchTest, ControllerChangesStayRealTimeSafe)
{
    if (! rtcheck::available())
        GTEST_SKIP() << "the real-time check is compiled out in sanitizer builds";

    // The MIDI buffer and audio buffer are created, and the MIDI storage is reserved, outside the
    // checked scope, so only the processor's own work is measured.
    juce::MidiBuffer midi;
    midi.ensureSize (4096);
    juce::AudioBuffer<float> buffer (2, 64);
    rtcheck::reset();
    for (int block = 0; block < 300; ++block)
    {
        midi.clear();
        for (int cc : { 7, 20, 21, 22, 23, 24, 25, 91, 93 })
        {
            // The value changes every block, for example block 2 with cc 20 gives (74 + 20) % 128
            // = 94, so each law is driven by a new value each time.
            const uint8_t msg[] = { 0xB0, (uint8_t) cc, (uint8_t) ((block * 37 + cc) % 128) };
            midi.addEvent (msg, 3, 0);
        }
        // The scope is opened after the MIDI is filled and closes at the end of each iteration,
        // covering just processBlock.
        rtcheck::ScopedRealtime realtime;
        processor->processBlock (buffer, midi);
    }
    EXPECT_EQ (rtcheck::violations(), 0) << rtcheck::firstViolation();
}
