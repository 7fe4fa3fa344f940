#pragma once

#include <cstdint>

namespace posttest {

// A small fixed-seed generator: a test's table of random cases is the same on every run.
struct XorShift {
  uint64_t state;
  uint64_t operator()() {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
  }
};

}  // namespace posttest
