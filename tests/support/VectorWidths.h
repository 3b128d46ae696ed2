#pragma once
// Runs a check with each vector width the image kernels have, so that one
// machine checks every path (widths above this processor's fall back to its
// widest), then puts the previous cap back.

#include "core/image/SimdLanes.h"

#include <gtest/gtest.h>

template <class Check> void forEachVectorWidth(Check check) {
    struct RestoreCap {
        simd::Level previous = simd::levelLimit();
        ~RestoreCap() { simd::limitLevel(previous); }
    } restore;
    for (simd::Level level : {simd::Level::Baseline, simd::Level::Avx2, simd::Level::Avx512}) {
        simd::limitLevel(level);
        SCOPED_TRACE(level == simd::Level::Baseline ? "4 lanes"
                     : level == simd::Level::Avx2   ? "8 lanes"
                                                    : "16 lanes");
        check();
    }
}
