/*
 * Holds the instrument's parameter table and turns its rows into host parameters. Each row gives
 * an ID, a display name and numeric settings. FindParameterIndex maps an ID to its row's position,
 * and CreateParameter builds the parameter for a position, with a range chosen by IsDiscreteRow.
 * Positions are the only link between the two functions, so the table's order fixes every
 * parameter's index.
 */
#include "TamberParameters.h"

namespace Tamber
{
    // Each row's position is its parameter index, so inserting or reordering rows shifts the index
    // of every row after it. Every ID here appears once; with a repeated ID, FindParameterIndex
    // would only ever reach the first one. The sixth module's rows have FM Freq 6 and FM Amount 6
    // in the places where the first five modules have Balance and Click.
    const ParamStruct Parameters[NumParameters] = {
        { "sld_Volume", "Volume", 1.0f, 0.0f, 1.0f, 7, 0, 0, 127, {} },
        { "sld_Volume_1", "Volume 1", 0.5f, 0.0f, 1.0f, -1, 0, 0, 127, {} },
        { "sld_Volume_2", "Volume 2", 0.5f, 0.0f, 1.0f, -1, 0, 0, 127, {} },
        { "sld_Volume_3", "Volume 3", 0.5f, 0.0f, 1.0f, -1, 0, 0, 127, {} },
        { "sld_Volume_4", "Volume 4", 0.5f, 0.0f, 1.0f, -1, 0, 0, 127, {} },
        { "sld_Volume_5", "Volume 5", 0.5f, 0.0f, 1.0f, -1, 0, 0, 127, {} },
        { "sld_Volume_6", "Volume 6", 0.5f, 0.0f, 1.0f, -1, 0, 0, 127, {} },
        { "sld_Pan_1", "Pan 1", 0.5f, 0.0f, 1.0f, -1, 0, 0, 127, {} },
        { "sld_Pan_2", "Pan 2", 0.5f, 0.0f, 1.0f, -1, 0, 0, 127, {} },
        { "sld_Pan_3", "Pan 3", 0.5f, 0.0f, 1.0f, -1, 0, 0, 127, {} },
        { "sld_Pan_4", "Pan 4", 0.5f, 0.0f, 1.0f, -1, 0, 0, 127, {} },
        { "sld_Pan_5", "Pan 5", 0.5f, 0.0f, 1.0f, -1, 0, 0, 127, {} },
        { "sld_Pan_6", "Pan 6", 0.5f, 0.0f, 1.0f, -1, 0, 0, 127, {} },
        { "sld_Filter_1", "Filter 1", 1.0f, 0.0f, 1.0f, -1, 0, 0, 127, {} },
        { "sld_Filter_2", "Filter 2", 1.0f, 0.0f, 1.0f, -1, 0, 0, 127, {} },
        { "sld_Filter_3", "Filter 3", 1.0f, 0.0f, 1.0f, -1, 0, 0, 127, {} },
        { "sld_Filter_4", "Filter 4", 1.0f, 0.0f, 1.0f, -1, 0, 0, 127, {} },
        { "sld_Filter_5", "Filter 5", 1.0f, 0.0f, 1.0f, -1, 0, 0, 127, {} },
        { "sld_Filter_6", "Filter 6", 1.0f, 0.0f, 1.0f, -1, 0, 0, 127, {} },
        { "sld_Sens_1", "Sens 1", 0.5f, 0.0f, 1.0f, -1, 0, 0, 127, {} },
        { "sld_Sens_2", "Sens 2", 0.5f, 0.0f, 1.0f, -1, 0, 0, 127, {} },
        { "sld_Sens_3", "Sens 3", 0.5f, 0.0f, 1.0f, -1, 0, 0, 127, {} },
        { "sld_Sens_4", "Sens 4", 0.5f, 0.0f, 1.0f, -1, 0, 0, 127, {} },
        { "sld_Sens_5", "Sens 5", 0.5f, 0.0f, 1.0f, -1, 0, 0, 127, {} },
        { "sld_Sens_6", "Sens 6", 0.5f, 0.0f, 1.0f, -1, 0, 0, 127, {} },
        { "sld_Pitch_1", "Pitch 1", 0.5f, 0.0f, 1.0f, -1, 0, 0, 127, {} },
        { "sld_Pitch_2", "Pitch 2", 0.5f, 0.0f, 1.0f, -1, 0, 0, 127, {} },
        { "sld_Pitch_3", "Pitch 3", 0.5f, 0.0f, 1.0f, -1, 0, 0, 127, {} },
        { "sld_Pitch_4", "Pitch 4", 0.5f, 0.0f, 1.0f, -1, 0, 0, 127, {} },
        { "sld_Pitch_5", "Pitch 5", 0.5f, 0.0f, 1.0f, -1, 0, 0, 127, {} },
        { "sld_Pitch_6", "Pitch 6", 0.5f, 0.0f, 1.0f, -1, 0, 0, 127, {} },
        { "sld_Bend_1", "Bend 1", 0.5f, 0.0f, 1.0f, -1, 0, 0, 127, {} },
        { "sld_Bend_2", "Bend 2", 0.5f, 0.0f, 1.0f, -1, 0, 0, 127, {} },
        { "sld_Bend_3", "Bend 3", 0.5f, 0.0f, 1.0f, -1, 0, 0, 127, {} },
        { "sld_Bend_4", "Bend 4", 0.5f, 0.0f, 1.0f, -1, 0, 0, 127, {} },
        { "sld_Bend_5", "Bend 5", 0.5f, 0.0f, 1.0f, -1, 0, 0, 127, {} },
        { "sld_Bend_6", "Bend 6", 0.5f, 0.0f, 1.0f, -1, 0, 0, 127, {} },
        { "sld_Decay_1", "Decay 1", 0.1f, 0.0f, 1.0f, -1, 0, 0, 127, {} },
        { "sld_Decay_2", "Decay 2", 0.1f, 0.0f, 1.0f, -1, 0, 0, 127, {} },
        { "sld_Decay_3", "Decay 3", 0.1f, 0.0f, 1.0f, -1, 0, 0, 127, {} },
        { "sld_Decay_4", "Decay 4", 0.1f, 0.0f, 1.0f, -1, 0, 0, 127, {} },
        { "sld_Decay_5", "Decay 5", 0.1f, 0.0f, 1.0f, -1, 0, 0, 127, {} },
        { "sld_Decay_6", "Decay 6", 0.1f, 0.0f, 1.0f, -1, 0, 0, 127, {} },
        { "sld_Balance_1", "Balance 1", 0.9f, 0.0f, 1.0f, -1, 0, 0, 127, {} },
        { "sld_Balance_2", "Balance 2", 0.9f, 0.0f, 1.0f, -1, 0, 0, 127, {} },
        { "sld_Balance_3", "Balance 3", 0.9f, 0.0f, 1.0f, -1, 0, 0, 127, {} },
        { "sld_Balance_4", "Balance 4", 0.9f, 0.0f, 1.0f, -1, 0, 0, 127, {} },
        { "sld_Balance_5", "Balance 5", 0.9f, 0.0f, 1.0f, -1, 0, 0, 127, {} },
        { "sld_FM_Freq_6", "FM Freq 6", 0.9f, 0.0f, 1.0f, -1, 0, 0, 127, {} },
        { "sld_Click_1", "Click 1", 0.5f, 0.0f, 1.0f, -1, 0, 0, 127, {} },
        { "sld_Click_2", "Click 2", 0.5f, 0.0f, 1.0f, -1, 0, 0, 127, {} },
        { "sld_Click_3", "Click 3", 0.5f, 0.0f, 1.0f, -1, 0, 0, 127, {} },
        { "sld_Click_4", "Click 4", 0.5f, 0.0f, 1.0f, -1, 0, 0, 127, {} },
        { "sld_Click_5", "Click 5", 0.5f, 0.0f, 1.0f, -1, 0, 0, 127, {} },
        { "sld_FM_Amount_6", "FM Amount 6", 0.5f, 0.0f, 1.0f, -1, 0, 0, 127, {} },
        { "sld_HiHat_Level", "HiHat Level", 0.5f, 0.0f, 1.0f, -1, 0, 0, 127, {} },
        { "sld_HiHat_Tune", "HiHat Tune", 0.5f, 0.0f, 1.0f, -1, 0, 0, 127, {} },
        { "sld_Ride_Level", "Ride Level", 0.5f, 0.0f, 1.0f, -1, 0, 0, 127, {} },
        { "sld_Ride_Tune", "Ride Tune", 0.5f, 0.0f, 1.0f, -1, 0, 0, 127, {} },
        { "sld_Crash_Level", "Crashes Level", 0.5f, 0.0f, 1.0f, -1, 0, 0, 127, {} },
        { "sld_Crash_Tune", "Crashes Tune", 0.5f, 0.0f, 1.0f, -1, 0, 0, 127, {} },
        { "sld_Cymbals_HiPass", "Cymbals Hi-Pass", 0.5f, 0.0f, 1.0f, -1, 0, 0, 127, {} },
        { "sld_Cymbals_MidFreq", "Cymbals Mid. Freq", 0.5f, 0.0f, 1.0f, -1, 0, 0, 127, {} },
        { "sld_Cymbals_MidGain", "Cymbals Mid. Gain", 0.5f, 0.0f, 1.0f, -1, 0, 0, 127, {} },
        { "sld_Cymbals_Volume", "Cymbals Volume", 0.5f, 0.0f, 1.0f, -1, 0, 0, 127, {} },
        { "btn_Limiter_OnOff", "Limiter On/Off", 0.0f, 0.0f, 1.0f, -1, 0, 0, 127, {} },
        { "sld_Limiter_In", "Limiter Input", 0.5f, 0.0f, 1.0f, -1, 0, 0, 127, {} },
        { "sld_Limiter_Out", "Limiter Output", 0.5f, 0.0f, 1.0f, -1, 0, 0, 127, {} },
        { "sld_Limiter_Attack", "Limiter Attack", 0.1f, 0.0f, 1.0f, -1, 0, 0, 127, {} },
        { "sld_Limiter_Release", "Limiter Release", 0.5f, 0.0f, 1.0f, -1, 0, 0, 127, {} },
        { "sld_DelayLevel", "Delay Level", 0.0f, 0.0f, 1.0f, 93, 0, 0, 127, {} },
        { "sld_DelayTime", "Delay Time", 0.6f, 0.0f, 1.0f, 20, 0, 0, 127, {} },
        { "sld_DelayFeedback", "Delay Feedback", 0.4f, 0.0f, 1.0f, 21, 0, 0, 127, {} },
        { "sld_DelaySpread", "Delay Spread", 1.0f, 0.0f, 1.0f, 22, 0, 0, 127, {} },
        { "sld_ReverbLevel", "Reverb Level", 0.3f, 0.0f, 1.0f, 91, 0, 0, 127, {} },
        { "sld_ReverbDecay", "Reverb Decay", 0.5f, 0.0f, 1.0f, 23, 0, 0, 127, {} },
        { "sld_ReverbDamp", "Reverb Damping", 0.5f, 0.0f, 1.0f, 24, 0, 0, 127, {} },
        { "sld_ReverbSize", "Reverb Size", 0.5f, 0.0f, 1.0f, 25, 0, 0, 127, {} },
    };

