#include "InstrumentProcessor.h"

#include "PluginProcessor.h"
#include "TamberAudioProcessorEditor.h"

namespace ZelStandalone
{
    std::unique_ptr<juce::AudioProcessor> MakeInstrumentProcessor()
    {
        // The processor knows no GUI code; the application gives it its editor.
        auto processor = std::make_unique<TamberAudioProcessor>();
        processor->SetEditorFactory ([] (TamberAudioProcessor& p) { return new TamberAudioProcessorEditor (p); });
        return processor;
    }
}
