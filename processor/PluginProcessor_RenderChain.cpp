// The chain of the render call. Each stage runs over a stretch of samples in turn (drums, sample
// engine, cymbal equaliser, limiter, delay, reverb, output level, muting gain). The stages only
// meet through the signal, so running them stage by stage gives every sample exactly what the
// one-sample-at-a-time chain gives it, with one exception handled below: a change the muting
// system applies (the limiter switch) acts on the limiter from the next sample on.
#include "PluginProcessor.h"

#include "CLimiter1176.h"
#include "CMasterLevel.h"
#include "CMutingSystem.h"
#include "CPingPongDelay.h"
#include "CTamber.h"
#include "CymbalEQClass.h"
#include "FX_Reverb.h"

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
        RenderStretch (mainLeft + start, mainRight + start, n);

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

void TamberAudioProcessor::RenderStretch (float* left, float* right, int n) noexcept
{
    float* const drumSends[6] = { renderSources[0], renderSources[1], renderSources[2],
                                  renderSources[3], renderSources[4], renderSources[5] };
    drumSynth->ProcessBlock (left, right, drumSends, n);

    // Without loaded data the sample engine gives silence and runs no control step.
    float* const cymbalLeft = renderSources[6];
    float* const cymbalRight = renderSources[7];
    sampler->ProcessBlock (cymbalLeft, cymbalRight, n);

    // A queued mute change may fire inside this stretch and switch the limiter for the samples
    // after it: then the effects run one sample at a time, as the change expects.
    if (! mutingSystem->PrepareBlock())
    {
        RunEffectsSampleBySample (left, right, n);
        return;
    }

    cymbalEQ->ProcessBlock (left, right, cymbalLeft, cymbalRight, n);

    if (! limiter->bypass)
        limiter->ProcessBlock (left, right, n);

    // Resize requests are carried out at block start only, so this holds for the whole stretch.
    const bool reverbBusy = reverb->isBusy();
    pingPongDelay->ProcessBlock (left, right, n, reverbBusy);
    reverb->ProcessBlock (left, right, n);   // silence while the reverb is being resized

    masterLevel->ProcessBlock (left, right, n);
    mutingSystem->ProcessBlock (left, right, n);
}

void TamberAudioProcessor::RunEffectsSampleBySample (float* left, float* right, int n) noexcept
{
    const float* const cymbalLeft = renderSources[6];
    const float* const cymbalRight = renderSources[7];

    for (int i = 0; i < n; ++i)
    {
        float l = left[i], r = right[i];

        cymbalEQ->ProcessSample (l, r, cymbalLeft[i], cymbalRight[i]);

        if (! limiter->bypass)
            limiter->ProcessSample (l, r);

        const bool reverbBusy = reverb->isBusy();
        pingPongDelay->ProcessSample (l, r, reverbBusy);
        reverb->ProcessSample (l, r);

        masterLevel->ProcessSample (l, r);
        mutingSystem->ProcessSample (l, r);

        left[i] = l;
        right[i] = r;
    }
}