    // Walks the table in order using juce::String equality, which is exact and case-sensitive:
    // "sld_volume" does not find "sld_Volume". It returns -1 for an unknown ID, and -1 is no valid
    // index for Parameters or CreateParameter.
    int FindParameterIndex (const juce::String& id) noexcept
    {
        for (int i = 0; i < NumParameters; ++i)
            if (Parameters[i].ID == id)
                return i;

        return -1;
    }
}

namespace Tamber
{
    // The prefix test ignores letter case, so "BTN_x" counts as well as "btn_x". In this table
    // btn_Limiter_OnOff is the only row that matches by prefix, and any "sld_" row is discrete
    // only through its Max.
    bool IsDiscreteRow (const ParamStruct& row)
    {
        return row.ID.startsWithIgnoreCase ("cmb") || row.ID.startsWithIgnoreCase ("btn") || row.Max > 1.0f;
    }

    // Expects an index from 0 to NumParameters - 1, such as a non-negative result of
    // FindParameterIndex.
    std::unique_ptr<juce::AudioProcessorValueTreeState::Parameter> CreateParameter (int index)
    {
        const auto& row = Parameters[index];
        const bool discrete = IsDiscreteRow (row);
        // A discrete row runs over whole numbers from 0 to its Max, so a Max of 1 gives the two
        // values 0 and 1. A continuous row always spans 0 to 1 in steps of 0.001, which is 1001
        // values with no skew, whatever its Max. The lower end is 0 for both kinds.
        const auto range = discrete ? juce::NormalisableRange<float> (0.0f, row.Max, 1.0f, 1.0f)
                                    : juce::NormalisableRange<float> (0.0f, 1.0f, 0.001f, 1.0f);

        // Every parameter is built with the meta flag on; only discrete rows also carry the
        // discrete flag.
        auto attributes = juce::AudioProcessorValueTreeStateParameterAttributes().withMeta (true);
        if (discrete)
            attributes = attributes.withDiscrete (true);

        // The ID gets version hint 0, and the row's Value becomes the default, read in the units
        // of the range chosen above.
        return std::make_unique<juce::AudioProcessorValueTreeState::Parameter> (
            juce::ParameterID { row.ID, 0 }, row.Name, range, row.Value, attributes);
    }
}
