// Pocketing process lists through the class driver: pockets, drilling pairs, contours with extra
// XY passes and Z bands, plug-in processes, an empty region set. The process geometry comes from
// a test holder; the engines not built yet are replaced by recorders that say what they were
// asked.
#include "toolpaths/pocket/pocket_creation.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "document/op_info.h"
#include "document/opcreate/creation_run.h"
#include "document/opcreate/creation_state.h"
#include "document/opcreate/process_geometry.h"
#include "pathdata/elements/feature.h"
#include "pathdata/loops/loop_interrupt.h"
#include "pathdata/pockets/pocket_shapes.h"
#include "pathdata/regions/path_region.h"
#include "services/custom_op_registries.h"
#include "document/op_queries.h"
#include "pathdata/regions/path_region_table.h"
#include "platform/events.h"
#include "services/ticks.h"
#include "toolpaths/pocket/engine_state.h"
#include "toolpaths/pocket/level_contours.h"
#include "toolpaths/pocket/level_driver.h"
#include "toolpaths/pocket/pocket_fields.h"
#include "toolpaths/pocket/pocket_toolpath.h"
#include "toolpaths/solidsupport/face_levels.h"
#include "toolpaths/solidsupport/process_sections.h"
#include "pathdata/pockets/pock_shape_reader.h"
#include "toolpaths/solidsupport/level_fill.h"
#include "toolpaths/solidsupport/surface_services.h"
#include "toolpaths/tests/holes/holes_test_support.h"
#include "toolpaths/tests/pocket/engine_env.h"

