#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

class TamberAudioProcessorEditor;

namespace Screenshots
{
    // Starts the framework and runs `render` as on a first start: HOME points at a fresh
    // temporary folder (its name begins with `prefix`) that is removed afterwards, so the user's
    // own data folder is neither read nor written, and fonts the system lacks still draw, as in
    // the application. Returns what `render` returns, or 1 when the folder cannot be made.
    int RunInThrowAwayHome (const char* prefix, const std::function<int()>& render);

    // The names of the editor's pages, in the skin's order ("MAIN", "SETTINGS", "HELP").
    juce::StringArray PageNames (TamberAudioProcessorEditor& editor);

    // The editor as it paints itself with that page shown, at scale 1; an invalid image when
    // the skin has no such page. Runs the message loop briefly so that the page settles.
    juce::Image RenderPage (TamberAudioProcessorEditor& editor, const juce::String& pageName);

    // "DEVICE SETTINGS" -> "device-settings.png".
    juce::String FileNameForPage (const juce::String& pageName);

    // A picture beyond the plain pages: a page with something open over it or loaded into it.
    // `show` brings the editor there (page chosen, overlay opened, animations settled); `hide`
    // puts it back, so that the next picture starts from the plain editor.
    struct Scene
    {
        juce::String fileName;   // "about.png"
        std::function<void (TamberAudioProcessorEditor&)> show;
        std::function<void (TamberAudioProcessorEditor&)> hide;
    };

    // The help page on the licence, the about screen, the settings page with the cymbal frames
    // uncovered, each drop-down list open, the search and program-name entries, and the dialog
    // in each of its modes.
    std::vector<Scene> OverlayScenes();

    // The editor with that scene shown, at scale 1.
    juce::Image RenderScene (TamberAudioProcessorEditor& editor, const Scene& scene);
}
