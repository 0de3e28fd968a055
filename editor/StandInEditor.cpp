#include "StandInEditor.h"

#include "PluginProcessor.h"

StandInEditor::StandInEditor (TamberAudioProcessor& processor)
    : juce::GenericAudioProcessorEditor (processor), tamber (processor)
{
    setSize (1024, 512);
}

StandInEditor::~StandInEditor()
{
    tamber.removeActionListener (this);
    tamber.editorIsOpen = false;
    tamber.triggeredModules.clear();
    tamber.triggeredNotes.clear();
}

void StandInEditor::actionListenerCallback (const juce::String&)
{
    // The generic editor follows its parameters by itself; the messages are only counted.
    ++messagesReceived;
}
