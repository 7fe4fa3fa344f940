#pragma once
// A scratch path and a wall set for the entry, lead and link tests: square loops, a tolerance of
// 0.0001 and a clean rEntryShapes before and after each test.
#include <gtest/gtest.h>

#include <vector>

#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/loops/entry_shapes.h"
#include "pathdata/pockets/pocket_shapes.h"
#include "pathdata/regions/part_mach_pref.h"
#include "pathdata/store/stored_path.h"
#include "pathdata/tests/readers_test_support.h"

namespace leadtest {

using readtest::ExpectPt;

constexpr double kPi = 3.14159265358979323846;

// The corners of a rectangle, counter-clockwise or clockwise from (x0, y0).
inline std::vector<TPt3d> RectLoop(double x0, double y0, double x1, double y1, bool ccw = true) {
  std::vector<TPt3d> c = {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}};
  if (!ccw) std::swap(c[1], c[3]);
  return c;
}

inline CFeature Line(const TPt3d& a, const TPt3d& b) {
  CFeature f = readtest::Line(a, b);
  f.init_attributes();
  return f;
}

inline std::vector<CFeature> Poly(const std::vector<TPt3d>& c) {
  std::vector<CFeature> out;
  for (size_t k = 0; k < c.size(); ++k) out.push_back(Line(c[k], c[(k + 1) % c.size()]));
  return out;
}

class LeadsFixture : public readtest::PathFixture {
 protected:
  void SetUp() override {
    PathFixture::SetUp();
    if (HasFatalFailure()) return;
    saved_tol_ = xAccuracy;
    xAccuracy = 0.0001;
    ClearEntryShapes();
    ASSERT_TRUE(walls_.open_path());
  }
  void TearDown() override {
    walls_.clear();
    ClearEntryShapes();
    SetPartMachiningPrefLoader(nullptr);
    xAccuracy = saved_tol_;
    PathFixture::TearDown();
  }

  // A shape of set over the loop, in group 0; island: nesting parity 1.
  static int32_t AddShape(trPockShapes& set, const std::vector<CFeature>& fs, bool island = false) {
    trShape& s = AppendDefaultRegion(set.shapes);
    s.first = set.path.count();
    for (const CFeature& f : fs) set.path.append(f);
    s.last = set.path.count() - 1;
    s.nesting_parity = island ? 1 : 0;
    s.origins = {0};
    return set.count() - 1;
  }
  // rEntryShapes with an empty level 0 and the given loops as level 1.
  static void SetClearanceLoops(const std::vector<std::vector<CFeature>>& loops, const std::vector<bool>& islands) {
    ClearEntryShapes();
    ASSERT_TRUE(rEntryShapes.open_path());
    rEntryShapes.close_level();
    for (size_t k = 0; k < loops.size(); ++k) AddShape(rEntryShapes, loops[k], k < islands.size() && islands[k]);
    rEntryShapes.close_level();
  }
  std::vector<CFeature> Elements(CPath& p) { return readtest::PathElements(p); }

  double saved_tol_ = 0;
  trPockShapes walls_;
};

}  // namespace leadtest
