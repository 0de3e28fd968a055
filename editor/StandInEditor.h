#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class TamberAudioProcessor;

// Until the skinned editor exists, the framework's generic parameter editor stands in for it.
// It keeps the editor's side of the contract with the processor: it opens itself to the processor
// at the end of its construction and closes first thing in its destruction.
class StandInEditor : public juce::GenericAudioProcessorEditor,
                      public juce::ActionListener
{
public:
    explicit StandInEditor (TamberAudioProcessor& processor);
    ~StandInEditor() override;

    void actionListenerCallback (const juce::String& message) override;

    int messagesReceived = 0;

private:
    TamberAudioProcessor& tamber;
};
