#pragma once
// Sixteen-lane vectors for the filter kernels (GCC vector extensions). The
// kernels are built as target clones; on machines with narrower registers the
// compiler splits each vector into several.
//
// Every helper is always inlined: called across clones, a 64-byte vector would
// be passed with different conventions (hence also -Wpsabi off where included).

#include <cstdint>
#include <cstring>

#pragma GCC diagnostic ignored "-Wpsabi"

// The clones a kernel over these vectors is built as. Code in a lambda inside
// such a kernel is built for the default target only: keep vector code out of
// lambdas, or in always-inlined functions.
#define LANES16_CLONES __attribute__((target_clones("arch=x86-64-v4", "avx2", "default")))

namespace lanes16 {

constexpr int Lanes = 16;

template <class T> struct VectorOf { typedef T type __attribute__((vector_size(Lanes * sizeof(T)))); };
template <class T> using Vec = typename VectorOf<T>::type;

using Bytes = Vec<uint8_t>;
using Shorts = Vec<int16_t>;
using Ints = Vec<int32_t>;

template <class T> [[gnu::always_inline]] inline Vec<T> load(const T* p) {
    Vec<T> v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
template <class T> [[gnu::always_inline]] inline void store(T* p, Vec<T> v) {
    std::memcpy(p, &v, sizeof v);
}
template <class T> [[gnu::always_inline]] inline Vec<T> splat(T value) {
    return Vec<T>{} + value; // a broadcast, where a lane-by-lane build is slow
}

// Sixteen bytes widened to T.
template <class T> [[gnu::always_inline]] inline Vec<T> widen(const uint8_t* p) {
    return __builtin_convertvector(load(p), Vec<T>);
}

// Lanes holding 0..255 stored as bytes. Through 16 bits, which packs well on
// every target (a direct narrowing is split lane by lane on some).
[[gnu::always_inline]] inline void storeBytes(uint8_t* p, Ints v) {
    store(p, __builtin_convertvector(__builtin_convertvector(v, Shorts), Bytes));
}

// Running sums within the vector: lane i gets v[0] + ... + v[i].
template <class T> [[gnu::always_inline]] inline Vec<T> inclusivePrefix(Vec<T> v) {
    const Vec<T> z{};
    v += __builtin_shufflevector(z, v, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30);
    v += __builtin_shufflevector(z, v, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29);
    v += __builtin_shufflevector(z, v, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27);
    v += __builtin_shufflevector(z, v, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23);
    return v;
}

} // namespace lanes16
