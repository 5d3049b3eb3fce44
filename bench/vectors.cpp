// Adds to the context that entrybox_bench prints before its figures the widest vectors
// entrybox's paths take in this run (base/cpu.h): the processor's, or fewer where
// GLIBC_TUNABLES turns some off (bench/pairs.sh --avx2).
#include <benchmark/benchmark.h>

#include "base/cpu.h"

namespace {

const char* VectorsName(Vectors vectors) {
  switch (vectors) {
    case Vectors::kAvx512:
      return "AVX-512";
    case Vectors::kAvx2:
      return "AVX2";
    case Vectors::kPlain:
      break;
  }
  return "64-bit words";
}

const bool added = [] {
  benchmark::AddCustomContext("entrybox_vectors", VectorsName(CpuVectors()));
  return true;
}();

}  // namespace
