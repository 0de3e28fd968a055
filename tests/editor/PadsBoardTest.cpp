/*
 * Tests the pad board on its own: its 24 pads for notes 36 to 59 with their names and resting
 * look, the piano-like layout at two sizes, and, through the PadBoardPlaying fixture, how a press
 * reaches the processor. A press queues a note-on event in the processor's uiMidiBuffer. The drum
 * synth only acts on it in the next render call, and the triggered note and module lists are read
 * back with take.
 */
#include "PadKeyboard.h"
#include "GuiTestSupport.h"
#include "processor/ProcessorFixture.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
    // What the render call heard since the last call.
    std::vector<int> take (TriggerList& list)
    {
        std::vector<int> values;
        // consume hands each recorded value to the lambda, so a test can compare the whole list
        // with one EXPECT_EQ.
        list.consume ([&] (int v) { values.push_back (v); });
        return values;
    }
}

TEST (PadBoard, HoldsTwentyFourNamedPadsForTheNotes36To59)
{
    PadKeyboard board;
    // Twenty-four pads cover notes 36 to 59 inclusive, with pad i playing note 36 + i.
    ASSERT_EQ (board.pads.size(), 24);
    for (int i = 0; i < 24; ++i)
    {
        const auto* pad = board.pads[i];
        EXPECT_EQ (pad->note, 36 + i);
        EXPECT_EQ (pad->getName(), PadKeyboard::padName (36 + i));
        EXPECT_FALSE (pad->getName().isEmpty());
        // Every pad starts at the rest brightness 0.4, which a press raises to 1.0 as the playing
        // tests check.
        EXPECT_FLOAT_EQ (pad->brightness, 0.4f);
        EXPECT_EQ (pad->findColour (juce::TextButton::buttonColourId), juce::Colour (0xff606060));
        EXPECT_TRUE (pad->isVisible());
        EXPECT_EQ (pad->getParentComponent(), &board);
        // Board pads get no onClick, because presses reach the board as the pads' mouse listener.
        EXPECT_FALSE (pad->onClick);
    }
    EXPECT_EQ (board.pads[0]->getName(), "Bass");
    EXPECT_EQ (board.pads[10]->getName(), "O.HiHat");
    EXPECT_EQ (board.pads[17]->getName(), "RideBell");
    EXPECT_EQ (board.pads[23]->getName(), "Splash 3");
    // Names exist only for 36 to 59, so the notes on either side of the range give an empty
    // string.
    EXPECT_EQ (PadKeyboard::padName (35), "");
    EXPECT_EQ (PadKeyboard::padName (60), "");

    EXPECT_EQ (board.notice.getText(),
               "This Pad board is for testing purposes only. Please connect a MIDI controller to play in real time.");
    EXPECT_EQ (board.notice.findColour (juce::Label::textColourId), juce::Colour (0xff606068));
    EXPECT_EQ (board.notice.getJustificationType(), juce::Justification (juce::Justification::centred));
    EXPECT_TRUE (board.notice.isVisible());
    // The notice's fade state starts fresh, with zero ticks counted and full alpha.
    EXPECT_EQ (board.noticeTicks, 0);
    EXPECT_FLOAT_EQ (board.noticeAlpha, 1.0f);
}

