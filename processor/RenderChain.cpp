// The per-sample chain of the render call.
#include "PluginProcessor.h"

#include "CLimiter1176.h"
#include "CMasterLevel.h"
#include "CMutingSystem.h"
#include "CPingPongDelay.h"
#include "CTamber.h"
#include "CymbalEQClass.h"
#include "FX_Reverb.h"

#include <algorithm>

void TamberAudioProcessor::RenderSamples (juce::AudioBuffer<float>& buffer, const int* busMap, int mappedChannels) noexcept
{
    const int numSamples = buffer.getNumSamples();
    const int numChannels = buffer.getNumChannels();
    if (numChannels < 2)
        return;

    float* const mainLeft = buffer.getWritePointer (0);
    float* const mainRight = buffer.getWritePointer (1);

    // Separate outputs: the write pointer of each channel past the main pair, and the source it
    // carries (the bus map's, or the kick's send for channels past the map's end).
    constexpr int maxSeparate = 64;
    float* separate[maxSeparate];
    int separateSource[maxSeparate];
    const int separateCount = std::min (numChannels - 2, maxSeparate);
    for (int k = 0; k < separateCount; ++k)
    {
        separate[k] = buffer.getWritePointer (k + 2);
        separateSource[k] = k < mappedChannels ? busMap[k] : 0;
    }

    // Render sources: 0-4 the drum modules' mono sends, 5 the percussion module's, 6 and 7 the
    // cymbal pair.
    float sources[8] = {};

    for (int i = 0; i < numSamples; ++i)
    {
        float left = 0.0f, right = 0.0f;
        drumSynth->ProcessSample (left, right, sources);

        // Without loaded data the sample engine gives silence and runs no control step.
        float cymbalLeft = 0.0f, cymbalRight = 0.0f;
        sampler->ProcessSample (cymbalLeft, cymbalRight);
        sources[6] = cymbalLeft;
        sources[7] = cymbalRight;

        cymbalEQ->ProcessSample (left, right, cymbalLeft, cymbalRight);

        if (! limiter->bypass)
            limiter->ProcessSample (left, right);

        const bool reverbBusy = reverb->isBusy();
        pingPongDelay->ProcessSample (left, right, reverbBusy);
        reverb->ProcessSample (left, right);   // silence while the reverb is being resized

        masterLevel->ProcessSample (left, right);
        mutingSystem->ProcessSample (left, right);

        mainLeft[i] = left;
        mainRight[i] = right;

        for (int k = 0; k < separateCount; ++k)
            separate[k][i] = sources[separateSource[k]];
        for (int c = separateCount + 2; c < numChannels; ++c) // beyond any layout offered
        {
            const int k = c - 2;
            buffer.getWritePointer (c)[i] = sources[k < mappedChannels ? busMap[k] : 0];
        }
    }
}
