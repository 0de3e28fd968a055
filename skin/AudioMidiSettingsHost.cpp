/*
 * Finds the settings host by trying a dynamic cast on each top-level window in turn; windows that
 * are not hosts are skipped.
 */
#include "AudioMidiSettingsHost.h"

AudioMidiSettingsHost* AudioMidiSettingsHost::findOnDesktop()
{
    for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
        if (auto* host = dynamic_cast<AudioMidiSettingsHost*> (juce::TopLevelWindow::getTopLevelWindow (i)))
            return host;

    return nullptr;
}
