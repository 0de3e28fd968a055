#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The pop-up menu gesture of the skin widgets: a right click, or a click with the control key.
// The framework's own test (isPopupMenu) counts a control-click only on macOS; on Linux it
// reports only the right button, so the control key is added here to give every platform the
// same gesture.
inline bool IsPopupClick (const juce::MouseEvent& e) noexcept
{
    return e.mods.isPopupMenu() || e.mods.isCtrlDown();
}
