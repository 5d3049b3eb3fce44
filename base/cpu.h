// The processor's wide (AVX2) instructions: whether this compiler can build code for them
// (ENTRYBOX_AVX2, with <immintrin.h> included), and whether the processor running it has them.
// The bit-plane conversions and the hosts' frame scaler take their wide paths by it.
#pragma once

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define ENTRYBOX_AVX2 1
#endif

// Whether the processor has AVX2 (asked once); false where ENTRYBOX_AVX2 is not defined.
inline bool CpuHasAvx2() {
#ifdef ENTRYBOX_AVX2
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
#else
  return false;
#endif
}
