/*
 * Builds a 256-bin grey histogram and iterates the intermeans threshold on it; IntermeansThreshold
 * just chains the two.
 */
#include "core/analysis/capillaries/IntermeansThreshold.h"

GreyHistogram greyHistogram(const CZRimage& image) {
    GreyHistogram h{};
    if (!image.data) return h;
    for (int y = 0; y < image.height; ++y) {
        const uint8_t* row = image.row(y);
        for (int x = 0; x < image.width; ++x) ++h[row[x]];
    }
    return h;
}

ThresholdResult intermeansOfHistogram(const GreyHistogram& h) {
    int64_t count = 0, total = 0;
    for (int g = 0; g < 256; ++g) {
        count += h[size_t(g)];
        total += h[size_t(g)] * g;
    }
    // An empty histogram gives threshold 0, not converged.
    if (count == 0) return {};
    const int64_t mean = total / count;
    int64_t t = mean;
    for (int round = 0; round < 40; ++round) {
        int64_t lowCount = 0, lowSum = 0;
        for (int g = 0; g <= t; ++g) {
            lowCount += h[size_t(g)];
            lowSum += h[size_t(g)] * g;
        }
        const int64_t highCount = count - lowCount, highSum = total - lowSum;
        // An empty side has no mean: fall back as for no convergence.
        if (lowCount == 0 || highCount == 0) break;
        // Example: ten pixels at 20 and ten at 200 give mean 110; then 200/20 + 2000/20 = 110, so
        // t converges at once.
        const int64_t next = lowSum / (2 * lowCount) + highSum / (2 * highCount);
        if (next == t) return {uint8_t(t), true};
        t = next;
    }
    return {uint8_t(mean), false};
}

ThresholdResult IntermeansThreshold(const CZRimage& image) {
    return intermeansOfHistogram(greyHistogram(image));
}
