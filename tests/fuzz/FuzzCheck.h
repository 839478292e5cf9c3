#pragma once
// A property every fuzz target asserts: a broken one stops the run where
// the fuzzer records the input that broke it.
#include <cstdlib>

inline void Check(bool condition) {
  if (!condition) std::abort();
}
