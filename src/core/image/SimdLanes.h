#pragma once
// The one vector toolkit of the image kernels: vectors of L lanes (GCC vector
// extensions) and the dispatch that runs a kernel with the vectors the
// processor holds in one register: 16 lanes of 32 bits with AVX-512, 8 with
// AVX2, 4 otherwise. (A wider vector would be split by the compiler, but kept
// in memory across loop iterations, which is many times slower.) Plain loops
// written for the vectoriser use the same dispatch and ignore L: each target
// then vectorises them with its own instructions.
//
// A kernel is a class with `template <int L> static void run(...)`, always
// inlined, as are the helpers below, so that each is built once per target.
// Code in a lambda is built for the default target only: keep vector code out
// of lambdas.
//
// The AVX2 and AVX-512 versions exist only on x86-64 with GCC; elsewhere, and
// in builds with ORVALIS_SIMD_BASELINE (the CMake option of that name), every
// kernel is built once, for the baseline of the target.

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(ORVALIS_SIMD_BASELINE)
#define ORVALIS_SIMD_X86 1
#endif

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

namespace simd {

template <class T, int L> struct VectorOf { typedef T type __attribute__((vector_size(L * sizeof(T)))); };
template <class T, int L> using Vec = typename VectorOf<T, L>::type;

template <int L, class T> [[gnu::always_inline]] inline Vec<T, L> load(const T* p) {
    Vec<T, L> v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
template <class T, class V> [[gnu::always_inline]] inline void store(T* p, V v) {
    std::memcpy(p, &v, sizeof v);
}
template <int L, class T> [[gnu::always_inline]] inline Vec<T, L> splat(T value) {
    return Vec<T, L>{} + value; // a broadcast, where a lane-by-lane build is slow
}

// Lanes holding 0..255 stored as bytes. Through 16 bits, which packs well on
// every target (a direct narrowing is split lane by lane on some).
template <int L> [[gnu::always_inline]] inline void storeBytes(uint8_t* p, Vec<int32_t, L> v) {
    store(p, __builtin_convertvector(__builtin_convertvector(v, Vec<int16_t, L>), Vec<uint8_t, L>));
}

// The vector moved up by Shift lanes, zeros entering.
template <int Shift, int L, class T, size_t... I>
[[gnu::always_inline]] inline Vec<T, L> shiftUp(Vec<T, L> v, std::index_sequence<I...>) {
    return __builtin_shufflevector(Vec<T, L>{}, v, (L - Shift + int(I))...);
}
// Running sums within the vector: lane i gets v[0] + ... + v[i].
template <int L, class T> [[gnu::always_inline]] inline Vec<T, L> inclusivePrefix(Vec<T, L> v) {
    constexpr auto lanes = std::make_index_sequence<L>();
    v += shiftUp<1, L, T>(v, lanes);
    v += shiftUp<2, L, T>(v, lanes);
    if constexpr (L > 4) v += shiftUp<4, L, T>(v, lanes);
    if constexpr (L > 8) v += shiftUp<8, L, T>(v, lanes);
    return v;
}

enum class Level { Baseline, Avx2, Avx512 };

// Caps the width the kernels use, so that one machine can check every path.
inline Level& levelLimit() {
    static Level limit = Level::Avx512;
    return limit;
}
inline void limitLevel(Level limit) {
    levelLimit() = limit;
}

template <class Kernel, class... Args> void runBaseline(const Args&... args) {
    Kernel::template run<4>(args...);
}

#ifdef ORVALIS_SIMD_X86
template <class Kernel, class... Args>
__attribute__((target("arch=x86-64-v4"))) void runAvx512(const Args&... args) {
    Kernel::template run<16>(args...);
}
template <class Kernel, class... Args> __attribute__((target("avx2"))) void runAvx2(const Args&... args) {
    Kernel::template run<8>(args...);
}

inline Level processorLevel() {
    static const Level level = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                                       __builtin_cpu_supports("avx512dq") &&
                                       __builtin_cpu_supports("avx512vl") &&
                                       __builtin_cpu_supports("avx512cd")
                                   ? Level::Avx512
                               : __builtin_cpu_supports("avx2") ? Level::Avx2
                                                                : Level::Baseline;
    return std::min(level, levelLimit());
}

// Kernel::run<L>(args...) with the widest vectors this processor has.
template <class Kernel, class... Args> void runWidest(const Args&... args) {
    switch (processorLevel()) {
    case Level::Avx512:
        return runAvx512<Kernel>(args...);
    case Level::Avx2:
        return runAvx2<Kernel>(args...);
    case Level::Baseline:
        return runBaseline<Kernel>(args...);
    }
}
#else
inline Level processorLevel() {
    return Level::Baseline;
}

template <class Kernel, class... Args> void runWidest(const Args&... args) {
    runBaseline<Kernel>(args...);
}
#endif

} // namespace simd
