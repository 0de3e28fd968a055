#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// Implemented by the standalone application's main window. A skin page with the special function
// "AudioMidiSettings" shows the audio and MIDI settings panel of that window's plug-in holder;
// the skin finds the window among the desktop's top-level windows, so the toolkit never links
// the application shell.
class AudioMidiSettingsHost
{
public:
    virtual ~AudioMidiSettingsHost() = default;

    // A new settings panel for the window's plug-in holder (its device manager, with the channel
    // limits the shell's own settings dialog uses); null when the window has no holder yet.
    virtual std::unique_ptr<juce::Component> createAudioMidiSettingsPanel() = 0;

    // The first top-level window, in the desktop's order, that implements this interface; null
    // when there is none (a plug-in, or a test).
    static AudioMidiSettingsHost* findOnDesktop();
};
