// Pocketing from solids: the process check, the section builders that run by the record's
// options, the level driver reached with what they built, and the process record left as the
// check left it. The section builders and the surfacing module's presence are installed by the
// tests; the level fill records the heights it was asked for.
#include "toolpaths/pocket/solid_pocketing.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "document/op_info.h"
#include "document/op_info_setters.h"
#include "document/op_queries.h"
#include "document/op_services.h"
#include "document/processes.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/regions/path_region_table.h"
#include "pathdata/steppers/mach_tree.h"
#include "pathdata/tests/pocketgraph/graph_fixtures.h"
#include "platform/os.h"
#include "services/run_mode.h"
#include "document/opcreate/creation_state.h"
#include "document/opcreate/proc_geo_sources.h"
#include "document/opcreate/process_geometry.h"
#include "document/operations.h"
#include "toolpaths/pocket/pocket_creation.h"
#include "toolpaths/pocket/pocket_fields.h"
#include "toolpaths/solidsupport/level_fill.h"
#include "toolpaths/solidsupport/surface_services.h"
#include "toolpaths/tests/holes/holes_test_support.h"
#include "toolpaths/tests/pocket/engine_env.h"
#include "toolpaths/tests/pocket/square_regions.h"
#include "document/process_class.h"

#include "geometry/plane_geom.h"
#include "pathdata/curves/modeller_units.h"
#include "solids/bi/testkit/testkit.h"
#include "toolpaths/contour/region_sets.h"
#include "toolpaths/duz3/body_collection.h"
#include "toolpaths/duz3/duz3_driver.h"
#include "toolpaths/duz3/tess_set.h"
#include "toolpaths/nckernel/tolerances.h"
#include "toolpaths/solidsupport/z_getters.h"
#include "toolpaths/tests/nckernel/zcut_test_support.h"
#include "toolpaths/tests/occt_bodies.h"
#include "pathdata/pockets/pock_shape_reader.h"
#include "geometry/coord_systems.h"
#include "solids/table/modeller_boxes.h"

