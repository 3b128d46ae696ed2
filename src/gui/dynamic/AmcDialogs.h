#pragma once
// The movement-correction parameters dialog. It only collects values: the caller hands
// them to the video document, which stores them and runs the command.

#include "core/dynamic/AmcSettings.h"

class QWidget;

// "Movement correction Parameters": edits the stored settings of `settings`
// in place; false (and `settings` unchanged) on Cancel.
bool askAmcParameters(QWidget* parent, AmcSettings& settings);
