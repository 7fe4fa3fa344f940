// A mill contour on a solid with profile markers, through the contour generator's solid route:
// a rectangle profile 100 x 60 with its markers and offsets, a stub face-section engine that
// returns the tool-offset loop of the rectangle for a tool of radius 1 (lines and corner arcs,
// starting in the middle of the second side), and the toolpath judged against the stretch of
// that loop worked out by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "document/op_info_setters.h"
#include "document/processes.h"
#include "document/process_class.h"
#include "pathdata/readers/readers_algo.h"
#include "pathdata/tests/readers_test_support.h"
#include "solids/profiles/profile_marker_list.h"
#include "solids/profiles/profile_markers.h"
#include "solids/profiles/profiler_paths.h"
#include "solids/profiles/profiler_state.h"
#include "solids/tests/profiles/tagged_line.h"
#include "toolpaths/contour/contour_ops.h"
#include "solids/profiles/profile_contour.h"
#include "toolpaths/contour/marker_contour.h"
#include "toolpaths/tests/contour/solid_contour_support.h"
#include "tools/classes/tool_store.h"
#include "tools/keys/tool_info.h"
#include "tools/kinds/milling_cutters.h"
#include "tools/part/tool_table.h"

using namespace solidtest;

namespace {

constexpr double kZ = -5;

// The tool-offset loop of the rectangle [0, 100] x [0, 60] for radius 1, counter-clockwise,
// from (101, 30).
std::vector<CFeature> OffsetLoop() {
  return {LineF({101, 30, kZ}, {101, 60, kZ}),
          readtest::Arc({100, 60, kZ}, 1, 0, 90, 1),
          LineF({100, 61, kZ}, {0, 61, kZ}),
          readtest::Arc({0, 60, kZ}, 1, 90, 180, 1),
          LineF({-1, 60, kZ}, {-1, 0, kZ}),
          readtest::Arc({0, 0, kZ}, 1, 180, 270, 1),
          LineF({0, -1, kZ}, {100, -1, kZ}),
          readtest::Arc({100, 0, kZ}, 1, 270, 360, 1),
          LineF({101, 0, kZ}, {101, 30, kZ})};
}

int gEngineCalls = 0;
int16_t gEngineStatus = 0;

int16_t StubSections(int16_t, LevelRecordList& records, int32_t, ContourRegionSets& sets, bool, bool) {
  ++gEngineCalls;
  LevelRecord r{kZ, 0};
  records.Insert(records.count(), 1, &r);
  AddRegion(sets[0], kZ, {AtZ(OffsetLoop(), kZ)});
  return gEngineStatus;
}

void RectangleProfile() {
  CPath p;
  p.open(2, -1);
  const TPt3d c[4] = {{0, 0, 0}, {100, 0, 0}, {100, 60, 0}, {0, 60, 0}};
  for (int e = 0; e < 4; ++e) p.append(proftest::TaggedLine(c[e], c[(e + 1) % 4], 10 + e));
  AddProfilerPath(1, p, 1);
}

class MarkerContour : public SolidEngineTest {
 protected:
  void SetUp() override {
    SolidEngineTest::SetUp();
    gEngineCalls = 0;
    gEngineStatus = 0;
    GetContourEngineHooks().faceSectionLevels = StubSections;
    InstallProfileMarkerContour();
    ResetProfilerState();
    ResetProfileMarkers();
    ProfilerDisplayHooks d;
    d.partOpen = [] { return true; };
    d.stockZRange = [](int32_t, int16_t, double* b, double* t) {
      *b = -10, *t = 5;
      return true;
    };
    d.anyViewShowsProfiles = [] { return true; };
    d.buttonEnabled = [] { return true; };
    SetProfilerDisplayHooks(d);
    geoBefore_ = GetProcGeoSourceHooks();
    InstallProfiler();
    // The profiler's install fills the marker process geometry; the solid selection stays on.
    ProcGeoSourceHooks sources = GetProcGeoSourceHooks();
    sources.hasSolidSelection = [] { return true; };
    SetProcGeoSourceHooks(sources);
    ProfilerPathHooks h;
    h.active = &ProfilerOn;
    h.faceIdOfTag = [](int32_t tag) { return uint64_t(tag); };
    SetProfilerPathHooks(h);
    SetProfileComputation(RectangleProfile);
  }
  void TearDown() override {
    ResetProfileMarkers();
    ClearProfilerPaths();
    ResetProfilerState();
    SetProfilerDisplayHooks(ProfilerDisplayHooks{});
    SetProfileComputation(nullptr);
    SetProfilerPathHooks(ProfilerPathHooks{});
    SetProcGeoSourceHooks(geoBefore_);
    SolidEngineTest::TearDown();
  }

