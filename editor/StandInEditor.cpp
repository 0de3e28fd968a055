#include "StandInEditor.h"

#include "PluginProcessor.h"

StandInEditor::StandInEditor (TamberAudioProcessor& processor)
    : juce::GenericAudioProcessorEditor (processor), tamber (processor)
{
    setSize (1024, 512);
    tamber.EditorOpened (*this);
}

StandInEditor::~StandInEditor()
{
    tamber.EditorClosed (*this);
}

void StandInEditor::actionListenerCallback (const juce::String&)
{
    // The generic editor follows its parameters by itself; the messages are only counted.
    ++messagesReceived;
}
