// An open editor with nothing to show costs nothing: its animation timer stops at rest, and the
// render call (on its own thread, as a sound card's) wakes it when there is a hit or a level to
// show. Run again under ThreadSanitizer with the editor's thread tests.
#include "EditorFixture.h"

#include "CHexagonPad.h"
#include "RealtimeCheck.h"

#include <thread>

namespace
{
    // One block with these note-ons at its start, rendered on a thread of its own under the
    // real-time check; true when the block kept the audio thread's rules.
    bool RenderOnAudioThread (TamberAudioProcessor& processor, std::initializer_list<int> notes)
    {
        bool realtimeSafe = true;
        std::thread audio ([&]
        {
            juce::AudioBuffer<float> buffer (processor.getTotalNumOutputChannels(), 64);
            juce::MidiBuffer midi;
            midi.ensureSize (256);
            for (int note : notes)
                midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
            rtcheck::reset();
            {
                rtcheck::ScopedRealtime realtime;
                processor.processBlock (buffer, midi);
            }
            realtimeSafe = rtcheck::violations() == 0;
        });
        audio.join();
        return realtimeSafe;
    }
}

TEST_F (EditorTest, TheAnimationTimerStopsAtRestAndARenderedHitStartsItAgain)
{
    processor->disableNonMainBuses();
    processor->setRateAndBufferSizeDetails (44100.0, 512);
    processor->prepareToPlay (44100.0, 512);
    auto& e = openEditor();
    ASSERT_TRUE (e.isTimerRunning());

    // Nothing moves: the first tick stops the timer, and it stays stopped while silent blocks
    // come and the message loop turns.
    e.runTimerTickForTesting();
    EXPECT_FALSE (e.isTimerRunning());
    EXPECT_TRUE (RenderOnAudioThread (*processor, {})) << rtcheck::firstViolation();
    guitest::pumpMessages (200);
    EXPECT_FALSE (e.isTimerRunning());

    // A snare hit: the render call wakes the editor (without breaking the audio thread's
    // rules), the timer runs again and lights the snare's pad.
    EXPECT_TRUE (RenderOnAudioThread (*processor, { 38 })) << rtcheck::firstViolation();
    EXPECT_TRUE (guitest::pumpUntil ([&] { return e.isTimerRunning(); }, 10000));
    EXPECT_EQ (e.getTimerInterval(), TamberAudioProcessorEditor::animationPeriodMilliseconds);
    EXPECT_TRUE (guitest::pumpUntil ([&] { return e.smallPads[1]->brightness > CHexagonPad::restBrightness; }, 10000));

    // While the pad fades (and the snare sounds) the timer goes on.
    for (int i = 0; i < 5; ++i)
        e.runTimerTickForTesting();
    EXPECT_TRUE (e.isTimerRunning());
}

TEST_F (EditorTest, TheAnimationTimerRunsAgainForTheAboutScreenAndThePadBoard)
{
    struct Case { const char* what; std::function<void (TamberAudioProcessorEditor&)> show; };
    const Case cases[] = {
        { "about screen", [] (TamberAudioProcessorEditor& e) { e.ShowAboutScreen(); } },
        { "pad board", [] (TamberAudioProcessorEditor& e) { e.ShowPadBoard(); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto& e = openEditor();
        e.runTimerTickForTesting();
        ASSERT_FALSE (e.isTimerRunning());

        c.show (e);
        EXPECT_TRUE (e.isTimerRunning());
        e.runTimerTickForTesting();
        EXPECT_TRUE (e.isTimerRunning()) << "its clock or notice still counts";
        editor.reset();
    }
}