  // Process 1 with the record, the profiler on over the rectangle, marker 0 on the first side
  // and marker 1 on the third, with the offsets through the offset dialogs.
  void Place(const trOpInfo& info, double f, double g, int32_t side) {
    MakeProcess(1, info);
    SetProcessListClassCache(-1);
    SetProfilerMode(1);
    UpdateProfiles();
    ASSERT_EQ(ProfilerPathListCount(), 1);
    ASSERT_TRUE(ProfilerMarkersEnabled());
    ASSERT_TRUE(AddMarkerSet(0, nullptr, false));
    ASSERT_EQ(MarkerApiSetSide(0, side), 0);
    ASSERT_EQ(MarkerApiSetMarker(0, 0, 0, 0.5), 0);
    ASSERT_EQ(MarkerApiSetMarker(0, 1, 2, 0.5), 0);
    SliceToolSet* set = GetMarkerSet(0);
    ASSERT_NE(set, nullptr);
    SetMarkerFeature(*set, 2, 0);
    SetMarkerFeature(*set, 3, 2);
    SetMarkerOffsetFromDialog(kStartOffsetWindow, f);
    SetMarkerOffsetFromDialog(kEndOffsetWindow, g);
    ASSERT_NEAR(GetMarkerOffset(*set, 2), f, 1e-9);
    ASSERT_NEAR(GetMarkerOffset(*set, 3), g, 1e-9);
  }

  std::vector<int16_t> Run() {
    std::vector<int16_t> slots, ops;
    CreateContourOpsForProcess(1, false, false, slots, nullptr);
    OpSlotsToOpList(slots, ops);
    return ops;
  }

