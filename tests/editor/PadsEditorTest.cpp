// The six small pads, the pad board in the editor and their share of the animation timer.
#include "EditorFixture.h"

#include "CHexagonPad.h"
#include "PadKeyboard.h"

namespace
{
    std::vector<int> take (TriggerList& list)
    {
        std::vector<int> values;
        list.consume ([&] (int v) { values.push_back (v); });
        return values;
    }
}

class PadsEditorTest : public EditorTest
{
protected:
    // The processor as the application runs it, so blocks can be rendered.
    void prepare()
    {
        processor->disableNonMainBuses();
        processor->setRateAndBufferSizeDetails (44100.0, 512);
        processor->prepareToPlay (44100.0, 512);
    }

    void renderBlock (int numSamples = 64)
    {
        juce::AudioBuffer<float> buffer (processor->getTotalNumOutputChannels(), numSamples);
        juce::MidiBuffer midi;
        processor->processBlock (buffer, midi);
    }

    juce::Component* mainPage() const { return editor->pluginUI->tabs->getTabContentComponentByTabName ("MAIN"); }
};

TEST_F (PadsEditorTest, SixSmallPadsSitBesideTheModuleRowsOfTheMainPage)
{
    auto& e = openEditor();
    ASSERT_EQ (e.smallPads.size(), 6);
    const juce::uint32 colours[] = { 0xff8b0000, 0xff008b8b, 0xffffa500, 0xffe9967a, 0xff8a2be2, 0xff90ee90 };
    for (int i = 0; i < 6; ++i)
    {
        const auto* pad = e.smallPads[i];
        EXPECT_EQ (pad->getParentComponent(), mainPage()) << i;
        EXPECT_EQ (pad->getBounds(), juce::Rectangle<int> (15, 112 + 70 * i, 30, 30)) << i;
        EXPECT_EQ (pad->findColour (juce::TextButton::buttonColourId), juce::Colour (colours[i])) << i;
        EXPECT_TRUE (pad->isVisible());
        EXPECT_EQ (pad->note, -1);
        EXPECT_TRUE (pad->getName().isEmpty());
        EXPECT_FLOAT_EQ (pad->brightness, 0.4f);
        EXPECT_TRUE (pad->onClick != nullptr);
    }
}

TEST_F (PadsEditorTest, ASmallPadClickReachesItsModuleAtTheNextRenderBlock)
{
    prepare();
    auto& e = openEditor();
    guitest::ScopedOnDesktop onDesktop (e);

    // The kick through real input at its place on the skin: nothing sits on top of it.
    processor->drumSynth->lastModule = -1;
    auto& kick = *e.smallPads[0];
    guitest::peerClick (e, e.getLocalPoint (&kick, guitest::centreOf (kick)));
    EXPECT_FLOAT_EQ (kick.brightness, 1.0f);
    EXPECT_EQ (processor->drumSynth->lastModule, -1);   // never from the message thread
    renderBlock();
    EXPECT_EQ (processor->drumSynth->lastModule, 0);

    // Every pad plays its own module, bypassing the channel filter and the trigger lists.
    processor->SetGlobalOption ("MidiChannel", "5");
    for (int i = 0; i < 6; ++i)
    {
        processor->drumSynth->lastModule = -1;
        guitest::pressMouse (*e.smallPads[i], { 15.0f, 15.0f });
        renderBlock();
        EXPECT_EQ (processor->drumSynth->lastModule, i) << i;
    }
    EXPECT_TRUE (processor->triggeredModules.isEmpty());
    EXPECT_TRUE (processor->triggeredNotes.isEmpty());
}