namespace {

using holetest::HolePartTest;

// Shapes as paths at their heights, each with an optional start point.
class TestGeometry : public CProcGeo {
 public:
  struct Item {
    std::vector<CFeature> features;
    bool has_start = false;
    TPt3d start;
  };
  std::vector<Item> items;
  int32_t GetCount() const override { return int32_t(items.size()); }
  CPath& GetPath(int32_t i, CPath& out) override {
    for (const CFeature& f : items[size_t(i)].features) out.append(f);
    return out;
  }
  bool GetStartPt(int32_t i, TPt3d& p) override {
    p = items[size_t(i)].start;
    return items[size_t(i)].has_start;
  }
  // A w x h rectangle from the origin, counter-clockwise, at height z.
  void AddRect(double w, double h, double z, bool with_start) {
    Item item;
    const TPt3d c[4] = {{0, 0, z}, {w, 0, z}, {w, h, z}, {0, h, z}};
    for (int k = 0; k < 4; ++k) {
      CFeature f;
      f.set_type(kFeatLine);
      f.init_attributes();
      f.set_start(c[k]);
      f.set_end(c[(k + 1) % 4]);
      item.features.push_back(f);
    }
    item.has_start = with_start;
    item.start = c[0];
    items.push_back(item);
  }
};

std::shared_ptr<TestGeometry> gGeometry;
std::vector<int16_t> gAskedGeometry;

void TestBuilder(int16_t p, std::shared_ptr<CProcGeo>& primary, std::shared_ptr<CProcGeo>& /*secondary*/) {
  gAskedGeometry.push_back(p);
  primary = gGeometry;
}

struct FillCall {
  int32_t first;
  int32_t regions;
  double bottom;
  double entry_reference;  // of ramp and helix entries
};
std::vector<FillCall> gFills;

// The level fill: one record whose pass is a line across the first region of level 1.
void RecordingFill(int32_t first, trShapeList& regions, trPockShapes& set, trOpInfo& info, trPassList& list,
                   int32_t /*tool*/) {
  gFills.push_back({first, int32_t(regions.size()), info.get(OpInfoMill::kBottomZ),
                    info.get(OpInfoPocket::kLevelRefEntry)});
  trEntryHole record;
  InitContourSliceContext(record);
  record.index = int32_t(list.size());
  record.region = first;
  record.path.open(2, -1);
  CFeature f;
  set.path.get(set.shape(first).first, f);
  record.path.append(f);
  record.start = f.start();
  list.push_back(record);
}

struct ContourCall {
  int16_t process;
  double allowance;
  int16_t springs;
  double bottom, top;
  int32_t items;
};
std::vector<ContourCall> gContours;

// The contour engine: records the stored record of the call and makes one operation.
void RecordingContour(int16_t process, const std::shared_ptr<CProcGeo>& geometry, trPockShapes& /*shapes*/,
                      int32_t /*setting*/, bool /*solid*/, std::vector<int16_t>& slots) {
  trOpInfo info;
  GetProcessOpInfo(&info, process);
  gContours.push_back({process, info.get(OpInfoPocket::kFirstWallStock), info.get(OpInfoPocket::kSpringPasses),
                       info.get(OpInfoMill::kBottomZ), info.get(OpInfoMill::kTopZ), geometry->GetCount()});
  const int16_t op = NewOpFromProcess(process, CProcGeoID{});
  if (op > 0) AddOpSlotToList(op, slots);
}

std::vector<std::pair<int32_t, int32_t>> gEvents;
int32_t gCustomMode = 0;
int32_t gCustomCount = 0;
const char* const kPlugIn = "PocketTestPlugIn";

class PocketCreation : public HolePartTest {
 protected:
  void SetUp() override {
    HolePartTest::SetUp();
    qvi_SetSilent(1);
    OpServiceHooks hooks;
    hooks.getMTlRad = [](int32_t) { return 0.25; };
    hooks.callEventCallbacks = [](int32_t event, int32_t a, int32_t, int32_t*) {
      if (event == 8) gEvents.push_back({event, a});
      return false;
    };
    SetOpServiceHooks(hooks);
    gGeometry = std::make_shared<TestGeometry>();
    gAskedGeometry.clear();
    gFills.clear();
    gContours.clear();
    gEvents.clear();
    gCustomMode = gCustomCount = 0;
    savedBuilder_ = SetProcessGeometryBuilder(TestBuilder);
    savedFill_ = SetLevelFillProc(RecordingFill);
    savedContour_ = SetLevelContourProc(RecordingContour);
    CustomOpEventCallbacks::ClearAll();
    ClearOpCreators();
    InstallPocketOpCreator();
  }
  void TearDown() override {
    ClearOpCreators();
    CustomOpEventCallbacks::ClearAll();
    SetLevelContourProc(savedContour_);
    SetLevelFillProc(savedFill_);
    SetProcessGeometryBuilder(savedBuilder_);
    gGeometry.reset();
    HolePartTest::TearDown();
  }
  // A mill pocket of style 1, 0.5 deep in one cut, stepover 0.2, wall allowance 0.25 (the tests
  // have no tool table, so the tool's radius counts 0).
  static trOpInfo PocketInfo() {
    trOpInfo info = MillInfo(2);
    info.set(OpInfoCut::kPocketType, int32_t(1));
    info.set(OpInfoMill::kTopZ, 0.0);
    info.set(OpInfoMill::kBottomZ, -0.5);
    info.set(OpInfoPocket::kActualDepthStep, 0.5);
    info.set(OpInfoPocket::kNumCuts, uint16_t(1));
    info.set(OpInfoPocket::kStepOver, 0.2);
    info.set(OpInfoPocket::kFirstWallStock, 0.25);
    info.set(OpInfoPocket::kSecondWallStock, 0.25);
    return info;
  }
  static int32_t Run(std::vector<int16_t>& ops) {
    const int32_t status = Pocketing::CreatePocketOps(ops);
    EXPECT_EQ(status, GetPocketStatus());
    return status;
  }
  static int CountOps() {
    int n = 0;
    for (int16_t op = 1; op <= 200; ++op) n += GetOpStatus(op) != 0 ? 1 : 0;
    return n;
  }
  ProcessGeometryBuilder savedBuilder_ = nullptr;
  LevelFillProc savedFill_ = nullptr;
  LevelContourProc savedContour_ = nullptr;
};

// A pocket alone: its one level is filled and the record becomes one operation whose toolpath is
// the record's pass; the run answers status 0.
TEST_F(PocketCreation, APocketAloneMakesOneOperationFromItsPassRecord) {
  gGeometry->AddRect(4, 3, 0, false);
  MakeProcess(1, PocketInfo());
  std::vector<int16_t> ops;
  EXPECT_EQ(Run(ops), 0);
  ASSERT_EQ(gFills.size(), 1u);
  EXPECT_EQ(gFills[0].first, 1);  // level 1 starts after the boundary
  EXPECT_DOUBLE_EQ(gFills[0].bottom, -0.5);
  ASSERT_EQ(ops.size(), 1u);
  const std::vector<CFeature> path = OpPath(ops[0], 0);
  ASSERT_EQ(path.size(), 1u);
  EXPECT_NEAR(path[0].start().z, -0.5, 1e-9);  // the level's features lie at the cut's bottom
  EXPECT_EQ(gEvents, (std::vector<std::pair<int32_t, int32_t>>{{8, 1}}));
}

// The same through the creation run: the driver is registered for list class 2.
TEST_F(PocketCreation, TheDriverIsRegisteredForListClassTwo) {
  gGeometry->AddRect(4, 3, 0, false);
  MakeProcess(1, PocketInfo());
  std::vector<int16_t> ops;
  CreatePocketOps(ops);
  EXPECT_EQ(ops.size(), 1u);
}

// A drilling process with both second-operation bytes gives two operations and one hole pair;
// the pocket after it gives its own.
TEST_F(PocketCreation, ADrillingPairAndAPocket) {
  gGeometry->AddRect(4, 3, 0, false);
  trOpInfo drill = MillInfo(0);
  drill.set(OpInfoField<uint8_t>{3279}, uint8_t(1));
  drill.set(OpInfoField<uint8_t>{3280}, uint8_t(1));
  MakeProcess(1, drill);
  MakeProcess(2, PocketInfo());
  std::vector<int16_t> ops;
  EXPECT_EQ(Run(ops), 0);
  EXPECT_EQ(ops.size(), 3u);
  EXPECT_EQ(gFills.size(), 1u);
  EXPECT_EQ(gEvents, (std::vector<std::pair<int32_t, int32_t>>{{8, 1}, {8, 2}}));
}

// A contour with two extra XY passes of spacing 0.1: allowances a + 2s, a + s and a, and only the
// last pass keeps its spring passes; the process record is back as it was afterwards.
TEST_F(PocketCreation, AContourRunsItsExtraXYPasses) {
  gGeometry->AddRect(4, 3, 0, false);
  trOpInfo contour = MillInfo(1);
  contour.set(OpInfoPocket::kFirstWallStock, 0.05);
  contour.set(OpInfoPocket::kExtraPasses, int16_t(2));
  contour.set(OpInfoPocket::kExtraPassSpacing, 0.1);
  contour.set(OpInfoPocket::kSpringPasses, int16_t(3));
  MakeProcess(1, contour);
  trOpInfo before;
  GetProcessOpInfo(&before, 1);
  std::vector<int16_t> ops;
  EXPECT_EQ(Run(ops), 0);
  ASSERT_EQ(gContours.size(), 3u);
  const double allowances[3] = {0.25, 0.15, 0.05};
  const int16_t springs[3] = {0, 0, 3};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_NEAR(gContours[i].allowance, allowances[i], 1e-12) << i;
    EXPECT_EQ(gContours[i].springs, springs[i]) << i;
  }
  EXPECT_EQ(ops.size(), 3u);
  trOpInfo after;
  GetProcessOpInfo(&after, 1);
  EXPECT_EQ(std::memcmp(after.bytes, before.bytes, sizeof(after.bytes)), 0);
}