  ProcGeoSourceHooks geoBefore_;
};

// The motion between the shape's start (11) and end (13) codes.
std::vector<CFeature> CutMoves(const std::vector<CFeature>& path) {
  std::vector<CFeature> out;
  bool on = false;
  for (const CFeature& f : path) {
    if (f.type == kFeatCTool) {
      if (f.u.ctool.code == CRCOnCT) on = true;
      if (f.u.ctool.code == CRCOffCT) on = false;
      continue;
    }
    if (on && IsReaderMotion(f)) out.push_back(f);
  }
  return out;
}

struct Piece {
  TPt3d s, e;
  bool arc;
};

TEST_F(MarkerContour, TheContourIsCutAlongTheMarkedStretchWithItsOffsets) {
  struct Case {
    const char* name;
    double f, g;
    std::vector<Piece> want;
  };
  // The first side's offset runs along y = -1, the second's along x = 101, the third's along
  // y = 61 back to x = 0; the corners are arcs of radius 1. The loop's own seam in the middle of
  // the second side stays a joint between two of its features.
  const Piece second1{{101, 0, kZ}, {101, 30, kZ}, false};
  const Piece second2{{101, 30, kZ}, {101, 60, kZ}, false};
  const Piece turn1{{100, -1, kZ}, {101, 0, kZ}, true};
  const Piece turn2{{101, 60, kZ}, {100, 61, kZ}, true};
  const std::vector<Case> cases = {
      {"zero offsets: whole first side to whole third side", 0, 0,
       {{{0, -1, kZ}, {100, -1, kZ}, false}, turn1, second1, second2, turn2, {{100, 61, kZ}, {0, 61, kZ}, false}}},
      {"start 10 along the first side, 5 beyond the third", -10, 5,
       {{{10, -1, kZ}, {100, -1, kZ}, false},
        turn1,
        second1,
        second2,
        turn2,
        {{100, 61, kZ}, {0, 61, kZ}, false},
        {{0, 61, kZ}, {-5, 61, kZ}, false}}},
      {"half the first side trimmed, 20 of the third", -50, -20,
       {{{50, -1, kZ}, {100, -1, kZ}, false}, turn1, second1, second2, turn2, {{100, 61, kZ}, {20, 61, kZ}, false}}},
      {"3 before the first side", 3, 0,
       {{{-3, -1, kZ}, {0, -1, kZ}, false},
        {{0, -1, kZ}, {100, -1, kZ}, false},
        turn1,
        second1,
        second2,
        turn2,
        {{100, 61, kZ}, {0, 61, kZ}, false}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearProcessList();
    ResetProfileMarkers();
    trOpInfo info = SolidEngineTest::SolidInfo();
    ASSERT_NO_FATAL_FAILURE(Place(info, c.f, c.g, 1));
    ASSERT_TRUE(UsesProfileMarkers(1));
    const std::vector<int16_t> ops = Run();
    ASSERT_EQ(ops.size(), 1u);
    const std::vector<CFeature> path = OpPath(ops[0]);
    const std::vector<int32_t> codes = Codes(path);
    // No entry or exit moves in this record: the shape is framed by 11 and 13 alone.
    EXPECT_EQ(codes, (std::vector<int32_t>{CRCOnCT, CRCOffCT}));
    const std::vector<CFeature> moves = CutMoves(path);
    ASSERT_EQ(moves.size(), c.want.size());
    for (size_t i = 0; i < moves.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(moves[i].type == kFeatCircle, c.want[i].arc);
      EXPECT_NEAR(Length(moves[i].start() - c.want[i].s), 0, 1e-6);
      EXPECT_NEAR(Length(moves[i].end() - c.want[i].e), 0, 1e-6);
    }
  }
}

// The side code follows marker set 0's side and the tool's spindle direction: 1 exactly when
// (side 1) equals (spindle direction 0).
TEST_F(MarkerContour, TheRecordsSideCodeFollowsTheMarkerSideAndTheSpindle) {
  struct Case {
    int32_t side, spindle, want;
  };
  for (const Case& c : std::vector<Case>{{1, 0, 1}, {1, 1, 0}, {0, 0, 0}, {0, 1, 1}}) {
    SCOPED_TRACE(testing::Message() << "side " << c.side << " spindle " << c.spindle);
    ClearProcessList();
    ResetProfileMarkers();
    ASSERT_NO_FATAL_FAILURE(Place(SolidEngineTest::SolidInfo(), 0, 0, c.side));
    ASSERT_EQ(GetMarkerSetSide(0), c.side);
    QVTools::ClearPartTools();
    auto mill = std::make_shared<QVTools::QV_FinishEndMill>();
    mill->SetRad(1.0);
    mill->SetSpindleDir(QVTools::qv_teDirection(c.spindle));
    const int32_t slot = QVTools::FindFreeToolSlot();
    SetToolStatus(5, 2);
    AssignToolCellIndex(5);
    QVTools::PutToolAtSlot(slot, mill);
    SetProcessTool(1, 5);
    ASSERT_EQ(GetMTlSpindleDir(5), c.spindle);
    SetProcessMarkerDirection(1);
    trOpInfo info;
    GetProcessOpInfo(&info, 1);
    EXPECT_EQ(info.get(OC::kSideCode), c.want);
  }
  QVTools::ClearPartTools();
}

// Without markers, or for a contour that checks its solids, the whole loop is cut as before.
TEST_F(MarkerContour, WithoutMarkersOrWithTheSolidCheckTheWholeLoopIsCut) {
  trOpInfo info = SolidEngineTest::SolidInfo();
  MakeProcess(1, info);
  SetProcessListClassCache(-1);
  SetProfilerMode(1);
  UpdateProfiles();
  EXPECT_FALSE(UsesProfileMarkers(1)) << "no marker set";
  ClearProcessList();
  ASSERT_NO_FATAL_FAILURE(Place(info, -10, 5, 1));
  EXPECT_TRUE(UsesProfileMarkers(1));
  info.set(OC::kCheckSolids, uint8_t(1));
  SetProcessOpInfo(1, info);
  EXPECT_FALSE(UsesProfileMarkers(1)) << "a contour that checks its solids";
}

// The engine's failure is handed back, and a shape that holds no cutting feature is skipped.
TEST_F(MarkerContour, AnEngineFailureIsReturnedAndAllMarkedShapesAreSkipped) {
  ASSERT_NO_FATAL_FAILURE(Place(SolidEngineTest::SolidInfo(), 0, 0, 1));
  gEngineStatus = -5300;
  const int16_t op = MakeOp(SolidEngineTest::SolidInfo());
  trOpInfo info;
  GetProcessOpInfo(&info, 1);
  EXPECT_EQ(CreateProfileContour(op, 1, 0, false, info), -5300);
  EXPECT_EQ(gEngineCalls, 1);

  MarkerStretch m;
  int32_t side = -1;
  ASSERT_TRUE(ReadMarkerStretch(m, &side));
  EXPECT_EQ(side, 1);
  CRgnContainer* q = NewSet();
  std::vector<CFeature> marked = OffsetLoop();
  for (CFeature& f : marked) f.set_nibble(0, 1, false);
  AddRegion(q, kZ, {marked});
  CRgnContainer* s = CutRegionsBetweenMarkers(q, m);
  EXPECT_TRUE(RgnSetEmpty(s));
  CloseRgnPath(&s);
  CloseRgnPath(&q);
}

}  // namespace
