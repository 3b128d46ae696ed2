#pragma once
// The power spectrum of 2n real samples through an n-point radix-4 complex
// transform: the samples are packed as complex pairs (even -> real, odd ->
// imaginary), transformed, and split into the spectrum of the real sequence.
// The twiddle factors come by recurrence from one cosine and sine, and the
// split scales bins 0 and n by 0.7071067623730956 and the others by
// 0.3535533811865478, so P[k] is half the squared magnitude of the plain DFT.
//
// Only n = 4, 16, 64, 256, 1024, 4096 are accepted; other sizes compute nothing.
// A plan holds its tables and scratch, so one plan serves many pixels.

#include <complex>
#include <span>
#include <vector>

class RadixFft {
public:
    static constexpr double EdgeFactor = 0.7071067623730956;
    static constexpr double SplitFactor = 0.3535533811865478;

    // Whether n is a power of 4 from 4 to 4096.
    static bool validSize(int n);

    explicit RadixFft(int n);
    bool valid() const { return n_ > 0; }
    int size() const { return n_; }

    // In place: the forward n-point DFT of `data` (n values), X[k] = sum x[m] e^(-2 pi i m k / n).
    void transform(std::complex<double>* data);

    // P[k], k = 0..n-1, of the 2n samples; false (power untouched) for an invalid plan.
    bool powerSpectrum(std::span<const double> samples, std::span<double> power);
    // The same for byte samples (pixel values), without a double copy outside.
    bool powerSpectrum(std::span<const unsigned char> samples, std::span<double> power);

private:
    // Both sample kinds: even samples into the real parts, odd into the imaginary.
    template <typename Sample> bool spectrumOf(std::span<const Sample> samples, std::span<double> power);
    void split(std::span<double> power);
    // The butterflies, on re_ and im_ already in digit-reversed order.
    void stages();

    int n_ = 0;
    std::vector<int> order_;                    // base-4 digit reversal
    std::vector<std::complex<double>> twiddle_; // e^(-2 pi i k / n), k = 0..n-1
    std::vector<std::complex<double>> half_;    // e^(-i pi k / n), k = 0..n-1
    std::vector<double> stageTwiddles_;         // per stage from 16 up: w^j, w^2j, w^3j, re and im runs
    std::vector<double> re_, im_;               // the data being transformed
};
