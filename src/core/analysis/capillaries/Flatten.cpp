/*
 * Applies the four box filters in place, in order, skipping zero windows.
 */
#include "core/analysis/capillaries/Flatten.h"

#include "core/analysis/filters/BoxFilter.h"

void Flatten(CZRimage& region, const ProcessingArgs& args) {
    for (int window : {args.uw1, args.uw2, args.w3, args.w4})
        if (window != 0) BoxFilter(region, window > 0, window);
}
