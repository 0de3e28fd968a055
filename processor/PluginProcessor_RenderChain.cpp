// Rendering a block: each stretch of samples runs through the drums, the sample engine and the
// master chain in turn (each stage over the whole stretch; CMasterChain says why that is
// exact), and the separate outputs get their sources dry.
#include "PluginProcessor.h"

#include <algorithm>
#include <cstring>

void TamberAudioProcessor::RenderSamples (juce::AudioBuffer<float>& buffer, const int* busMap, int mappedChannels) noexcept
{
    const int numSamples = buffer.getNumSamples();
    const int numChannels = buffer.getNumChannels();
    if (numChannels < 2)
        return;

    float* const mainLeft = buffer.getWritePointer (0);
    float* const mainRight = buffer.getWritePointer (1);

    for (int start = 0; start < numSamples; start += renderStretch)
    {
        const int n = std::min (renderStretch, numSamples - start);
        RenderStretch (mainLeft + start, mainRight + start, n, numChannels > 2);

        // Separate outputs carry their source dry: the bus map's, or the kick's send for
        // channels past the map's end.
        for (int c = 2; c < numChannels; ++c)
        {
            const int k = c - 2;
            const int source = k < mappedChannels ? busMap[k] : 0;
            std::memcpy (buffer.getWritePointer (c) + start, renderSources[source], sizeof (float) * (size_t) n);
        }
    }
}

void TamberAudioProcessor::RenderStretch (float* left, float* right, int n, bool separateOutputs) noexcept
{
    // The drum modules' sends feed only the separate outputs: without any, the drums write
    // the mix alone.
    float* const drumSends[6] = { renderSources[0], renderSources[1], renderSources[2],
                                  renderSources[3], renderSources[4], renderSources[5] };
    drumSynth->ProcessBlock (left, right, separateOutputs ? drumSends : nullptr, n);

    // Without loaded data the sample engine gives silence and runs no control step.
    float* const cymbalLeft = renderSources[6];
    float* const cymbalRight = renderSources[7];
    sampler->ProcessBlock (cymbalLeft, cymbalRight, n);

    masterChain->ProcessBlock (left, right, cymbalLeft, cymbalRight, n);
}
