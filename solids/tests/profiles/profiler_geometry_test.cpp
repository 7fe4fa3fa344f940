// Part geometry of the profiler's selected paths: each selected path becomes lines of the
// current workgroup at the profile depth, a closed path closed (its last line ends on its first
// point), an unselected path makes nothing, and the toolbar's geometry item and the
// geometry window follow.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <tuple>
#include <vector>

#include "geometry/entity_access.h"
#include "geometry/entity_records.h"
#include "geometry/georef.h"
#include "pathdata/tests/shape_test_support.h"
#include "solids/profiles/profile_commands.h"
#include "solids/profiles/profiler_paths.h"
#include "solids/profiles/profiler_state.h"
#include "solids/tests/profiles/tagged_line.h"

namespace {

int gToggles = 0, gRefreshes = 0, gRedraws = 0;

// A unit square at x0 (closed) and an open two-line path, as a profile computation gives them.
void SquareAndHook() {
  CPath square;
  square.open(2, -1);
  const TPt3d c[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  for (int e = 0; e < 4; ++e) square.append(proftest::TaggedLine(c[e], c[(e + 1) % 4], 10 + e));
  AddProfilerPath(1, square, 1);
  CPath hook;
  hook.open(2, -1);
  hook.append(proftest::TaggedLine({5, 0, 0}, {6, 0, 0}, 20));
  hook.append(proftest::TaggedLine({6, 0, 0}, {6, 2, 0}, 21));
  AddProfilerPath(1, hook, 0);
}

class ProfilerGeometry : public shapetest::ShapeGeoTest {
 protected:
  void SetUp() override {
    shapetest::ShapeGeoTest::SetUp();
    if (HasFatalFailure()) return;
    gToggles = gRefreshes = gRedraws = 0;
    ResetProfilerState();
    ProfilerDisplayHooks h;
    h.partOpen = [] { return true; };
    h.stockZRange = [](int32_t, int16_t, double* b, double* t) {
      *b = -10, *t = 5;
      return true;
    };
    h.refreshGeoWindow = [] { ++gRefreshes; };
    h.redrawGeoWindow = [] { ++gRedraws; };
    h.anyViewShowsProfiles = [] { return true; };
    h.buttonEnabled = [] { return true; };
    SetProfilerDisplayHooks(h);
    ProfilerCommandHooks c;
    c.toggleDisplayBarItem5 = [] { ++gToggles; };
    SetProfilerCommandHooks(c);
    InstallProfiler();
    SetProfileComputation(SquareAndHook);
  }
  void TearDown() override {
    ResetProfilerState();
    SetProfileComputation(nullptr);
    SetProfilerCommandHooks(ProfilerCommandHooks{});
    SetProfilerDisplayHooks(ProfilerDisplayHooks{});
    shapetest::ShapeGeoTest::TearDown();
  }
  // The live lines of the part: (start, end) rounded, and the set of their distinct ends.
  static std::vector<trLine> Lines() {
    std::vector<trLine> out;
    for (int32_t s = 1; s <= GetGeoSlotCount(kGeoLine); ++s) {
      trLine l;
      if (IsValidGeo(MakeGeoRef(s, kGeoLine)) && GetLineRecord(s, false, l)) out.push_back(l);
    }
    return out;
  }
};

TEST_F(ProfilerGeometry, TheSelectedClosedPathBecomesFourJoinedLinesAtTheDepth) {
  SetProfilerMode(1);
  SetProfilerDepth(-0.5);
  UpdateProfiles();
  ASSERT_EQ(ProfilerPathListCount(), 2);
  const size_t before = Lines().size();
  SetProfilerPathSelected(0, true);
  EXPECT_EQ(MakeGeometryFromProfilerPaths(0), 1);
  const std::vector<trLine> lines = Lines();
  ASSERT_EQ(lines.size(), before + 4);
  std::set<std::tuple<long, long, long>> ends;
  for (size_t i = before; i < lines.size(); ++i) {
    const trLine& l = lines[i];
    EXPECT_NEAR(l.start[2], -0.5, 1e-12);
    EXPECT_NEAR(l.end[2], -0.5, 1e-12);
    EXPECT_NEAR(std::hypot(l.end[0] - l.start[0], l.end[1] - l.start[1]), 1, 1e-12);
    // The record is packed: its members are read by name, never through a pointer.
    ends.insert({std::lround(l.start[0] * 1e6), std::lround(l.start[1] * 1e6), 0});
    ends.insert({std::lround(l.end[0] * 1e6), std::lround(l.end[1] * 1e6), 0});
  }
  // The four corners only; the last line ends where the first starts.
  EXPECT_EQ(ends.size(), 4u);
  EXPECT_NEAR(lines.back().end[0], lines[before].start[0], 1e-12);
  EXPECT_NEAR(lines.back().end[1], lines[before].start[1], 1e-12);
  EXPECT_EQ(gToggles, 1);
  EXPECT_GE(gRefreshes, 1);
  EXPECT_GE(gRedraws, 1);
}

TEST_F(ProfilerGeometry, AnOpenPathStaysOpenAndNothingSelectedMakesNothing) {
  SetProfilerMode(1);
  SetProfilerDepth(2);
  UpdateProfiles();
  const size_t before = Lines().size();
  EXPECT_EQ(MakeGeometryFromProfilerPaths(0), 0);
  EXPECT_EQ(Lines().size(), before);
  SetProfilerPathSelected(1, true);
  EXPECT_EQ(MakeGeometryFromProfilerPaths(0.01), 1);
  const std::vector<trLine> lines = Lines();
  ASSERT_EQ(lines.size(), before + 2);
  EXPECT_NEAR(lines[before].start[0], 5, 1e-12);
  EXPECT_NEAR(lines.back().end[1], 2, 1e-12);
  EXPECT_NEAR(lines.back().end[2], 2, 1e-12);
}

}  // namespace
