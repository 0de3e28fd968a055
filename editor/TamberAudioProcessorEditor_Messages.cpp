// The editor follows the processor and its own asynchronous events: action messages show
// parameter values and the current program and open or close dialogs and the download overlay;
// the 33 ms timer animates the logo, the about screen and the pads.
#include "TamberAudioProcessorEditor.h"

#include "PluginProcessor.h"
#include "TamberParameters.h"
#include "ZelCustomComboBox.h"

namespace
{
    const juce::String updateParameterPrefix ("UpdateParameter=");

    // A parameter's normalised value as its widgets show it: the row's range, and combo item
    // numbers counting from 1.
    double DisplayValue (const Tamber::ParamStruct& row, float normalised)
    {
        float value = normalised * (row.Max - row.Min) + row.Min;
        if (row.ID.startsWith ("cmb"))
            value += 1.0f;
        return value;
    }
}

void TamberAudioProcessorEditor::actionListenerCallback (const juce::String& message)
{
    if (pluginUI == nullptr)
        return;

    auto showParameter = [this] (int index)
    {
        if (index < 0 || index >= Tamber::NumParameters)
            return;
        if (auto* parameter = audioProcessor.parameter (index))
        {
            const auto& row = Tamber::Parameters[index];
            pluginUI->Update (row.ID, DisplayValue (row, parameter->getValue()));
        }
    };

    if (message.startsWith (updateParameterPrefix))
    {
        // The message carries no value: the value current at delivery is shown.
        showParameter (message.substring (updateParameterPrefix.length()).getIntValue());
    }
    else if (message == "UpdateUI")
    {
        for (int i = 0; i < Tamber::NumParameters; ++i)
            showParameter (i);
    }
    else if (message == "ProgramChanged")
    {
        auto* combo = dynamic_cast<ZelCustomComboBox*> (programCombo);
        if (combo == nullptr)
            return;

        const int current = audioProcessor.getCurrentProgram();
        const int count = audioProcessor.programManager != nullptr
                              ? audioProcessor.programManager->GetProgramList().size()
                              : 0;

        // Shown without a change notification, so the control handler is not called.
        if (current >= 0 && current < count)
            combo->setSelectedId (current + 1, juce::dontSendNotification);
        else
            combo->shownText = "Empty Program";  // the previous selection stays marked

        combo->repaint();
    }
    else if (message == "CloseDialog")
    {
        if (dialog != nullptr)
            dialog->Close();
    }
    else if (message == "AlertDownload")
    {
        if (dialog == nullptr)
            return;

        juce::Component::SafePointer<TamberAudioProcessorEditor> self (this);
        dialog->Open (ZelDialogWindow::Question, "Download samples?",
                      "The cymbal sounds are sampled and you should download the sampleset in order to play them.\n"
                      "Do you want to start the download now?\n"
                      "You can start the download at any time from the Settings page.",
                      [self] (bool ok)
                      {
                          if (self == nullptr)
                              return;
                          // Asked once per data folder, whatever the answer.
                          self->audioProcessor.SetGlobalOption ("DownloadAlert", "1");
                          if (ok)
                              self->DownloadDataFile();
                      });
    }
    else if (message == "CloseDownloader")
    {
        if (downloader == nullptr)
            return;

        if (audioProcessor.CheckDataFile())
            HideDownloadButton();

        // The overlay stays, hidden, until the next download replaces it.
        juce::Desktop::getInstance().getAnimator().fadeOut (downloader.get(), 200);
    }
}

void TamberAudioProcessorEditor::timerCallback()
{
    AdvanceAnimation();

    // An idle editor costs nothing: at rest the timer stops, and the render call wakes it
    // (ResumeAnimation) as soon as there is a level or a hit to show.
    if (! IsAnimating() && audioProcessor.EditorAnimationAtRest())
        stopTimer();
}

bool TamberAudioProcessorEditor::IsAnimating() const
{
    if (aboutScreen != nullptr && (aboutScreen->isVisible() || aboutScreen->tick < ZelAnimatedAboutScreen::lastTick))
        return true;
    if (logo != nullptr && logo->rotationStep > 0.0f)
        return true;
    return PadsAnimating();
}

void TamberAudioProcessorEditor::ResumeAnimation()
{
    audioProcessor.EditorAnimationRunning();
    if (! isTimerRunning())
        startTimer (animationPeriodMilliseconds);
}

void TamberAudioProcessorEditor::AdvanceAnimation()
{
    // 1. The about screen's clock (also after it has faded out).
    AdvanceAboutScreen();

    // 2. Without an output level stage there is nothing to animate from.
    if (audioProcessor.masterChain == nullptr)
        return;

    // 3. The logo's colour and the turning of its cog from the output level.
    AnimateLogo (audioProcessor.GetMeterLevel());

    // 4. The small pads' flashes fade.
    FadeSmallPadFlashes();

    // 5. What the render call hit since the last tick. Entries that arrive while the list is
    //    being taken stay for the next tick.
    audioProcessor.triggeredModules.consume ([this] (int module)
    {
        if (module >= 0 && module < 6)
            FlashModulePad (module);
    });

    // 6. The pad board: its pads' flashes fade and its notice counts down or fades, then the
    //    notes light its pads.
    AdvancePadBoard();
    audioProcessor.triggeredNotes.consume ([this] (int note)
    {
        if (padBoard != nullptr)
            FlashBoardNote (note);
    });

    // 7. The notes are taken every tick, also without a pad board (the loop above).
}

void TamberAudioProcessorEditor::FlashModulePad (int module)
{
    if (module >= 0 && module < smallPads.size())
        smallPads[module]->brightness = CHexagonPad::hitBrightness;
}

void TamberAudioProcessorEditor::FlashBoardNote (int note)
{
    if (padBoard == nullptr)
        return;
    for (auto* pad : padBoard->pads)
        if (pad->note == note)
            pad->brightness = CHexagonPad::hitBrightness;
}
