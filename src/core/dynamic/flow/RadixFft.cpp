#include "core/dynamic/flow/RadixFft.h"

#include <cmath>
#include <numbers>
#include <utility>

bool RadixFft::validSize(int n) {
    return n == 4 || n == 16 || n == 64 || n == 256 || n == 1024 || n == 4096;
}

namespace {
// The table w[k] = w[1]^k, each entry the previous one times the first.
std::vector<std::complex<double>> recurrence(int n, double angle) {
    std::vector<std::complex<double>> w(static_cast<size_t>(n));
    const double c = std::cos(angle), s = std::sin(angle);
    double re = 1, im = 0;
    for (int k = 0; k < n; ++k) {
        w[size_t(k)] = {re, im};
        const double t = re;
        re = re * c - im * s;
        im = im * c + t * s;
    }
    return w;
}
} // namespace

RadixFft::RadixFft(int n) {
    if (!validSize(n)) return;
    n_ = n;
    int digits = 0;
    for (int m = n; m > 1; m /= 4) ++digits;
    order_.resize(size_t(n));
    for (int i = 0; i < n; ++i) {
        int r = 0;
        for (int d = 0, v = i; d < digits; ++d, v /= 4) r = r * 4 + v % 4;
        order_[size_t(i)] = r;
    }
    twiddle_ = recurrence(n, -std::numbers::pi / (n / 2.0));
    half_ = recurrence(n, -std::numbers::pi / n);
    work_.resize(size_t(n));
}

void RadixFft::transform(std::complex<double>* x) {
    if (!valid()) return;
    for (int i = 0; i < n_; ++i)
        if (i < order_[size_t(i)]) std::swap(x[i], x[order_[size_t(i)]]);
    // First stage: four-point transforms without twiddles.
    for (int g = 0; g < n_; g += 4) {
        const std::complex<double> t0 = x[g] + x[g + 2], t1 = x[g] - x[g + 2];
        const std::complex<double> t2 = x[g + 1] + x[g + 3], d = x[g + 1] - x[g + 3];
        const std::complex<double> t3(d.imag(), -d.real()); // -i (a1 - a3)
        x[g] = t0 + t2;
        x[g + 1] = t1 + t3;
        x[g + 2] = t0 - t2;
        x[g + 3] = t1 - t3;
    }
    for (int length = 16; length <= n_; length *= 4) {
        const int q = length / 4, stride = n_ / length;
        for (int g = 0; g < n_; g += length) {
            std::complex<double>* a = x + g;
            for (int j = 0; j < q; ++j) {
                const std::complex<double> a0 = a[j];
                const std::complex<double> a1 = a[j + q] * twiddle_[size_t(j * stride)];
                const std::complex<double> a2 = a[j + 2 * q] * twiddle_[size_t(2 * j * stride)];
                const std::complex<double> a3 = a[j + 3 * q] * twiddle_[size_t(3 * j * stride)];
                const std::complex<double> t0 = a0 + a2, t1 = a0 - a2, t2 = a1 + a3, d = a1 - a3;
                const std::complex<double> t3(d.imag(), -d.real());
                a[j] = t0 + t2;
                a[j + q] = t1 + t3;
                a[j + 2 * q] = t0 - t2;
                a[j + 3 * q] = t1 - t3;
            }
        }
    }
}

void RadixFft::split(std::span<double> power) {
    // Z[k] and conj(Z[n-k]) hold the spectra of the even and the odd samples.
    const std::complex<double> z0 = work_[0];
    const double x0 = (z0.real() + z0.imag()) * EdgeFactor;
    power[0] = x0 * x0;
    for (int k = 1; k < n_; ++k) {
        const std::complex<double> zk = work_[size_t(k)], zc = std::conj(work_[size_t(n_ - k)]);
        const std::complex<double> a = zk + zc, b = (zk - zc) * half_[size_t(k)];
        const std::complex<double> x = (a + std::complex<double>(b.imag(), -b.real())) * SplitFactor;
        power[size_t(k)] = x.real() * x.real() + x.imag() * x.imag();
    }
}

bool RadixFft::powerSpectrum(std::span<const double> samples, std::span<double> power) {
    if (!valid() || samples.size() < size_t(2 * n_) || power.size() < size_t(n_)) return false;
    for (int m = 0; m < n_; ++m) work_[size_t(m)] = {samples[size_t(2 * m)], samples[size_t(2 * m + 1)]};
    transform(work_.data());
    split(power);
    return true;
}

bool RadixFft::powerSpectrum(std::span<const unsigned char> samples, std::span<double> power) {
    if (!valid() || samples.size() < size_t(2 * n_) || power.size() < size_t(n_)) return false;
    for (int m = 0; m < n_; ++m)
        work_[size_t(m)] = {double(samples[size_t(2 * m)]), double(samples[size_t(2 * m + 1)])};
    transform(work_.data());
    split(power);
    return true;
}
