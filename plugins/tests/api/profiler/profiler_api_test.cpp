// The profiler, its marker sets and the outline settings as plug-ins reach them, over a profiler
// whose computation lays out a fixed profile: a square of lines, a full circle, a circle of two
// arcs and a circle of three arcs. A mill contour process puts the markers in use. Centres and
// radii are those the fixture draws.
#include "plugins/api/profiler/profiler_api.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "document/op_info.h"
#include "document/opcreate/proc_geo_sources.h"
#include "document/part_io.h"
#include "document/process_class.h"
#include "document/process_groups.h"
#include "document/processes.h"
#include "geometry/tests/cs_fixture.h"
#include "pathdata/elements/feature.h"
#include "pathdata/store/path_tables.h"
#include "pathdata/store/stored_path.h"
#include "plugins/api/outline_api.h"
#include "solids/profiles/profile_marker_list.h"
#include "solids/profiles/profiler_paths.h"
#include "solids/profiles/profiler_plugin_api.h"
#include "solids/profiles/profiler_state.h"
#include "solids/profiles/solid_profile_seam.h"
#include "solids/selection/spun_outline.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
bool gPartOpen = true;

CFeature Line(TPt3d s, TPt3d e, int32_t tag) {
  CFeature f;
  f.set_type(kFeatLine);
  f.set_start(s);
  f.set_end(e);
  f.ref()->slot = tag;
  f.ref()->type = 0;
  return f;
}

CFeature Arc(TPt3d c, double r, double a0, double a1, int32_t tag) {
  CFeature f;
  f.set_type(kFeatCircle);
  f.set_start({c.x + r * std::cos(a0), c.y + r * std::sin(a0), c.z});
  f.set_end({c.x + r * std::cos(a1), c.y + r * std::sin(a1), c.z});
  SetArcGeometry(f, c, r, 1);
  f.ref()->slot = tag;
  f.ref()->type = 0;
  return f;
}

// A circle about c of n arcs, an outer boundary or (outer 0) an island of its section.
void ArcsPath(TPt3d c, double r, int n, int32_t tag, uint8_t outer = 1) {
  CPath p;
  p.open(2, -1);
  for (int i = 0; i < n; ++i) p.append(Arc(c, r, 2 * kPi * i / n, 2 * kPi * (i + 1) / n, tag + i));
  AddProfilerPath(1, p, outer);
}

void SquarePath(double x0, double size, int32_t tag, uint8_t outer) {
  CPath sq;
  sq.open(2, -1);
  const TPt3d c[4] = {{x0, 0, 0}, {x0 + size, 0, 0}, {x0 + size, size, 0}, {x0, size, 0}};
  for (int e = 0; e < 4; ++e) sq.append(Line(c[e], c[(e + 1) % 4], tag + e));
  AddProfilerPath(1, sq, outer);
}

// A section with islands: a square round them all, island circles of one, two and three arcs,
// an island square, and an outer circle (a boss standing free).
void ComputeWithIslands() {
  SquarePath(0, 100, 10, 1);
  ArcsPath({30, 5, 0}, 2, 1, 20, 0);
  ArcsPath({50, 5, -1}, 3, 2, 30, 0);
  ArcsPath({70, 5, 0}, 4, 3, 40, 0);
  SquarePath(80, 5, 50, 0);
  ArcsPath({120, 5, 0}, 1.5, 1, 60, 1);
}

void Compute() {
  CPath sq;
  sq.open(2, -1);
  const TPt3d c[4] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
  for (int e = 0; e < 4; ++e) sq.append(Line(c[e], c[(e + 1) % 4], 10 + e));
  AddProfilerPath(1, sq, 1);
  ArcsPath({30, 5, 0}, 2, 1, 20);
  ArcsPath({50, 5, -1}, 3, 2, 30);
  ArcsPath({70, 5, 0}, 4, 3, 40);
}