// Shapes at heights 0, -1 and -2 with two depth cuts: the lowest height starts no band, so the
// band from -1 to 0 runs with the two shapes that reach into it, then the band from -3 to -1
// with all three.
TEST_F(PocketCreation, AContourWithShapesAtSeveralHeightsRunsByZBands) {
  gGeometry->AddRect(4, 3, 0, true);
  gGeometry->AddRect(3, 2, -1, true);
  gGeometry->AddRect(2, 1, -2, true);
  trOpInfo contour = MillInfo(1);
  contour.set(OpInfoMill::kTopZ, 0.0);
  contour.set(OpInfoMill::kBottomZ, -3.0);
  contour.set(OpInfoPocket::kNumCuts, uint16_t(2));
  MakeProcess(1, contour);
  std::vector<int16_t> ops;
  EXPECT_EQ(Run(ops), 0);
  struct Band {
    double bottom, top;
    int32_t items;
  } bands[] = {{-1, 0, 2}, {-3, -1, 3}};
  ASSERT_EQ(gContours.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_DOUBLE_EQ(gContours[i].bottom, bands[i].bottom) << i;
    EXPECT_DOUBLE_EQ(gContours[i].top, bands[i].top) << i;
    EXPECT_EQ(gContours[i].items, bands[i].items) << i;
  }
  // Shapes at one height run the XY passes once over the full depth.
  gContours.clear();
  gGeometry->items.resize(1);
  Run(ops);
  ASSERT_EQ(gContours.size(), 1u);
  EXPECT_DOUBLE_EQ(gContours[0].bottom, -3.0);
}

