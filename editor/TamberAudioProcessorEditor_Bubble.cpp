// The value bubble over the last pressed control, and the numeric value entry that a long
// press on a slider opens.
#include "TamberAudioProcessorEditor.h"

#include "PluginProcessor.h"

void TamberAudioProcessorEditor::mouseDown (const juce::MouseEvent& event)
{
    // Not built yet: until then a press only reaches the widget itself.
    juce::ignoreUnused (event);
}

void TamberAudioProcessorEditor::ShowBubbleForParameter (const juce::String& parameterID, double value)
{
    juce::ignoreUnused (parameterID, value);
}

void TamberAudioProcessorEditor::SliderValueEnterForm (ZelLongPressSlider* slider)
{
    juce::ignoreUnused (slider);
}
