#include "InstrumentProcessor.h"

#include "PluginProcessor.h"

namespace ZelStandalone
{
    std::unique_ptr<juce::AudioProcessor> MakeInstrumentProcessor()
    {
        return std::make_unique<TamberAudioProcessor>();
    }
}
