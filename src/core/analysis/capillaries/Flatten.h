#pragma once
// Flattening before capillary detection: the box filters of the windows
// "uw1", "uw2", "w3", "w4" in this order. A negative window is a low pass of
// its absolute size, a positive one a high pass, 0 is skipped.

#include "core/analysis/capillaries/ProcessingArgs.h"
#include "core/image/CZRimage.h"

void Flatten(CZRimage& region, const ProcessingArgs& args);
