// Process geometry holders over real selected geometry and a profiler double: item counts,
// the outer square, the fall-back to the shape list, the slice nesting filters, the process-list
// tests the builders ask and the 28-byte reference codec.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <vector>

#include "document/op_info.h"
#include "services/run_mode.h"
#include "services/custom_op_registries.h"
#include "document/op_setters.h"
#include "document/operations.h"
#include "document/op_persist.h"
#include "document/opcreate/creation_ready.h"
#include "document/opcreate/creation_run.h"
#include "document/opcreate/creation_state.h"
#include "document/opcreate/debug_keywords.h"
#include "document/opcreate/proc_geo_sources.h"
#include "document/opcreate/process_geometry.h"
#include "document/process_class.h"
#include "document/process_groups.h"
#include "document/process_selection.h"
#include "document/processes.h"
#include "geometry/coord_systems.h"
#include "geometry/entity_access.h"
#include "geometry/joins.h"
#include "geometry/select_list.h"
#include "pathdata/elements/feature.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/regions/selected_shapes.h"
#include "pathdata/store/stored_path.h"
#include "pathdata/tests/shape_test_support.h"
#include "pathdata/tests/stepper_test_support.h"
#include "platform/memory.h"

namespace {

// ---- A profiler double: profile paths with chosen loop directions -----------------------------

struct FakeProfiler {
  struct Slice {
    double half;  // a square of this half-size round the origin
    bool ccw;     // direction code 1
  };
  std::vector<Slice> slices;
  std::vector<bool> selected;
  std::shared_ptr<CProcGeo> markers;
  Handle shapeList = nullptr;
};
FakeProfiler gProfiler;

void AppendSquareLoop(CPath& out, double h, bool ccw, double z) {
  TPt3d c[4] = {{-h, -h, z}, {h, -h, z}, {h, h, z}, {-h, h, z}};
  if (!ccw) std::swap(c[1], c[3]);
  for (int k = 0; k < 4; ++k) out.append(steptest::LineFeature(c[k], c[(k + 1) % 4]));
}

void InstallProfiler() {
  ProcGeoSourceHooks h;
  h.profilerPathCount = [] { return int32_t(gProfiler.slices.size()); };
  h.profilerPathSelected = [](int32_t i) -> bool { return gProfiler.selected[size_t(i)]; };
  h.profilerPath = [](int32_t i, CPath& out) {
    if (i < 0 || i >= int32_t(gProfiler.slices.size())) return false;
    AppendSquareLoop(out, gProfiler.slices[size_t(i)].half, gProfiler.slices[size_t(i)].ccw, 4.0);
    return true;
  };
  h.profilerPathRef = [](int32_t i, int32_t* value, int64_t* entity) {
    *value = 100 + i;
    *entity = 7000 + i;
    return true;
  };
  h.markerProcGeo = [](int32_t, double) { return gProfiler.markers; };
  h.currentShapeList = [] { return gProfiler.shapeList; };
  SetProcGeoSourceHooks(h);
}

// A holder of n items, standing for the profiler's markers.
class CountedGeo : public CProcGeo {
 public:
  explicit CountedGeo(int32_t n) : n_(n) {}
  int32_t GetCount() const override { return n_; }

 private:
  int32_t n_;
};

class ProcessHolders : public shapetest::ShapeGeoTest {
 protected:
  void SetUp() override {
    shapetest::ShapeGeoTest::SetUp();
    if (HasFatalFailure()) return;
    gProfiler = FakeProfiler{};
    InstallProfiler();
    InitProcessList();
    GetGeoSelectList().Clear(false);
  }
  void TearDown() override {
    GetGeoSelectList().Clear(false);
    if (gProfiler.shapeList) DisposeHandle(gProfiler.shapeList);
    gProfiler = FakeProfiler{};
    SetProcGeoSourceHooks({});
    DisposeProcessList();
    DisposeProcessGroups();
    shapetest::ShapeGeoTest::TearDown();
  }

