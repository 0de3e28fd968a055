#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class TamberAudioProcessorEditor;

namespace Screenshots
{
    // The names of the editor's pages, in the skin's order ("MAIN", "SETTINGS", "HELP").
    juce::StringArray PageNames (TamberAudioProcessorEditor& editor);

    // The editor as it paints itself with that page shown, at scale 1; an invalid image when
    // the skin has no such page. Runs the message loop briefly so that the page settles.
    juce::Image RenderPage (TamberAudioProcessorEditor& editor, const juce::String& pageName);

    // "DEVICE SETTINGS" -> "device-settings.png".
    juce::String FileNameForPage (const juce::String& pageName);
}