// A plug-in process answering mode 1 with count 3 gets four operations and then event 37; one
// answering mode 2 gets none from the program.
TEST_F(PocketCreation, PlugInProcessesModesOneAndTwo) {
  CustomOpEventCallbacks::Register(kPlugIn, 8, [](int32_t a, int64_t b) {
    gEvents.push_back({1008, a});
    if (b != 0) *reinterpret_cast<int32_t*>(static_cast<intptr_t>(b)) = gCustomCount;
    return gCustomMode;
  });
  CustomOpEventCallbacks::Register(kPlugIn, 37, [](int32_t a, int64_t) {
    gEvents.push_back({1037, a});
    return int32_t(0);
  });
  gGeometry->AddRect(4, 3, 0, false);
  struct Case {
    int32_t mode, count;
    size_t ops;
    bool event37;
  } cases[] = {{1, 3, 4, true}, {2, 3, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    for (int16_t op = 1; op <= 20; ++op)
      if (GetOpStatus(op) != 0) KillOp(op);
    gEvents.clear();
    gFills.clear();
    gCustomMode = c.mode;
    gCustomCount = c.count;
    trOpInfo info = PocketInfo();
    info.setCustomName(kPlugIn);
    MakeProcess(1, info);
    std::vector<int16_t> ops;
    Run(ops);
    EXPECT_EQ(ops.size(), c.ops);
    EXPECT_TRUE(gFills.empty());  // the engine never runs for a plug-in process
    const bool got37 = !gEvents.empty() && gEvents.back() == std::pair<int32_t, int32_t>{1037, 1};
    EXPECT_EQ(got37, c.event37);
  }
}

// An item without features leaves the region set empty: status -2, no operation, no fill.
TEST_F(PocketCreation, AnEmptyRegionSetEndsWithStatusMinusTwo) {
  gGeometry->items.push_back({});
  MakeProcess(1, PocketInfo());
  std::vector<int16_t> ops;
  EXPECT_EQ(Run(ops), -2);
  EXPECT_TRUE(ops.empty());
  EXPECT_TRUE(gFills.empty());
  EXPECT_EQ(CountOps(), 0);
}

// Without geometry items the solid-process creation takes the list: the process hears event 8
// once, from that run, and the pocket engine finds no level to fill.
TEST_F(PocketCreation, NoGeometryGoesToTheSolidProcessCreation) {
  MakeProcess(1, PocketInfo());
  std::vector<int16_t> ops;
  Run(ops);
  EXPECT_TRUE(ops.empty());
  EXPECT_TRUE(gFills.empty());
  EXPECT_EQ(gEvents, (std::vector<std::pair<int32_t, int32_t>>{{8, 1}}));
}

TEST_F(PocketCreation, UsageTextByStyleAndCleanup) {
  struct Case {
    int32_t style, cleanup;
    const char* text;
  } cases[] = {{1, 1, "Mill Pocketing - Offset With Cleanup"},
               {1, 0, "Mill Pocketing - Offset"},
               {3, 1, "Mill Pocketing - ZigZag"}};
  for (const Case& c : cases) {
    trOpInfo info = PocketInfo();
    info.set(OpInfoCut::kPocketType, c.style);
    info.set(OpInfoPocket::kWithCleanup, c.cleanup);
    EXPECT_EQ(PocketUsageText(info), c.text);
  }
}

}  // namespace

namespace {

struct LevelSeen {
  double stepover = 0, tolerance = 0;
  uint8_t footprint = 0;
  int calls = 0;
};
LevelSeen gSeen;

void SeeingFill(int32_t first, trShapeList& regions, trPockShapes& set, trOpInfo& info, trPassList& list,
                int32_t tool) {
  ++gSeen.calls;
  gSeen.stepover = info.get(OpInfoPocket::kStepOver);
  gSeen.tolerance = info.get(OpInfoCommon::kTolerance);
  gSeen.footprint = GetFootprintFlag();
  RecordingFill(first, regions, set, info, list, tool);
}

// A record whose pass is one line at x.
trEntryHole LineRecord(int32_t index, double x) {
  trEntryHole r;
  InitContourSliceContext(r);
  r.index = index;
  r.path.open(2, -1);
  CFeature f;
  f.set_type(kFeatLine);
  f.init_attributes();
  f.set_start({x, 0, 0});
  f.set_end({x, 1, 0});
  r.path.append(f);
  return r;
}

void Link(trPassList& list, int32_t from, int32_t to) {
  list[size_t(from)].successors.insert({0, to});
  list[size_t(to)].predecessors.insert({0, from});
}

// The level driver: the stepover becomes a length, raised to 100 x tolerance for a level with a
// material shape; the footprint flag is the single-level argument during the pass step and its
// old value afterwards.
TEST_F(PocketCreation, TheLevelDriverPreparesTheLevelRecord) {
  SetLevelFillProc(SeeingFill);
  struct Case {
    int32_t wall_class;
    double stepover;
    bool single;
    double seen;
  } cases[] = {{2, 0.2, true, 0.2}, {2, 0.001, false, 0.001}, {1, 0.001, true, 100 * xAccuracy}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.wall_class * 10 + int(c.single));
    gSeen = LevelSeen{};
    trOpInfo info = PocketInfo();
    info.set(OpInfoPocket::kStepOver, c.stepover);
    MakeProcess(1, info);
    gGeometry->items.clear();
    gGeometry->AddRect(4, 3, 0, false);
    CRgnContainer* m = nullptr;
    OpenRgnPath(&m, 2, -1, 1, true);
    ASSERT_EQ(BuildPocketBoundaries(1, m), 0);
    CPath path;
    ASSERT_TRUE(path.open(2, -1));
    trShapeList shapes;
    ASSERT_TRUE(SliceRegionsAt(m, -0.5, 0, path, shapes));
    for (const trShapePtr& s : shapes) s->wall_class = c.wall_class;
    uint8_t before = 0;
    SetFootprintFlag(before, 0);
    trPassList list;
    std::vector<int16_t> slots;
    GeneratePocketLevel(path, list, shapes, nullptr, 1, false, c.single, slots);
    EXPECT_EQ(gSeen.calls, 1);
    EXPECT_NEAR(gSeen.stepover, c.seen, 1e-12);
    EXPECT_DOUBLE_EQ(gSeen.tolerance, GetPartMachiningTol());
    EXPECT_EQ(gSeen.footprint, c.single ? 1 : 0);
    EXPECT_EQ(GetFootprintFlag(), 0);
    EXPECT_TRUE(slots.empty());
    path.close();
    CloseRgnPath(&m);
  }
}

