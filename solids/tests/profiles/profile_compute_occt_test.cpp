// The profiler's computation end to end over OpenCASCADE: a metric part holding a block with a
// cylindrical boss and a block with a through hole, profiled in modes 1, 2 and 4. Oracles: the
// closed-form outlines of the sections (the block's rectangle, the boss's and the hole's
// circles, the section circles of the cylinder) by the ends and radii of the paths' elements.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "geometry/coord_systems.h"
#include "geometry/machine_def_seam.h"
#include "document/opcreate/proc_geo_sources.h"
#include "pathdata/elements/feature.h"
#include "pathdata/store/stored_path.h"
#include "solids/profiles/profile_commands.h"
#include "solids/profiles/profile_compute.h"
#include "solids/profiles/profiler_paths.h"
#include "solids/profiles/profiler_state.h"
#include "solids/profiles/solid_outline.h"
#include "solids/selection/solid_list.h"
#include "solids/windows/body_bag.h"
#include "pathdata/regions/path_region.h"
#include "solids/tests/table/occt_table_fixture.h"
#include "solids/tests/table/table_fixture.h"
#include "platform/tests/support/test_skip.h"

namespace solidtest {
namespace {

const double kPi = std::acos(-1.0);

CBiId Cylinder(double x, double y, double z0, double h, double r) {
  if (BiShapeListBegin() || BiShapeBegin() ||
      BiShapeEdgeEllipse({x, y, z0}, CBiUnitVector(0, 0, 1), CBiVector(r, 0, 0), 1, 0, 2 * kPi) || BiShapeEnd() ||
      BiShapeListEnd())
    return CBiId();
  return BiShapeExtrude(1, CBiVector(0, 0, h), 0, 1);
}

// The points of a path's elements (ends of every motion), in the plane's CS (millimetres).
std::vector<TPt3d> Points(int32_t i) {
  std::vector<TPt3d> out;
  CPath& p = GetProfilerPath(i).path;
  for (int32_t k = 0; k < p.count(); ++k) {
    CFeature f;
    if (!p.get(k, f)) continue;
    out.push_back(f.start());
    out.push_back(f.end());
  }
  return out;
}

// Every point of the path on the rectangle |x - cx| = a or |y| = b, within the box.
bool OnRectangle(int32_t i, double cx, double a, double b) {
  const auto pts = Points(i);
  return !pts.empty() && std::all_of(pts.begin(), pts.end(), [&](const TPt3d& p) {
    const double x = std::fabs(p.x - cx), y = std::fabs(p.y);
    return x <= a + 1e-6 && y <= b + 1e-6 && (std::fabs(x - a) < 1e-6 || std::fabs(y - b) < 1e-6);
  });
}
bool OnCircle(int32_t i, double cx, double r, double z) {
  const auto pts = Points(i);
  return !pts.empty() && std::all_of(pts.begin(), pts.end(), [&](const TPt3d& p) {
    return std::fabs(std::hypot(p.x - cx, p.y) - r) < 1e-6 && std::fabs(p.z - z) < 1e-6;
  });
}

class OcctProfiles : public SolidTableTest {
 protected:
  void SetUp() override {
#ifndef KV_BI_MODULE
    KV_SKIP_MISSING("the OpenCASCADE module is not built");
#else
    parttest::PartFlowTest::SetUp();
    StartOcctSolidTable(KV_BI_MODULE);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(NewPart("profiles.ekvx"));
    SetPartUnits(false);
    SetModellerScale(false);
    started_ = true;
    ResetProfilerState();
    ProfilerDisplayHooks h;
    h.partOpen = [] { return true; };
    h.stockZRange = [](int32_t, int16_t, double* b, double* t) {
      *b = -100, *t = 100;
      return true;
    };
    h.anyViewShowsProfiles = [] { return true; };
    SetProfilerDisplayHooks(h);
    InstallProfiler();
    InstallProfileComputation();
    // Millimetres: a block of 40 x 30 x 20 about x = 0 from z = -10 with a boss of radius 8 up
    // to z = 25; beside it, at x = 60, a block of the same size with a hole of radius 6.
    SolidRec r;
    r.cs = 1;
    const CBiId boss = BiBoolean(BiPrimitiveBlock({-0.02, -0.015, -0.01}, {0.02, 0.015, 0.01}),
                                 Cylinder(0, 0, 0.01, 0.015, 0.008), 1);
    ASSERT_NE(uint64_t(boss), 0u);
    r.bodyId = uint64_t(boss);
    boss_ = AddSolidToList(r, "boss");
    const CBiId holed = BiBoolean(BiPrimitiveBlock({0.04, -0.015, -0.01}, {0.08, 0.015, 0.01}),
                                  Cylinder(0.06, 0, -0.02, 0.04, 0.006), 3);
    ASSERT_NE(uint64_t(holed), 0u);
    r.bodyId = uint64_t(holed);
    holed_ = AddSolidToList(r, "holed");
    ASSERT_TRUE(SetCurCS(1, false));
#endif
  }
  void TearDown() override {
    if (!started_) return;
    SetMachineDefHooks(machineWas_);
    ClearProfilerPaths();
    ResetProfilerState();
    SetProfilerDisplayHooks(ProfilerDisplayHooks{});
    SetProfileComputation(nullptr);
    SolidTableTest::TearDown();
    bi::InstallTestKit();
  }
  // The paths of a solid.
  std::vector<int32_t> PathsOf(int32_t solid) {
    std::vector<int32_t> out;
    for (int32_t i = 0; i < ProfilerPathCount(); ++i)
      if (ProfilerPathSolid(i) == solid) out.push_back(i);
    return out;
  }
  int32_t boss_ = 0, holed_ = 0;
  bool started_ = false;
  MachineDefHooks machineWas_ = GetMachineDefHooks();
};

TEST_F(OcctProfiles, PlaneSectionsAtThreeDepths) {
  SetProfilerMode(1);
  SetProfilerDepth(0);
  UpdateProfiles();
  ASSERT_EQ(PathsOf(boss_).size(), 1u);
  EXPECT_TRUE(OnRectangle(PathsOf(boss_)[0], 0, 20, 15));
  const auto holed = PathsOf(holed_);
  ASSERT_EQ(holed.size(), 2u);
  EXPECT_EQ(int(OnRectangle(holed[0], 60, 20, 15)) + int(OnRectangle(holed[1], 60, 20, 15)), 1);
  EXPECT_EQ(int(OnCircle(holed[0], 60, 6, 0)) + int(OnCircle(holed[1], 60, 6, 0)), 1);
  // The boss alone above the block; nothing above the boss.
  SetProfilerDepth(18);
  UpdateProfiles();
  ASSERT_EQ(ProfilerPathCount(), 1);
  EXPECT_EQ(ProfilerPathSolid(0), boss_);
  EXPECT_TRUE(OnCircle(0, 0, 8, 0));
  SetProfilerDepth(30);
  UpdateProfiles();
  EXPECT_EQ(ProfilerPathCount(), 0);
  // Mode 2 on a mill part without a rotary axis: the plane section at depth 0.
  SetProfilerMode(2);
  UpdateProfiles();
  EXPECT_EQ(ProfilerPathCount(), 3);
  ASSERT_EQ(PathsOf(boss_).size(), 1u);
  EXPECT_TRUE(OnRectangle(PathsOf(boss_)[0], 0, 20, 15));
}

TEST_F(OcctProfiles, ACylinderSectionGivesItsTwoCircles) {
  SetProfilerMode(4);
  SetProfilerRadius(12);
  SetProfilerDepth(0);
  UpdateProfiles();
  // About the boss's axis, radius 12: the block's bottom and top, outside the boss.
  // Each circle lies at its own face's height: one at the bottom, one at the top.
  const auto paths = PathsOf(boss_);
  ASSERT_EQ(paths.size(), 2u);
  std::vector<double> heights;
  for (int32_t i : paths) {
    const auto pts = Points(i);
    ASSERT_FALSE(pts.empty());
    for (const TPt3d& p : pts) {
      EXPECT_NEAR(std::hypot(p.x, p.y), 12, 1e-6);
      EXPECT_NEAR(p.z, pts[0].z, 1e-6);
    }
    heights.push_back(pts[0].z);
  }
  std::sort(heights.begin(), heights.end());
  EXPECT_NEAR(heights[0], -10, 1e-6);
  EXPECT_NEAR(heights[1], 10, 1e-6);
  EXPECT_TRUE(PathsOf(holed_).empty());
}

TEST_F(OcctProfiles, ASelectionComesBackInItsOrderAfterARecomputation) {
  SetProfilerMode(1);
  SetProfilerDepth(0);
  UpdateProfiles();
  ASSERT_EQ(ProfilerPathCount(), 3);
  // The order 3, 1, 2 by the paths' places in the list.
  for (int32_t i : {2, 0, 1}) SetProfilerPathSelected(i, true);
  std::vector<ProfilerRef> want;
  for (int32_t i : {2, 0, 1}) {
    ProfilerRef r;
    ASSERT_TRUE(GetProfilerPathRef(i, &r));
    EXPECT_NE(r.face, 0u);
    want.push_back(r);
  }
  const std::vector<uint8_t> block = WriteProfilerSelection();
  ASSERT_EQ(block.size(), 78u);
  SetProfilerMode(4);
  UpdateProfiles();
  ReadProfilerSelection(block.data(), block.size());
  EXPECT_EQ(ProfilerMode(), 1);
  ASSERT_EQ(ProfilerPathCount(), 3);
  std::vector<std::pair<uint32_t, ProfilerRef>> selected;
  for (int32_t i = 0; i < ProfilerPathCount(); ++i) {
    if (!IsProfilerPathSelected(i)) continue;
    ProfilerRef r;
    ASSERT_TRUE(GetProfilerPathRef(i, &r));
    selected.emplace_back(GetProfilerPath(i).sequence, r);
  }
  std::sort(selected.begin(), selected.end(), [](auto& a, auto& b) { return a.first < b.first; });
  ASSERT_EQ(selected.size(), 3u);
  for (size_t k = 0; k < 3; ++k) {
    EXPECT_EQ(selected[k].second.solid, want[k].solid);
    EXPECT_EQ(selected[k].second.face, want[k].face);
  }
}

// A solid put in the body bag gives no path; a selection block naming its paths takes it out
// of the bag again and selects them, in their order.
TEST_F(OcctProfiles, ASelectionOfABaggedSolidBringsItBack) {
  SetProfilerMode(1);
  SetProfilerDepth(0);
  UpdateProfiles();
  const auto holed = PathsOf(holed_);
  ASSERT_EQ(holed.size(), 2u);
  const int32_t circle = OnCircle(holed[0], 60, 6, 0) ? holed[0] : holed[1];
  const int32_t rectangle = PathsOf(boss_)[0];
  SetProfilerPathSelected(circle, true);
  SetProfilerPathSelected(rectangle, true);
  const std::vector<uint8_t> block = WriteProfilerSelection();
  BagSolid(holed_, false);
  ASSERT_NE(GetSolidRecPtr(holed_)->stashed, 0);
  UpdateProfiles();
  EXPECT_TRUE(PathsOf(holed_).empty());
  ReadProfilerSelection(block.data(), block.size());
  EXPECT_EQ(GetSolidRecPtr(holed_)->stashed, 0);
  EXPECT_EQ(FindBaggedSolid(holed_), 0);
  ASSERT_EQ(PathsOf(holed_).size(), 2u);
  std::vector<std::pair<uint32_t, int32_t>> selected;
  for (int32_t i = 0; i < ProfilerPathCount(); ++i)
    if (IsProfilerPathSelected(i)) selected.emplace_back(GetProfilerPath(i).sequence, i);
  std::sort(selected.begin(), selected.end());
  ASSERT_EQ(selected.size(), 2u);
  EXPECT_EQ(ProfilerPathSolid(selected[0].second), holed_);
  EXPECT_TRUE(OnCircle(selected[0].second, 60, 6, 0));
  EXPECT_EQ(ProfilerPathSolid(selected[1].second), boss_);
  EXPECT_TRUE(OnRectangle(selected[1].second, 0, 20, 15));
}

// The profiler's hole flag: an island of a section is a hole. The through hole's circle reads
// as a hole at every depth of the block, the blind hole's only above its bottom, each with the
// centre and radius it was drilled with; the boss's circle, an outer boundary, is a circle path
// but no hole, and the rectangles are neither. The hole query counts in the profiler's sorted
// order, so a path selected last is the last there.
TEST_F(OcctProfiles, TheIslandCirclesOfASectionReadAsItsHoles) {
  // At x = 120 a block of the same size with a blind hole of radius 4 from its top (z = 10)
  // down to z = 0.
  SolidRec r;
  r.cs = 1;
  const CBiId blindBody = BiBoolean(BiPrimitiveBlock({0.1, -0.015, -0.01}, {0.14, 0.015, 0.01}),
                                    Cylinder(0.12, 0, 0, 0.02, 0.004), 3);
  ASSERT_NE(uint64_t(blindBody), 0u);
  r.bodyId = uint64_t(blindBody);
  const int32_t blind = AddSolidToList(r, "blind");
  SetProfilerMode(1);

  // Centre X and radius of each hole the plug-in body finds, in its order; -5 for every other
  // path, and every hole's centre on the block's axis line at the plane.
  auto holes = [] {
    std::vector<std::pair<double, double>> out;
    for (int32_t k = 0; k < ProfilerPathCount(); ++k) {
      double c[3] = {-1, -1, -1};
      const CFeature* f = nullptr;
      const int32_t code = ProfilerApiGetFeature(true, k, c, &f);
      if (code == -5) continue;
      EXPECT_EQ(code, 0) << k;
      if (code != 0 || !f) continue;
      EXPECT_NEAR(c[1], 0, 1e-6) << k;
      EXPECT_NEAR(c[2], 0, 1e-6) << k;
      out.emplace_back(c[0], f->u.std_feat.feat_type.acircle.radius);
    }
    return out;
  };
  auto near = [](const std::vector<std::pair<double, double>>& got, const std::vector<std::pair<double, double>>& want) {
    if (got.size() != want.size()) return false;
    for (size_t i = 0; i < got.size(); ++i)
      if (std::fabs(got[i].first - want[i].first) > 1e-6 || std::fabs(got[i].second - want[i].second) > 1e-6)
        return false;
    return true;
  };
  const struct {
    double depth;
    std::vector<std::pair<double, double>> want;
  } cases[] = {
      {5, {{60, 6}, {120, 4}}},  // both holes
      {-5, {{60, 6}}},           // below the blind hole's bottom
      {18, {}},                  // the boss alone: its circle is outer
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.depth);
    SetProfilerDepth(k.depth);
    UpdateProfiles();
    EXPECT_TRUE(near(holes(), k.want));
  }
  ASSERT_EQ(ProfilerPathCount(), 1);
  EXPECT_TRUE(IsCircleProfilerPath(0, nullptr));
  EXPECT_FALSE(IsProfilerPathHole(0));

