// The six small pads on the main page and the pad board below the skin, and their share of
// the animation timer.
#include "TamberAudioProcessorEditor.h"

#include "CHexagonPad.h"
#include "PadKeyboard.h"
#include "PluginProcessor.h"

#include <algorithm>

namespace
{
    // In drum-module order, so that pad i lights up when the render call reports module i.
    struct SmallPad { int note; juce::uint32 colour; };
    constexpr SmallPad smallPadTable[] = {
        { 36, 0xff8b0000 },   // kick: darkred
        { 38, 0xff008b8b },   // snare: darkcyan
        { 48, 0xffffa500 },   // tom 1: orange
        { 45, 0xffe9967a },   // tom 2: darksalmon
        { 41, 0xff8a2be2 },   // tom 3: blueviolet
        { 37, 0xff90ee90 },   // percussion: lightgreen
    };

    constexpr float flashDecay = 0.025f;
    constexpr int noticeShownTicks = 600;
    constexpr float noticeFade = 0.01f;

    // One decay step of a lit pad. It stops at the rest value: 24 steps of 0.025 in single
    // precision leave 1.0 a hair above 0.4, and a 25th step would leave the pad darker than
    // its rest for good.
    void fadeFlash (CHexagonPad& pad)
    {
        if (pad.brightness > CHexagonPad::restBrightness)
        {
            pad.brightness = juce::jmax (CHexagonPad::restBrightness, pad.brightness - flashDecay);
            pad.repaint();
        }
    }
}

void TamberAudioProcessorEditor::MakeSmallPads (juce::Component& mainPage)
{
    for (int i = 0; i < (int) std::size (smallPadTable); ++i)
    {
        auto* pad = new CHexagonPad();
        pad->setBounds (15, 112 + 70 * i, 30, 30);
        pad->setColour (juce::TextButton::buttonColourId, juce::Colour (smallPadTable[i].colour));
        pad->brightness = CHexagonPad::restBrightness;
        // The drum synthesizer renders on the audio thread: the note goes through the
        // processor's pad queue and starts the module at the start of the next block.
        const int note = smallPadTable[i].note;
        pad->onClick = [&processor = audioProcessor, note] { processor.PlayPadNote (note, 127); };
        // Its own press lights it, and the render call never reports it: the press itself
        // starts the fade.
        pad->onLit = [this] { ResumeAnimation(); };
        mainPage.addAndMakeVisible (pad);
        smallPads.add (pad);
    }
}

void TamberAudioProcessorEditor::ShowPadBoard()
{
    // A new board each time, so its notice shows again for its full time. The old one goes
    // first, taking its keyboard state's listener with it.
    if (padBoard != nullptr)
        padBoard->removeListener (&audioProcessor);

    auto board = std::make_unique<PadKeyboard>();
    padBoard = std::move (board);
    addAndMakeVisible (*padBoard);

    // Directly below the scaled skin; a board made while the editor is still 512 high starts
    // with height 0 and grows with the editor (resized keeps it there).
    const auto r = pluginUI != nullptr ? pluginUI->getBounds().toFloat()
                                             .transformedBy (pluginUI->getTransform())
                                             .getSmallestIntegerContainer()
                                       : juce::Rectangle<int>();
    const int height = juce::jmax (0, juce::jmin (getHeight() - r.getBottom(), r.getWidth() / 4));
    padBoard->setBounds (0, r.getBottom(), r.getWidth(), height);

    padBoard->addListener (&audioProcessor);

    // A press lights its pad at once, sound or none: the press starts the fade.
    for (auto* pad : padBoard->pads)
        pad->onLit = [this] { ResumeAnimation(); };

    // Its notice counts down on the animation timer.
    ResumeAnimation();
}

void TamberAudioProcessorEditor::FadeSmallPadFlashes()
{
    for (auto* pad : smallPads)
        fadeFlash (*pad);
}

bool TamberAudioProcessorEditor::PadsAnimating() const
{
    auto lit = [] (const CHexagonPad* pad) { return pad->brightness > CHexagonPad::restBrightness; };
    if (std::any_of (smallPads.begin(), smallPads.end(), lit))
        return true;
    if (padBoard == nullptr)
        return false;
    return std::any_of (padBoard->pads.begin(), padBoard->pads.end(), lit)
        || padBoard->noticeTicks < noticeShownTicks || padBoard->noticeAlpha > 0.0f;
}

void TamberAudioProcessorEditor::AdvancePadBoard()
{
    if (padBoard == nullptr)
        return;

    for (auto* pad : padBoard->pads)
        fadeFlash (*pad);

    // The notice shows for about 20 s, then fades out over about 3.3 s and stays, invisible.
    if (padBoard->noticeTicks < noticeShownTicks)
        ++padBoard->noticeTicks;
    else if (padBoard->noticeAlpha > 0.0f)
    {
        padBoard->noticeAlpha = juce::jmax (0.0f, padBoard->noticeAlpha - noticeFade);
        padBoard->notice.setAlpha (padBoard->noticeAlpha);
        padBoard->notice.repaint();
    }
}
