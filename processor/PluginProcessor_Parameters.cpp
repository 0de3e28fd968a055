// Every parameter change ends here: one "UpdateParameter=" message for the editor, then the
// row's law applied to the engine.
//
// A change from the message thread is parked in the parameter inbox and applied by the render
// call at the start of its next block; a change from the audio thread (a MIDI controller, inside
// the render call's event phase) is applied at once. Either way every engine field is written
// on the audio thread only, between two samples, so a law's fields always arrive together.
#include "PluginProcessor.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace
{
    // Module index of a per-module identifier: the number after the prefix, as atoi reads it,
    // 1..5 the drum modules, anything above 5 the percussion module.
    int moduleIndexAfter (const juce::String& id, const char* prefix)
    {
        const int n = std::atoi (id.substring ((int) std::strlen (prefix)).toRawUTF8());
        return juce::jlimit (0, (int) CTamber::percussionIndex, n - 1);
    }
}

TamberAudioProcessor::ParameterEffect TamberAudioProcessor::effectFor (const juce::String& id)
{
    using E = ParameterEffect;
    struct Prefixed { const char* prefix; E::Kind kind; int setting; };

    static const Prefixed perModule[] = {
        { "sld_Volume_", E::ModuleVolume, 0 },
        { "sld_Pan_", E::ModulePan, 0 },
        { "sld_Filter_", E::ModuleSetting, DrumModule::Filter },
        { "sld_Sens_", E::ModuleSetting, DrumModule::Sens },
        { "sld_Pitch_", E::ModuleSetting, DrumModule::Pitch },
        { "sld_Bend_", E::ModuleSetting, DrumModule::Bend },
        { "sld_Decay_", E::ModuleSetting, DrumModule::Decay },
        { "sld_Balance_", E::ModuleSetting, DrumModule::Balance },
        { "sld_Click_", E::ModuleSetting, DrumModule::Click },
    };

    if (id == "sld_Volume")
        return { E::MasterVolume };

    for (const auto& p : perModule)
        if (id.startsWith (p.prefix))
            return { p.kind, moduleIndexAfter (id, p.prefix), p.setting };

    if (id == "sld_FM_Amount_6") return { E::ModuleSetting, CTamber::percussionIndex, DrumModule::Click };
    if (id == "sld_FM_Freq_6")   return { E::ModuleSetting, CTamber::percussionIndex, DrumModule::Balance };

    static const char* const cymbalSlots[] = { "sld_HiHat_Level", "sld_HiHat_Tune", "sld_Crash_Level",
                                               "sld_Crash_Tune", "sld_Ride_Level", "sld_Ride_Tune" };
    for (int slot = 0; slot < 6; ++slot)
        if (id == cymbalSlots[slot])
            return { E::CymbalUserParameter, slot };

    static const std::pair<const char*, E::Kind> exact[] = {
        { "sld_Cymbals_HiPass", E::CymbalsHiPass },   { "sld_Cymbals_MidFreq", E::CymbalsMidFreq },
        { "sld_Cymbals_MidGain", E::CymbalsMidGain }, { "sld_Cymbals_Volume", E::CymbalsVolume },
        { "btn_Limiter_OnOff", E::LimiterSwitch },    { "sld_Limiter_In", E::LimiterIn },
        { "sld_Limiter_Out", E::LimiterOut },         { "sld_Limiter_Attack", E::LimiterAttack },
        { "sld_Limiter_Release", E::LimiterRelease }, { "sld_DelayLevel", E::DelayLevel },
        { "sld_DelayTime", E::DelayTime },            { "sld_DelayFeedback", E::DelayFeedback },
        { "sld_DelaySpread", E::DelaySpread },        { "sld_ReverbLevel", E::ReverbLevel },
        { "sld_ReverbDecay", E::ReverbDecay },        { "sld_ReverbDamp", E::ReverbDamp },
        { "sld_ReverbSize", E::ReverbSize },
    };
    for (const auto& e : exact)
        if (id == e.first)
            return { e.second };

    return {};
}

void TamberAudioProcessor::parameterValueChanged (int parameterIndex, float newValue)
{
    // Before the first engine rebuild every change is ignored, without a message.
    if (drumSynth == nullptr || parameterIndex < 0 || parameterIndex >= Tamber::NumParameters)
        return;

    if (isRenderingOnThisThread())
    {
        parameterMessages.post (parameterIndex);
        applyParameter (parameterIndex, newValue);
    }
    else
    {
        sendActionMessage (ParameterMessageForwarder::messageFor (parameterIndex));
        parameterInbox.post (parameterIndex, newValue);
    }
}

void TamberAudioProcessor::applyParameter (int index, float v) noexcept
{
    // A stored value can be anything a hand-edited file holds; a non-finite one would poison
    // the engine's state for good.
    if (! std::isfinite (v))
        return;

    const auto& effect = parameterEffects[(size_t) index];
    const auto& row = Tamber::Parameters[index];
    using E = ParameterEffect;

    // Each law lives with the stage it drives; this only picks the stage.
    switch (effect.kind)
    {
        case E::None: break;
        case E::MasterVolume:   masterChain->masterLevel->SetVolume (v); break;
        case E::ModuleVolume:   drumSynth->SetModuleVolume (effect.module, v); break;
        case E::ModulePan:      drumSynth->SetModulePan (effect.module, v); break;
        case E::ModuleSetting:  drumSynth->SetParameter (effect.module, (DrumModule::Parameters) effect.setting, v); break;

        case E::CymbalUserParameter:
            // The sample engine only hears of its parameters while a valid data file is there.
            if (samplerAvailable.load (std::memory_order_relaxed))
                sampler->setUserParameter (effect.module, v);
            break;

        case E::CymbalsHiPass:  masterChain->cymbalEQ->SetHiPass (v); break;
        case E::CymbalsMidFreq: masterChain->cymbalEQ->SetMidFreq (v); break;
        case E::CymbalsMidGain: masterChain->cymbalEQ->SetMidGain (v); break;
        case E::CymbalsVolume:  masterChain->cymbalEQ->SetVolume (v); break;

        // The switch's display value: the row's range, as the editor shows it.
        case E::LimiterSwitch:  (void) masterChain->SwitchLimiter (row.Min + (row.Max - row.Min) * v, index); break;
        case E::LimiterIn:      masterChain->limiter->SetInput (v); break;
        case E::LimiterOut:     masterChain->limiter->SetOutput (v); break;
        case E::LimiterAttack:  masterChain->limiter->SetAttack (v); break;
        case E::LimiterRelease: masterChain->limiter->SetRelease (v); break;

        case E::DelayLevel:     masterChain->pingPongDelay->SetLevel (v); break;
        case E::DelayTime:      masterChain->pingPongDelay->SetTime (v); break;
        case E::DelayFeedback:  masterChain->pingPongDelay->SetFeedback (v); break;
        case E::DelaySpread:    masterChain->pingPongDelay->SetSpread (v); break;

        case E::ReverbLevel:    masterChain->reverb->SetLevel (v); break;
        case E::ReverbDecay:    masterChain->reverb->SetDecay (v); break;
        case E::ReverbDamp:     masterChain->reverb->SetDamp (v); break;
        case E::ReverbSize:     masterChain->reverb->SetSize (v); break;
    }
}
