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
    // Each stage's twiddles as runs (w^j re, im, w^2j re, im, w^3j re, im), from the one table.
    for (int length = 16; length <= n; length *= 4) {
        const int q = length / 4, stride = n / length;
        for (int p = 1; p <= 3; ++p) {
            for (int j = 0; j < q; ++j) stageTwiddles_.push_back(twiddle_[size_t(p * j * stride)].real());
            for (int j = 0; j < q; ++j) stageTwiddles_.push_back(twiddle_[size_t(p * j * stride)].imag());
        }
    }
    re_.resize(size_t(n));
    im_.resize(size_t(n));
}

void RadixFft::transform(std::complex<double>* x) {
    if (!valid()) return;
    for (int i = 0; i < n_; ++i) {
        re_[size_t(order_[size_t(i)])] = x[i].real();
        im_[size_t(order_[size_t(i)])] = x[i].imag();
    }
    stages();
    for (int i = 0; i < n_; ++i) x[i] = {re_[size_t(i)], im_[size_t(i)]};
}

namespace {
// One stage of groups of 4q: the four quarters of each group in separate runs,
// so the loop over j works on whole vectors (the same arithmetic on every
// instruction set: products written out, no fused multiply-add). `w` holds
// w^j, w^2j, w^3j as runs of q real and q imaginary parts.
__attribute__((target_clones("avx2", "default"))) void
radix4Stage(double* __restrict__ re, double* __restrict__ im, int n, int q, const double* __restrict__ w) {
    const double *w1r = w, *w1i = w + q, *w2r = w + 2 * q, *w2i = w + 3 * q, *w3r = w + 4 * q,
                 *w3i = w + 5 * q;
    for (int g = 0; g < n; g += 4 * q) {
        double *r0 = re + g, *r1 = r0 + q, *r2 = r1 + q, *r3 = r2 + q;
        double *i0 = im + g, *i1 = i0 + q, *i2 = i1 + q, *i3 = i2 + q;
        for (int j = 0; j < q; ++j) {
            const double a1r = r1[j] * w1r[j] - i1[j] * w1i[j], a1i = r1[j] * w1i[j] + i1[j] * w1r[j];
            const double a2r = r2[j] * w2r[j] - i2[j] * w2i[j], a2i = r2[j] * w2i[j] + i2[j] * w2r[j];
            const double a3r = r3[j] * w3r[j] - i3[j] * w3i[j], a3i = r3[j] * w3i[j] + i3[j] * w3r[j];
            const double a0r = r0[j], a0i = i0[j];
            const double t0r = a0r + a2r, t0i = a0i + a2i, t1r = a0r - a2r, t1i = a0i - a2i;
            const double t2r = a1r + a3r, t2i = a1i + a3i, dr = a1r - a3r, di = a1i - a3i;
            r0[j] = t0r + t2r, i0[j] = t0i + t2i;
            r1[j] = t1r + di, i1[j] = t1i - dr;
            r2[j] = t0r - t2r, i2[j] = t0i - t2i;
            r3[j] = t1r - di, i3[j] = t1i + dr;
        }
    }
}
} // namespace

void RadixFft::stages() {
    double* __restrict__ re = re_.data();
    double* __restrict__ im = im_.data();
    // First stage: four-point transforms without twiddles; t3 = -i (a1 - a3).
    for (int g = 0; g < n_; g += 4) {
        double* r = re + g;
        double* i = im + g;
        const double t0r = r[0] + r[2], t0i = i[0] + i[2], t1r = r[0] - r[2], t1i = i[0] - i[2];
        const double t2r = r[1] + r[3], t2i = i[1] + i[3], dr = r[1] - r[3], di = i[1] - i[3];
        r[0] = t0r + t2r, i[0] = t0i + t2i;
        r[1] = t1r + di, i[1] = t1i - dr;
        r[2] = t0r - t2r, i[2] = t0i - t2i;
        r[3] = t1r - di, i[3] = t1i + dr;
    }
    const double* w = stageTwiddles_.data();
    for (int length = 16; length <= n_; length *= 4) {
        radix4Stage(re, im, n_, length / 4, w);
        w += 6 * (length / 4);
    }
}

void RadixFft::split(std::span<double> power) {
    // Z[k] and conj(Z[n-k]) hold the spectra of the even and the odd samples.
    const double x0 = (re_[0] + im_[0]) * EdgeFactor;
    power[0] = x0 * x0;
    for (int k = 1; k < n_; ++k) {
        const double zkr = re_[size_t(k)], zki = im_[size_t(k)], znr = re_[size_t(n_ - k)],
                     zni = im_[size_t(n_ - k)];
        // a = Z[k] + conj Z[n-k], b = (Z[k] - conj Z[n-k]) e^(-i pi k / n), X = (a - i b) * factor
        const double ar = zkr + znr, ai = zki - zni, cr = zkr - znr, ci = zki + zni;
        const double hr = half_[size_t(k)].real(), hi = half_[size_t(k)].imag();
        const double br = cr * hr - ci * hi, bi = cr * hi + ci * hr;
        const double xr = (ar + bi) * SplitFactor, xi = (ai - br) * SplitFactor;
        power[size_t(k)] = xr * xr + xi * xi;
    }
}

template <typename Sample>
bool RadixFft::spectrumOf(std::span<const Sample> samples, std::span<double> power) {
    if (!valid() || samples.size() < size_t(2 * n_) || power.size() < size_t(n_)) return false;
    for (int m = 0; m < n_; ++m) {
        re_[size_t(order_[size_t(m)])] = samples[size_t(2 * m)];
        im_[size_t(order_[size_t(m)])] = samples[size_t(2 * m + 1)];
    }
    stages();
    split(power);
    return true;
}

bool RadixFft::powerSpectrum(std::span<const double> samples, std::span<double> power) {
    return spectrumOf(samples, power);
}

bool RadixFft::powerSpectrum(std::span<const unsigned char> samples, std::span<double> power) {
    return spectrumOf(samples, power);
}