namespace {

using graphfix::RectLoop;
using holetest::HolePartTest;

std::string gCalls;
std::vector<double> gFilled;
std::vector<bool> gBuiltBits;
int32_t gPartResult = 0;
double gRadius = 1.0;
size_t gStopAfterFills = 0;  // the user stops after that many level fills (0: never)

void AddRect(CRgnContainer* set, double z) {
  CPathRgn r(1, z);
  pockettest::AddRectLoopAtZ(r, 0, 0, 10, 8, z, true);
  RgnContainerAdd(set, r);
}

int32_t ThreeLevels(CRgnContainer* part, std::vector<double>& levels, std::vector<bool>& bits) {
  for (double z : {6.0, 4.0, 2.0}) {
    AddRect(part, z);
    levels.push_back(z);
  }
  bits = gBuiltBits;
  return 0;
}

// The shapes of the first offset level of every fill (the loop the fill starts from), as
// polygons (arcs cut into chords of at most 0.05).
std::vector<std::vector<zcuttest::Poly>> gFillOffsets;
void RecordFillOffsets(trPockShapes& set) {
  std::vector<zcuttest::Poly> polys;
  if (set.levels.size() > 1)
    for (int32_t i = set.levels[1].first; i <= set.levels[1].last; ++i) {
      if (!set.valid_shape(i)) continue;
      CPockShapeReader r(set, i);
      zcuttest::Poly p;
      CFeature g;
      for (r.reset(); !r.at_end(); r.next()) {
        r.current(g);
        if (g.type == kFeatLine) {
          p.push_back({g.start().x, g.start().y});
          continue;
        }
        const int n = std::max(1, int(std::ceil(g.length() / 0.05)));
        for (int k = 0; k < n; ++k) {
          TPt3d q{}, tan{};
          g.eval(double(k) / n, &q, &tan);
          p.push_back({q.x, q.y});
        }
      }
      polys.push_back(p);
    }
  gFillOffsets.push_back(polys);
}

void RecordingFill(int32_t, trShapeList&, trPockShapes& set, trOpInfo&, trPassList& list, int32_t) {
  RecordFillOffsets(set);
  CFeature f;
  const double z = set.path.get(0, f) ? f.start().z : 0;
  gFilled.push_back(z);
  trEntryHole rec;
  InitContourSliceContext(rec);
  rec.index = int32_t(list.size());
  rec.top = z;
  rec.path.open(2, -1);
  CFeature line;
  line.set_type(kFeatLine);
  line.init_attributes();
  line.set_start({0, 0, z});
  line.set_end({10, 0, z});
  rec.path.append(line);
  list.push_back(rec);
  if (gStopAfterFills && gFilled.size() == gStopAfterFills) SetOpCreationAborted(true);
}

SolidSectionHooks RecordingSections() {
  SolidSectionHooks h;
  h.solidPartRgns = [](const trOpInfo&, int32_t, CRgnContainer* part, CRgnContainer*, std::vector<double>& levels,
                       std::vector<bool>& bits) {
    gCalls += "P";
    return gPartResult == 0 ? ThreeLevels(part, levels, bits) : gPartResult;
  };
  h.solidStockRgns = [](const trOpInfo&, int32_t, CRgnContainer*, CRgnContainer*, std::vector<double>&,
                        std::vector<bool>&, int32_t*) {
    gCalls += "S";
    return 60281;
  };
  h.sectionBody = [](int16_t, CRgnContainer*, std::vector<double>&, std::vector<bool>&) {
    gCalls += "E";
    return 60281;
  };
  h.sectionRgns = [](const trOpInfo&, int32_t, CRgnContainer* part, CRgnContainer*, std::vector<double>& levels,
                     std::vector<bool>& bits) {
    gCalls += "F";
    return ThreeLevels(part, levels, bits);
  };
  h.stockRgnSet = [](int16_t, const std::vector<double>& levels, CRgnContainer* stock) {
    gCalls += "K";
    for (double z : levels) AddRect(stock, z);
    return 0;
  };
  return h;
}

class SolidPocketing : public HolePartTest {
 protected:
  void SetUp() override {
    HolePartTest::SetUp();
    qvi_SetSilent(1);
    env_ = std::make_unique<pockettest::PocketEngineEnv>();
    OpServiceHooks ops = GetOpServiceHooks();
    ops.getMTlRad = [](int32_t) { return gRadius; };
    SetOpServiceHooks(ops);
    savedSteps_ = GetStepperServices();
    StepperServices steps = savedSteps_;
    steps.GetToolType = [](int32_t tool) { return tool == 9 ? int32_t(1) : int32_t(0); };
    SetStepperServices(steps);
    savedInfo_ = GetInfoSetterHooks();
    InfoSetterHooks loaded = savedInfo_;
    loaded.toolpathCoreLoaded = [] { return true; };
    SetInfoSetterHooks(loaded);
    SetSolidSectionHooks(RecordingSections());
    savedFill_ = SetLevelFillProc(RecordingFill);
    gCalls.clear();
    gFilled.clear();
    gFillOffsets.clear();
    gBuiltBits.clear();
    gPartResult = 0;
    gRadius = 1.0;
    gStopAfterFills = 0;
    ClearPhaseStatus();
  }
  void TearDown() override {
    SetLevelFillProc(savedFill_);
    SetSolidSectionHooks(SolidSectionHooks{});
    SetInfoSetterHooks(savedInfo_);
    SetStepperServices(savedSteps_);
    env_.reset();
    qvi_SetSilent(0);
    HolePartTest::TearDown();
  }
  // A pocket record with its own cut tolerance 0.01 and the given option bits.
  static trOpInfo Info(uint8_t option_bits) {
    trOpInfo info = MillInfo(2);
    info.set(OpInfoCut::kPocketType, int32_t(1));
    info.set(OpInfoMill::kTopZ, 8.0);
    info.set(OpInfoPocket::kStepOver, 0.4);
    info.bytes[3524] = 1;
    std::memcpy(&info.bytes[3472], &kCutTol, sizeof kCutTol);
    info.set(OpInfoMill::ModBitsField(info), option_bits);
    return info;
  }
  static constexpr double kCutTol = 0.01;
  static trOpInfo Record(int16_t process) {
    trOpInfo info;
    GetProcessOpInfo(&info, process);
    return info;
  }