  // At depth 5 the through hole's circle, selected, moves to the end of the sorted order.
  SetProfilerDepth(5);
  UpdateProfiles();
  int32_t through = -1;
  for (int32_t i : PathsOf(holed_))
    if (OnCircle(i, 60, 6, 0)) through = i;
  ASSERT_GE(through, 0);
  EXPECT_TRUE(IsProfilerPathHole(through));
  ASSERT_EQ(PathsOf(blind).size(), 2u);
  SetProfilerPathSelected(through, true);
  EXPECT_TRUE(near(holes(), {{120, 4}, {60, 6}}));
  CFeature last;
  ASSERT_TRUE(GetProfilerHole(ProfilerPathCount() - 1, &last));
  EXPECT_NEAR(last.u.std_feat.feat_type.acircle.radius, 6, 1e-6);
}

// Mode 3: the silhouette of what lies below the plane, seen from above. At depth 0 and above
// the whole part the boss's solid shows the block's rectangle (the boss stands inside it) and
// the holed block its rectangle around the hole's circle; every element names a face of its
// solid, so a selection comes back after a recomputation.
TEST_F(OcctProfiles, SilhouetteModeShowsTheOutlinesNamingTheirFaces) {
  SetProfilerMode(3);
  for (double depth : {0.0, 30.0}) {
    SCOPED_TRACE(depth);
    SetProfilerDepth(depth);
    UpdateProfiles();
    ASSERT_EQ(PathsOf(boss_).size(), 1u);
    EXPECT_TRUE(OnRectangle(PathsOf(boss_)[0], 0, 20, 15));
    const auto holed = PathsOf(holed_);
    ASSERT_EQ(holed.size(), 2u);
    EXPECT_EQ(int(OnRectangle(holed[0], 60, 20, 15)) + int(OnRectangle(holed[1], 60, 20, 15)), 1);
    EXPECT_EQ(int(OnCircle(holed[0], 60, 6, 0)) + int(OnCircle(holed[1], 60, 6, 0)), 1);
    for (int32_t i = 0; i < ProfilerPathCount(); ++i) {
      CPath& p = GetProfilerPath(i).path;
      for (int32_t k = 0; k < p.count(); ++k) {
        CFeature f;
        ASSERT_TRUE(p.get(k, f));
        EXPECT_NE(f.ref()->slot, 0) << "path " << i << " element " << k;
        EXPECT_EQ(f.ref()->type, 13);
      }
    }
  }
  // The holed block's circle, selected, is found again after a recomputation.
  const auto holed = PathsOf(holed_);
  const int32_t circle = OnCircle(holed[0], 60, 6, 0) ? holed[0] : holed[1];
  SetProfilerPathSelected(circle, true);
  const std::vector<uint8_t> block = WriteProfilerSelection();
  SetProfilerMode(1);
  UpdateProfiles();
  ReadProfilerSelection(block.data(), block.size());
  EXPECT_EQ(ProfilerMode(), 3);
  int32_t selected = -1, count = 0;
  for (int32_t i = 0; i < ProfilerPathCount(); ++i)
    if (IsProfilerPathSelected(i)) selected = i, ++count;
  ASSERT_EQ(count, 1);
  EXPECT_EQ(ProfilerPathSolid(selected), holed_);
  EXPECT_TRUE(OnCircle(selected, 60, 6, 0));
}

// A real save in the silhouette mode keeps the selected paths selected across the write; after
// the part is closed and opened again the paths, computed over the bodies read back from the
// file, show the same outlines and every element names a face of its own solid's body: the
// hole's circle the block's bottom, seen through the piece left open at the depth, the same
// face it named before the save. The part kept the selection: the circle and then the boss's
// rectangle come back selected in that order, nothing else.
TEST_F(OcctProfiles, SilhouettePathsAfterASaveAndReopenNameTheFacesReadBack) {
  SetProfilerMode(3);
  SetProfilerDepth(0);
  UpdateProfiles();
  auto circleOf = [&] {
    const auto holed = PathsOf(holed_);
    EXPECT_EQ(holed.size(), 2u);
    for (int32_t i : holed)
      if (OnCircle(i, 60, 6, 0)) return i;
    return int32_t(-1);
  };
  const int32_t circle = circleOf();
  ASSERT_GE(circle, 0);
  {
    CFeature f;
    ASSERT_TRUE(GetProfilerPath(circle).path.get(0, f));
    const CBiBBox b = CBiEntity(UBiEntity(f.ref()->slot)).precise_bbox();
    ASSERT_NEAR(b.minpnt.z, -0.01, 1e-7);
    ASSERT_NEAR(b.maxpnt.z, -0.01, 1e-7);
  }
  ASSERT_EQ(PathsOf(boss_).size(), 1u);
  SetProfilerPathSelected(circle, true);
  SetProfilerPathSelected(PathsOf(boss_)[0], true);
  // The selected paths, in their selection order.
  auto selectedInOrder = [] {
    std::vector<std::pair<uint32_t, int32_t>> sel;
    for (int32_t i = 0; i < ProfilerPathCount(); ++i)
      if (IsProfilerPathSelected(i)) sel.emplace_back(GetProfilerPath(i).sequence, i);
    std::sort(sel.begin(), sel.end());
    std::vector<int32_t> out;
    for (const auto& p : sel) out.push_back(p.second);
    return out;
  };
  SetPartChanged(true);
  ASSERT_TRUE(SaveCurrentPart(1, true, 0));
  EXPECT_EQ(ProfilerMode(), 3);
  {
    const std::vector<int32_t> sel = selectedInOrder();
    ASSERT_EQ(sel.size(), 2u);
    EXPECT_EQ(ProfilerPathSolid(sel[0]), holed_);
    EXPECT_TRUE(OnCircle(sel[0], 60, 6, 0));
    EXPECT_EQ(ProfilerPathSolid(sel[1]), boss_);
  }

  ASSERT_TRUE(ClosePart(true, false));
  EXPECT_EQ(ProfilerPathCount(), 0);
  ASSERT_TRUE(Open("profiles.ekvx"));
  // Closing reset the modeller's scale: the millimetres of the set-up again.
  SetPartUnits(false);
  SetModellerScale(false);
  ASSERT_TRUE(SetCurCS(1, false));
  EXPECT_EQ(ProfilerMode(), 3);
  UpdateProfiles();
  ASSERT_EQ(PathsOf(boss_).size(), 1u);
  EXPECT_TRUE(OnRectangle(PathsOf(boss_)[0], 0, 20, 15));
  const int32_t again = circleOf();
  ASSERT_GE(again, 0);
  EXPECT_EQ(selectedInOrder(), (std::vector<int32_t>{again, PathsOf(boss_)[0]}));
  for (int32_t i = 0; i < ProfilerPathCount(); ++i) {
    const CBiId body = GetSolidBiId(ProfilerPathSolid(i));
    ASSERT_NE(uint64_t(body), 0u);
    CPath& p = GetProfilerPath(i).path;
    for (int32_t k = 0; k < p.count(); ++k) {
      SCOPED_TRACE(testing::Message() << "path " << i << " element " << k);
      CFeature f;
      ASSERT_TRUE(p.get(k, f));
      ASSERT_EQ(f.ref()->type, 13);
      const CBiEntity face(UBiEntity(f.ref()->slot));
      ASSERT_TRUE(face.valid());
      EXPECT_EQ(face.body_id(), body);
      if (i != again) continue;
      // The face the eye meets first beside the circle through the piece left open at the
      // depth: the holed block's bottom (x 40..80 mm at z -10), as before the save.
      const CBiBBox b = face.precise_bbox();
      EXPECT_NEAR(b.minpnt.x, 0.04, 1e-7);
      EXPECT_NEAR(b.maxpnt.x, 0.08, 1e-7);
      EXPECT_NEAR(b.minpnt.z, -0.01, 1e-7);
      EXPECT_NEAR(b.maxpnt.z, -0.01, 1e-7);
    }
  }
}

// The distance from p to the segment a-b, in the XY plane.
double ToSegment(const TPt3d& p, double ax, double ay, double bx, double by) {
  const double dx = bx - ax, dy = by - ay, l2 = dx * dx + dy * dy;
  const double t = l2 > 0 ? std::clamp(((p.x - ax) * dx + (p.y - ay) * dy) / l2, 0.0, 1.0) : 0.0;
  return std::hypot(p.x - ax - t * dx, p.y - ay - t * dy);
}
// Every point of path i within tol of the closed polygon, and every corner of the polygon met by
// a point of the path within tol.
bool FollowsPolygon(int32_t i, const std::vector<std::pair<double, double>>& corners, double tol) {
  const auto pts = Points(i);
  if (pts.empty()) return false;
  const size_t n = corners.size();
  for (const TPt3d& p : pts) {
    double d = 1e9;
    for (size_t k = 0; k < n; ++k)
      d = std::min(d, ToSegment(p, corners[k].first, corners[k].second, corners[(k + 1) % n].first,
                                corners[(k + 1) % n].second));
    if (d > tol) return false;
  }
  return std::all_of(corners.begin(), corners.end(), [&](const std::pair<double, double>& c) {
    return std::any_of(pts.begin(), pts.end(),
                       [&](const TPt3d& p) { return std::hypot(p.x - c.first, p.y - c.second) <= tol; });
  });
}

// The quadrant (1 to 4, by the signs of x and y) of a loop cut from the boss's block by the
// cylinder of radius 22 about the boss's axis: on the cylinder between the block's bottom and
// top, reaching the four corners where the cylinder leaves the block's top and bottom through
// its sides x = +-20 (at |y| = sqrt(22^2 - 20^2)) and y = +-15 (at |x| = sqrt(22^2 - 15^2)).
// 0 when the path is no such loop.
int CornerLoopQuadrant(int32_t i) {
  const auto pts = Points(i);
  if (pts.empty()) return 0;
  const double sx = pts[0].x > 0 ? 1 : -1, sy = pts[0].y > 0 ? 1 : -1;
  const double atSide = std::sqrt(22.0 * 22 - 20 * 20), atFront = std::sqrt(22.0 * 22 - 15 * 15);
  for (const TPt3d& p : pts)
    if (std::fabs(std::hypot(p.x, p.y) - 22) > 1e-6 || std::fabs(p.z) > 10 + 1e-6 || p.x * sx < 0 || p.y * sy < 0)
      return 0;
  for (double z : {-10.0, 10.0})
    for (const TPt3d& c : {TPt3d{20 * sx, atSide * sy, z}, TPt3d{atFront * sx, 15 * sy, z}})
      if (!std::any_of(pts.begin(), pts.end(), [&](const TPt3d& p) {
            return std::fabs(p.x - c.x) < 1e-6 && std::fabs(p.y - c.y) < 1e-6 && std::fabs(p.z - c.z) < 1e-6;
          }))
        return 0;
  return sx > 0 ? (sy > 0 ? 1 : 4) : (sy > 0 ? 2 : 3);
}

// The whole round: the part's solids profiled in modes 1, 2 and 4 in turn, each giving the
// outlines worked out by hand; three of the cylinder's loops picked in an order of their own,
// the part saved, closed and opened again, and the same loops come back selected in that order
// with the mode and the radius of the save, whatever the profiler was set to in between.
TEST_F(OcctProfiles, ModesOneTwoAndFourThenASelectionKeptThroughASaveAndReopen) {
  // Mode 1 at depth 0: the boss's block's rectangle, the holed block's rectangle and hole.
  SetProfilerMode(1);
  SetProfilerDepth(0);
  UpdateProfiles();
  ASSERT_EQ(PathsOf(boss_).size(), 1u);
  EXPECT_TRUE(OnRectangle(PathsOf(boss_)[0], 0, 20, 15));
  {
    const auto holed = PathsOf(holed_);
    ASSERT_EQ(holed.size(), 2u);
    EXPECT_EQ(int(OnRectangle(holed[0], 60, 20, 15)) + int(OnRectangle(holed[1], 60, 20, 15)), 1);
    EXPECT_EQ(int(OnCircle(holed[0], 60, 6, 0)) + int(OnCircle(holed[1], 60, 6, 0)), 1);
  }

  // Mode 2 on a lathe part seen along its spindle (the part's Z through the boss's axis): the
  // view's X on the part's Z, its Y on the part's X. Spun about the spindle the boss's solid
  // sweeps out to the block's corners, hypot(20, 15) = 25, over z -10..10 and to the boss's
  // radius 8 over z 10..25; the holed block fills the ring from 40 out to hypot(80, 15) over
  // z -10..10 (the hole is swept over by the block around it). The outline is taken from the
  // bodies' facets, so it holds to their facet tolerance, 0.1 mm.
  MachineDefHooks m = GetMachineDefHooks();
  m.isLathePart = [] { return true; };
  SetMachineDefHooks(m);
  trMatrix spin;
  spin.m[0][0] = 0, spin.m[0][1] = 1, spin.m[0][2] = 0;
  spin.m[1][0] = 0, spin.m[1][1] = 0, spin.m[1][2] = 1;
  spin.m[2][0] = 1, spin.m[2][1] = 0, spin.m[2][2] = 0;
  ClassifyMatrix(spin);
  const int16_t spindle = NewCSFromMatrix(spin, 1, "spindle view");
  ASSERT_NE(spindle, 0);
  ASSERT_TRUE(SetCurCS(spindle, false));
  ASSERT_TRUE(IsLatheSpinView());
  SetProfilerMode(2);
  UpdateProfiles();
  const double facetTol = 0.1;
  ASSERT_EQ(PathsOf(boss_).size(), 1u);
  EXPECT_TRUE(FollowsPolygon(PathsOf(boss_)[0], {{-10, 0}, {25, 0}, {25, 8}, {10, 8}, {10, 25}, {-10, 25}},
                             facetTol));
  ASSERT_EQ(PathsOf(holed_).size(), 1u);
  const double far = std::hypot(80.0, 15.0);
  EXPECT_TRUE(FollowsPolygon(PathsOf(holed_)[0], {{-10, 40}, {10, 40}, {10, far}, {-10, far}}, facetTol));
  SetMachineDefHooks(machineWas_);

  // Mode 4 about the part's Z at radius 22: the cylinder passes outside the boss and leaves the
  // block through its sides near each corner, one loop per corner; the holed block lies beyond.
  ASSERT_TRUE(SetCurCS(1, false));
  SetProfilerMode(4);
  SetProfilerRadius(22);
  UpdateProfiles();
  ASSERT_EQ(ProfilerPathCount(), 4);
  std::vector<int32_t> byQuadrant(5, -1);
  for (int32_t i = 0; i < 4; ++i) {
    EXPECT_EQ(ProfilerPathSolid(i), boss_);
    const int q = CornerLoopQuadrant(i);
    ASSERT_NE(q, 0) << "path " << i;
    EXPECT_EQ(byQuadrant[size_t(q)], -1) << "quadrant " << q;
    byQuadrant[size_t(q)] = i;
  }
  // Picked in the order of the quadrants 3, 1, 4 (not the list's order).
  const std::vector<int> picked{3, 1, 4};
  for (int q : picked) SetProfilerPathSelected(byQuadrant[size_t(q)], true);
  auto selectedQuadrants = [] {
    std::vector<std::pair<uint32_t, int32_t>> sel;
    for (int32_t i = 0; i < ProfilerPathCount(); ++i)
      if (IsProfilerPathSelected(i)) sel.emplace_back(GetProfilerPath(i).sequence, i);
    std::sort(sel.begin(), sel.end());
    std::vector<int> out;
    for (const auto& p : sel) out.push_back(CornerLoopQuadrant(p.second));
    return out;
  };
  ASSERT_EQ(selectedQuadrants(), picked);

  SetPartChanged(true);
  ASSERT_TRUE(SaveCurrentPart(1, true, 0));
  EXPECT_EQ(selectedQuadrants(), picked);
  ASSERT_TRUE(ClosePart(true, false));
  EXPECT_EQ(ProfilerPathCount(), 0);
  // Between the parts the profiler is set otherwise: the part's record must bring back its own.
  SetProfilerMode(1);
  SetProfilerRadius(3);
  ASSERT_TRUE(Open("profiles.ekvx"));
  SetPartUnits(false);
  SetModellerScale(false);
  EXPECT_EQ(GetCurCS(), 1);
  EXPECT_TRUE(ProfilerOn());
  EXPECT_EQ(ProfilerMode(), 4);
  EXPECT_DOUBLE_EQ(GetProfilerRadius(), 22);
  UpdateProfiles();
  ASSERT_EQ(ProfilerPathCount(), 4);
  std::vector<int> quadrants;
  for (int32_t i = 0; i < 4; ++i) quadrants.push_back(CornerLoopQuadrant(i));
  std::sort(quadrants.begin(), quadrants.end());
  EXPECT_EQ(quadrants, (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(selectedQuadrants(), picked);
}

// The outline of the first solid of the face selection between the outline depth limits, at a
// height: the boss's solid casts the block's rectangle with both limits off and below a maximum
// depth, and the boss's circle above a minimum depth over the block's top (z 10).
TEST_F(OcctProfiles, TheChosenSolidsOutlineFollowsTheDepthLimits) {
  GetSolidSelectList().Clear(false);
  GetSolidSelectList().AddWithValue(boss_, CBiBody(GetSolidBiId(boss_)).face_n(0).entity(), kSolidListFace, 1, false);
  struct Case {
    const char* name;
    bool useMax;
    double max;
    bool useMin;
    double min;
    bool circle;
  };
  const Case cases[] = {
      {"no limits", false, 1, false, -1, false},
      {"below a maximum in the block", true, 5, false, -1, false},
      {"above a minimum over the block's top", false, 1, true, 15, true},
      {"between both", true, 20, true, 15, true},
  };
  const OutlineDepthLimits was = GetOutlineDepthLimits();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GetOutlineDepthLimits() = OutlineDepthLimits{uint8_t(c.useMax), c.max, uint8_t(c.useMin), c.min};
    CPathRgn region(1, 0);
    OutlineOfSolid(region, 1, 0, 7);
    ASSERT_EQ(region.shape_count(), 1);
    CPath* path = region.path();
    ASSERT_GT(path->count(), 0);
    for (int32_t k = 0; k < path->count(); ++k) {
      CFeature f;
      ASSERT_TRUE(path->get(k, f));
      for (const TPt3d& p : {f.start(), f.end()}) {
        EXPECT_NEAR(p.z, 7, 1e-9);
        if (c.circle) {
          EXPECT_NEAR(std::hypot(p.x, p.y), 8, 1e-6);
        } else {
          const double x = std::fabs(p.x), y = std::fabs(p.y);
          EXPECT_TRUE(x <= 20 + 1e-6 && y <= 15 + 1e-6 && (std::fabs(x - 20) < 1e-6 || std::fabs(y - 15) < 1e-6))
              << p.x << ", " << p.y;
        }
      }
    }
  }
  GetOutlineDepthLimits() = was;
  GetSolidSelectList().Clear(false);
}

bool gLathe = false;

// A lathe part seen along its spindle (the part's Z): the view CS's X on the part's Z, its Y on
// the part's X, its Z on the part's Y (the columns of the rotation are the CS's axes in the part),
// with a bar on the spindle, a block of 40 x 30 from z 30 to 40.
class OcctLatheProfiles : public OcctProfiles {
 protected:
  void SetUp() override {
    OcctProfiles::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    MachineDefHooks m = GetMachineDefHooks();
    m.isLathePart = [] { return gLathe; };
    SetMachineDefHooks(m);
    SolidRec r;
    r.cs = 1;
    const CBiId block = BiPrimitiveBlock({-0.02, -0.015, 0.03}, {0.02, 0.015, 0.04});
    ASSERT_NE(uint64_t(block), 0u);
    r.bodyId = uint64_t(block);
    bar_ = AddSolidToList(r, "bar");
    trMatrix spin;
    spin.m[0][0] = 0, spin.m[0][1] = 1, spin.m[0][2] = 0;
    spin.m[1][0] = 0, spin.m[1][1] = 0, spin.m[1][2] = 1;
    spin.m[2][0] = 1, spin.m[2][1] = 0, spin.m[2][2] = 0;
    ClassifyMatrix(spin);
    lathe_ = NewCSFromMatrix(spin, 1, "spindle view");
    ASSERT_NE(lathe_, 0);
  }
  // Mode 2 computed afresh; the bar's extent: the largest |y| and the run along x.
  bool BarExtent(double* maxY, double* minX, double* maxX) {
    SetProfilerMode(1);
    SetProfilerMode(2);
    UpdateProfiles();
    const auto paths = PathsOf(bar_);
    *maxY = 0, *minX = 1e9, *maxX = -1e9;
    for (int32_t i : paths)
      for (const TPt3d& p : Points(i)) {
        *maxY = std::max(*maxY, std::fabs(p.y));
        *minX = std::min(*minX, p.x);
        *maxX = std::max(*maxX, p.x);
      }
    return !paths.empty();
  }
  int32_t bar_ = 0;
  int16_t lathe_ = 0;
};

// Outside a lathe spin view mode 2 is the plane section: through the spindle it reaches the
// bar's half width, 20, along its run from 30 to 40; the plan at depth 0 misses the bar.
TEST_F(OcctLatheProfiles, OutsideASpinViewModeTwoIsThePlaneSection) {
  struct Case {
    bool lathePart;
    bool spinView;
    double maxY;  // 0: no path
  };
  for (const Case c : {Case{false, true, 20}, Case{true, false, 0}}) {
    SCOPED_TRACE(testing::Message() << "lathe " << c.lathePart << " spin view " << c.spinView);
    gLathe = c.lathePart;
    ASSERT_TRUE(SetCurCS(c.spinView ? lathe_ : 1, false));
    EXPECT_FALSE(IsLatheSpinView());
    double maxY, minX, maxX;
    ASSERT_EQ(BarExtent(&maxY, &minX, &maxX), c.maxY != 0);
    if (c.maxY == 0) continue;
    EXPECT_NEAR(maxY, c.maxY, 1e-6);
    EXPECT_NEAR(minX, 30, 1e-6);
    EXPECT_NEAR(maxX, 40, 1e-6);
  }
  // A lathe part seen along the spindle is a spin view, and the display asks the same test.
  gLathe = true;
  ASSERT_TRUE(SetCurCS(lathe_, false));
  EXPECT_TRUE(IsLatheSpinView());
  ASSERT_TRUE(GetProfilerDisplayHooks().latheSpinView);
  EXPECT_TRUE(GetProfilerDisplayHooks().latheSpinView());
  // Moved off the part's origin, the view is no spin view.
  trMatrix off = *GetCSMatrix(lathe_);
  off.m[1][3] = 1;
  const int16_t shifted = NewCSFromMatrix(off, 1, "shifted view");
  ASSERT_NE(shifted, 0);
  ASSERT_TRUE(SetCurCS(shifted, false));
  EXPECT_FALSE(IsLatheSpinView());
}

// In a spin view the bar spun about the spindle sweeps out to its half diagonal,
// hypot(20, 15) = 25, along its run from 30 to 40 (the plane section the computation falls back
// to would show half width 20).
TEST_F(OcctLatheProfiles, InASpinViewModeTwoIsTheSpunOutline) {
  gLathe = true;
  ASSERT_TRUE(SetCurCS(lathe_, false));
  ASSERT_TRUE(IsLatheSpinView());
  double maxY, minX, maxX;
  ASSERT_TRUE(BarExtent(&maxY, &minX, &maxX));
  EXPECT_NEAR(maxY, 25, 1e-4);
  EXPECT_NEAR(minX, 30, 1e-4);
  EXPECT_NEAR(maxX, 40, 1e-4);
}

// A mill part on a machine whose work piece turns about the rotary axes of gAxes (indexes 0 to
// 2, each with its location and direction in the work piece's base CS, here the part's).
struct RotaryAxes {
  bool rotary = true, lathe = false;
  int32_t first = 0, second = -1;
  TPt3d at[3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
  TPt3d dir[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
};
RotaryAxes gAxes;

class OcctRotaryProfiles : public OcctProfiles {
 protected:
  void SetUp() override {
    OcctProfiles::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    gAxes = RotaryAxes{};
    MachineDefHooks m = GetMachineDefHooks();
    m.isLathePart = [] { return gAxes.lathe; };
    m.machineHasRotaryAxis = [] { return gAxes.rotary; };
    m.wpAxisMap = [](int32_t, int32_t* a, int32_t* b) { return *a = gAxes.first, *b = gAxes.second, true; };
    m.wpAxisLocation = [](int32_t, int32_t i, TPt3d* p) { return i >= 0 && i < 3 && (*p = gAxes.at[i], true); };
    m.wpAxisDirection = [](int32_t, int32_t i, TPt3d* d) { return i >= 0 && i < 3 && (*d = gAxes.dir[i], true); };
    SetMachineDefHooks(m);
    // A bar 40 x 30 x 10 above the axis: x -20..20, y -15..15, z 30..40.
    SolidRec r;
    r.cs = 1;
    const CBiId block = BiPrimitiveBlock({-0.02, -0.015, 0.03}, {0.02, 0.015, 0.04});
    ASSERT_NE(uint64_t(block), 0u);
    r.bodyId = uint64_t(block);
    bar_ = AddSolidToList(r, "bar");
  }
  int32_t bar_ = 0;
};

// The wrap view: a mill part whose machine has a rotary axis, one of the work piece's two axis
// entries lying in the current CS's XY plane (square to its Z within 2.6e-7, on the plane
// within 5e-5).
TEST_F(OcctRotaryProfiles, AWrapViewNeedsARotaryAxisInThePlane) {
  struct Case {
    const char* what;
    void (*set)(RotaryAxes&);
    bool wrap;
  };
  const Case cases[] = {
      {"along X through the origin", [](RotaryAxes&) {}, true},
      {"no rotary axis", [](RotaryAxes& a) { a.rotary = false; }, false},
      {"a lathe part", [](RotaryAxes& a) { a.lathe = true; }, false},
      {"along Z", [](RotaryAxes& a) { a.first = 2; }, false},
      {"along X, 1 mm above the plane", [](RotaryAxes& a) { a.at[0] = {0, 0, 1}; }, false},
      {"along X, 4e-5 mm above the plane", [](RotaryAxes& a) { a.at[0] = {5, 0, 4e-5}; }, true},
      {"tipped 1e-6 out of the plane", [](RotaryAxes& a) { a.dir[0] = {1, 0, 1e-6}; }, false},
      {"tipped 2e-7 out of the plane", [](RotaryAxes& a) { a.dir[0] = {1, 0, 2e-7}; }, true},
      {"no first entry, the second along Y", [](RotaryAxes& a) { a.first = -1, a.second = 1; }, true},
      {"the first along Z, the second along Y", [](RotaryAxes& a) { a.first = 2, a.second = 1; }, true},
      {"the first along Z, no second", [](RotaryAxes& a) { a.first = 2, a.second = -1; }, false},
      {"an entry naming no axis", [](RotaryAxes& a) { a.first = 5; }, false},
  };
  ASSERT_TRUE(SetCurCS(1, false));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    gAxes = RotaryAxes{};
    c.set(gAxes);
    EXPECT_EQ(IsRotaryWrapView(), c.wrap);
  }
}

// In the wrap view mode 2 is the outline the bar sweeps about the X axis, on the side of the
// plane's Z x X (+Y): from its nearest point, 30 below the bottom's middle, out to its far
// edges, hypot(15, 40), along its run from -20 to 20. The plane section the computation would
// otherwise take misses the bar at depth 0; without the wrap view nothing shows.
TEST_F(OcctRotaryProfiles, InAWrapViewModeTwoIsTheOutlineSpunAboutTheAxis) {
  ASSERT_TRUE(SetCurCS(1, false));
  ASSERT_TRUE(IsRotaryWrapView());
  auto extent = [&](double* minY, double* maxY, double* minX, double* maxX) {
    SetProfilerMode(1);
    SetProfilerMode(2);
    UpdateProfiles();
    const auto paths = PathsOf(bar_);
    *minY = 1e9, *maxY = -1e9, *minX = 1e9, *maxX = -1e9;
    for (int32_t i : paths)
      for (const TPt3d& p : Points(i)) {
        *minY = std::min(*minY, p.y), *maxY = std::max(*maxY, p.y);
        *minX = std::min(*minX, p.x), *maxX = std::max(*maxX, p.x);
      }
    return paths.size();
  };
  double minY, maxY, minX, maxX;
  ASSERT_EQ(extent(&minY, &maxY, &minX, &maxX), 1u);
  EXPECT_NEAR(minY, 30, 1e-4);
  EXPECT_NEAR(maxY, std::hypot(15.0, 40.0), 1e-4);
  EXPECT_NEAR(minX, -20, 1e-4);
  EXPECT_NEAR(maxX, 20, 1e-4);
  gAxes.rotary = false;
  EXPECT_EQ(extent(&minY, &maxY, &minX, &maxX), 0u);
}

}  // namespace
}  // namespace solidtest
