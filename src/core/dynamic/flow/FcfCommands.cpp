/*
 * Declares the FCF window commands in one table, registers it with the shell under "fcf", and
 * gives their menu order. The accessor and the registration share the same array.
 */
#include "core/dynamic/flow/FcfCommands.h"

namespace {
using enum CommandOwner;
using namespace FcfCmd;

constexpr CommandInfo Table[] = {
    {Recalculate, "FcfRecalculate", "&Recalculate", nullptr, nullptr, false,
     "Threshold, gain and mask of the FCF map", View},
    {ShowFcf, "FcfShowFcf", "FCF", nullptr, nullptr, true, "Show the FCF map", View},
    {ShowFlux, "FcfShowFlux", "FLUX", nullptr, nullptr, true, "Show the flux map", View},
    {ShowMask, "FcfShowMask", "MASK", nullptr, nullptr, true, "Show the mask map", View},
    {ShowConc, "FcfShowConc", "CONC", nullptr, nullptr, true, "Show the concentration map", View},
    {UseMaskThreshold, "FcfUseMaskThreshold", "Use MASK threshold", nullptr, nullptr, true,
     "The threshold applies to the mask map", View},
    {UseConcThreshold, "FcfUseConcThreshold", "Use CONC threshold", nullptr, nullptr, true,
     "The threshold applies to the concentration map", View},
};
// This is a namespace-scope object, so it is constructed during this file's static initialisation.
const CommandTableRegistration registration("fcf", Table);
} // namespace

std::span<const CommandInfo> fcfCommands() {
    return Table;
}

const std::vector<int>& fcfMenu() {
    // Built once on the first call. The zeros split Recalculate, the four maps and the two
    // threshold choices.
    static const std::vector<int> menu = {Recalculate, 0, ShowFcf,          ShowFlux,        ShowMask,
                                          ShowConc,    0, UseMaskThreshold, UseConcThreshold};
    return menu;
}
