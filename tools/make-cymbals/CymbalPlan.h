#pragma once

#include "DataFileWriter.h"

#include <cstddef>
#include <cstdint>

// What the published cymbal set holds: which instruments, on which notes, with how many
// velocity layers and round-robin takes, how long, and how each one sounds. The file's
// layout (and so its exact size) follows from this table alone, without synthesising.
namespace cymbals
{
    constexpr int32_t sampleRate = 44100;
    constexpr int32_t channels = 2;

    // Key zones of the set, in file order. The hi-hat zone comes first so that the hi-hat
    // records find it by key (a record's own zone index is honoured only above 0).
    enum Zone : int32_t { hiHatZone = 0, rideZone = 1, crashZone = 2, cowbellZone = 3, zoneCount = 4 };

    struct Timbre
    {
        float lowestPartialHz;   // spread of the inharmonic partials
        float highestPartialHz;
        int32_t partials;
        float partialDecaySeconds; // decay time constant of the lowest partial
        float noiseCutoffHz;       // centre of the band-passed noise
        float noiseDecaySeconds;
        float noiseLevel;          // noise against partials, 0..1
        float strikeSeconds;       // length of the bright stick transient
        float brightnessPerLayer;  // how much brighter each harder layer is
    };

    struct Instrument
    {
        const char* name;
        int32_t note;
        int32_t zone;
        int32_t exclusiveGroup;
        int32_t velocityLayers;
        int32_t roundRobins;
        int32_t frames; // per take, at sampleRate
        Timbre timbre;
    };

    constexpr Instrument instruments[] = {
        // name            note zone        excl layers rr  frames   low    high    n   decay  noiseHz noiseDecay noise strike bright
        { "closed hi-hat",   42, hiHatZone,   1,  4,    4,  22050,  { 3200.0f, 15000.0f, 24, 0.09f, 9000.0f, 0.07f, 0.75f, 0.002f, 0.25f } },
        { "pedal hi-hat",    44, hiHatZone,   1,  3,    3,  26460,  { 2800.0f, 12000.0f, 20, 0.12f, 7000.0f, 0.05f, 0.60f, 0.004f, 0.20f } },
        { "open hi-hat",     46, hiHatZone,   1,  4,    3, 132300,  { 3000.0f, 15500.0f, 28, 0.60f, 8500.0f, 0.45f, 0.70f, 0.002f, 0.25f } },
        { "crash 1",         49, crashZone,   0,  4,    3, 418950,  {  380.0f, 12500.0f, 32, 2.20f, 6000.0f, 1.40f, 0.65f, 0.003f, 0.30f } },
        { "ride",            51, rideZone,    0,  4,    3, 352800,  {  520.0f,  9500.0f, 32, 2.80f, 7500.0f, 0.60f, 0.35f, 0.002f, 0.20f } },
        { "splash 2",        52, crashZone,   0,  3,    3, 176400,  {  700.0f, 14000.0f, 28, 0.80f, 7500.0f, 0.70f, 0.60f, 0.002f, 0.30f } },
        { "ride bell",       53, rideZone,    0,  3,    3, 264600,  {  760.0f,  6200.0f, 16, 2.00f, 5000.0f, 0.25f, 0.15f, 0.001f, 0.15f } },
        { "splash 1",        55, crashZone,   0,  3,    3, 176400,  {  850.0f, 15000.0f, 28, 0.70f, 8500.0f, 0.60f, 0.60f, 0.002f, 0.30f } },
        { "cowbell",         56, cowbellZone, 0,  3,    3,  52920,  {  560.0f,  2400.0f,  6, 0.22f, 2500.0f, 0.03f, 0.10f, 0.001f, 0.15f } },
        { "crash 2",         57, crashZone,   0,  4,    3, 418950,  {  330.0f, 11500.0f, 32, 2.60f, 5500.0f, 1.60f, 0.65f, 0.003f, 0.30f } },
    };

    constexpr size_t instrumentCount = sizeof (instruments) / sizeof (instruments[0]);

    constexpr uint64_t PlannedSampleCount()
    {
        uint64_t n = 0;
        for (const auto& i : instruments)
            n += static_cast<uint64_t> (i.velocityLayers) * static_cast<uint64_t> (i.roundRobins);
        return n;
    }

    constexpr uint64_t PlannedDataFloats()
    {
        uint64_t n = 0;
        for (const auto& i : instruments)
            n += static_cast<uint64_t> (i.velocityLayers) * static_cast<uint64_t> (i.roundRobins)
               * static_cast<uint64_t> (i.frames) * channels;
        return n;
    }

    // Header, zone table, record table and the data: the size of the generated file.
    constexpr uint64_t PlannedFileSize()
    {
        return Nyx::DataFileWriter::FileSize (zoneCount, PlannedSampleCount(), PlannedDataFloats());
    }
}
