// A fixture for code with wide paths (vector instructions where the processor has them) beside
// plain ones: each test runs once for every kind of path the processor has, widest first, and
// plain 64-bit words last, with the wide paths limited to that kind; the limit is lifted after.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/cpu.h"

class WidePaths : public testing::TestWithParam<Vectors> {
 protected:
  void SetUp() override { LimitVectors(GetParam()); }
  void TearDown() override { LimitVectors(Vectors::kAvx512); }
};

// The kinds this processor has: the values to instantiate WidePaths' tests with.
inline std::vector<Vectors> KindsOfPath() {
  std::vector<Vectors> kinds;
  for (const Vectors kind : {Vectors::kAvx512, Vectors::kAvx2, Vectors::kPlain}) {
    if (kind <= CpuVectors()) kinds.push_back(kind);
  }
  return kinds;
}

// The runs' names: "avx512", "avx2" and "plain".
inline std::string KindName(const testing::TestParamInfo<Vectors>& info) {
  switch (info.param) {
    case Vectors::kAvx512:
      return "avx512";
    case Vectors::kAvx2:
      return "avx2";
    case Vectors::kPlain:
      break;
  }
  return "plain";
}
