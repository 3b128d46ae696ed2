// The radix-4 power spectrum against FFTW's real transform of the same
// samples: P[k] is |X[k]|^2 times the square of the split's scale factor.

#include "core/dynamic/flow/RadixFft.h"

#include <fftw3.h>
#include <gtest/gtest.h>

#include <cmath>
#include <random>

// Each size n takes 2n real samples and gives n power bins, 0..n-1. FFTW's real-to-complex
// transform of 2n samples returns n + 1 complex values, which is why out holds n + 1 entries.
TEST(RadixFft, PowerSpectrumMatchesFftw) {
    std::mt19937 random(3);
    std::uniform_real_distribution<double> value(0, 255);
    for (int n : {4, 16, 64, 256, 1024, 4096}) {
        SCOPED_TRACE(n);
        std::vector<double> samples(size_t(2 * n));
        for (double& s : samples) s = value(random);
        std::vector<double> power(static_cast<size_t>(n));
        RadixFft fft(n);
        ASSERT_TRUE(fft.powerSpectrum(samples, power));

        std::vector<double> in = samples;
        fftw_complex* out = fftw_alloc_complex(size_t(n + 1));
        fftw_plan plan = fftw_plan_dft_r2c_1d(2 * n, in.data(), out, FFTW_ESTIMATE);
        fftw_execute(plan);
        const double f = RadixFft::EdgeFactor; // == 2 * SplitFactor
        // The tolerance scales with the largest |X[k]|^2, since samples up to 255 make bin 0 alone
        // near (2n * 127.5)^2, far beyond any fixed bound.
        double largest = 0;
        for (int k = 0; k < n; ++k)
            largest = std::max(largest, out[k][0] * out[k][0] + out[k][1] * out[k][1]);
        for (int k = 0; k < n; ++k) {
            const double want = (out[k][0] * out[k][0] + out[k][1] * out[k][1]) * f * f;
            EXPECT_NEAR(power[size_t(k)], want, 1e-10 * largest) << "bin " << k;
        }
        fftw_destroy_plan(plan);
        fftw_free(out);
    }
}

// This checks the in-place complex transform against the direct O(n^2) sum with the forward sign,
// e^(-2 pi i m k / n), and no scaling.
TEST(RadixFft, ComplexTransformIsTheDft) {
    const int n = 64;
    std::vector<std::complex<double>> x(n), want(n);
    for (int m = 0; m < n; ++m) x[size_t(m)] = {std::sin(0.3 * m) + m % 5, std::cos(0.7 * m)};
    for (int k = 0; k < n; ++k)
        for (int m = 0; m < n; ++m) want[size_t(k)] += x[size_t(m)] * std::polar(1.0, -2 * M_PI * m * k / n);
    RadixFft fft(n);
    fft.transform(x.data());
    for (int k = 0; k < n; ++k) EXPECT_LT(std::abs(x[size_t(k)] - want[size_t(k)]), 1e-9) << k;
}

// The sizes include powers of two that are not powers of four (2, 8, 32, 128, 8192) as well as
// zero and negatives. For each, powerSpectrum must return false and leave the preset -1 in
// power[0].
TEST(RadixFft, RefusesSizesThatAreNotPowersOfFour) {
    for (int n : {0, 1, 2, 8, 32, 128, 100, 8192, -4}) {
        RadixFft fft(n);
        EXPECT_FALSE(fft.valid()) << n;
        std::vector<double> samples(64, 1.0), power(32, -1.0);
        EXPECT_FALSE(fft.powerSpectrum(samples, power)) << n;
        EXPECT_EQ(power[0], -1.0) << "nothing computed";
    }
}
