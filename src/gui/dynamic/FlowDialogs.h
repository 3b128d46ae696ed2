#pragma once
// The dialogs of the flow commands. Each only collects values: the caller
// stores them and runs the command.

#include "core/dynamic/flow/VideoFlow.h"
#include "core/dynamic/flow/fcfdoc.h"

#include <optional>

class QWidget;

struct FcfRecalculateValues {
    double threshold = 0;
    double gain = 1;
    bool automatic = false;
    FcfMaskChoice mask = FcfMaskChoice::Mask;
};

std::optional<FcfRecalculateValues> askFcfRecalculate(QWidget* parent, const FcfRecalculateValues& current);
std::optional<RmsSpeedSettings> askRmsSpeed(QWidget* parent, const RmsSpeedSettings& current);
std::optional<FftSpeedSettings> askFftSpeed(QWidget* parent, const FftSpeedSettings& current);
