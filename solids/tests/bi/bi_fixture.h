#pragma once
// Installs one implementation of the body interface per test: the test kit directly, the
// OpenCASCADE module through BiLoadLibrary (kept loaded between tests).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "solids/bi/body_interface.h"
#include "solids/bi/kernel.h"
#include "solids/bi/testkit/testkit.h"
#include "platform/tests/support/test_skip.h"

struct TestKitImpl {
  static constexpr bool kModels = false;  // no blends, booleans of axis blocks only
  static bool Install() {
    bi::InstallTestKit();
    return true;
  }
};

struct OcctImpl {
  static constexpr bool kModels = true;
  static bool Install() {
#ifdef KV_BI_MODULE
    bi::Kernel* k = bi::CurrentKernel();
    if (k && std::string(k->name()) == "OpenCASCADE") return true;
    BiFreeLibrary();
    return BiLoadLibrary(KV_BI_MODULE) == 0;
#else
    return false;
#endif
  }
};

template <class Impl>
class BiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!Impl::Install()) KV_SKIP_MISSING("the OpenCASCADE module is not built");
    ASSERT_EQ(BiLibraryInit(), 0);
    ASSERT_EQ(BiDatabaseNew(), 0);
    BiErrorSilent(0);
    BiProgressSilent(0);
    BiHookErrorSet(nullptr);
    BiHookInterruptSet(nullptr);
    BiHookSpinCursorSet(nullptr);
    BiFacetToleranceDefault(1e-4);
    BiErrorSet(0);
  }
  void TearDown() override {
    // The hooks are the module's, not the database's: a test that set one must not leave it
    // to the fixtures of other files (an interrupt hook that always stops fails their booleans).
    BiHookErrorSet(nullptr);
    BiHookInterruptSet(nullptr);
    BiHookSpinCursorSet(nullptr);
    BiErrorSilent(0);
    BiProgressSilent(0);
    BiDatabaseClose();
  }
};

// The block of the six cubic inches, in metres.
inline CBiId SixInchBlock() { return BiPrimitiveBlock({0, 0, 0}, {0.0254, 0.0508, 0.0762}); }

// A prism 10 mm high on a bow tie: the outline crosses itself, so its end faces have broken wires
// and the modeller's checks find faults in it.
inline CBiId BowTiePrism() {
  BiShapeListBegin();
  BiShapeBegin();
  const CBiPoint p[4] = {{0, 0, 0}, {0.01, 0.01, 0}, {0.01, 0, 0}, {0, 0.01, 0}};
  for (int i = 0; i < 4; ++i) BiShapeEdgeLine(p[i], p[(i + 1) % 4]);
  BiShapeEnd();
  BiShapeListEnd();
  return BiShapeExtrude(1, CBiVector(0, 0, 0.01), 0, 1);
}

inline bool Near(const CBiPoint& a, const CBiPoint& b, double tol) {
  return std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol && std::fabs(a.z - b.z) <= tol;
}

inline bool SameBox(const CBiBBox& a, const CBiBBox& b, double tol) {
  return Near(a.minpnt, b.minpnt, tol) && Near(a.maxpnt, b.maxpnt, tol);
}

// Every face, edge and vertex id of a body, walked through its regions.
struct WalkedIds {
  std::vector<CBiId> faces, edges, vertices;
};
inline WalkedIds WalkIds(CBiId body) {
  WalkedIds w;
  for (CBiTopology t = CBiBody(body).first_topology(); t.is(); t = t.next()) {
    for (CBiFace f = t.first_face(); f.is(); f = f.next()) w.faces.push_back(f.id());
    for (CBiEdge e = t.first_edge(); e.is(); e = e.next()) w.edges.push_back(e.id());
    for (CBiVertex v = t.first_vertex(); v.is(); v = v.next()) w.vertices.push_back(v.id());
  }
  return w;
}