class ProfilerApi : public cstest::CSTest {
 protected:
  void SetUp() override {
    CSTest::SetUp();
    ResetPathTables();
    ASSERT_EQ(LoadPathTables(), noErr);
    ResetProfilerState();
    ResetProfileMarkers();
    gPartOpen = true;
    ProfilerDisplayHooks d;
    d.partOpen = [] { return gPartOpen; };
    d.stockZRange = [](int32_t, int16_t, double* b, double* t) {
      *b = -10, *t = 5;
      return true;
    };
    d.anyViewShowsProfiles = [] { return true; };
    d.buttonEnabled = [] { return true; };
    SetProfilerDisplayHooks(d);
    geoBefore_ = GetProcGeoSourceHooks();
    InstallProfiler();
    ProfilerPathHooks h;
    h.active = &ProfilerOn;
    h.faceIdOfTag = [](int32_t tag) { return uint64_t(tag); };
    SetProfilerPathHooks(h);
    SetProfileComputation(Compute);
    // A mill contour process: the process list uses markers.
    InitProcessList();
    SetProcessPaletteShownQuery([] { return true; });
    trOpInfo info{};
    info.setMachineType(0);
    info.setKind(1);
    NewProcessSlot(1);
    SetProcessStatus(1, 2);
    SetProcessTool(1, 3);
    SetProcessOpInfo(1, info);
    SetProcessListClassCache(-1);
    rPart.open = 1;
    savedDoc_ = refnums.docRefNum;
    refnums.docRefNum = 1;
  }
  void TearDown() override {
    refnums.docRefNum = savedDoc_;
    rPart.open = 0;
    ResetProfileMarkers();
    ClearProfilerPaths();
    ResetProfilerState();
    DisposeProcessList();
    DisposeProcessGroups();
    SetProcessListClassCache(-1);
    SetProcessPaletteShownQuery(nullptr);
    SetProfilerDisplayHooks(ProfilerDisplayHooks{});
    SetProfileComputation(nullptr);
    SetSolidProfileHooks(SolidProfileHooks{});
    SetProfilerPathHooks(ProfilerPathHooks{});
    SetProcGeoSourceHooks(geoBefore_);
    ResetPathTables();
    CSTest::TearDown();
  }
  void On() {
    ASSERT_EQ(qv_SetProfilerMode(1), 0);
    UpdateProfiles();
    int32_t n = 0;
    ASSERT_EQ(qv_GetProfilerPathCount(&n), 0);
    ASSERT_EQ(n, 4);
  }
  ProcGeoSourceHooks geoBefore_;
  int32_t savedDoc_ = 0;
};

TEST_F(ProfilerApi, ModeAndCountWhileOff) {
  int32_t mode = -1, n = -1;
  EXPECT_EQ(qv_SetProfilerMode(5), -2);
  EXPECT_EQ(qv_GetProfilerMode(&mode), 0);
  EXPECT_EQ(mode, 0) << "the refused mode is not taken";
  EXPECT_EQ(qv_GetProfilerPathCount(&n), 0);
  EXPECT_EQ(n, 0);
  On();
  EXPECT_EQ(qv_SetProfilerMode(5), -2);
  EXPECT_EQ(qv_GetProfilerMode(&mode), 0);
  EXPECT_EQ(mode, 1);
}

TEST_F(ProfilerApi, CirclesOfOneOrTwoArcsOnly) {
  On();
  struct Case {
    int32_t index, code;
    TPt3d centre;
    double radius;
  } cases[] = {
      {0, -5, {}, 0},          // lines
      {1, 0, {30, 5, 0}, 2},   // one full circle
      {2, 0, {50, 5, -1}, 3},  // two arcs: the last one's
      {3, -5, {}, 0},          // three arcs
      {4, -4, {}, 0},
      {-1, -4, {}, 0},
  };
  for (const Case& k : cases) {
    double c[3] = {-9, -9, -9}, r = -9;
    ASSERT_EQ(qv_GetProfilerCircle(k.index, c, &r), k.code) << k.index;
    if (k.code != 0) continue;
    EXPECT_NEAR(c[0], k.centre.x, 1e-12) << k.index;
    EXPECT_NEAR(c[1], k.centre.y, 1e-12) << k.index;
    EXPECT_NEAR(c[2], k.centre.z, 1e-12) << k.index;
    EXPECT_NEAR(r, k.radius, 1e-12) << k.index;
  }
  double c[3], r;
  EXPECT_EQ(qv_GetProfilerCircle(1, nullptr, &r), -2);
  EXPECT_EQ(qv_GetProfilerCircle(1, c, nullptr), -2);
  ASSERT_EQ(qv_SetProfilerMode(0), 0);
  EXPECT_EQ(qv_GetProfilerCircle(1, c, &r), -3);
  gPartOpen = false;
  rPart.open = 0;
  EXPECT_EQ(qv_GetProfilerCircle(1, c, &r), -1);
}