TEST(SplitToolShare, RaisedOnlyWhenTheSplitLeavesTooLittleRoom) {
  struct Case {
    double share, radius, tolerance, expected;
  } cases[] = {{0.25, 1.0, 0.001, 0.25},     // 0.0025 below 1 x 0.5: kept
               {0.5, 1.0, 0.001, 0.49875},   // no room: (1 - 0.0025) / 2
               {0.46, 0.0025, 0.0001, 0.45},  // (0.0025 - 0.00025) / 0.005
               {0.4, 0.001, 0.001, 0.0}};    // a radius below 2.5 x tolerance: never negative
  for (const Case& c : cases)
    EXPECT_NEAR(SplitToolShare(c.share, c.radius, c.tolerance), c.expected, 1e-12) << c.share << " " << c.radius;
}

// Records 0 -> {1, 2} and 3 -> 4: with level chaining each connected chain is its own operation
// and a record after a fork starts one of its own (4 operations); without it, one operation
// holds all five passes in order.
TEST_F(PocketCreation, OperationsFromPassRecordsFollowTheChains) {
  for (uint8_t chaining : {uint8_t(1), uint8_t(0)}) {
    SCOPED_TRACE(int(chaining));
    for (int16_t op = 1; op <= 20; ++op)
      if (GetOpStatus(op) != 0) KillOp(op);
    trOpInfo info = PocketInfo();
    info.set(OpInfoCut::kLevelChaining, chaining);
    MakeProcess(1, info);
    trPassList list;
    for (int32_t i = 0; i < 5; ++i) list.push_back(LineRecord(i, i));
    Link(list, 0, 1);
    Link(list, 0, 2);
    Link(list, 3, 4);
    std::vector<int16_t> slots, ops;
    CreateOpsFromPassRecords(list, 1, slots);
    OpSlotsToOpList(slots, ops);
    for (const trEntryHole& r : list) EXPECT_TRUE(r.done);
    if (chaining) {
      ASSERT_EQ(ops.size(), 4u);
      const size_t sizes[4] = {1, 1, 1, 2};
      for (size_t k = 0; k < 4; ++k) EXPECT_EQ(OpPath(ops[k], 0).size(), sizes[k]) << k;
      EXPECT_EQ(list[4].op_slot, list[3].op_slot);
    } else {
      ASSERT_EQ(ops.size(), 1u);
      const std::vector<CFeature> path = OpPath(ops[0], 0);
      ASSERT_EQ(path.size(), 5u);
      for (size_t k = 0; k < 5; ++k) EXPECT_DOUBLE_EQ(path[k].start().x, double(k));
    }
    for (trEntryHole& r : list) r.path.close();
  }
}

// The holder loads into a region at the region's height, one shape per item with features.
TEST_F(PocketCreation, FillRegionLoadsTheItemsAtTheRegionsHeight) {
  gGeometry->AddRect(4, 3, 0, false);
  gGeometry->items.push_back({});
  gGeometry->AddRect(1, 1, 0, false);
  CPathRgn region(0, -2.0);
  gGeometry->FillRegion(region);
  ASSERT_EQ(region.shape_count(), 2);
  CPath* path = region.path();
  CFeature f;
  for (int32_t i = 0; i < path->count(); ++i) {
    ASSERT_TRUE(path->get(i, f));
    EXPECT_DOUBLE_EQ(f.start().z, -2.0);
    EXPECT_DOUBLE_EQ(f.end().z, -2.0);
  }
  // The empty holder has no item and leaves the region empty.
  CProcGeo empty;
  EXPECT_EQ(empty.FillRegion(region).shape_count(), 0);
}

}  // namespace

