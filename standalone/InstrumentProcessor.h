#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace ZelStandalone
{
    // The instrument's processor as the application hosts it.
    std::unique_ptr<juce::AudioProcessor> MakeInstrumentProcessor();
}
