/*
 * Holds the process-wide camera layer in a function-local static pointer, null until something
 * installs one.
 */
#include "core/movie/MovieAcquisition.h"

namespace {
MovieAcquisition*& installed() {
    static MovieAcquisition* acquisition = nullptr;
    return acquisition;
}
} // namespace

MovieAcquisition* movieAcquisition() {
    return installed();
}

void setMovieAcquisition(MovieAcquisition* acquisition) {
    installed() = acquisition;
}
