#pragma once
// A camera for benchmarks that record: it reports 30 frames per second of one
// colour kind and feeds nothing, so the benchmark hands the movie its frames.

#include "core/movie/MovieAcquisition.h"

class BenchCamera : public MovieAcquisition {
public:
    explicit BenchCamera(int colourSet) : colourSet_(colourSet) {}
    double framesPerSecond() const override { return 30; }
    int colourSet() const override { return colourSet_; }
    void startFeeding(CZRMovie&, int, int, int, int, int) override {}
    void stopFeeding(CZRMovie&) override {}
    bool isFeeding(const CZRMovie&) const override { return false; }

private:
    int colourSet_;
};