TEST_F(ProfilerApi, PickingEveryPathGivesEachItsMarkerSetInPathOrder) {
  On();
  int32_t mode = -1, n = -1;
  ASSERT_EQ(qv_GetProfilerMarkerMode(&mode), 0);
  ASSERT_EQ(mode, 1);
  ASSERT_EQ(qv_SetProfilerPathSelected(2, 1), 0);
  ASSERT_EQ(qv_GetProfilerMarkerSetCount(&n), 0);
  EXPECT_EQ(n, 1);
  ASSERT_EQ(qv_SetProfilerPathSelected(-1, 1), 0);
  ASSERT_EQ(qv_GetProfilerMarkerSetCount(&n), 0);
  ASSERT_EQ(n, 4);
  for (int32_t i = 0; i < n; ++i) EXPECT_EQ(GetMarkerSetPath(i), i) << "set " << i;
  // Sides: on for 1 only.
  struct SideCase {
    int32_t given, stored;
  } sides[] = {{1, 1}, {2, 0}, {0, 0}, {-1, 0}};
  for (const SideCase& k : sides) {
    int32_t v = -9;
    ASSERT_EQ(qv_SetProfilerMarkerSide(1, 1), 0);
    ASSERT_EQ(qv_SetProfilerMarkerSide(1, k.given), 0);
    ASSERT_EQ(qv_GetProfilerMarkerSide(1, &v), 0);
    EXPECT_EQ(v, k.stored) << k.given;
  }
  int32_t single = -1;
  ASSERT_EQ(qv_SetProfilerMarkerSingleFeature(3, 7), 0);
  ASSERT_EQ(qv_GetProfilerMarkerSingleFeature(3, &single), 0);
  EXPECT_EQ(single, 1);
  int32_t kind = -1, value = -1;
  double dvalue = -1;
  ASSERT_EQ(qv_SetProfilerMarker(2, 3, 1, 0.25), 0);
  ASSERT_EQ(qv_GetProfilerMarker(2, 3, &kind, &value, &dvalue), 0);
  EXPECT_EQ(kind, 2) << "the set's path";
  EXPECT_EQ(value, 1);
  EXPECT_DOUBLE_EQ(dvalue, 0.25);
  EXPECT_EQ(qv_GetProfilerMarker(2, 4, &kind, &value, &dvalue), -4);
  EXPECT_EQ(qv_SetProfilerMarker(2, -1, 1, 0.5), -4);
  EXPECT_EQ(qv_GetProfilerMarker(4, 0, &kind, &value, &dvalue), -3);
  EXPECT_EQ(qv_SetProfilerMarker(4, 0, 1, 0.5), -3);
  EXPECT_EQ(qv_GetProfilerMarker(0, 0, nullptr, &value, &dvalue), -2);
  EXPECT_EQ(qv_SetProfilerMarkerSide(4, 1), -3);
  // Dropping every path drops every set.
  ASSERT_EQ(qv_SetProfilerPathSelected(-1, 0), 0);
  ASSERT_EQ(qv_GetProfilerMarkerSetCount(&n), 0);
  EXPECT_EQ(n, 0);
  // Markers out of use: a drill list.
  ASSERT_EQ(qv_SetProfilerPathSelected(0, 1), 0);
  trOpInfo drill{};
  drill.setMachineType(0);
  drill.setKind(3);
  SetProcessOpInfo(1, drill);
  SetProcessListClassCache(-1);
  ASSERT_EQ(qv_GetProfilerMarkerMode(&mode), 0);
  EXPECT_EQ(mode, 0);
  EXPECT_EQ(qv_GetProfilerMarkerSetCount(&n), -3);
  EXPECT_EQ(qv_SetProfilerMarker(0, 0, 1, 0.5), -2);
  EXPECT_EQ(qv_GetProfilerMarkerSide(0, &n), -3);
}

TEST_F(ProfilerApi, OutlineSettingsAndTheSpunAlgorithm) {
  EXPECT_DOUBLE_EQ(qv_SetOutlineDepthMin(-2.5), -2.5);
  EXPECT_DOUBLE_EQ(qv_GetOutlineDepthMin(), -2.5);
  EXPECT_DOUBLE_EQ(qv_SetOutlineDepthMax(4.25), 4.25);
  EXPECT_DOUBLE_EQ(qv_GetOutlineDepthMax(), 4.25);
  // Flags are booleans: 256 is on, not its low byte.
  for (int32_t flag : {256, 1, -1}) {
    qv_SetUseOutlineDepthMin(0);
    qv_SetUseOutlineDepthMin(flag);
    EXPECT_EQ(qv_GetUseOutlineDepthMin(), 1) << flag;
    qv_SetUseOutlineDepthMax(0);
    qv_SetUseOutlineDepthMax(flag);
    EXPECT_EQ(qv_GetUseOutlineDepthMax(), 1) << flag;
  }
  qv_SetUseOutlineDepthMin(0);
  EXPECT_EQ(qv_GetUseOutlineDepthMin(), 0);

  int32_t a = -1;
  ASSERT_EQ(qv_SetSpunOutlineAlgorithm(3), 0);
  ASSERT_EQ(qv_GetSpunOutlineAlgorithm(&a), 0);
  EXPECT_EQ(a, 3);
  for (int32_t bad : {6, -1, 100}) {
    EXPECT_EQ(qv_SetSpunOutlineAlgorithm(bad), 0) << bad;
    ASSERT_EQ(qv_GetSpunOutlineAlgorithm(&a), 0);
    EXPECT_EQ(a, 3) << bad;
  }
  EXPECT_EQ(qv_GetSpunOutlineAlgorithm(nullptr), -2);
  rPart.open = 0;
  EXPECT_EQ(qv_SetSpunOutlineAlgorithm(1), -1);
  EXPECT_EQ(qv_GetSpunOutlineAlgorithm(&a), -1);
  rPart.open = 1;
  ASSERT_EQ(qv_SetSpunOutlineAlgorithm(0), 0);
  qv_SetOutlineDepthMin(0);
  qv_SetOutlineDepthMax(0);
}

