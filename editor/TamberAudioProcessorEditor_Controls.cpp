// The control handler: every user change in the skin arrives here as (product code, component
// identifier, value); the editor's own identifiers run application functions, every other one
// is a parameter.
#include "TamberAudioProcessorEditor.h"

#include "ControlCommand.h"
#include "EditorProgramCommands.h"
#include "PluginProcessor.h"
#include "ZelHtmlTextEdit.h"

namespace
{
    const juce::Colour overlayColour (0xf02a2a2a);

    void openHelpSearch (TamberAudioProcessorEditor& editor)
    {
        auto* view = editor.helpBrowser.view;
        if (view == nullptr || editor.pluginUI == nullptr)
            return;

        editor.helpBrowser.ShowPendingPage();  // the search runs on the page's text

        auto& ui = *editor.pluginUI;
        editor.textEntry = std::make_unique<MobileStyleTextEditor> (0, juce::String());
        auto& entry = *editor.textEntry;
        entry.setBounds (ui.getLocalBounds());
        entry.setColour (juce::Label::backgroundColourId, overlayColour);
        entry.ShowHide (true, "Search in this page: ", view->lastSearchText, 560, 36);

        // The view belongs to the skin, which outlives the overlay.
        entry.onConfirm = [view] (const juce::String& text) { view->searchAndHighlight (text); };

        ui.addAndMakeVisible (entry);
        entry.toFront (false);
    }
}

void TamberAudioProcessorEditor::HandleControlChange (const juce::String& productCode, const juce::String& componentID, double value)
{
    juce::ignoreUnused (productCode);

    using Tamber::ControlAction;
    const auto command = Tamber::CommandForControl (componentID, value);

    switch (command.action)
    {
        case ControlAction::ShowPage:
            if (pluginUI != nullptr)
                pluginUI->setCurrentTabByName (command.page);
            break;

        case ControlAction::ShowFirstPage:
            if (pluginUI != nullptr && pluginUI->tabs != nullptr)
                pluginUI->tabs->setCurrentTabIndex (0, true);
            break;

        case ControlAction::HelpSearch:
            openHelpSearch (*this);
            break;

        case ControlAction::HelpNext:
            helpBrowser.ShowPendingPage();
            if (helpBrowser.view != nullptr)
                helpBrowser.view->searchAndHighlight (helpBrowser.view->lastSearchText);
            break;

        case ControlAction::HelpBack:
            if (helpBrowser.view != nullptr)
                helpBrowser.Back();
            break;

        case ControlAction::StoreOption:
            audioProcessor.SetGlobalOption (command.optionKey, command.optionText);
            break;

        case ControlAction::PadBoardOption:
        {
            alwaysShowPads = value > 0;

            // A switch-off during the opening animation must not be undone by its last frames.
            auto& animator = juce::Desktop::getInstance().getAnimator();
            animator.cancelAnimation (this, false);

            const auto bounds = getBounds();

            if (alwaysShowPads)
            {
                ShowPadBoard();
                editorHeight = 768;
                const auto target = juce::Rectangle<int> (bounds.getX(), bounds.getY(), juce::jmax (0, bounds.getWidth()),
                                                          juce::jmax (0, (int) (bounds.getWidth() / 1.3333333333333333)));
                animator.animateComponent (this, target, 1.0f, 250, false, 0.0, 0.0);
            }
            else
            {
                editorHeight = 512;
                setBounds (bounds.withHeight ((int) (bounds.getWidth() * 0.5)));
            }

            audioProcessor.SetGlobalOption (command.optionKey, command.optionText);
            break;
        }

        case ControlAction::ResetAllPhases:
            // Sets the processor's copy too, which the playing synthesizer takes at its next
            // block and every rebuilt one at its construction.
            audioProcessor.SetGlobalOption (command.optionKey, command.optionText);
            break;

        case ControlAction::PreviousProgram:    EditorPrograms::SelectPrevious (*this); break;
        case ControlAction::NextProgram:        EditorPrograms::SelectNext (*this); break;
        case ControlAction::SaveProgramAs:      EditorPrograms::OpenSaveAs (*this); break;
        case ControlAction::SelectProgram:      EditorPrograms::Select (*this, command.programIndex); break;
        case ControlAction::InitializeProgram:  EditorPrograms::Initialize (*this); break;
        case ControlAction::DeleteProgram:      EditorPrograms::AskDelete (*this); break;
        case ControlAction::RestoreFactoryBank: EditorPrograms::AskRestoreFactoryBank (*this); break;
        case ControlAction::ShowAbout:          ShowAboutScreen(); break;
        case ControlAction::DownloadDataFile:   DownloadDataFile(); break;
        case ControlAction::Nothing:            break;

        case ControlAction::Parameter:
        {
            const int row = Tamber::FindParameterIndex (componentID);
            auto* parameter = audioProcessor.getParameters()[row];
            if (row < 0 || parameter == nullptr)
                break;

            // Combo items count from 1, parameter steps from 0.
            if (componentID.startsWith ("cmb"))
                value -= 1.0;

            const auto& range = Tamber::Parameters[row];
            const float normalised = ((float) value - range.Min) / (range.Max - range.Min);

            // The processor's listener runs at once, here: it applies the value and posts
            // "UpdateParameter=", which brings the value back to the skin.
            parameter->setValue (normalised);
            parameter->sendValueChangedMessageToListeners (normalised);

            ShowBubbleForParameter (componentID, value);
            break;
        }
    }
}