  std::unique_ptr<pockettest::PocketEngineEnv> env_;
  StepperServices savedSteps_;
  InfoSetterHooks savedInfo_;
  LevelFillProc savedFill_ = nullptr;
};

constexpr uint8_t kPart = 0x80 | 0x04;   // bits 0 and 5
constexpr uint8_t kStock = 0x40 | 0x04;  // bits 1 and 5

// The tool must reach the tolerance + xAccuracy (equal passes), be a mill tool of a valid process.
TEST_F(SolidPocketing, PocketableNeedsAMillToolAtLeastTheTolerancePlusAccuracy) {
  MakeProcess(1, Info(0), 3);
  MakeProcess(2, Info(0), 9);  // a lathe tool
  const double limit = GetOpInfoTolerance(Info(0)) + xAccuracy;
  struct Case {
    int16_t process;
    double radius;
    bool ok;
  } cases[] = {{1, limit, true}, {1, limit + 1, true}, {1, limit - 1e-9, false}, {2, 1, false},
               {3, 1, false},    {int16_t(0x8001), 1, false}};
  for (const Case& c : cases) {
    gRadius = c.radius;
    EXPECT_EQ(IsSolidPocketable(c.process), c.ok) << c.process << " " << c.radius;
  }
}

// A process that fails the check makes nothing and runs no builder; one whose own tolerance is
// below the cut tolerance gets it raised, and keeps that record after the entry whatever the
// working copy changed.
TEST_F(SolidPocketing, TheProcessKeepsTheRecordTheCheckLeft) {
  trOpInfo info = Info(0);
  info.set(OpInfoCommon::kTolerance, 0.0001);
  MakeProcess(1, info);
  gRadius = 0.005;
  trPassList nodes;
  std::vector<int16_t> ops{7};
  PocketFromSolids(1, nodes, ops);
  EXPECT_TRUE(ops.empty());
  EXPECT_TRUE(nodes.empty());
  EXPECT_EQ(gCalls, "");
  EXPECT_DOUBLE_EQ(Record(1).get(OpInfoCommon::kTolerance), 0.0001);  // no check passed

  gRadius = 1;
  ASSERT_TRUE(CheckSolidPocketProcess(1));
  const trOpInfo checked = Record(1);
  EXPECT_DOUBLE_EQ(checked.get(OpInfoCommon::kTolerance), kCutTol);
  gBuiltBits = {false, true, false};  // merge bits make the working record pocket from stock
  PocketFromSolids(1, nodes, ops);
  EXPECT_EQ(gCalls, "FK");
  const trOpInfo after = Record(1);
  EXPECT_EQ(std::memcmp(after.bytes, checked.bytes, sizeof after.bytes), 0);
  EXPECT_EQ(after.get(OpInfoPocket::kFromStock), 0);
  EXPECT_FALSE(nodes.empty());
}

// Which builders run by the option bits and their results; the level driver then pockets the
// three levels it was given.
TEST_F(SolidPocketing, BuildersRunByTheRecordsOptions) {
  struct Case {
    uint8_t bits;
    int32_t part_result;
    const char* calls;
    int32_t phase_calls;
  } cases[] = {
      {0, 0, "F", 0},            // only the face module's builder
      {kPart, 0, "P", 1},        // the part builder succeeded
      {kPart, 60281, "PF", 1},   // it failed: the face module's builder
      {kPart | kStock, 60281, "PSF", 2},
      {kStock, 0, "SF", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.calls);
    MakeProcess(1, Info(c.bits));
    gCalls.clear();
    gFilled.clear();
    gPartResult = c.part_result;
    ClearPhaseStatus();
    trPassList nodes;
    std::vector<int16_t> ops;
    PocketFromSolids(1, nodes, ops);
    EXPECT_EQ(gCalls, c.calls);
    EXPECT_EQ(PhaseStatusCalls(), c.phase_calls);
    EXPECT_EQ(gFilled, (std::vector<double>{6, 4, 2}));
    EXPECT_EQ(nodes.size(), 3u);
    EXPECT_TRUE(ops.empty());
  }
}

// What is reported: the failed check (60266), a level driver with nothing to pocket (60271), and
// nothing when the levels were pocketed.
TEST_F(SolidPocketing, ErrorsGoThroughTheMachiningErrorTable) {
  struct Case {
    double radius;
    bool empty_sections;
    size_t alerts;
    size_t filled;
  } cases[] = {{0.005, false, 1, 0}, {1, true, 1, 0}, {1, false, 0, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.radius * 10 + c.empty_sections);
    MakeProcess(1, Info(0));
    gRadius = c.radius;
    gFilled.clear();
    SolidSectionHooks h = RecordingSections();
    if (c.empty_sections)
      h.sectionRgns = [](const trOpInfo&, int32_t, CRgnContainer*, CRgnContainer*, std::vector<double>& levels,
                         std::vector<bool>&) {
        levels = {6, 4};  // levels without any region
        return 0;
      };
    SetSolidSectionHooks(h);
    qvi_SetSilent(0);
    OSKClearMessageBoxLog();
    trPassList nodes;
    std::vector<int16_t> ops;
    PocketFromSolids(1, nodes, ops);
    EXPECT_EQ(OSKMessageBoxLog().size(), c.alerts);
    EXPECT_EQ(gFilled.size(), c.filled);
    qvi_SetSilent(1);
    OSKClearMessageBoxLog();
  }
}

// Without the surfacing module the entry returns after its check, without a builder.
TEST_F(SolidPocketing, NothingRunsWithoutTheSurfacingModule) {
  InfoSetterHooks none = savedInfo_;
  none.toolpathCoreLoaded = nullptr;
  SetInfoSetterHooks(none);
  MakeProcess(1, Info(0));
  trPassList nodes;
  std::vector<int16_t> ops;
  PocketFromSolids(1, nodes, ops);
  EXPECT_EQ(gCalls, "");
  EXPECT_TRUE(nodes.empty());
}

// A process geometry of one item (the route from solids reads none of it).
class OneItem : public CProcGeo {
 public:
  int32_t GetCount() const override { return 1; }
  CPath& GetPath(int32_t, CPath& out) override {
    for (const CFeature& f : RectLoop(0, 0, 10, 8, true)) out.append(f);
    return out;
  }
};
void OneItemBuilder(int16_t, ProcGeoPtr& primary, ProcGeoPtr&) { primary = std::make_shared<OneItem>(); }

// Pocketing's solid route through the creation run: the level tree of the three sectioned levels
// becomes one operation with every level's pass; a stop after the first level keeps that level's
// operation and lets the creation carry on.
TEST_F(SolidPocketing, TheSolidRouteMakesOperationsFromTheLevelTree) {
  const ProcGeoSourceHooks saved_sources = GetProcGeoSourceHooks();
  ProcGeoSourceHooks sources = saved_sources;
  sources.hasSolidSelection = [] { return true; };
  SetProcGeoSourceHooks(sources);
  const ProcessGeometryBuilder saved_builder = SetProcessGeometryBuilder(OneItemBuilder);
  struct Case {
    size_t stop_after;
    std::vector<double> passes;
  } cases[] = {{0, {6, 4, 2}}, {1, {6}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stop_after);
    for (int16_t op = 1; op <= 20; ++op)
      if (GetOpStatus(op) != 0) KillOp(op);
    MakeProcess(1, Info(0));
    gFilled.clear();
    gStopAfterFills = c.stop_after;
    std::vector<int16_t> ops;
    Pocketing::CreatePocketOps(ops);
    EXPECT_FALSE(IsOpCreationAborted());
    EXPECT_EQ(gFilled, c.passes);
    ASSERT_EQ(ops.size(), 1u);
    std::vector<double> zs;
    for (const CFeature& f : OpPath(ops[0], 0))
      if (f.type == kFeatLine && f.start().y == 0 && f.end().y == 0 && f.end().x == 10) zs.push_back(f.start().z);
    EXPECT_EQ(zs, c.passes);
    EXPECT_DOUBLE_EQ(Record(1).get(OpInfoPocket::kStepOver), 0.4);  // the record is given back
  }
  SetProcessGeometryBuilder(saved_builder);
  SetProcGeoSourceHooks(saved_sources);
}

// The face module's tolerances come from the record tolerance.
TEST_F(SolidPocketing, FaceTolerancesFromTheRecordTolerance) {
  SetFaceTolerances(0.02);
  double a = 0, b = 0;
  GetFaceTolerances(&a, &b);
  EXPECT_DOUBLE_EQ(a, 0.002);
  EXPECT_DOUBLE_EQ(b, 0.0002);
}


// With the Duz3 engine chosen the pocket's sections come from the engine (Duz3SectionBody) with
// computed levels, here from a part getter of the test's own, over the OpenCASCADE block with a
// vertical hole of radius 5 mm: the level driver runs on the part set the engine hands over, one
// region per level with the block's outline and the hole's tool-centre circle (radius 5 less
// the tool's 1). With the block's faces selected every level pockets the hole from that circle
// (oracle: Clipper's inward offset of the hole's wall by the tool radius); with none selected
// nothing is cut.
TEST_F(SolidPocketing, TheDuz3EngineSectionsTheBodyForTheLevelDriver) {
  OcctBodyMaker body = nullptr;
  OpenOcctBodies(&body);
  if (IsSkipped() || HasFatalFailure()) return;
  const bool inches = PartUnitsInches();
  SetPartUnits(false);
  SetModellerScale(false);
  NC_SetTolerances();
  const CBiId block = AddOcctBody(body, 5);
  ASSERT_NE(uint64_t(block), 0u);
  const Duz3BodyHooks savedBodies = Duz3BodyHooks::Get();
  auto& h = Duz3BodyHooks::Get();
  h = Duz3BodyHooks{};
  h.collectBodies = [block](std::vector<SolidBodyRef>& p, std::vector<SolidBodyRef>& st) {
    p = {SolidBodyRef::OfBody(block)};
    st.clear();
  };
  // The faces to machine: all of the block's (its loops written SELECTED), or none (NOT
  // SELECTED).
  static bool selectFaces;
  h.prepareBodies = [](const std::vector<SolidBodyRef>& part, const std::vector<SolidBodyRef>&) {
    for (const SolidBodyRef& r : part)
      for (CBiTopology t = CBiBody(r.body()).first_topology(); t.is(); t = t.next())
        for (CBiFace f = t.first_face(); f.is(); f = f.next()) selectFaces ? f.select() : f.deselect();
  };
  h.reachRegions = [](const std::vector<SolidBodyRef>& p, double reach, BoxList& regions) {
    for (const SolidBodyRef& r : p) {
      // In part units in the operation CS, as the body boxes they are tested against.
      CBox3d b;
      GetBodyPreciseBox(CBiBody(r.body()), r.cs(), int16_t(GetCurOpCS()), b);
      b.min = {b.min.x - reach, b.min.y - reach, b.min.z - reach};
      b.max = {b.max.x + reach, b.max.y + reach, b.max.z + reach};
      regions.MergeBox(b);
    }
  };
  const FirstPartZGetterFactory savedFactory = SetFirstPartZGetterFactory(
      [](int16_t, std::shared_ptr<CTessInfo>, double, const std::vector<double>&, bool, uint8_t) {
        return std::make_shared<CNonPartZGetter>(std::vector<double>{15, 10, 5}, kCutTol);
      });
  InstallDuz3EngineHooks();
  trOpInfo info = Info(0);
  info.set(OpInfoMill::kTopZ, 20.0);
  info.set(OpInfoMill::GeneratorField(info), int32_t(2));
  ASSERT_TRUE(UsesDuz3Engine(info));
  MakeProcess(1, info);
  // The engine's hook as installed, watched: it is called once a run and succeeds.
  static int32_t sections, sectionStatus;
  {
    SolidSectionHooks hk = GetSolidSectionHooks();
    ASSERT_EQ(hk.sectionBody, &Duz3PocketSectionBody);
    hk.sectionBody = [](int16_t p, CRgnContainer* part, std::vector<double>& l, std::vector<bool>& b) {
      ++sections;
      sectionStatus = Duz3PocketSectionBody(p, part, l, b);
      return sectionStatus;
    };
    SetSolidSectionHooks(hk);
  }
  // The hole's pocket by hand: its wall, a 512-gon of radius 5 about (20, 20) running counter-
  // clockwise, offset inward by the tool's radius 1.
  zcuttest::Poly wall;
  for (int i = 0; i < 512; ++i)
    wall.push_back({20 + 5 * std::cos(2 * M_PI * i / 512), 20 + 5 * std::sin(2 * M_PI * i / 512)});
  const ClipperLib::Paths pocket = zcuttest::RoundOffset({wall}, -gRadius, 0.1 * kCutTol);
  ASSERT_EQ(pocket.size(), 1u);
  const zcuttest::Poly want = zcuttest::FromPath(pocket[0]);
  // Walls that are not to be machined make no pass: the level driver drops a shape all of whose
  // moves are NOT SELECTED, and the block's outline, an island around everything, is never cut.
  for (const bool select : {true, false}) {
    SCOPED_TRACE(select ? "all faces selected" : "no face selected");
    selectFaces = select;
    sections = 0;
    sectionStatus = -1;
    gFilled.clear();
    gFillOffsets.clear();
    trPassList nodes;
    std::vector<int16_t> ops;
    qvi_SetSilent(0);
    OSKClearMessageBoxLog();
    PocketFromSolids(1, nodes, ops);
    EXPECT_EQ(sections, 1);
    EXPECT_EQ(sectionStatus, 0);
    EXPECT_EQ(gCalls, "");  // neither the face module's builder nor a stock set
    EXPECT_TRUE(OSKMessageBoxLog().empty());  // no error reported: the level driver ran
    if (!select) {
      EXPECT_TRUE(gFilled.empty());
      EXPECT_TRUE(nodes.empty());
      continue;
    }
    EXPECT_EQ(gFilled, (std::vector<double>{15, 10, 5}));
    EXPECT_EQ(nodes.size(), 3u);
    ASSERT_EQ(gFillOffsets.size(), 3u);
    for (const auto& level : gFillOffsets) {
      ASSERT_EQ(level.size(), 1u);
      EXPECT_LE(zcuttest::Hausdorff(level[0], want), 2 * kCutTol);
      EXPECT_NEAR(std::fabs(zcuttest::SignedArea(level[0])), std::fabs(zcuttest::SignedArea(want)), 0.05);
    }
  }
  qvi_SetSilent(1);
  // The section the engine hands over: one region per level holding the block's outline and
  // the hole's circle of radius 4 about (20, 20).
  std::vector<double> levels;
  std::vector<bool> bits;
  CRgnContainer* part = nullptr;
  OpenRgnPath(&part, 2, -1, 1, true);
  ASSERT_EQ(Duz3PocketSectionBody(1, part, levels, bits), 0);
  EXPECT_EQ(levels, (std::vector<double>{15, 10, 5}));
  ASSERT_EQ(RgnContainerCount(part), 3);
  for (const auto& r : part->regions) {
    ASSERT_EQ(r->shape_count(), 2);
    CPathShapeReader hole(*r, 1);
    CBox3d box;
    ASSERT_TRUE(hole.bbox_2d(box));
    if (box.max.x - box.min.x > 10) {  // the outline came second
      CPathShapeReader other(*r, 0);
      ASSERT_TRUE(other.bbox_2d(box));
    }
    EXPECT_NEAR(box.min.x, 16, 2 * kCutTol);
    EXPECT_NEAR(box.max.x, 24, 2 * kCutTol);
    EXPECT_NEAR(box.min.y, 16, 2 * kCutTol);
    EXPECT_NEAR(box.max.y, 24, 2 * kCutTol);
  }
  CloseRgnPath(&part);
  SetFirstPartZGetterFactory(savedFactory);
  Duz3BodyHooks::Get() = savedBodies;
  GetContourEngineHooks().runDuz3 = nullptr;
  ResetModellerScale();
  SetPartUnits(inches);
  NC_SetTolerances();
  BiDatabaseClose();
  BiFreeLibrary();
}

}  // namespace
