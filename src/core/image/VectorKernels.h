#pragma once
// Hot per-row loops are compiled once per instruction set and picked at load
// time on x86-64 (AVX2, SSSE3 or the SSE2 baseline); elsewhere once.

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define ORVALIS_VECTOR_KERNEL __attribute__((target_clones("avx2", "ssse3", "default"), noinline))
#else
#define ORVALIS_VECTOR_KERNEL __attribute__((noinline))
#endif