// Every path of the fixture is an outer boundary, so none carries the hole flag: a circle path
// is no hole, and the other answers are the circle query's.
TEST_F(ProfilerApi, NoOuterPathReadsAsAHole) {
  On();
  struct Case {
    int32_t index, code;
  } cases[] = {{0, -5}, {1, -5}, {2, -5}, {4, -4}, {-1, -4}};
  for (const Case& k : cases) {
    double c[3] = {-9, -9, -9}, r = -9;
    EXPECT_EQ(qv_GetProfilerHole(k.index, c, &r), k.code) << k.index;
    EXPECT_EQ(r, -9) << k.index;
  }
  double c[3], r;
  ASSERT_EQ(qv_GetProfilerCircle(1, c, &r), 0);  // the circle path the hole query refuses
  EXPECT_EQ(qv_GetProfilerHole(1, nullptr, &r), -2);
  EXPECT_EQ(qv_GetProfilerHole(1, c, nullptr), -2);
  ASSERT_EQ(qv_SetProfilerMode(0), 0);
  EXPECT_EQ(qv_GetProfilerHole(1, c, &r), -3);
  gPartOpen = false;
  rPart.open = 0;
  EXPECT_EQ(qv_GetProfilerHole(1, c, &r), -1);
}

// An island is a hole: its circle of one or two arcs reads with the centre and radius of its
// last arc, as the circle query gives them; an island of three arcs or of lines, and a circle
// that is an outer boundary, are no holes. The index counts in the profiler's sorted order,
// which a selection changes and the path list does not.
TEST_F(ProfilerApi, IslandCirclesReadAsHolesInTheSortedOrder) {
  SetProfileComputation(ComputeWithIslands);
  ASSERT_EQ(qv_SetProfilerMode(1), 0);
  UpdateProfiles();
  int32_t n = 0;
  ASSERT_EQ(qv_GetProfilerPathCount(&n), 0);
  ASSERT_EQ(n, 6);
  struct Case {
    int32_t index, code;
    TPt3d centre;
    double radius;
  };
  auto check = [](const std::vector<Case>& cases) {
    for (const Case& k : cases) {
      double c[3] = {-9, -9, -9}, r = -9;
      ASSERT_EQ(qv_GetProfilerHole(k.index, c, &r), k.code) << k.index;
      if (k.code != 0) {
        EXPECT_EQ(r, -9) << k.index;
        continue;
      }
      EXPECT_NEAR(c[0], k.centre.x, 1e-12) << k.index;
      EXPECT_NEAR(c[1], k.centre.y, 1e-12) << k.index;
      EXPECT_NEAR(c[2], k.centre.z, 1e-12) << k.index;
      EXPECT_NEAR(r, k.radius, 1e-12) << k.index;
    }
  };
  check({
      {0, -5, {}, 0},          // the outer square
      {1, 0, {30, 5, 0}, 2},   // an island circle
      {2, 0, {50, 5, -1}, 3},  // an island of two arcs
      {3, -5, {}, 0},          // three arcs
      {4, -5, {}, 0},          // an island of lines
      {5, -5, {}, 0},          // a circle, but outer
      {6, -4, {}, 0},
  });
  double c[3], r;
  ASSERT_EQ(qv_GetProfilerCircle(5, c, &r), 0);  // the boss is a circle all the same
  // Selecting the island circle gives it the next sequence number: it is last in the sorted
  // order and every path after it moves up one; the path list keeps its places.
  ASSERT_EQ(qv_SetProfilerPathSelected(1, 1), 0);
  check({
      {0, -5, {}, 0},
      {1, 0, {50, 5, -1}, 3},
      {2, -5, {}, 0},
      {4, -5, {}, 0},
      {5, 0, {30, 5, 0}, 2},
  });
  ASSERT_EQ(qv_GetProfilerCircle(1, c, &r), 0);
  EXPECT_NEAR(r, 2, 1e-12) << "the circle query reads the list";
  int32_t outer = -1;
  ASSERT_EQ(qv_GetProfilerPathOuter(1, &outer), 0);
  EXPECT_EQ(outer, 0);
}

}  // namespace
