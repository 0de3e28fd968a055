#pragma once

#include "CADenv.h"
#include "CLowPass4.h"
#include "COversampledOsc.h"
#include "CTriangleOsc.h"
#include "DrumModule.h"

// The FM percussion voice: a triangle modulator bends an oversampled triangle carrier,
// followed by the same low-pass and clipper as the drum modules. Retriggered by its note.
class PercussionModule
{
public:
    explicit PercussionModule (float sampleRate) noexcept;

    // Both oscillators always restart at phase 0 so every hit has the same FM attack.
    void Trigger (int velocity) noexcept;

    // Balance is the modulator frequency and Click the modulation depth here.
    void SetParameter (DrumModule::Parameters parameter, float v) noexcept;

    void ProcessSample (float& left, float& right, float& send) noexcept;

    COversampledOsc carrier;
    CTriangleOsc modulator;
    CADenv ampEnv;  // amplitude and pitch envelope
    CLowPass4 filter;
    float sens = 0.5f;
    float bend = 1.0f;
    float pitch = 3000.0f;  // carrier base pitch, Hz
    float volume = 1.0f;
    float panLeft = 1.0f;
    float panRight = 1.0f;
    float fmAmount = 1.0f;  // 0..2
};
