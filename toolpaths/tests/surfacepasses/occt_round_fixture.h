#pragma once
// A block for OpenCASCADE's fillet maker (metres) and the test set-up around it: the
// OpenCASCADE module loaded unless it is the modeller already running, a new database opened
// with its errors silent and closed after the test. A test without the module built is skipped.
#include <gtest/gtest.h>

#include <string>

#include "solids/bi/body_interface.h"
#include "solids/bi/kernel.h"
#include "platform/tests/support/test_skip.h"

namespace occt_round {

inline constexpr double mm = 0.001, W = 40 * mm, D = 30 * mm, H = 20 * mm, Rr = 5 * mm;

class OcctRoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
#ifdef KV_BI_MODULE
    bi::Kernel* k = bi::CurrentKernel();
    if (!k || std::string(k->name()) != "OpenCASCADE") {
      BiFreeLibrary();
      ASSERT_EQ(BiLoadLibrary(KV_BI_MODULE), 0);
    }
#else
    KV_SKIP_MISSING("the OpenCASCADE module is not built");
#endif
    ASSERT_EQ(BiLibraryInit(), 0);
    ASSERT_EQ(BiDatabaseNew(), 0);
    BiErrorSilent(1);
  }
  void TearDown() override { BiDatabaseClose(); }
};

// The distance of p from the face by OpenCASCADE's projection onto its surface.
inline double OffFace(const CBiFace& f, const CBiPoint& p) {
  double u = 0, v = 0;
  CBiPoint q;
  if (!f.params(p, &u, &v) || !f.eval(u, v, &q)) return 1e9;
  return (q - p).length();
}

}  // namespace occt_round