// Solids that do not lie flat in the operation's CS send an offset pocket down the slab route:
// every flat level is cut in one depth cut from the level above, the levels grouped under the
// depth list; without flat levels nothing is cut.
TEST_F(PocketCreation, SolidsOutOfTheOperationPlaneAreCutSlabBySlab) {
  struct Case {
    FaceZLevelsProc levels;
    std::vector<double> bottoms;  // of the level fills, in order
  };
  const Case cases[] = {
      {[](const trOpInfo&, std::vector<double>& out) { out = {-0.2, -0.4}; }, {-0.2, -0.4}},
      {[](const trOpInfo&, std::vector<double>& out) { out = {-0.1, -0.15, -0.4}; }, {-0.1, -0.15, -0.4}},
      {nullptr, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bottoms.size());
    gFills.clear();
    const FaceZLevelsProc saved = SetFaceZLevelsProc(c.levels);
    const SolidFitProc saved_fit = SetSolidBodiesFitProc([](int16_t) { return false; });
    gGeometry = std::make_shared<TestGeometry>();
    gGeometry->AddRect(4, 3, 0, false);
    MakeProcess(1, PocketInfo());
    std::vector<int16_t> ops;
    Pocketing::CreatePocketOps(ops);
    SetFaceZLevelsProc(saved);
    SetSolidBodiesFitProc(saved_fit);
    ASSERT_EQ(gFills.size(), c.bottoms.size());
    for (size_t k = 0; k < c.bottoms.size(); ++k) EXPECT_DOUBLE_EQ(gFills[k].bottom, c.bottoms[k]) << k;
    if (c.bottoms.empty()) {
      EXPECT_TRUE(ops.empty());
      EXPECT_EQ(GetPocketStatus(), -2);
      continue;
    }
    EXPECT_FALSE(ops.empty());
    // Each slab's pass lies at its own level: the deepest operation reaches the last level.
    double lowest = 0;
    for (int16_t op : ops)
      for (const CFeature& f : OpPath(op, 0)) lowest = std::min(lowest, f.start().z);
    EXPECT_NEAR(lowest, c.bottoms.back(), 1e-9);
    for (int16_t op : ops) KillOp(op);
  }
}

// On the slab route a ramp or helix entry starts from a reference that follows the levels down;
// a plunge keeps its record as it is.
TEST_F(PocketCreation, SlabEntriesFollowTheLevelsDown) {
  struct Case {
    int32_t mode;
    double second;  // the entry reference at the second level
  };
  const Case cases[] = {{2, 0.8}, {3, 0.8}, {0, 1.0}};
  // Both routines are put back however the test ends.
  struct Seams {
    FaceZLevelsProc levels = SetFaceZLevelsProc([](const trOpInfo&, std::vector<double>& out) { out = {-0.2, -0.4}; });
    SolidFitProc fit = SetSolidBodiesFitProc([](int16_t) { return false; });
    ~Seams() {
      SetSolidBodiesFitProc(fit);
      SetFaceZLevelsProc(levels);
    }
  } seams;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    gFills.clear();
    gGeometry = std::make_shared<TestGeometry>();
    gGeometry->AddRect(4, 3, 0, false);
    trOpInfo info = PocketInfo();
    info.set(OpInfoPocket::kEntryMode, c.mode);
    info.set(OpInfoPocket::kLevelRefEntry, 1.0);
    MakeProcess(1, info);
    std::vector<int16_t> ops;
    Pocketing::CreatePocketOps(ops);
    ASSERT_EQ(gFills.size(), 2u);
    EXPECT_DOUBLE_EQ(gFills[0].entry_reference, 1.0);
    EXPECT_NEAR(gFills[1].entry_reference, c.second, 1e-12);
    for (int16_t op : ops) KillOp(op);
  }
}

