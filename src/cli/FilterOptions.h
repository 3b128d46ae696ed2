#pragma once
// Options of the filter commands shared by `filter` and `video`: the filter's
// parameters (the stored settings where an option is not given) and --roi.

#include "Command.h"

#include "core/analysis/filters/FilterCommands.h"
#include "core/image/ImageRect.h"

// --window N, --sigma S, --level T, --gain G --offset O, --kernel k0,...,k8 --factor F --offset O.
FilterParameters filterParametersFrom(const CliOptions& options, FilterCommand command);
// --roi l,t,r,b as given (empty when not given); an empty rectangle is wrong usage.
ImageRect roiOption(const CliOptions& options);

inline constexpr const char* FilterOptionsUsage =
    "[--window N] [--sigma S] [--level T] [--gain G --offset O] [--kernel k0,...,k8 --factor F --offset O] "
    "[--roi l,t,r,b]";