TEST_F (PadsEditorTest, TheBoardLiesBelowTheSkinAndItsPadsPlayThroughTheProcessor)
{
    prepare();
    auto& e = openEditor ({ { "AlwaysShowPads", "1" } });
    ASSERT_NE (e.padBoard, nullptr);
    EXPECT_EQ (e.getBounds().getWidth(), 1024);
    EXPECT_EQ (e.getHeight(), 768);
    EXPECT_EQ (e.padBoard->getParentComponent(), &e);
    EXPECT_EQ (e.padBoard->getBounds(), juce::Rectangle<int> (0, 512, 1024, 256));
    EXPECT_EQ (e.padBoard->pads[5]->getBounds(), juce::Rectangle<int> (221, 83, 73, 73));
    EXPECT_EQ (e.padBoard->notice.getY(), 166);

    guitest::ScopedOnDesktop onDesktop (e);
    processor->SetGlobalOption ("OctaveShift", "1");   // "Octave Down"
    processor->SetGlobalOption ("MidiChannel", "5");   // the board sends on the chosen channel
    processor->drumSynth->lastModule = -1;
    auto& bass = *e.padBoard->pads[0];
    guitest::peerClick (e, e.getLocalPoint (&bass, guitest::centreOf (bass)));
    renderBlock();
    EXPECT_EQ (processor->drumSynth->lastModule, 0);
    EXPECT_EQ (take (processor->triggeredNotes), std::vector<int> { 36 });
}

TEST_F (PadsEditorTest, ShowingTheBoardAgainReplacesItAndItsNoticeStartsAnew)
{
    auto& e = openEditor();
    EXPECT_EQ (e.padBoard, nullptr);

    // Made while the editor is 512 high: no room yet.
    e.ShowPadBoard();
    ASSERT_NE (e.padBoard, nullptr);
    EXPECT_EQ (e.padBoard->getBounds(), juce::Rectangle<int> (0, 512, 1024, 0));

    e.padBoard->noticeTicks = 600;
    e.padBoard->noticeAlpha = 0.0f;
    juce::Component::SafePointer<PadKeyboard> first (e.padBoard.get());
    e.ShowPadBoard();
    EXPECT_EQ (first, nullptr);
    EXPECT_EQ (e.padBoard->noticeTicks, 0);
    EXPECT_FLOAT_EQ (e.padBoard->noticeAlpha, 1.0f);
    EXPECT_EQ (e.getNumChildComponents(), 2);   // the skin and one board

    // The new board plays: the processor listens to it.
    e.padBoard->noteOn (1, 40, 1.0f);
    TamberAudioProcessor::PadBoardEvent event {};
    EXPECT_TRUE (processor->uiMidiBuffer.pop (event));
    EXPECT_EQ (event.bytes[1], 40);
}

TEST_F (PadsEditorTest, TheTimerFlashesPadsFromTheRenderCallAndFadesThemToRest)
{
    prepare();
    auto& e = openEditor ({ { "AlwaysShowPads", "1" } });
    e.runTimerTickForTesting();   // take whatever the start left

    // A snare note from MIDI lights the snare's small pad and the board's pads of note 38.
    juce::AudioBuffer<float> buffer (processor->getTotalNumOutputChannels(), 64);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 38, (juce::uint8) 100), 0);
    midi.addEvent (juce::MidiMessage::noteOn (1, 38, (juce::uint8) 90), 1);   // twice in one tick
    processor->processBlock (buffer, midi);
    e.runTimerTickForTesting();
    EXPECT_FLOAT_EQ (e.smallPads[1]->brightness, 1.0f);
    EXPECT_FLOAT_EQ (e.smallPads[0]->brightness, 0.4f);
    EXPECT_FLOAT_EQ (e.padBoard->pads[2]->brightness, 1.0f);
    EXPECT_FLOAT_EQ (e.padBoard->pads[3]->brightness, 0.4f);
    EXPECT_TRUE (processor->triggeredModules.isEmpty());
    EXPECT_TRUE (processor->triggeredNotes.isEmpty());

    // The flash fades by 0.025 a tick and stops at the rest value, never below it.
    e.runTimerTickForTesting();
    EXPECT_NEAR (e.smallPads[1]->brightness, 0.975f, 1e-5f);
    EXPECT_NEAR (e.padBoard->pads[2]->brightness, 0.975f, 1e-5f);
    for (int i = 0; i < 40; ++i)
        e.runTimerTickForTesting();
    EXPECT_FLOAT_EQ (e.smallPads[1]->brightness, 0.4f);
    EXPECT_FLOAT_EQ (e.padBoard->pads[2]->brightness, 0.4f);
}