namespace {

// The level fill as the plain fill makes its records: per outer region of level 1, two records
// that cut it (each with the region's index and a copy of the region, so each gets a footprint)
// and one record of a further start point, marked as merged. Every pass is the same line across
// the region's box, so the passes of one region repeat from level to level.
void TwoRecordsPerRegionFill(int32_t first, trShapeList& regions, trPockShapes& set, trOpInfo& info,
                             trPassList& list, int32_t /*tool*/) {
  gFills.push_back({first, int32_t(regions.size()), info.get(OpInfoMill::kBottomZ), 0});
  const int32_t last = set.levels.size() > 1 ? set.levels[1].last : -1;
  for (int32_t s = first; s <= last; ++s) {
    if (!set.valid_shape(s) || set.shape(s).nesting_parity != 0 || !set.shape(s).has_features()) continue;
    CBox3d box;
    set.path.bbox(box, set.shape(s).first, set.shape(s).last);
    auto region = std::make_shared<CPathRgn>(1, box.min.z);
    {
      CPockShapeReader reader(set.shape(s), set.path);
      region->add_shape(reader, true, true);
    }
    for (int kind = 0; kind < 3; ++kind) {
      trEntryHole record;
      InitContourSliceContext(record);
      record.region = s;
      record.start = {box.min.x, box.min.y, box.min.z};
      if (kind == 2) {
        record.done = 1;  // a further start point of the fill
      } else {
        const double y = (box.min.y + box.max.y) / 2;
        CFeature f;
        f.set_type(kFeatLine);
        f.init_attributes();
        f.set_start({box.min.x, y, box.min.z});
        f.set_end({box.max.x, y, box.min.z});
        record.path.open(2, -1);
        record.path.append(f);
        record.start = f.start();
        record.regions[0] = region;
      }
      record.index = int32_t(list.size());
      list.push_back(record);
    }
  }
}

std::vector<FaceZLevel> gFaceLevels;

}  // namespace

// A pocket that machines its selection as it lies goes down the slab route. A used flat level ends
// a group and the unused level above it is cut as a slab of that group. Two separate regions
// with two records each on both levels: the first records chain down (their passes repeat), the
// records of each region merge on each level's own shape set and the links between the levels
// follow the merged records, so each region becomes one operation of two depth cuts, its passes
// level after level. With the per-level clearance on nothing is merged, and the second record of
// each region's upper level is left in an operation of its own.
TEST_F(PocketCreation, SlabGroupsMergeTheRecordsOfEachRegionIntoOneOperation) {
  struct Case {
    bool level_clearance;
    size_t ops;
  };
  const Case cases[] = {{false, 2}, {true, 4}};
  // The footprints need the region offsets.
  pockettest::PocketEngineEnv engine;
  // Every seam is put back however the test ends.
  struct Seams {
    FaceZLevelFlagsProc levels = SetFaceZLevelFlagsProc([](const trOpInfo&, std::vector<FaceZLevel>& out) {
      out = gFaceLevels;
    });
    LevelFillProc fill = SetLevelFillProc(TwoRecordsPerRegionFill);
    ProcessSectionHooks sections = ProcessSectionHooks::Get();
    ~Seams() {
      ProcessSectionHooks::Get() = sections;
      SetLevelFillProc(fill);
      SetFaceZLevelFlagsProc(levels);
    }
  } seams;
  // The solid's section at each level is the selection itself.
  ProcessSectionHooks::Get().compute = [](int16_t, int16_t, int32_t, int32_t, const std::vector<double>& heights,
                                          CPathRgn& regions) {
    regions = CPathRgn(0, heights.empty() ? 0.0 : heights[0]);
    gGeometry->FillRegion(regions);
    return int32_t(0);
  };
  gFaceLevels = {{-0.2, false}, {-0.4, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level_clearance);
    gFills.clear();
    gGeometry = std::make_shared<TestGeometry>();
    gGeometry->AddRect(4, 3, 0, false);
    gGeometry->items.push_back(gGeometry->items.back());  // the same rectangle 10 to the right
    for (CFeature& f : gGeometry->items.back().features) {
      f.set_start({f.start().x + 10, f.start().y, f.start().z});
      f.set_end({f.end().x + 10, f.end().y, f.end().z});
    }
    trOpInfo info = PocketInfo();
    info.set(OpInfoField<uint8_t>{3522}, uint8_t(1));  // the process takes the current selection
    info.set(OpInfoCut::kUseSelectionAsIs, uint8_t(1));
    info.set(OpInfoCut::kLevelChaining, uint8_t(1));
    info.set(OpInfoCut::kSeveralDepths, uint8_t(c.level_clearance ? 0 : 1));
    MakeProcess(1, info);
    std::vector<int16_t> ops;
    Pocketing::CreatePocketOps(ops);
    ASSERT_EQ(gFills.size(), 2u);  // both slabs, in the group of the used level
    EXPECT_DOUBLE_EQ(gFills[0].bottom, -0.2);
    EXPECT_DOUBLE_EQ(gFills[1].bottom, -0.4);
    ASSERT_EQ(ops.size(), c.ops);
    int right_side = 0;
    for (int16_t op : ops) {
      std::vector<double> xs, zs;
      for (const CFeature& f : OpPath(op, 0))
        if (f.type == kFeatLine && std::fabs(f.start().z - f.end().z) < 1e-9 && std::fabs(f.start().x - f.end().x) > 1) {
          xs.push_back(f.start().x);
          zs.push_back(f.start().z);
        }
      ASSERT_FALSE(xs.empty());
      // One region per operation: every pass lies over the same rectangle.
      const bool right = xs[0] > 7;
      right_side += right ? 1 : 0;
      for (double x : xs) EXPECT_EQ(x > 7, right);
      if (c.level_clearance) continue;
      // The passes of the region's records on both slabs, the upper slab's first (the links between
      // them are not counted); the chained record counts two depth cuts.
      EXPECT_EQ(xs.size(), 3u);
      EXPECT_NEAR(zs.front(), -0.2, 1e-9);
      EXPECT_NEAR(zs.back(), -0.4, 1e-9);
      EXPECT_TRUE(std::is_sorted(zs.rbegin(), zs.rend()));
      trOpInfo made;
      GetOpInfo(&made, op);
      EXPECT_EQ(made.get(OpInfoPocket::kNumCuts), 2);
    }
    EXPECT_EQ(right_side, int(c.ops / 2));
    for (int16_t op : ops) KillOp(op);
  }
}

