// Building the engine for a sample rate, clearing it when the device stops, and serving its
// hand-overs when no thread of its own does.
#include "PluginProcessor.h"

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
    // The size is the quick gate: a file of another size is not opened. Whether the contents
    // load is the load's own verdict, remembered so that the editor's check need not read the
    // file a second time.
    const bool sized = DataFileHasPublishedSize();
    if (sized)
    {
        const auto path = dataFilePath.toStdString();
        const auto stamp = Nyx::DataFileStamp::OfPath (path);
        sampler->LoadDataFile (path);
        dataFileVerdict.Remember (stamp, sampler->loaded);
    }
    samplerAvailable = sized && sampler->loaded;

    masterChain = std::make_unique<CMasterChain> (sampleRate);
    programChanges.setSampleRate (sampleRate);
}

void TamberAudioProcessor::ReleaseEngineResources()
{
    // The render call is stopped: everything is cleared directly.
    if (samplerAvailable)
        sampler->ReleaseForStop();

    masterChain->ClearMemories();
}

void TamberAudioProcessor::ServeHandOvers()
{
    jassert (juce::MessageManager::getInstance()->isThisTheMessageThread());
    sampler->ServePendingRequests();
    programChanges.serve();
}
