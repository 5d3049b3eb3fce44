// A fixture for code with wide paths (vector instructions where the processor has them) beside
// plain ones: each test runs once with the wide paths allowed, then once with the plain paths
// alone, and the wide paths are allowed again after it.
#pragma once

#include <gtest/gtest.h>

#include <string>

// Allow switches the wide paths on or off (e.g. AllowWideBitPlanes); the parameter says which.
template <void (*Allow)(bool)>
class WidePaths : public testing::TestWithParam<bool> {
 protected:
  void SetUp() override { Allow(GetParam()); }
  void TearDown() override { Allow(true); }
};

// The two runs' names: "wide" and "plain".
inline std::string WideOrPlain(const testing::TestParamInfo<bool>& info) {
  return info.param ? "wide" : "plain";
}