  // A closed rectangle of lines joined at its corners, at height z; its first line is returned.
  GeoRef Rect(double x0, double y0, double x1, double y1, double z) {
    const GeoRef p[4] = {Point({x0, y0, z}), Point({x1, y0, z}), Point({x1, y1, z}),
                         Point({x0, y1, z})};
    const GeoRef first = Line(p[0], p[1]);
    for (int i = 1; i < 4; ++i) Line(p[i], p[(i + 1) % 4]);
    return first;
  }
  void Select(const GeoRef& r) { GetGeoSelectList().Add(r, false); }

  // A complete mill process of the kind with the given bytes of its record.
  static void MillProcess(int16_t n, int32_t kind, const std::map<int32_t, uint8_t>& bytes = {},
                          int32_t pocketStyle = 0, int32_t status = 2) {
    AnyProcess(n, 0, kind, bytes, pocketStyle, status);
  }
  static void AnyProcess(int16_t n, int32_t machine, int32_t kind,
                         const std::map<int32_t, uint8_t>& bytes = {}, int32_t pocketStyle = 0,
                         int32_t status = 2) {
    trOpInfo info;
    std::memset(info.bytes, 0, sizeof info.bytes);
    info.setMachineType(machine);
    info.setKind(kind);
    info.set(OpInfoCut::kPocketType, pocketStyle);
    for (auto [off, v] : bytes) info.bytes[off] = v;
    NewProcessSlot(n);
    SetProcessStatus(n, 2);
    SetProcessTool(n, 3);
    SetProcessOpInfo(n, info);
    SetProcessStatus(n, status);
  }

