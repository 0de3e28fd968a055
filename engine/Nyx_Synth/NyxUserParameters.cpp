/*
 * Dispatches user-parameter values through a fixed table. ApplyUserParameter checks the slot and
 * the slot's zone index, then searches codeTable in order for the slot's code and calls that row's
 * writer with the target and the zone. Writers of the uz codes change a field of that zone; the
 * others change header fields, UserGlobals or the resonance gain and ignore the zone.
 */
#include "NyxUserParameters.h"

namespace
{
    using Target = const Nyx::UserParameterTarget&;
    using Zone = Nyx::KeyZoneStruct&;
    using Writer = void (*) (Target, Zone, float);

    // The lambdas capture nothing, so each converts to a plain function pointer.
    struct CodeRow
    {
        int32_t code;
        Writer write;
    };

    using Nyx::FourCharCode;

    const CodeRow codeTable[] = {
        { FourCharCode ("uaft"), [] (Target t, Zone, float v) { t.header.pressureAmount = v; } },
        { FourCharCode ("ucps"), [] (Target t, Zone, float v) {
              // The amount and the smoothing derived from it are written together, so they stay in
              // step.
              t.globals.pressureSmoothingAmount = v;
              t.globals.pressureSmoothing = Nyx::PressureSmoothingFor (v);
          } },
        { FourCharCode ("uexp"), [] (Target t, Zone, float v) { t.header.expressionAmount = v; } },
        { FourCharCode ("ul1a"), [] (Target t, Zone, float v) { t.header.lfo1Depth = v; } },
        { FourCharCode ("ul1r"), [] (Target t, Zone, float v) { t.header.lfo1Rate = v; } },
        { FourCharCode ("ul2a"), [] (Target t, Zone, float v) { t.header.lfo2Depth = v; } },
        { FourCharCode ("ul2r"), [] (Target t, Zone, float v) { t.header.lfo2Rate = v; } },
        { FourCharCode ("umwh"), [] (Target t, Zone, float v) { t.header.modWheelAmount = v; } },
        { FourCharCode ("upbd"), [] (Target t, Zone, float v) {
              // The header keeps the truncated semitone count and globals the range from
              // BendRange; voices take the new range only at the next pitch-bend message, which
              // recomputes their bend offset.
              t.header.bendDown = Nyx::TruncateToInt (v);
              t.globals.bendDownRange = Nyx::BendRange (t.header.bendDown);
          } },
        { FourCharCode ("upbu"), [] (Target t, Zone, float v) {
              t.header.bendUp = Nyx::TruncateToInt (v);
              t.globals.bendUpRange = Nyx::BendRange (t.header.bendUp);
          } },
        { FourCharCode ("updn"), [] (Target t, Zone, float v) { t.globals.pedalVelocity = v; } },
        { FourCharCode ("upor"), [] (Target t, Zone, float v) {
              t.header.portamentoTime = v;
              // The coefficient, not the time, is what the glide reads at each control tick.
              t.globals.portamentoCoefficient = Nyx::PortamentoCoefficient (v);
          } },
        { FourCharCode ("upsr"), [] (Target t, Zone, float v) {
              t.globals.resonanceAmount = v;
              // Written through the target's reference, which the engine binds to the resonance's
              // inputGain.
              t.resonanceInputGain = Nyx::ResonanceInputGain (v);
          } },
        { FourCharCode ("uzaa"), [] (Target, Zone z, float v) { z.ampAttack = v; } },
        { FourCharCode ("uzal"), [] (Target, Zone z, float v) { z.level = v; } },
        { FourCharCode ("uzar"), [] (Target, Zone z, float v) { z.ampRelease = v; } },
        { FourCharCode ("uzav"), [] (Target, Zone z, float v) { z.ampVelocityAmount = v; } },
        { FourCharCode ("uzct"), [] (Target, Zone z, float v) { z.coarseTune = v; } },
        { FourCharCode ("uzfa"), [] (Target, Zone z, float v) { z.filterAttack = v; } },
        { FourCharCode ("uzfc"), [] (Target, Zone z, float v) { z.cutoff = v; } },
        { FourCharCode ("uzfr"), [] (Target, Zone z, float v) { z.filterRelease = v; } },
        { FourCharCode ("uzfs"), [] (Target, Zone z, float v) { z.resonance = v; } },
        { FourCharCode ("uzfv"), [] (Target, Zone z, float v) { z.filterEnvVelocity = v; } },
        { FourCharCode ("uzkt"), [] (Target, Zone z, float v) { z.transpose = Nyx::TruncateToInt (v); } },
        { FourCharCode ("uzpn"), [] (Target, Zone z, float v) { z.pan = v; } },
    };

    // Fails the build if a row is added or removed without changing the count.
    static_assert (sizeof (codeTable) / sizeof (codeTable[0]) == 25, "the 25 user codes");
}

bool Nyx::ApplyUserParameter (const UserParameterTarget& target, int32_t slot, float value) noexcept
{
    if (slot < 0 || slot >= userSlotCount)
        return false;

    // The slot is read from the header at every call. A zoneIndex of -1 read as unsigned is
    // 4294967295, never below the zone count, so negative indices fail the check along with
    // too-large ones.
    const HeaderStruct::UserSlot& userSlot = target.header.userSlots[slot];
    // Global codes need a valid zone too, though they leave it alone.
    if (static_cast<uint32_t> (userSlot.zoneIndex) >= target.zones.size())
        return false;

    // Linear search in table order; should a code appear twice, the first row would win.
    for (const CodeRow& row : codeTable)
    {
        if (row.code == userSlot.code)
        {
            row.write (target, target.zones[static_cast<size_t> (userSlot.zoneIndex)], value);
            return true;
        }
    }
    return false;
}
