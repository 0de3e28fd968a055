#pragma once

#include "DrumBlockRenderer.h"
#include "DrumModule.h"
#include "PercussionModule.h"
#include "RandomSource.h"

#include <array>
#include <cstddef>
#include <memory>

// The drum synthesizer: five drum modules (0 Kick, 1 Snare, 2 Tom 1, 3 Tom 2, 4 Tom 3) and the
// FM percussion module (index 5), played through the General MIDI drum map.
// Single-threaded: whoever owns it hands notes and settings over on the audio thread.
class CTamber
{
public:
    static constexpr int numDrumModules = DrumBlockModules::numDrums;
    static constexpr int percussionIndex = DrumBlockModules::percussionIndex;

    explicit CTamber (float sampleRate);

    // Triggers the module the note maps to and records its index in lastModule; a note that
    // maps to no module sets lastModule to -1 and changes nothing else.
    void NoteOn (int note, int velocity) noexcept;

    // module 0-4 selects a drum module, anything above 4 the percussion module; v is 0..1.
    // A selector outside the enumeration changes nothing.
    void SetParameter (int module, DrumModule::Parameters parameter, float v) noexcept;

    // One output sample of all six modules: the percussion module first, then the drum modules
    // in index order (the order the shared noise is drawn in). The mix starts from the
    // percussion output; sends 0-4 are the drum modules', 5 the percussion module's.
    void ProcessSample (float& mixL, float& mixR, float sends[6]) noexcept;

    // numSamples samples of ProcessSample at once, written over mixL[i], mixR[i] and sends[k][i]
    // (every send pointer must be valid, or sends null when nobody reads them: the mix is the
    // same either way). Bit-identical to calling ProcessSample per sample with
    // the mix starting at zero, and leaves the modules in the same state, so blocks of either
    // form can follow one another. Notes and settings change between blocks only.
    void ProcessBlock (float* mixL, float* mixR, float* const sends[6], int numSamples) noexcept;

    // The per-module mixer laws (module 0-4 a drum module, 5 the percussion module; v 0..1):
    // the volume is v; the pan sends min(1, 2v) right and min(1, 2 - 2v) left.
    void SetModuleVolume (int module, float v) noexcept;
    void SetModulePan (int module, float v) noexcept;

    // Module index of a note under the drum map, -1 for none.
    static int ModuleForNote (int note) noexcept;

    // Declared first so it outlives the modules that hold on to it.
    RandomSource randomSource;

    int lastModule = -1;
    std::array<std::unique_ptr<DrumModule>, numDrumModules> modules;
    std::unique_ptr<PercussionModule> percussion;
    bool resetAllPhases = false;

private:
    DrumBlockRenderer blockRenderer;
};
