// The processor's vector instructions for the wide paths (the bit-plane conversions, the
// painter's pattern rows and the hosts' frame scaler): whether this compiler can build code for
// them (ENTRYBOX_X86_VECTORS, with <immintrin.h> included), which of them the processor running
// it has, and a limit below that, through which the tests and benchmarks take the narrower
// paths on a processor that has the wider ones.
//
// Where the C library tells, it decides what the processor has, so that GLIBC_TUNABLES=
// glibc.cpu.hwcaps=-AVX512F,-AVX512BW,-AVX512VL turns the AVX-512 paths off here as it does in
// memcpy and memset: that is how bench/pairs.sh --avx2 measures a processor without them.
#pragma once

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define ENTRYBOX_X86_VECTORS 1
#if __has_include(<sys/platform/x86.h>)
// The header is C, with C's _Bool, which clang's C++ knows only where GNU extensions are on;
// its own <stdbool.h> defines it as bool there, as here.
#if defined(__clang__) && !defined(_Bool)
#define _Bool bool
#define ENTRYBOX_DEFINED_BOOL 1
#endif
#include <sys/platform/x86.h>
#ifdef ENTRYBOX_DEFINED_BOOL
#undef _Bool
#undef ENTRYBOX_DEFINED_BOOL
#endif
#define ENTRYBOX_CPU_FEATURES_FROM_LIBC 1
#endif
#endif

// What code for the AVX2 and the AVX-512 paths is built for: what CpuVectors asks of the
// processor for each.
#define ENTRYBOX_TARGET_AVX2 __attribute__((target("avx2")))
#define ENTRYBOX_TARGET_AVX512 __attribute__((target("avx2,avx512f,avx512bw,avx512vl")))

// The kinds of path, narrowest first: 64-bit words, AVX2 (256-bit registers), AVX-512 with its
// byte and word instructions and its narrower registers (512-bit registers, a mask for every
// byte).
enum class Vectors { kPlain, kAvx2, kAvx512 };

// The widest kind the processor has (asked once); kPlain where ENTRYBOX_X86_VECTORS is not
// defined.
inline Vectors CpuVectors() {
#ifdef ENTRYBOX_X86_VECTORS
  static const Vectors widest = [] {
#ifdef ENTRYBOX_CPU_FEATURES_FROM_LIBC
    const bool avx2 = CPU_FEATURE_ACTIVE(AVX2);
    const bool avx512 =
        CPU_FEATURE_ACTIVE(AVX512F) && CPU_FEATURE_ACTIVE(AVX512BW) && CPU_FEATURE_ACTIVE(AVX512VL);
#else
    __builtin_cpu_init();  // the answer may be needed before the constructors have run
    const bool avx2 = __builtin_cpu_supports("avx2");
    const bool avx512 = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                        __builtin_cpu_supports("avx512vl");
#endif
    return avx2 && avx512 ? Vectors::kAvx512 : avx2 ? Vectors::kAvx2 : Vectors::kPlain;
  }();
  return widest;
#else
  return Vectors::kPlain;
#endif
}

// The limit LimitVectors sets: none at first.
inline Vectors& VectorLimit() {
  static Vectors limit = Vectors::kAvx512;
  return limit;
}
// Lets the wide paths take at most Widest from now on. Every kind gives the same pixels; the
// tests check that by running their cases at every kind the processor has.
inline void LimitVectors(Vectors widest) {
  VectorLimit() = widest;
}
// The widest kind the wide paths may take: the processor's unless LimitVectors said less.
inline Vectors UsableVectors() {
  return CpuVectors() < VectorLimit() ? CpuVectors() : VectorLimit();
}