TEST (PadBoard, LaysOutLikeAPianoKeyboardAtWidth1024)
{
    PadKeyboard board;
    board.setSize (1024, 256);

    struct Case { int note, x, y; };
    // At width 1024 a semitone moves a pad 36 pixels right and each pad is 73 square. Lower-row
    // pads sit at y 83 and upper-row pads at y 10, so note 36 is at x 5 and note 37 at 5 + 36 =
    // 41.
    const Case cases[] = {
        { 36, 5, 83 }, { 37, 41, 10 }, { 38, 77, 83 }, { 39, 113, 10 }, { 40, 149, 83 },
        { 41, 221, 83 },   // the extra half step between two white keys
        { 42, 257, 10 }, { 47, 437, 83 }, { 48, 509, 83 }, { 59, 941, 83 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (board.pads[c.note - 36]->getBounds(), juce::Rectangle<int> (c.x, c.y, 73, 73)) << c.note;

    std::set<int> upper;
    for (auto* pad : board.pads)
        if (pad->getY() == 10)
            upper.insert (pad->note);
    // Only these ten notes sit in the upper row, the same pattern a piano uses for its raised keys
    // over two octaves.
    EXPECT_EQ (upper, (std::set<int> { 37, 39, 42, 44, 46, 49, 51, 54, 56, 58 }));

    // The notice spans the width less a 5-pixel margin on each side: 1024 - 10 = 1014.
    EXPECT_EQ (board.notice.getBounds(), juce::Rectangle<int> (5, 166, 1014, 20));

    // A smaller board scales the steps with it.
    board.setSize (512, 128);
    EXPECT_EQ (board.pads[0]->getBounds(), juce::Rectangle<int> (5, 46, 36, 36));
    // At half the size the step halves to 18. Pad 5 (note 41) lies six steps in because of the
    // extra half step after note 40.
    EXPECT_EQ (board.pads[5]->getBounds(), juce::Rectangle<int> (5 + 6 * 18, 46, 36, 36));
}

// A board with the processor listening, on the desktop so presses take the framework's real
// route (the board hears its pads as their mouse listener).
class PadBoardPlaying : public ProcessorTest
{
protected:
    void SetUp() override
    {
        ProcessorTest::SetUp();
        guitest::ignoreXErrors();
        prepare();
        processor->EditorOpened (listener);
        board.setSize (1024, 256);
        // Once the processor listens, a pad press queues an event for it.
        board.addListener (processor.get());
        desktop = std::make_unique<guitest::ScopedOnDesktop> (board);
    }

    void TearDown() override
    {
        // TearDown undoes SetUp in reverse order, so the board leaves the desktop before the
        // processor stops listening and the editor is closed.
        desktop.reset();
        board.removeListener (processor.get());
        processor->EditorClosed (listener);
        ProcessorTest::TearDown();
    }

    void press (int note)
    {
        auto* pad = board.pads[note - 36];
        // The click goes through the board's desktop peer at the pad's centre, so the board hears
        // it as the pad's mouse listener.
        guitest::peerClick (*pad, guitest::centreOf (*pad));
    }

    MessageLog listener;
    PadKeyboard board;
    std::unique_ptr<guitest::ScopedOnDesktop> desktop;
};

TEST_F (PadBoardPlaying, APressSendsItsNoteAtFullVelocityOnChannel1AndTheBackgroundNothing)
{
    press (38);
    TamberAudioProcessor::PadBoardEvent e {};
    // 0x90 is a MIDI note-on on channel 1, and 127 is the highest velocity.
    ASSERT_TRUE (processor->uiMidiBuffer.pop (e));
    EXPECT_EQ (e.bytes[0], 0x90);
    EXPECT_EQ (e.bytes[1], 38);
    EXPECT_EQ (e.bytes[2], 127);
    EXPECT_FLOAT_EQ (board.pads[2]->brightness, 1.0f);   // it flashes from its own press

    // Neither point hits a pad, so no event may be queued.
    guitest::peerClick (board, { 2.0f, 2.0f });
    guitest::peerClick (board, { 500.0f, 200.0f });       // on the notice
    EXPECT_FALSE (processor->uiMidiBuffer.pop (e));
}

TEST_F (PadBoardPlaying, EveryPadPlaysItsDrumModuleOrNoneThroughTheRenderCall)
{
    // The drum map: the other notes are cymbals only.
    const std::map<int, int> modules = {
        { 36, 0 }, { 37, 5 }, { 38, 1 }, { 39, 1 }, { 40, 1 }, { 41, 4 }, { 43, 4 },
        { 45, 3 }, { 47, 3 }, { 48, 2 }, { 50, 2 },
    };
    for (int note = 36; note < 60; ++note)
    {
        // Resetting lastModule lets an unmapped note show -1 instead of the previous note's
        // module.
        processor->drumSynth->lastModule = -1;
        press (note);
        // The pad's event only reaches the drum synth inside a render call.
        render (64);
        const auto it = modules.find (note);
        const int expected = it != modules.end() ? it->second : -1;
        EXPECT_EQ (processor->drumSynth->lastModule, expected) << note;
        EXPECT_EQ (take (processor->triggeredModules),
                   expected >= 0 ? std::vector<int> { expected } : std::vector<int> {}) << note;
        // Every note is recorded, including the ones that trigger no module.
        EXPECT_EQ (take (processor->triggeredNotes), std::vector<int> { note }) << note;
    }
}

TEST_F (PadBoardPlaying, WithOctaveDownAPadStillPlaysItsOwnNote)
{
    processor->SetGlobalOption ("OctaveShift", "1");   // "Octave Down"
    // Checking that the shift took effect first means the press below shows that board notes
    // bypass it.
    ASSERT_EQ (processor->octaveShift.load(), -12);

    press (36);
    render (64);
    EXPECT_EQ (processor->drumSynth->lastModule, 0);
    EXPECT_EQ (take (processor->triggeredNotes), std::vector<int> { 36 });
}
