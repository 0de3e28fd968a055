/*
 * Routes notes and settings to five drum modules and one percussion module and mixes their output.
 * NoteOn maps a note through ModuleForNote, and the setters pick a drum module by index and send
 * larger indices to the percussion module. Output comes per sample from ProcessSample or per block
 * from the renderer, which works on the same module objects and the shared RandomSource.
 */
#include "CTamber.h"

#include <algorithm>

CTamber::CTamber (float sampleRate)
    : percussion (std::make_unique<PercussionModule> (sampleRate))
{
    for (auto& module : modules)
        module = std::make_unique<DrumModule> (sampleRate, randomSource);
}

int CTamber::ModuleForNote (int note) noexcept
{
    switch (note)
    {
        case 35: case 36:           return 0;
        case 38: case 39: case 40:  return 1;
        case 48: case 50:           return 2;
        case 45: case 47:           return 3;
        case 41: case 43:           return 4;
        // Note 37 is the only note that reaches the percussion module; note 36, for example,
        // triggers module 0.
        case 37:                    return percussionIndex;
        default:                    return -1;
    }
}

void CTamber::NoteOn (int note, int velocity) noexcept
{
    const int index = ModuleForNote (note);

    if (index == percussionIndex)
        percussion->Trigger (velocity);
    else if (index >= 0)
        modules[static_cast<size_t> (index)]->Trigger (velocity, resetAllPhases);

    lastModule = index;
}

void CTamber::SetParameter (int module, DrumModule::Parameters parameter, float v) noexcept
{
    // Indices below 0 would address outside the module list; they select nothing.
    if (module < 0)
        return;

    if (module < numDrumModules)
        modules[static_cast<size_t> (module)]->SetParameter (parameter, v);
    else
        percussion->SetParameter (parameter, v);
}

void CTamber::ProcessSample (float& mixL, float& mixR, float sends[6]) noexcept
{
    // The percussion call comes first and sets the mix; each drum module's output is then added to
    // it.
    percussion->ProcessSample (mixL, mixR, sends[percussionIndex]);

    for (int i = 0; i < numDrumModules; ++i)
    {
        float left, right;
        modules[static_cast<size_t> (i)]->ProcessSample (left, right, sends[i]);
        mixL += left;
        mixR += right;
    }
}

void CTamber::ProcessBlock (float* mixL, float* mixR, float* const sends[6], int numSamples) noexcept
{
    // The renderer gets non-owning pointers, rebuilt on each call from the current modules.
    DrumBlockModules voices {};
    for (int d = 0; d < numDrumModules; ++d)
        voices.drums[d] = modules[static_cast<size_t> (d)].get();
    voices.percussion = percussion.get();
    voices.noise = &randomSource;

    blockRenderer.Render (voices, mixL, mixR, sends, numSamples);
}

void CTamber::SetModuleVolume (int module, float v) noexcept
{
    if (module < 0)
        return;
    if (module < percussionIndex) modules[(size_t) module]->volume = v;
    else                          percussion->volume = v;
}

void CTamber::SetModulePan (int module, float v) noexcept
{
    if (module < 0)
        return;
    // Worked: v = 0.25 gives right 0.5 and left 1; v = 0.5 gives 1 on both sides; v = 1 gives
    // right 1 and left 0.
    const float right = std::min (1.0f, 2.0f * v), left = std::min (1.0f, 2.0f - 2.0f * v);
    if (module < percussionIndex)
    {
        modules[(size_t) module]->panRight = right;
        modules[(size_t) module]->panLeft = left;
    }
    else
    {
        percussion->panRight = right;
        percussion->panLeft = left;
    }
}