namespace {

uint32_t gStopNow = 5000;
uint32_t StopTicks() { return gStopNow; }
size_t gStopAtFill = 0;  // the fill during which the user asks to stop (0: never)

// The recording fill, and a stop key (command-period) pressed while the chosen level is filled;
// the clock moves on so that the next poll asks.
void FillThenStop(int32_t first, trShapeList& regions, trPockShapes& set, trOpInfo& info, trPassList& list,
                  int32_t tool) {
  RecordingFill(first, regions, set, info, list, tool);
  if (gFills.size() != gStopAtFill) return;
  PostEventRecord(EventRecord{keyDown, intptr_t('.') | (0x2F << 8), 1, Point{0, 0}, cmdKey});
  gStopNow += 20;
}

}  // namespace

// A stop asked while a level is cut ends the level loop before the next level; the operations of
// the levels already finished are kept and the run says it was stopped.
TEST_F(PocketCreation, AStopBetweenLevelsKeepsTheFinishedLevels) {
  struct Case {
    std::vector<double> face_levels;
    size_t stop_at;              // fill number during which the stop comes (0: none)
    std::vector<double> bottoms;  // of the levels filled, in order
  };
  const Case cases[] = {
      {{-0.2}, 0, {-0.2, -0.5}},
      {{-0.2}, 1, {-0.2}},
      {{-0.1, -0.3}, 2, {-0.1, -0.3}},
      {{-0.1, -0.3}, 3, {-0.1, -0.3, -0.5}},  // a stop after the last level changes nothing made
  };
  static std::vector<double> levels;
  // Every seam and the poll state are put back however the test ends.
  struct Restore {
    FaceZLevelsProc face = SetFaceZLevelsProc([](const trOpInfo&, std::vector<double>& out) { out = levels; });
    LevelFillProc fill = SetLevelFillProc(FillThenStop);
    int poll = gPollAbort;
    uint32_t next = gNextAbortPollTick;
    Restore() { SetTickSource(StopTicks); }
    ~Restore() {
      SetTickSource(nullptr);
      gPollAbort = poll;
      gNextAbortPollTick = next;
      FlushEvents(everyEvent, 0);
      SetOpCreationAborted(false);
      SetLevelFillProc(fill);
      SetFaceZLevelsProc(face);
    }
  } restore;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stop_at);
    levels = c.face_levels;
    gStopAtFill = c.stop_at;
    gFills.clear();
    gPollAbort = 1;
    gNextAbortPollTick = 0;
    FlushEvents(everyEvent, 0);
    SetOpCreationAborted(false);
    gGeometry = std::make_shared<TestGeometry>();
    gGeometry->AddRect(4, 3, 0, false);
    MakeProcess(1, PocketInfo());
    std::vector<int16_t> ops;
    EXPECT_EQ(Run(ops), 0);
    ASSERT_EQ(gFills.size(), c.bottoms.size());
    for (size_t k = 0; k < c.bottoms.size(); ++k) EXPECT_DOUBLE_EQ(gFills[k].bottom, c.bottoms[k]) << k;
    const bool stopped_early = c.stop_at != 0 && c.stop_at < c.face_levels.size() + 1;
    EXPECT_EQ(IsOpCreationAborted(), stopped_early);
    // One operation per finished level, each kept with its toolpath, each lower than the last.
    ASSERT_EQ(ops.size(), c.bottoms.size());
    double above = 1e9;
    for (size_t k = 0; k < ops.size(); ++k) {
      EXPECT_NE(GetOpStatus(ops[k]), 0);
      const std::vector<CFeature> path = OpPath(ops[k], 0);
      ASSERT_FALSE(path.empty());
      EXPECT_LT(path[0].start().z, above) << k;
      above = path[0].start().z;
    }
    for (int16_t op : ops) KillOp(op);
  }
}
