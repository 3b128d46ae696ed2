#pragma once
// Movies in the command-line tool: `convert` hands movie inputs here.

#include "Command.h"

#include <string>

class CZRMovie;

bool isMovieFile(const std::string& path);
// convert IN OUT [--first N] [--last M] [--step S] [--fps F] [--frame N]
nlohmann::json convertMovie(const CliArgs& args);
inline constexpr const char* MovieConvertUsage =
    "convert MOVIE OUT.avi|OUT.mve [--first N] [--last M] [--step S] [--fps F] | "
    "convert MOVIE OUT.zrg|.bmp|.tif --frame N";

// What `info` tells of a movie: geometry, rate, mode and every frame's header and pixel sum.
// Visits every frame (the current frame changes).
nlohmann::json movieJson(CZRMovie& movie);
