// The control handler: every user change in the skin arrives here as (product code, component
// identifier, value); the editor's own identifiers run application functions, every other one
// is a parameter.
#include "TamberAudioProcessorEditor.h"

#include "PluginProcessor.h"

void TamberAudioProcessorEditor::HandleControlChange (const juce::String& productCode, const juce::String& componentID, double value)
{
    // Not built yet: until then a change in the skin does nothing.
    juce::ignoreUnused (productCode, componentID, value);
}
