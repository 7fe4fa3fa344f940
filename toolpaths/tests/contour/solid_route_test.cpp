// The solid route of the contour generator over a stub face-section engine that returns the level
// regions, check regions and level flags a test gives it: the process checks, the engine choice,
// one operation or one per level group, and what the toolpaths hold end to end.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "document/op_info_setters.h"
#include "document/opcreate/creation_run.h"
#include "document/opcreate/proc_geo_sources.h"
#include "document/processes.h"
#include "toolpaths/contour/contour_ops.h"
#include "pathdata/steppers/mach_tree.h"
#include "pathdata/regions/path_region_pending.h"
#include "toolpaths/pocket/region_offset.h"
#include "platform/util.h"
#include "services/plugin_registries.h"
#include "toolpaths/contour/level_groups.h"
#include "toolpaths/contour/solid_route.h"
#include "toolpaths/tests/contour/solid_contour_support.h"

#include "geometry/plane_geom.h"
#include "pathdata/curves/modeller_units.h"
#include "solids/bi/testkit/testkit.h"
#include "document/process_class.h"
#include "toolpaths/duz3/body_collection.h"
#include "toolpaths/duz3/duz3_driver.h"
#include "toolpaths/duz3/tess_set.h"
#include "toolpaths/nckernel/tolerances.h"
#include "toolpaths/pocket/solid_pocketing.h"
#include "toolpaths/solidsupport/z_getters.h"
#include "toolpaths/tests/occt_bodies.h"
#include "geometry/coord_systems.h"
#include "solids/table/modeller_boxes.h"

using namespace solidtest;

namespace {

// What the stub engine returns: levels from the top down with their flags, and per level the
// islands of the part (set 0) and the check regions (set 2).
struct StubEngine {
  std::vector<double> levels;
  std::vector<int16_t> flags;
  std::vector<std::vector<CFeature>> islands;  // at z 0, moved to each level
  std::vector<std::vector<CFeature>> checks;
  std::vector<std::vector<CFeature>> flaggedIslands;  // set 1 at the flagged levels
  int16_t status = 0;
  int calls = 0;
};
StubEngine gStub;

void FillSet(CRgnContainer* set, const std::vector<std::vector<CFeature>>& shapes, const std::vector<double>& zs) {
  if (!set || shapes.empty()) return;
  for (double z : zs) {
    std::vector<std::vector<CFeature>> at;
    for (const auto& s : shapes) at.push_back(AtZ(s, z));
    AddRegion(set, z, at);
  }
}

int16_t StubFaceSections(int16_t, LevelRecordList& records, int32_t, ContourRegionSets& sets, bool, bool) {
  ++gStub.calls;
  for (size_t i = 0; i < gStub.levels.size(); ++i) {
    LevelRecord r{gStub.levels[i], i < gStub.flags.size() ? gStub.flags[i] : int16_t(0)};
    records.Insert(records.count(), 1, &r);
  }
  FillSet(sets[0], gStub.islands, gStub.levels);
  FillSet(sets[2], gStub.checks, gStub.levels);
  return gStub.status;
}

int16_t StubFlaggedRegions(int16_t, const std::vector<double>& levels, CRgnContainer* set) {
  std::vector<double> flagged;
  for (size_t i = 0; i < levels.size(); ++i)
    if (i < gStub.flags.size() && gStub.flags[i]) flagged.push_back(levels[i]);
  FillSet(set, gStub.flaggedIslands, flagged);
  return 0;
}

class SolidRoute : public SolidEngineTest {
 protected:
  void SetUp() override {
    SolidEngineTest::SetUp();
    gStub = StubEngine{};
    GetContourEngineHooks().faceSectionLevels = StubFaceSections;
    GetContourEngineHooks().flaggedLevelRegions = StubFlaggedRegions;
  }

  // Four levels of two separate islands (squares at x 0 and x 30) plus a check region.
  static void FourLevelsTwoIslands(std::vector<int16_t> flags = {}) {
    gStub.levels = {-1, -2, -3, -4};
    gStub.flags = std::move(flags);
    gStub.islands = {SquareFeatures(0, 0, 10, 0), SquareFeatures(30, 0, 10, 0)};
    gStub.checks = {SquareFeatures(60, 0, 5, 0)};
  }

