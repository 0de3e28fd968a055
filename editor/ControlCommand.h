#pragma once

#include <juce_core/juce_core.h>

namespace Tamber
{
    // What a user change of a skin control asks the editor to do. The skin reports every change
    // as (component ID, value); the application's own controls are recognised here, and every
    // other ID is a parameter identifier.
    enum class ControlAction
    {
        ShowPage,            // `page`
        ShowFirstPage,
        HelpSearch,
        HelpNext,
        HelpBack,
        StoreOption,         // `optionKey` = `optionText`
        PadBoardOption,      // on when value > 0; stored as `optionKey` = `optionText`
        ResetAllPhases,      // on when value > 0; stored as `optionKey` = `optionText`
        PreviousProgram,
        NextProgram,
        SaveProgramAs,
        SelectProgram,       // list index `programIndex`
        InitializeProgram,
        DeleteProgram,
        RestoreFactoryBank,
        ShowAbout,
        DownloadDataFile,
        Nothing,
        Parameter            // the ID names a parameter, or nothing at all
    };

    struct ControlCommand
    {
        ControlAction action = ControlAction::Nothing;
        juce::String page;
        juce::String optionKey;
        juce::String optionText;
        int programIndex = -1;
    };

    // The command for a change of `componentID` to `value`. The application IDs are compared
    // exactly, in a fixed order (the help buttons by their prefix "btn_Help" and their ending);
    // the first that matches decides.
    ControlCommand CommandForControl (const juce::String& componentID, double value);
}
