// Hand-overs between the message thread and the render call, under load. Run under
// ThreadSanitizer in CI, where any unsynchronised access between the two threads is reported.
#include "ProcessorFixture.h"

#include <atomic>
#include <thread>

TEST_F (ProcessorTest, PadsBoardNotesAndParameterChangesRaceTheRenderCallSafely)
{
    prepare (44100.0, 128);
    processor->editorIsOpen = true;

    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };

    std::thread audio ([&] {
        juce::AudioBuffer<float> buffer (2, 128);
        juce::MidiBuffer midi;
        midi.ensureSize (1024);
        const uint8_t cc[] = { 0xB0, 25, 64 };
        while (! stop.load())
        {
            midi.clear();
            midi.addEvent (cc, 3, 0);
            processor->processBlock (buffer, midi);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    ASSERT_TRUE (std::isfinite (buffer.getSample (c, i)));
            blocks.fetch_add (1);
        }
    });

    // This thread plays the message thread: pads, the pad board, knobs, options and the
    // editor's timer consuming the trigger lists.
    juce::Random random (3);
    int consumed = 0;
    for (int i = 0; i < 3000; ++i)
    {
        processor->PlayPadNote (36 + random.nextInt (3), 127);
        processor->handleNoteOn (nullptr, 1, 38, 1.0f);
        processor->parameter (random.nextInt (Tamber::NumParameters))->setValueNotifyingHost (random.nextFloat());
        processor->octaveShift = (i % 3 - 1) * 12;
        processor->midiChannel = i % 2 == 0 ? 17 : 1;
        processor->triggeredNotes.consume ([&] (int) { ++consumed; });
        processor->triggeredModules.consume ([&] (int) {});
        if (i % 100 == 0)
            pumpMessages (1);
    }

    // Let the render call catch up with the last notes.
    const int target = blocks.load() + 10;
    while (blocks.load() < target)
        std::this_thread::yield();
    stop = true;
    audio.join();

    processor->triggeredNotes.consume ([&] (int) { ++consumed; });
    EXPECT_GT (consumed, 0);
    EXPECT_TRUE (processor->uiMidiBuffer.empty());
}