TEST_F (PadsEditorTest, TheNoticeShowsFor600TicksThenFadesOut)
{
    auto& e = openEditor ({ { "AlwaysShowPads", "1" } });
    auto& board = *e.padBoard;
    for (int i = 0; i < 600; ++i)
        e.runTimerTickForTesting();
    EXPECT_EQ (board.noticeTicks, 600);
    EXPECT_FLOAT_EQ (board.notice.getAlpha(), 1.0f);

    for (int i = 0; i < 50; ++i)
        e.runTimerTickForTesting();
    EXPECT_NEAR (board.noticeAlpha, 0.5f, 0.01f);
    EXPECT_NEAR (board.notice.getAlpha(), 0.5f, 0.01f);

    for (int i = 0; i < 100; ++i)
        e.runTimerTickForTesting();
    EXPECT_EQ (board.noticeAlpha, 0.0f);
    EXPECT_EQ (board.notice.getAlpha(), 0.0f);
    EXPECT_TRUE (board.notice.isVisible());   // in place, invisible
}

TEST_F (PadsEditorTest, WithoutABoardTheTimerStillEmptiesTheNoteList)
{
    prepare();
    auto& e = openEditor();
    juce::AudioBuffer<float> buffer (processor->getTotalNumOutputChannels(), 64);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 42, (juce::uint8) 100), 0);
    processor->processBlock (buffer, midi);
    EXPECT_FALSE (processor->triggeredNotes.isEmpty());
    e.runTimerTickForTesting();
    EXPECT_TRUE (processor->triggeredNotes.isEmpty());
}

TEST_F (PadsEditorTest, APadPressedWhileNothingRendersFlashesAndFadesBackToRest)
{
    // No block is ever rendered (no device), so nothing but the press can wake the timer.
    struct Case { const char* what; std::function<CHexagonPad& (TamberAudioProcessorEditor&)> pad; };
    const Case cases[] = {
        { "the snare's small pad", [] (TamberAudioProcessorEditor& e) -> CHexagonPad& { return *e.smallPads[1]; } },
        { "the board's Crash 1 pad", [] (TamberAudioProcessorEditor& e) -> CHexagonPad& { return *e.padBoard->pads[13]; } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto& e = openEditor ({ { "AlwaysShowPads", "1" } });

        // The board's notice has had its time: nothing moves, and the timer stops.
        e.padBoard->noticeTicks = 600;
        e.padBoard->noticeAlpha = 0.0f;
        e.runTimerTickForTesting();
        ASSERT_FALSE (e.isTimerRunning());

        auto& pad = c.pad (e);
        guitest::pressMouse (pad, guitest::centreOf (pad));
        EXPECT_FLOAT_EQ (pad.brightness, CHexagonPad::hitBrightness);
        EXPECT_TRUE (e.isTimerRunning());

        // About 0.8 s of fading on the running message loop, then the pad is painted at rest
        // (a point below the top corner, clear of a board pad's name) and the timer stops again.
        EXPECT_TRUE (guitest::pumpUntil ([&] { return pad.brightness == CHexagonPad::restBrightness; }, 20000))
            << pad.brightness;
        const auto rest = pad.findColour (juce::TextButton::buttonColourId).withBrightness (CHexagonPad::restBrightness);
        const auto painted = guitest::pixelAt (pad, pad.getWidth() / 2, pad.getHeight() / 4);
        EXPECT_TRUE (guitest::coloursClose (painted, rest)) << painted.toDisplayString (true);
        EXPECT_TRUE (guitest::pumpUntil ([&] { return ! e.isTimerRunning(); }, 10000));
        editor.reset();
    }
}