  static trOpInfo Record(bool perChain, bool levelFlags) {
    trOpInfo info = SolidInfo();
    info.set(OC::kOpPerChain, uint8_t(perChain ? 1 : 0));
    info.set(OC::kLevelMode, uint8_t(levelFlags ? 2 : 0));
    return info;
  }

  // Runs the contour generator's solid route for process 1; the operations made.
  std::vector<int16_t> Run(const trOpInfo& info) {
    MakeProcess(1, info);
    std::vector<int16_t> slots, ops;
    CreateContourOpsForProcess(1, false, false, slots, nullptr);
    OpSlotsToOpList(slots, ops);
    return ops;
  }

  // The cutting moves of a toolpath: motion between a compensation marker and CRCOffCT, each
  // segment separately.
  static std::vector<std::vector<CFeature>> Segments(const std::vector<CFeature>& path) {
    std::vector<std::vector<CFeature>> out;
    bool cutting = false;
    for (const CFeature& f : path) {
      if (f.type == kFeatCTool) {
        const int32_t c = f.u.ctool.code;
        if (c == CRCOnCT || c == CRCRevCT) {
          cutting = true;
          out.emplace_back();
        }
        if (c == CRCOffCT) cutting = false;
        continue;
      }
      if (cutting && IsReaderMotion(f)) out.back().push_back(f);
    }
    return out;
  }
  // Distance in XY from p to the nearest side of the square [x, x+s] x [y, y+s].
  static double ToSquare(const TPt3d& p, double x, double y, double s) {
    const TPt3d c[4] = {{x, y, 0}, {x + s, y, 0}, {x + s, y + s, 0}, {x, y + s, 0}};
    double d = 1e300;
    for (int i = 0; i < 4; ++i) d = std::min(d, SegmentDistance(p, c[i], c[(i + 1) % 4]));
    return d;
  }
  // (island x, level z) of every segment, checking that each move follows that island's square.
  static std::vector<std::pair<double, double>> SegmentIslands(const std::vector<CFeature>& path) {
    std::vector<std::pair<double, double>> out;
    for (const auto& seg : Segments(path)) {
      EXPECT_FALSE(seg.empty());
      if (seg.empty()) continue;
      const double x = seg.front().start().x < 20 ? 0 : 30;
      const double z = seg.front().start().z;
      for (const CFeature& f : seg) {
        EXPECT_LE(ToSquare(f.start(), x, 0, 10), 1e-6);
        EXPECT_LE(ToSquare(f.end(), x, 0, 10), 1e-6);
        EXPECT_NEAR(f.start().z, z, 1e-9);
        EXPECT_NEAR(f.end().z, z, 1e-9);
      }
      out.push_back({x, z});
    }
    return out;
  }
  // The framing of a finished toolpath: the first segment opens with its entry; every later one
  // follows a jump marker, its link and EndJump; no EndJump after the last segment.
  static void ExpectFramed(const std::vector<CFeature>& path) {
    const std::vector<int32_t> codes = Codes(path);
    ASSERT_FALSE(codes.empty());
    EXPECT_TRUE(codes.front() == StartEntryCT || codes.front() == EndEntryCT || codes.front() == CRCOnCT)
        << codes.front();
    int32_t lastJump = -1, lastCrcOn = -1, lastCrcOff = -1;
    for (size_t i = 0; i < codes.size(); ++i) {
      const int32_t c = codes[i];
      if (c == EndJump) lastJump = int32_t(i);
      if (c == CRCOnCT || c == CRCRevCT) {
        // Each segment after the first comes after a jump bracket closed since the last exit.
        if (lastCrcOn >= 0) EXPECT_GT(lastJump, lastCrcOff);
        lastCrcOn = int32_t(i);
      }
      if (c == CRCOffCT) lastCrcOff = int32_t(i);
      if (c == NextShapeJmpStart || c == NextLevJmpStart) {
        bool closed = false;
        for (size_t k = i + 1; k < codes.size() && !closed; ++k) closed = codes[k] == EndJump;
        EXPECT_TRUE(closed);
      }
    }
    EXPECT_LT(lastJump, lastCrcOff);
  }
  static std::vector<std::pair<double, double>> AllIslands(const std::vector<int16_t>& ops) {
    std::vector<std::pair<double, double>> all;
    for (int16_t op : ops) {
      const auto s = SegmentIslands(OpPath(op));
      all.insert(all.end(), s.begin(), s.end());
    }
    std::sort(all.begin(), all.end());
    return all;
  }
  static std::vector<std::pair<double, double>> EveryIslandAtEveryLevel() {
    std::vector<std::pair<double, double>> want;
    for (double x : {0.0, 30.0})
      for (double z : {-4.0, -3.0, -2.0, -1.0}) want.push_back({x, z});
    return want;
  }
};

TEST_F(SolidRoute, ADepthStepBelowTheCutToleranceIsRaisedBeforeAnythingIsComputed) {
  trOpInfo info = Record(false, false);
  info.set(OC::kDepthStep, 0.0001);
  MakeProcess(1, info);
  GetContourEngineHooks().faceSectionLevels = [](int16_t p, LevelRecordList&, int32_t, ContourRegionSets&,
                                                 bool, bool) -> int16_t {
    trOpInfo seen;
    GetProcessOpInfo(&seen, p);
    EXPECT_DOUBLE_EQ(seen.get(OC::kDepthStep), 0.001);
    ++gStub.calls;
    return 0;
  };
  std::vector<int16_t> slots;
  CreateSolidContourOps(1, 1, false, slots);
  EXPECT_EQ(gStub.calls, 1);
  trOpInfo after;
  GetProcessOpInfo(&after, 1);
  EXPECT_DOUBLE_EQ(after.get(OC::kDepthStep), 0.001);
}

TEST_F(SolidRoute, AToolThatCannotCutReports5270AndMakesNothing) {
  qvi_SetSilent(0);
  OSKClearMessageBoxLog();
  FourLevelsTwoIslands();
  ToolRadius() = 0.0005;
  MakeProcess(1, Record(false, false));
  std::vector<int16_t> slots = {4};
  CreateSolidContourOps(1, 1, false, slots);
  EXPECT_TRUE(slots.empty());
  EXPECT_EQ(gStub.calls, 0);
  EXPECT_TRUE(ExistingOps().empty());
  ASSERT_EQ(OSKMessageBoxLog().size(), 1u);
  OSKClearMessageBoxLog();
}

TEST_F(SolidRoute, AnEngineFailureIsReportedOnceAndLeavesTheOperationWithoutPath) {
  FourLevelsTwoIslands();
  gStub.status = -5255;
  MakeProcess(1, Record(false, false));
  std::vector<int16_t> slots;
  CreateSolidContourOps(1, 1, false, slots);
  EXPECT_TRUE(IsOpCreationAborted());
  std::vector<int16_t> ops;
  OpSlotsToOpList(slots, ops);
  ASSERT_EQ(ops.size(), 1u);
  EXPECT_EQ(GetOpStoredStatus(ops[0]), 1);
  EXPECT_TRUE(OpPath(ops[0]).empty());
  SetOpCreationAborted(false);
}

TEST_F(SolidRoute, LevelFlagsThatAreAllClearCountAsNone) {
  FourLevelsTwoIslands({0, 0, 0, 0});
  const std::vector<int16_t> ops = Run(Record(false, true));
  ASSERT_EQ(ops.size(), 1u);
  trOpInfo after;
  GetProcessOpInfo(&after, 1);
  EXPECT_EQ(after.get(OC::kFlaggedLevels), 0);
  EXPECT_EQ(AllIslands(ops), EveryIslandAtEveryLevel());
}

TEST_F(SolidRoute, WithBitsFiveAndZeroTheContourTabRegionsReplaceTheEngines) {
  FourLevelsTwoIslands();
  GetContourEngineHooks().solidDepthContourRegions = [](const trOpInfo&, int32_t, ContourRegionSets& sets,
                                                        std::vector<double>& levels, std::vector<bool>&) -> int16_t {
    OpenRgnPath(&sets[0], 2, -1, 1, true);
    FillSet(sets[0], {SquareFeatures(0, 0, 10, 0)}, {-1});
    levels = {-1};
    return 0;
  };
  trOpInfo info = Record(false, false);
  info.set(OC::kEngineFlags, uint8_t(0x80 | 0x04));  // bits 0 and 5 from the high bit
  const std::vector<int16_t> ops = Run(info);
  EXPECT_EQ(gStub.calls, 0);
  ASSERT_EQ(ops.size(), 1u);
  EXPECT_EQ(SegmentIslands(OpPath(ops[0])), (std::vector<std::pair<double, double>>{{0, -1}}));
}

// End to end: four levels of two islands and a check region, once without level flags and once
// with the flags F, U, F, U, each with one operation for all and one per chain.
TEST_F(SolidRoute, ToolpathsFollowTheReturnedRegionsInTheOrderAndSplitTheRecordAsksFor) {
  struct C {
    const char* name;
    std::vector<int16_t> flags;
    bool perChain;
    size_t ops;
  };
  const std::vector<C> cases = {
      {"no flags, one operation", {}, false, 1},
      {"flags F U F U, one operation", {1, 0, 1, 0}, false, 1},
      {"flags F U F U, one operation per chain", {1, 0, 1, 0}, true, 2},
  };
  for (const C& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    FourLevelsTwoIslands(c.flags);
    gStub.flaggedIslands = gStub.islands;
    const std::vector<int16_t> ops = Run(Record(c.perChain, !c.flags.empty()));
    ASSERT_EQ(ops.size(), c.ops);
    EXPECT_EQ(AllIslands(ops), EveryIslandAtEveryLevel());
    for (int16_t op : ops) ExpectFramed(OpPath(op));
    if (!c.perChain) {
      // One operation: level by level from the top, the islands of a level in turn.
      const auto order = SegmentIslands(OpPath(ops[0]));
      for (size_t i = 1; i < order.size(); ++i) EXPECT_GE(order[i - 1].second, order[i].second);
    } else {
      // One operation per column: every segment of an operation on one island, top down.
      for (int16_t op : ops) {
        const auto order = SegmentIslands(OpPath(op));
        ASSERT_EQ(order.size(), 4u);
        for (size_t i = 1; i < order.size(); ++i) {
          EXPECT_EQ(order[i].first, order[0].first);
          EXPECT_GT(order[i - 1].second, order[i].second);
        }
      }
    }
  }
}

// "Do It" hands a contour group with nothing selected in 2-D to the surfacing group's creator.
// That creator belongs to the surfacing tab, which hands a contour process to the contour
// generator; this stand-in does just that for every process the run takes (status 2).
void SurfacingTabStandIn(std::vector<int16_t>& newOps) {
  newOps.clear();
  std::vector<int16_t> slots;
  for (int16_t p = 1; p <= 99; ++p) {
    if (GetProcessStatus(p) != 2) continue;  // the processes the run takes
    std::vector<int16_t> made;
    CreateContourOpsForProcess(p, false, false, made, nullptr);
    slots.insert(slots.end(), made.begin(), made.end());
  }
  OpSlotsToOpList(slots, newOps);
}

std::vector<int16_t> ExistingOps() {
  std::vector<int16_t> ops;
  for (int16_t op = 1; op <= 200; ++op)
    if (GetOpStatus(op) != 0) ops.push_back(op);
  return ops;
}

TEST_F(SolidRoute, DoItOnASolidOnlyContourRunsTheSolidRouteThroughTheSurfacingCreator) {
  struct C {
    const char* name;
    std::vector<int16_t> flags;
    bool perChain;
    bool surfacing;  // the surfacing group's creator is there
    size_t ops;
  };
  const std::vector<C> cases = {
      {"no flags, one operation", {}, false, true, 1},
      {"flags F U F U, one operation per chain", {1, 0, 1, 0}, true, true, 2},
      {"without the surfacing creator", {}, false, false, 0},
  };
  for (const C& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();  // also takes the creators away
    SetUp();
    InstallContourOpCreator();
    if (c.surfacing) SetOpCreator(10, SurfacingTabStandIn);
    FourLevelsTwoIslands(c.flags);
    gStub.flaggedIslands = gStub.islands;
    MakeProcess(1, Record(c.perChain, !c.flags.empty()));
    CreateOpsForProcessGroup();
    const std::vector<int16_t> ops = ExistingOps();
    ASSERT_EQ(ops.size(), c.ops);
    EXPECT_EQ(gStub.calls > 0, c.surfacing);
    if (ops.empty()) continue;
    EXPECT_EQ(AllIslands(ops), EveryIslandAtEveryLevel());
    for (int16_t op : ops) {
      EXPECT_EQ(GetOpStatus(op), 2);
      ExpectFramed(OpPath(op));
    }
  }
}

TEST_F(SolidRoute, WithoutRegionsTheOperationStaysWithoutToolpath) {
  gStub.levels = {-1, -2};
  const std::vector<int16_t> ops = Run(Record(false, false));
  ASSERT_EQ(ops.size(), 1u);
  EXPECT_TRUE(OpPath(ops[0]).empty());
  EXPECT_FALSE(IsOpCreationAborted());
}

TEST_F(SolidRoute, CheckRegionsAloneAreNeverCut) {
  gStub.levels = {-1};
  gStub.checks = {SquareFeatures(60, 0, 5, 0)};
  const std::vector<int16_t> ops = Run(Record(false, false));
  ASSERT_EQ(ops.size(), 1u);
  for (const CFeature& f : OpPath(ops[0])) EXPECT_FALSE(IsReaderMotion(f));
}

TEST_F(SolidRoute, TheDuz3TestInitIsCalledWithItsNameWhenRegistered) {
  static std::string seen;
  seen.clear();
  EXPECT_FALSE(CallDuz3TestInit());
  auto cb = [](const char* name) { seen = name; };
  void (*fn)(const char*) = cb;
  ASSERT_EQ(qv_AddNamedCallback("MRK:Duz3 test init", reinterpret_cast<NamedCallbackProc>(fn)), 0);
  EXPECT_TRUE(CallDuz3TestInit());
  EXPECT_EQ(seen, "MRK:Duz3 test init");
  qv_RemoveNamedCallback("MRK:Duz3 test init");
}

TEST_F(SolidRoute, OpPathHasMovesOnlyForAnOperationWithMotion) {
  const int16_t op = MakeOp(SolidInfo());
  EXPECT_FALSE(OpPathHasMoves(op));
  WriteOpPath(op, {Marker(NextShapeJmpStart), Marker(EndJump)});
  EXPECT_FALSE(OpPathHasMoves(op));
  WriteOpPath(op, SquareFeatures(0, 0, 1, 0));
  EXPECT_TRUE(OpPathHasMoves(op));
  EXPECT_FALSE(OpPathHasMoves(0));
}

std::vector<std::string> gTitles;

// Once the engine's regions are written into the operation, the progress is titled with the
// phase that assembles and finishes the contour passes; an operation left without moves skips
// that phase.
TEST_F(SolidRoute, AssemblingThePassesTitlesTheProgressWithItsPhase) {
  const UtProgressTitleProc before = UtHookProgressTitle;
  UtHookProgressTitle = [](const char* t) { gTitles.emplace_back(t); };
  struct C {
    const char* name;
    bool regions;
    bool titled;
  };
  for (const C& c : {C{"regions to cut", true, true}, C{"no regions", false, false}}) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    UseResFile(langRef_);
    addresource(StrList({"phase 0", "phase 1", "phase 2", "phase 3", "phase 4", "phase 5", "time "}),
                FourCC("STR#"), 145, "");
    UseResFile(partRef_);
    gTitles.clear();
    if (c.regions) FourLevelsTwoIslands();
    else gStub.levels = {-1, -2};
    const std::vector<int16_t> ops = Run(Record(false, false));
    ASSERT_EQ(ops.size(), 1u);
    EXPECT_EQ(std::count(gTitles.begin(), gTitles.end(), std::string("phase 4")), c.titled ? 1 : 0);
  }
  UtHookProgressTitle = before;
}


