#pragma once

#include <juce_core/juce_core.h>

namespace Tamber
{
    // One parameter of the instrument, and also the record of one stored value inside a program
    // (there only ID, Name, Value and ValueString carry data).
    struct ParamStruct
    {
        juce::String ID;
        juce::String Name;
        float Value = 0.0f;  // default, normalised 0..1
        float Min = 0.0f;    // display range
        float Max = 1.0f;
        int MidiCC = -1;     // controller that sets the parameter, -1 for none
        int Reserved1 = 0;   // kept with the row; nothing reads them
        int Reserved2 = 0;
        int Reserved3 = 127;
        juce::String ValueString;
    };

    constexpr int NumParameters = 78;

    // The instrument's parameters: row i describes parameter index i everywhere.
    extern const ParamStruct Parameters[NumParameters];

    // Index of the first row whose ID equals `id` exactly (case-sensitive), -1 when none does.
    int FindParameterIndex (const juce::String& id) noexcept;

    // Row indices of the parameters that get their own names in the code.
    namespace ParamIndex
    {
        enum : int
        {
            Volume = 0,
            ModuleVolume = 1,    // + module 0..5
            ModulePan = 7,
            ModuleFilter = 13,
            ModuleSens = 19,
            ModulePitch = 25,
            ModuleBend = 31,
            ModuleDecay = 37,
            ModuleBalance = 43,  // the percussion module's FM frequency at 48
            ModuleClick = 49,    // the percussion module's FM amount at 54
            HiHatLevel = 55,
            HiHatTune = 56,
            RideLevel = 57,
            RideTune = 58,
            CrashLevel = 59,
            CrashTune = 60,
            CymbalsHiPass = 61,
            CymbalsMidFreq = 62,
            CymbalsMidGain = 63,
            CymbalsVolume = 64,
            LimiterOnOff = 65,
            LimiterIn = 66,
            LimiterOut = 67,
            LimiterAttack = 68,
            LimiterRelease = 69,
            DelayLevel = 70,
            DelayTime = 71,
            DelayFeedback = 72,
            DelaySpread = 73,
            ReverbLevel = 74,
            ReverbDecay = 75,
            ReverbDamp = 76,
            ReverbSize = 77
        };
    }
}

#include <juce_audio_processors/juce_audio_processors.h>

namespace Tamber
{
    // True for the rows that become stepped parameters: an ID beginning with "cmb" or "btn"
    // (ignoring case) or a Max above 1.
    bool IsDiscreteRow (const ParamStruct& row);

    // The framework parameter for row `index`: a meta parameter with the row's ID (version hint
    // 0), name and default; stepped rows range 0..Max in steps of 1, the others 0..1 in steps of
    // 0.001. The row's Min plays no part.
    std::unique_ptr<juce::AudioProcessorValueTreeState::Parameter> CreateParameter (int index);
}
