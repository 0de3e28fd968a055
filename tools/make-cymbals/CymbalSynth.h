#pragma once

#include "CymbalPlan.h"

#include <cstdint>

// Deterministic cymbal synthesis: a bank of inharmonic partials, each a decaying sinusoid,
// plus band-passed noise and a short bright stick transient. The same instrument, layer and
// take always give the same samples, so the published file is reproducible bit for bit.
namespace cymbals
{
    // Seed of one take; the two channels draw further seeds from it.
    uint64_t TakeSeed (const Instrument& instrument, int32_t layer, int32_t take) noexcept;

    // Fills frames samples of each channel of one take, peak-normalised to the layer's level.
    // layer 0 is the softest of instrument.velocityLayers.
    void SynthesiseTake (const Instrument& instrument, int32_t layer, int32_t take, int32_t frames,
                         float* left, float* right);
}