// The same route with the Duz3 engine chosen, on the OpenCASCADE block with a boss (40 x 40 x 10
// mm, the boss of radius 5 about (20, 20) up to 20 mm), its faces given by doubles of the face
// information and its levels by a part getter of the test's own above the block: the toolpath
// follows the boss's tool-centre circle, radius 5 + the tool's 1, at every level.
class SolidRouteDuz3 : public SolidRoute {
 protected:
  void SetUp() override {
    SolidRoute::SetUp();
    OpenOcctBodies(&body_);
    if (IsSkipped() || HasFatalFailure()) return;
    savedInches_ = PartUnitsInches();
    SetPartUnits(false);
    SetModellerScale(false);
    NC_SetTolerances();
    const CBiId boss = AddOcctBody(body_, 6);
    ASSERT_NE(uint64_t(boss), 0u);
    part_ = {SolidBodyRef::OfBody(boss)};
    savedBodies_ = Duz3BodyHooks::Get();
    auto& h = Duz3BodyHooks::Get();
    h = Duz3BodyHooks{};
    h.collectBodies = [this](std::vector<SolidBodyRef>& p, std::vector<SolidBodyRef>& st) {
      p = part_;
      st.clear();
    };
    h.prepareBodies = [](const std::vector<SolidBodyRef>& p, const std::vector<SolidBodyRef>&) {
      for (const SolidBodyRef& r : p)
        for (CBiTopology t = CBiBody(r.body()).first_topology(); t.is(); t = t.next())
          for (CBiFace f = t.first_face(); f.is(); f = f.next()) f.select();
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
    savedFactory_ = SetFirstPartZGetterFactory(
        [](int16_t, std::shared_ptr<CTessInfo>, double, const std::vector<double>&, bool, uint8_t) {
          return std::make_shared<CNonPartZGetter>(std::vector<double>{18, 15, 12}, 0.01);
        });
    InstallDuz3EngineHooks();
  }
  void TearDown() override {
    GetContourEngineHooks().runDuz3 = nullptr;
    SolidSectionHooks s = GetSolidSectionHooks();
    s.sectionBody = nullptr;
    SetSolidSectionHooks(s);
    part_.clear();
    if (body_) {
      SetFirstPartZGetterFactory(savedFactory_);
      Duz3BodyHooks::Get() = savedBodies_;
      ResetModellerScale();
      SetPartUnits(savedInches_);
      NC_SetTolerances();
      BiDatabaseClose();
      BiFreeLibrary();
    }
    SolidRoute::TearDown();
  }
  OcctBodyMaker body_ = nullptr;
  std::vector<SolidBodyRef> part_;
  Duz3BodyHooks savedBodies_;
  FirstPartZGetterFactory savedFactory_;
  bool savedInches_ = false;
};

TEST_F(SolidRouteDuz3, TheDuz3EngineGivesTheToolpathTheBossesToolCentreCircleAtEveryLevel) {
  trOpInfo info = Record(false, false);
  info.set(OpInfoMill::GeneratorField(info), int32_t(2));
  info.set(OpInfoCut::kHasOwnTolerances, uint8_t(1));
  info.set(OpInfoCut::kOwnTolerance, 0.01);
  ASSERT_TRUE(UsesDuz3Engine(info));
  const std::vector<int16_t> ops = Run(info);
  ASSERT_EQ(ops.size(), 1u);
  const auto segments = Segments(OpPath(ops[0]));
  std::vector<double> zs;
  for (const auto& seg : segments) {
    ASSERT_FALSE(seg.empty());
    const double z = seg.front().start().z;
    zs.push_back(z);
    double length = 0;
    for (const CFeature& f : seg) {
      for (double t : {0.0, 0.25, 0.5, 0.75, 1.0}) {
        TPt3d q{}, tan{};
        ASSERT_TRUE(f.eval(t, &q, &tan));
        EXPECT_NEAR(std::hypot(q.x - 20, q.y - 20), 6, 0.02);
        EXPECT_NEAR(q.z, z, 1e-9);
      }
      length += f.length();
    }
    EXPECT_NEAR(length, 2 * M_PI * 6, 0.05);  // the whole circle, once
  }
  std::sort(zs.begin(), zs.end());
  EXPECT_EQ(zs, (std::vector<double>{12, 15, 18}));
}

}  // namespace
