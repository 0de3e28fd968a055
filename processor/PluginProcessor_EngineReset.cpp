// Building the engine for a sample rate, and clearing it when the device stops.
#include "PluginProcessor.h"

#include "CLimiter1176.h"
#include "CMasterLevel.h"
#include "CMutingSystem.h"
#include "CPingPongDelay.h"
#include "CTamber.h"
#include "CymbalEQClass.h"
#include "FX_Reverb.h"

void TamberAudioProcessor::ResetDSP (float sampleRate)
{
    // Never runs beside a render call: the player prepares under its own lock, and every other
    // caller suspends processing first. Each object is built whole before it replaces the old.
    jassert (! isRenderingOnThisThread());
    currentSampleRate = sampleRate;

    auto synth = std::make_unique<CTamber> (sampleRate);
    synth->resetAllPhases = resetAllPhases.load();
    drumSynth = std::move (synth);

    // The sample engine is rebuilt in place; both calls pause its streaming thread themselves.
    sampler->Prepare (sampleRate);
    if (CheckDataFile())
        sampler->LoadDataFile (dataFilePath.toStdString());

    cymbalEQ = std::make_unique<CymbalEQClass> (sampleRate);
    limiter = std::make_unique<CLimiter1176> (sampleRate);
    pingPongDelay = std::make_unique<CPingPongDelay> (sampleRate);
    reverb = std::make_unique<FX_Reverb> (sampleRate);
    masterLevel = std::make_unique<CMasterLevel> (sampleRate);
    mutingSystem = std::make_unique<CMutingSystem> (sampleRate);
}

void TamberAudioProcessor::ReleaseEngineResources()
{
    // The render call is stopped: everything is cleared directly.
    if (samplerAvailable)
        sampler->ReleaseForStop();

    pingPongDelay->Clear();
    reverb->Reset();
}

void TamberAudioProcessor::ApplyEngineRequests() noexcept
{
    pingPongDelay->applyPendingRequests();
    reverb->applyPendingRequests();
}
