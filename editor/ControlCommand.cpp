/*
 * Turns a skin control's ID and value into a command for the editor. CommandForControl compares
 * the application's IDs in a fixed order and returns at the first match. It relies on helpers that
 * build a command with only the fields its action uses. Values arrive as doubles, so menu and
 * combo item numbers pass through asItemId before they are used as ints. Any ID it does not
 * recognise falls through to Parameter.
 */
#include "ControlCommand.h"

#include "NumberText.h"

#include <limits>

namespace
{
    using Tamber::ControlAction;
    using Tamber::ControlCommand;

    // The strings start empty and programIndex at -1, so actions that ignore them carry no stray
    // data.
    ControlCommand command (ControlAction action) { return { action, {}, {}, {}, -1 }; }

    ControlCommand page (const juce::String& name)
    {
        auto c = command (ControlAction::ShowPage);
        c.page = name;
        return c;
    }

    ControlCommand option (ControlAction action, const juce::String& key, const juce::String& text)
    {
        auto c = command (action);
        c.optionKey = key;
        c.optionText = text;
        return c;
    }

    // Combo boxes report item IDs, menus among them; a value that is no int is no item.
    bool asItemId (double value, int& id)
    {
        // Written as a negated range test so that NaN, which fails both comparisons, is also
        // refused. An in-range value is truncated toward zero, so 2.7 becomes item 2.
        if (! (value >= (double) std::numeric_limits<int>::min() && value <= (double) std::numeric_limits<int>::max()))
            return false;

        id = (int) value;
        return true;
    }

    ControlCommand helpCommand (const juce::String& id)
    {
        // The endings are tested in this order. "btn_Help_close" returns to MAIN, and any other
        // btn_Help ID, such as "btn_Help" itself, opens the HELP page.
        if (id.endsWith ("close"))  return page ("MAIN");
        if (id.endsWith ("search")) return command (ControlAction::HelpSearch);
        if (id.endsWith ("next"))   return command (ControlAction::HelpNext);
        if (id.endsWith ("back"))   return command (ControlAction::HelpBack);
        return page ("HELP");
    }

    ControlCommand fileMenuCommand (double value)
    {
        int item = 0;
        if (! asItemId (value, item))
            return command (ControlAction::Nothing);

        switch (item)
        {
            case 1:  return command (ControlAction::InitializeProgram);
            case 2:  return command (ControlAction::DeleteProgram);
            case 3:  return command (ControlAction::RestoreFactoryBank);
            case 10: return page ("HELP");
            case 11: return command (ControlAction::ShowAbout);
            default: return command (ControlAction::Nothing);   // the separator and unused items
        }
    }
}

namespace Tamber
{
    ControlCommand CommandForControl (const juce::String& id, double value)
    {
        if (id == "btn_Settings")            return page ("SETTINGS");
        if (id == "btn_OpenDeviceSettings")  return page ("DEVICE SETTINGS");

        // Both close buttons leave their panel through the same action.
        if (id == "btn_Settings_close" || id == "btn_CloseAudioMidiSettingsPanel")
            return command (ControlAction::ShowFirstPage);

        if (id.startsWith ("btn_Help"))
            return helpCommand (id);

        if (id == "cmb_MidiChannel")    return option (ControlAction::StoreOption, "MidiChannel", ShortNumberText (value));
        if (id == "btn_ReceiveMidiPC")  return option (ControlAction::StoreOption, "ReceiveMidiPC", ShortNumberText (value));

        // Items 1 "Normal", 2 "Octave Down", 3 "Octave Up" are stored from 0.
        if (id == "cmb_OctaveShift")    return option (ControlAction::StoreOption, "OctaveShift", ShortNumberText (value - 1.0));

        if (id == "btn_AlwaysShowPads") return option (ControlAction::PadBoardOption, "AlwaysShowPads", ShortNumberText (value));

        if (id == "btn_ResetAllPhases")
        {
            int whole = 0;
            // A value of 1.0 stores "1", while a value that is no int stores "0".
            return option (ControlAction::ResetAllPhases, "ResetAllPhases",
                           juce::String (asItemId (value, whole) ? whole : 0));
        }

        if (id == "btn_Prev")   return command (ControlAction::PreviousProgram);
        if (id == "btn_Next")   return command (ControlAction::NextProgram);
        if (id == "btn_Write")  return command (ControlAction::SaveProgramAs);

        if (id == "cmb_SelectProgram")
        {
            auto c = command (ControlAction::SelectProgram);
            int item = 0;
            // Items are numbered from 1 and the list from 0, so item 1 gives index 0. The guard
            // keeps item - 1 from overflowing at the lowest int, which gives -1, as does a value
            // that is no int.
            c.programIndex = asItemId (value, item) && item > std::numeric_limits<int>::min() ? item - 1 : -1;
            return c;
        }

        if (id == "cmb_FileMenu")         return fileMenuCommand (value);
        if (id == "btn_DownloadCymbals")  return command (ControlAction::DownloadDataFile);

        // Any other ID, including an empty one, is passed on as a parameter identifier.
        return command (ControlAction::Parameter);
    }
}