  static std::vector<TPt3d> PathPoints(CProcGeo& g, int32_t i) {
    CPath p;
    p.open(2, -1);
    g.GetPath(i, p);
    std::vector<TPt3d> pts;
    CFeature f;
    for (int32_t k = 0; k < p.count(); ++k)
      if (p.get(k, f)) pts.push_back(f.start());
    p.close();
    return pts;
  }

};

TEST_F(ProcessHolders, APocketWithTheOuterSquareAddsItAfterTheShapesAtTheirHighestStart) {
  const GeoRef a = Rect(0, 0, 1, 1, 1.0), b = Rect(3, 0, 4, 1, 3.0), c = Rect(6, 0, 7, 1, 2.0);
  for (GeoRef r : {a, b, c}) Select(r);
  MillProcess(1, 2, {{3796, 1}}, 1);
  ProcGeoPtr primary, secondary;
  MakeProcessProcGeo(1, primary, secondary);
  ASSERT_EQ(primary->GetCount(), 4);
  EXPECT_EQ(secondary->GetCount(), 0);
  for (int32_t i = 0; i < 3; ++i) {
    CProcGeoID id;
    primary->GetID(id, i);
    EXPECT_EQ(id.kind, 1);
    EXPECT_EQ(primary->GetSide(i), 0);
    EXPECT_GE(PathPoints(*primary, i).size(), 4u);
  }
  CProcGeoID id;
  id.geo = {5, 1};
  primary->GetID(id, 3);
  EXPECT_EQ(id.kind, 0);
  EXPECT_EQ(primary->GetSide(3), 0);
  const std::vector<TPt3d> sq = PathPoints(*primary, 3);
  const TPt3d want[4] = {{-8000, -8000, 3}, {-8000, 8000, 3}, {8000, 8000, 3}, {8000, -8000, 3}};
  ASSERT_EQ(sq.size(), 4u);  // four lines as built: not resegmented
  for (int k = 0; k < 4; ++k) {
    EXPECT_DOUBLE_EQ(sq[size_t(k)].x, want[k].x);
    EXPECT_DOUBLE_EQ(sq[size_t(k)].y, want[k].y);
    EXPECT_DOUBLE_EQ(sq[size_t(k)].z, want[k].z);
  }
  TPt3d start;
  ASSERT_TRUE(primary->GetStartPt(3, start));
  EXPECT_DOUBLE_EQ(start.x, -8000);
  EXPECT_DOUBLE_EQ(start.z, 3);

  // The holders loaded into a region: one loop per item at the region's height.
  CPathRgn region(0, 5.0);
  primary->FillRegion(region);
  ASSERT_EQ(region.shape_count(), 4);
  CFeature f;
  ASSERT_TRUE(region.path()->get(0, f));
  EXPECT_DOUBLE_EQ(f.start().z, 5.0);
}

TEST_F(ProcessHolders, NothingSelectedGivesNoItemsAndNoLoneSquare) {
  MillProcess(1, 2, {{3796, 1}}, 1);
  ProcGeoPtr primary, secondary;
  MakeProcessProcGeo(1, primary, secondary);
  EXPECT_EQ(primary->GetCount(), 0);
  EXPECT_EQ(CountCurrentProcGeoItems(), 0);
  EXPECT_EQ(CountPocketProcGeoItems(), 0);
}

TEST_F(ProcessHolders, AContourWithOneOpenChainFallsBackToACopyOfTheShapeList) {
  Select(Line(Point({0, 0, 0}), Point({5, 0, 0})));
  trShapeRec r1 = EmptyShapeRec(), r2 = EmptyShapeRec();
  r1.firstGeo = {1, kGeoLine};
  r2.firstGeo = {2, kGeoLine};
  r2.sideCode = 1;
  gProfiler.shapeList = NewShapeList({r1, r2});
  MillProcess(1, 1);
  ProcGeoPtr primary, secondary;
  MakeProcessProcGeo(1, primary, secondary);
  ASSERT_EQ(primary->GetCount(), 2);
  EXPECT_EQ(secondary->GetCount(), 0);
  EXPECT_EQ(CountContourProcGeoItems(), 2);
  // An independent copy: the list may change or go without reaching the holder.
  DisposeHandle(gProfiler.shapeList);
  gProfiler.shapeList = nullptr;
  EXPECT_EQ(primary->GetSide(1), 1);
  CProcGeoID id;
  primary->GetID(id, 1);
  EXPECT_EQ(id.kind, 1);
  EXPECT_EQ(id.geo, (GeoRef{2, kGeoLine}));
}

TEST_F(ProcessHolders, ContouringTakesMarkersWithTheWireframeShapesBeside) {
  Select(Rect(0, 0, 1, 1, 0));
  gProfiler.markers = std::make_shared<CountedGeo>(3);
  ProcGeoPtr primary, secondary;
  MakeContourProcGeo(0.01, primary, secondary);
  EXPECT_EQ(primary, gProfiler.markers);
  EXPECT_EQ(secondary->GetCount(), 1);
}

TEST_F(ProcessHolders, ALatheListWithMarkersLeavesTheSecondaryHolderAsPassed) {
  gProfiler.markers = std::make_shared<CountedGeo>(2);
  ProcGeoPtr primary, secondary = std::make_shared<CountedGeo>(9);
  const ProcGeoPtr passed = secondary;
  MakeLatheProcGeo(primary, secondary);
  EXPECT_EQ(primary->GetCount(), 2);
  EXPECT_EQ(secondary, passed);
}

TEST_F(ProcessHolders, SliceNestingFiltersFollowTheLoopDirections) {
  struct Case {
    std::vector<FakeProfiler::Slice> slices;
    int32_t mode;
    std::vector<int32_t> want;
  };
  // Nested squares 20 > 15 > 10 > 5: outer loops (even depths) counter-clockwise, inner ones
  // clockwise, as slices outlining material run.
  const std::vector<FakeProfiler::Slice> material = {{10, true}, {5, false}, {20, true}, {15, false}};
  const std::vector<FakeProfiler::Slice> cavities = {{10, false}, {5, true}};
  const std::vector<FakeProfiler::Slice> mixed = {{10, true}, {5, true}};
  const Case cases[] = {
      {material, 1, {0, 1, 2, 3, -1}},  // the outer square follows
      {material, 2, {0, 1, 3}},         // the outermost slice (the 20 square) goes
      {cavities, 1, {0, 1}},            // as selected
      {cavities, 2, {0, 1}},
      {mixed, 1, {}},                   // no slice
      {mixed, 2, {}},
      {mixed, 0, {0, 1}},               // no filter
  };
  for (const Case& c : cases) {
    gProfiler.slices = c.slices;
    gProfiler.selected.assign(c.slices.size(), true);
    CSelSliceProcGeo g(c.mode, 0, 0.001);
    EXPECT_EQ(g.list(), c.want) << c.mode << " " << c.slices.size();
  }
}

TEST_F(ProcessHolders, SliceItemsCarryTheProfileReferenceAndTheSquareAtZeroHasNone) {
  gProfiler.slices = {{10, true}, {5, false}, {3, true}};
  gProfiler.selected = {true, true, false};
  CSelSliceProcGeo g(1, 1, 0.0);
  ASSERT_EQ(g.list(), (std::vector<int32_t>{0, 1, -1}));
  CProcGeoID id;
  g.GetID(id, 1);
  EXPECT_EQ(id.kind, 2);
  EXPECT_EQ(id.profile_index, 1);
  EXPECT_EQ(id.profile_value, 101);
  EXPECT_EQ(id.entity, 7001);
  g.GetID(id, 2);
  EXPECT_EQ(id.kind, 0);
  EXPECT_EQ(id.entity, 0);
  const std::vector<TPt3d> sq = PathPoints(g, 2);
  ASSERT_EQ(sq.size(), 4u);
  EXPECT_DOUBLE_EQ(sq[0].z, 0.0);
  EXPECT_DOUBLE_EQ(sq[1].y, 8000.0);
  TPt3d start;
  ASSERT_TRUE(g.GetStartPt(0, start));
  EXPECT_DOUBLE_EQ(start.x, -10);
  EXPECT_DOUBLE_EQ(start.z, 4.0);
  EXPECT_EQ(g.GetSide(0), 1);  // same CS as the path CS
}

TEST_F(ProcessHolders, SliceGeometryIsUsedWithASolidSelectionUnlessTheFirstProcessTakesChains) {
  ProcGeoSourceHooks h = GetProcGeoSourceHooks();
  static bool solid = false;
  h.hasSolidSelection = [] { return solid; };
  SetProcGeoSourceHooks(h);
  MillProcess(2, 1, {{3523, 1}});
  MillProcess(5, 2);
  solid = false;
  EXPECT_FALSE(UseSliceGeometry());
  solid = true;
  EXPECT_FALSE(UseSliceGeometry());  // process 2 takes wireframe chains beside solids
  SetProcessStatus(2, 1);
  EXPECT_TRUE(UseSliceGeometry());   // incomplete processes are passed over
  DeleteProcess(5);
  DeleteProcess(2);
  EXPECT_FALSE(UseSliceGeometry());  // no complete process
  solid = false;
}

TEST_F(ProcessHolders, PocketBoundaryTestsLookAtCompletePocketsUpToNinetyNine) {
  EXPECT_TRUE(PocketSlicesUseBoundary());
  EXPECT_EQ(GetPocketBoundaryFlag(), 0);
  MillProcess(99, 2, {{3522, 1}, {3796, 7}}, 3);
  EXPECT_TRUE(PocketSlicesUseBoundary());
  EXPECT_EQ(GetPocketBoundaryFlag(), 7);
  MillProcess(98, 2, {{3206, 1}, {3796, 4}}, 2, 1);  // incomplete: not looked at
  EXPECT_TRUE(PocketSlicesUseBoundary());
  SetProcessStatus(98, 2);
  EXPECT_FALSE(PocketSlicesUseBoundary());  // style 2 with +3206 set
  MillProcess(4, 2, {{3796, 5}}, 1);        // another style with +3522 clear
  EXPECT_FALSE(PocketSlicesUseBoundary());
  EXPECT_EQ(GetPocketBoundaryFlag(), 5);    // the first style 1 or 3 decides
}

// ---- A creation run over the holder ---------------------------------------------------------------

int32_t gRegionShapes = -1;

// A pocket creator as the pocketing routine uses the holder: one operation per process,
// referring to the first item, with the holder's loops as its toolpath.
void HolderPocketCreator(std::vector<int16_t>& newOps) {
  std::vector<int16_t> slots;
  for (int16_t p = 1; p <= kMaxProcesses; ++p) {
    if (GetProcessStatus(p) != 2) continue;
    ProcGeoPtr primary, secondary;
    MakeProcessProcGeo(p, primary, secondary);
    CProcGeoID id;
    primary->GetID(id, 0);
    const int16_t op = NewOpFromProcess(p, id);
    if (op == 0) break;
    CPathRgn region(0, 0.5);
    primary->FillRegion(region);
    gRegionShapes = region.shape_count();
    CPath path;
    if (path.open_ex(0, GetOpDataIndex(op), false, 1, 0)) {
      region.path()->copy_to(path);
      path.commit();
      path.close();
    }
    RefreshOpDisplay(op);
    AddOpSlotToList(op, slots);
  }
  OpSlotsToOpList(slots, newOps);
}

TEST_F(ProcessHolders, APocketOverThreeRectanglesCreatesItsOperationFromTheHolderRegions) {
  ASSERT_TRUE(LoadOpList());
  ResetOpCreationState();
  ClearOpCreators();
  SetOpCreator(2, HolderPocketCreator);
  qvi_SetSilent(1);
  const GeoRef first = Rect(0, 0, 1, 1, 0);
  Select(first);
  Select(Rect(3, 0, 4, 1, 0));
  Select(Rect(6, 0, 7, 1, 0));
  MillProcess(1, 2, {}, 1);
  gRegionShapes = -1;
  CreateOpsForProcessGroup();
  qvi_SetSilent(0);
  ClearOpCreators();
  EXPECT_EQ(gRegionShapes, 3);
  ASSERT_EQ(GetOpStatus(1), 2);
  const CProcGeoID ref = GetOpProcessRef(1);
  EXPECT_EQ(ref.kind, 1);
  EXPECT_EQ(ref.geo.type, kGeoLine);
  CPath path;
  ASSERT_TRUE(path.open_ex(0, GetOpDataIndex(1), false, 1, 0));
  EXPECT_GE(path.count(), 12);  // three loops of four sides
  CFeature f;
  ASSERT_TRUE(path.get(0, f));
  EXPECT_DOUBLE_EQ(f.start().z, 0.5);  // at the region's height
  path.close();
  DisposeOpList();
}

// ---- Process predicates ---------------------------------------------------------------------------

TEST_F(ProcessHolders, APocketWithTheSelectionFlagUsesTheCurrentSelection) {
  MillProcess(1, 2, {{3522, 1}}, 1);
  MillProcess(2, 2, {}, 1);
  AnyProcess(3, 1, 0, {{3522, 1}});  // a lathe process: no selection flag of this kind
  EXPECT_TRUE(UsesCurrentSelection(1));
  EXPECT_FALSE(UsesCurrentSelection(2));
  EXPECT_FALSE(UsesCurrentSelection(3));
  EXPECT_FALSE(UsesCurrentSelection(40));  // no such process
}

TEST_F(ProcessHolders, RecordTestsOfOneProcessAnswerFalseForAMissingOne) {
  AnyProcess(1, 1, 4);
  AnyProcess(2, 1, 0);
  EXPECT_TRUE(IsLatheUtilityProcess(1));
  EXPECT_FALSE(IsLatheUtilityProcess(2));
  for (bool v : {IsLatheUtilityProcess(50), ProcessUsesDuz3Engine(50), IsProcessAutoClearance(50),
                 ProcessUsesAutoClearance(50)})
    EXPECT_FALSE(v);
}

TEST_F(ProcessHolders, TheCurrentDrillProcessTestsReadItsCycleFields) {
  struct Case {
    const char* what;
    int32_t kind;
    int32_t at3337, at3433;
    bool notMode6, with3433;
  } cases[] = {
      {"drill, mode 2, field set", 0, 2, 1, true, true},
      {"drill, mode 6, field clear", 0, 6, 0, false, false},
      {"contour", 1, 2, 1, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MillProcess(3, c.kind);
    trOpInfo info;
    GetProcessOpInfo(&info, 3);
    info.set(OpInfoField<int32_t>{3337}, c.at3337);
    info.set(OpInfoField<int32_t>{3433}, c.at3433);
    SetProcessOpInfo(3, info);
    SetCurrentProcess(3);
    EXPECT_EQ(IsCurrentDrillNotMode6(), c.notMode6);
    EXPECT_EQ(IsCurrentDrillWith3433(), c.with3433);
  }
  SetCurrentProcess(0);
  EXPECT_FALSE(IsCurrentDrillNotMode6());
  EXPECT_FALSE(IsCurrentDrillWith3433());
}

TEST_F(ProcessHolders, AnItemWithoutAStartPointStandsAtZeroHeight) {
  CountedGeo holder(2);
  EXPECT_EQ(GetProcGeoStartZ(holder, 0), 0.0);
}

TEST_F(ProcessHolders, TheNextCompleteProcessTellsWhetherItContinuesThisOne) {
  AnyProcess(97, 1, 0);
  AnyProcess(98, 1, 1, {}, 0, 1);     // incomplete: passed over
  AnyProcess(99, 1, 1, {{426, 1}});  // continues the lathe process before it
  EXPECT_EQ(NextProcessContinues(97), 1);
  EXPECT_EQ(NextProcessContinues(99), 0);
}

TEST_F(ProcessHolders, SearchesDownTheListByKindAndForTheLatheChainHead) {
  AnyProcess(2, 0, 1);                 // mill contour
  AnyProcess(3, 1, 0);                 // lathe rough: a chain head
  AnyProcess(4, 0, 2, {}, 0, 1);       // incomplete mill pocket: passed over
  AnyProcess(5, 1, 3, {{426, 1}});     // lathe drill continuing 3
  AnyProcess(6, 1, 1, {{426, 1}});     // lathe finish continuing 5
  AnyProcess(8, 0, 0);                 // mill drill
  AnyProcess(9, 1, 4, {{426, 1}});     // continues, but a mill process comes first
  struct Case {
    const char* what;
    int16_t (*find)(int16_t);
    int16_t from, found;
  };
  const Case cases[] = {
      {"previous", FindPrevProcess, 6, 5},
      {"previous skips incomplete", FindPrevProcess, 5, 3},
      {"none before the first", FindPrevProcess, 2, -1},
      {"lathe turning", FindPrevLatheTurnProcess, 8, 6},
      {"lathe turning past a drill", FindPrevLatheTurnProcess, 6, 3},
      {"mill contour", FindPrevMillContourProcess, 9, 2},
      {"chain head", FindLatheChainHead, 7, 3},
      {"a mill process ends the chain", FindLatheChainHead, 9, -1},
      {"beyond the list", FindPrevProcess, 150, 9},
  };
  for (const Case& c : cases) EXPECT_EQ(c.find(c.from), c.found) << c.what;
  EXPECT_EQ(FindPrevMillProcessOfKind(9, 0), 8);
  EXPECT_EQ(FindPrevMillProcessOfKind(8, 2), -1);  // the pocket is incomplete
}

TEST_F(ProcessHolders, GeometryAtSeveralHeightsIsToldByTheItemStarts) {
  MillProcess(1, 2);
  Select(Rect(0, 0, 1, 1, 2.0));
  Select(Rect(3, 0, 4, 1, 2.0));
  EXPECT_FALSE(HasProcessGeoAtSeveralZ(1));
  Select(Rect(6, 0, 7, 1, 2.5));
  EXPECT_TRUE(HasProcessGeoAtSeveralZ(1));
  GetGeoSelectList().Clear(false);
  EXPECT_FALSE(HasProcessGeoAtSeveralZ(1));  // no item
}

// ---- Creation readiness ---------------------------------------------------------------------------

TEST_F(ProcessHolders, ReadinessOfADrillListFollowsTheSelectedKinds) {
  EXPECT_EQ(CheckOpCreationReady(), 1);  // no process
  MillProcess(1, 0);
  EXPECT_EQ(CheckOpCreationReady(), 2);  // nothing selected
  const GeoRef a = Point({0, 0, 0}), b = Point({1, 0, 0}), c = Point({1, 1, 0});
  Select(Line(a, b));
  Select(Line(b, c));
  EXPECT_EQ(CheckOpCreationReady(), 3);  // lines only
  Select(Point({4, 4, 0}));
  EXPECT_EQ(CheckOpCreationReady(), 0);  // one point among the lines
}

TEST_F(ProcessHolders, ReadinessByListClass) {
  struct Case {
    int32_t machine, kind;
    int32_t want;
  };
  const Case cases[] = {
      {1, 2, 0},  // lathe thread: always ready
      {1, 3, 0},  // lathe drill: always ready
      {1, 0, 4},  // lathe contour without geometry
      {0, 1, 2},  // mill contour without geometry or solid selection
  };
  for (const Case& c : cases) {
    DisposeProcessList();
    DisposeProcessGroups();
    InitProcessList();
    AnyProcess(1, c.machine, c.kind);
    EXPECT_EQ(CheckOpCreationReady(), c.want) << c.machine << " " << c.kind;
  }
  // Without a shape-selection tool list one selected chain is machined as it was chained.
  Select(Rect(0, 0, 1, 1, 0));
  EXPECT_EQ(CheckOpCreationReady(), 0);
  Select(Rect(3, 0, 4, 1, 0));
  EXPECT_EQ(CheckOpCreationReady(), 0);
}

// Process 0 stands for the list as a whole: a lathe contour list with one shape chosen gives
// that shape, as the creation run's readiness test sees it, not the nothing of a missing process.
TEST_F(ProcessHolders, ProcessZeroBuildsTheGeometryOfTheWholeList) {
  AnyProcess(1, 1, 0);
  trShapeRec r = EmptyShapeRec();
  r.firstGeo = Rect(0, 0, 1, 1, 0);
  gProfiler.shapeList = NewShapeList({r});
  ASSERT_EQ(CheckOpCreationReady(), 0);
  ProcGeoPtr primary, secondary;
  BuildProcessGeometry(0, primary, secondary);
  EXPECT_EQ(primary->GetCount(), 1);
  EXPECT_EQ(secondary->GetCount(), 0);
  const ProcGeoPtr made = MakeProcessGeometry(0);
  ASSERT_TRUE(made);
  EXPECT_EQ(made->GetCount(), 1);
  // A named process still answers for itself alone.
  BuildProcessGeometry(2, primary, secondary);
  EXPECT_EQ(primary->GetCount(), 0);
}

TEST_F(ProcessHolders, ACustomTypeDecidesReadinessForItsList) {
  MillProcess(1, 0);
  trOpInfo info;
  GetProcessOpInfo(&info, 1);
  info.setCustomName("Probe");
  SetProcessOpInfo(1, info);
  static int32_t answer = 0;
  ASSERT_TRUE(CustomOpEventCallbacks::Register("Probe", 11, [](int32_t, int64_t) { return answer; }));
  answer = 0;
  EXPECT_EQ(CheckOpCreationReady(), 0);  // consent, without any geometry test
  answer = 1;
  EXPECT_EQ(CheckOpCreationReady(), 3);
  CustomOpEventCallbacks::ClearAll();
}

TEST_F(ProcessHolders, TheFirstCompleteProcessIsNoneWhileTheRunAborts) {
  EXPECT_EQ(GetFirstCompleteProcess(), -1);
  EXPECT_EQ(GetFirstProcessMachineType(), 2);
  AnyProcess(7, 1, 0);
  MillProcess(4, 1, {}, 0, 1);  // incomplete
  EXPECT_EQ(GetFirstCompleteProcess(), 7);
  EXPECT_EQ(GetFirstProcessMachineType(), 1);
  EXPECT_EQ(CountCompleteProcesses(), 1);
  SetOpCreationAborted(true);
  EXPECT_EQ(GetFirstCompleteProcess(), -1);
  SetOpCreationAborted(false);
}

TEST(InfoAccessors, WorkgroupBindFlagCylValueAndOptionBitsByRecordKind) {
  auto make = [](int32_t machine, int32_t kind) {
    trOpInfo r;
    std::memset(r.bytes, 0, sizeof r.bytes);
    r.setMachineType(machine);
    r.setKind(kind);
    return r;
  };
  trOpInfo surface = make(0, 4), contour = make(0, 1), k5 = make(0, 5), lathe = make(1, 0);
  EXPECT_TRUE(SetOpInfoWorkgroup(surface, 12));
  EXPECT_EQ(ReadLE<uint16_t>(surface.bytes + 419), 12);
  EXPECT_EQ(GetOpInfoWorkgroup(surface), 12);
  EXPECT_TRUE(SetOpInfoWorkgroup(contour, 13));
  EXPECT_EQ(ReadLE<uint16_t>(contour.bytes + 420), 13);
  const trOpInfo before = k5;
  EXPECT_TRUE(SetOpInfoWorkgroup(k5, 14));  // true, and nothing stored
  EXPECT_EQ(std::memcmp(before.bytes, k5.bytes, sizeof k5.bytes), 0);
  EXPECT_EQ(GetOpInfoWorkgroup(k5), -1);
  EXPECT_FALSE(SetOpInfoWorkgroup(lathe, 3));
  EXPECT_EQ(GetOpInfoWorkgroup(lathe), -1);

  EXPECT_TRUE(SetOpInfoBindFlag(contour, true));
  EXPECT_TRUE(GetOpInfoBindFlag(contour));
  EXPECT_FALSE(SetOpInfoBindFlag(k5, true));
  EXPECT_FALSE(GetOpInfoBindFlag(k5));
  SetOpInfoCylValue(contour, 2.5);
  EXPECT_EQ(GetOpInfoCylValue(contour), 2.5);
  SetOpInfoCylValue(lathe, 2.5);
  EXPECT_EQ(GetOpInfoCylValue(lathe), 0.0);

  contour.bytes[3521] = 0x80 | 0x40 | 0x04;  // bits 0, 1 and 5 (bit 0 the most significant)
  EXPECT_EQ(OpInfoOptionBit(contour, 0), 1);
  EXPECT_EQ(OpInfoOptionBit(contour, 2), 0);
  EXPECT_EQ(OpInfoBits5And1(contour), 1);
  EXPECT_EQ(OpInfoBits5And0(contour), 1);
  EXPECT_EQ(OpInfoBits5And3(contour), 0);
  surface.bytes[3521] = 0xFF;
  EXPECT_EQ(OpInfoOptionBit(surface, 0), 0);  // only contour and pocket records carry them
}

// Contouring and pocketing choose the Duz3 engine by one rule: the record's engine field, a
// registered test init, or the developer debug record together with option bits 0 and 5.
TEST(InfoAccessors, Duz3EngineChoiceIncludesTheDebugRecordBits) {
  const ContourDebugKeywords saved = GetContourDebugKeywords();
  struct Case { int32_t kind; uint8_t bits; uint8_t active; bool duz3; };
  for (const Case& c : {Case{2, 0x84, 1, true}, Case{1, 0x84, 1, true}, Case{2, 0x84, 0, false},
                        Case{2, 0x80, 1, false}, Case{2, 0x04, 1, false}, Case{4, 0x84, 1, false}}) {
    trOpInfo r;
    std::memset(r.bytes, 0, sizeof r.bytes);
    r.setMachineType(0);
    r.setKind(c.kind);
    r.bytes[3521] = c.bits;
    GetContourDebugKeywords().active = c.active;
    EXPECT_EQ(UsesDuz3Engine(r), c.duz3) << c.kind << " " << int(c.bits) << " " << int(c.active);
  }
  GetContourDebugKeywords() = saved;
}

TEST(ProcGeoIDCodec, FieldsSitAtTheirOffsetsInTheRecordHead) {
  const CProcGeoID id{2, {0x11, 0x22}, 0x33, 0x44, 0x0102030405060708LL};
  uint8_t b[28];
  EncodeProcessRef(id, b);
  auto i32 = [&](int o) {
    int32_t v;
    std::memcpy(&v, b + o, 4);
    return v;
  };
  EXPECT_EQ(i32(0), 2);
  EXPECT_EQ(i32(4), 0x11);
  EXPECT_EQ(i32(8), 0x22);
  EXPECT_EQ(i32(12), 0x33);
  EXPECT_EQ(i32(16), 0x44);
  int64_t e;
  std::memcpy(&e, b + 20, 8);
  EXPECT_EQ(e, 0x0102030405060708LL);
  EXPECT_EQ(DecodeProcessRef(b), id);
  EXPECT_EQ(OpHead::kProcGeoIdOffset, 6);
}

}  // namespace
