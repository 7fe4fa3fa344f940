// The zig-zag pocket driver over a level's shapes, its entries and links, the periphery passes
// and ramps, and the link moves between passes. Fill paths are judged from outside with
// Boost.Geometry: every cutting move of a group inside its tool-centre region.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "document/op_info.h"
#include "document/op_services.h"
#include "pathdata/leads/lead_settings.h"
#include "pathdata/pockets/pocket_engine_hooks.h"
#include "pathdata/pockets/pocket_shapes.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/store/path_tables.h"
#include "services/log.h"
#include "pathdata/loops/entry_shapes.h"
#include "toolpaths/pocket/entry_settings.h"
#include "toolpaths/pocket/pass_records.h"
#include "toolpaths/links/path_draw.h"
#include "toolpaths/links/retract_settings.h"
#include "toolpaths/pocket/solid_pocketing.h"
#include "toolpaths/solidsupport/level_fill.h"
#include "toolpaths/solidsupport/pass_links.h"
#include "toolpaths/solidsupport/zigzag_pocket.h"
#include "toolpaths/tests/solidsupport/zigzag_loops.h"

using namespace zigzagtest;
using namespace ZigZagInfo;

namespace {

std::vector<std::string> gLog;
void Sink(bool, const std::string& line) { gLog.push_back(line); }

std::vector<CFeature> Elements(CPath& p) {
  std::vector<CFeature> v(static_cast<size_t>(p.count()));
  for (int32_t i = 0; i < p.count(); ++i) p.get(i, v[static_cast<size_t>(i)]);
  return v;
}

std::vector<int32_t> Codes(CPath& p) {
  std::vector<int32_t> out;
  for (const CFeature& f : Elements(p)) {
    const int32_t type = f.type;
    const int32_t code = f.u.ctool.code;
    if (type == kFeatCTool) out.push_back(code);
  }
  return out;
}

int32_t Count(const std::vector<int32_t>& v, int32_t x) {
  return static_cast<int32_t>(std::count(v.begin(), v.end(), x));
}

class ZigZagPocket : public ::testing::Test {
 protected:
  // No entry settings (entries write nothing) and a tool of radius 0.25, whatever other tests
  // left installed.
  void SetUp() override {
    savedOps_ = GetOpServiceHooks();
    savedEngine_ = PocketEngineHooks::Get();
    // Retract links come down to the default clearance plane, whatever an earlier run set.
    savedRetract_ = GetRetractSettings();
    SetRetractSettings(RetractSettings{});
    PocketEngineHooks::Get() = PocketEngineHooks{};
    OpServiceHooks ops = savedOps_;
    ops.getMTlRad = [](int32_t) { return 0.25; };
    SetOpServiceHooks(ops);
    ResetPathTables();
    gLog.clear();
    KvSetLogSink(Sink);
    ASSERT_TRUE(set_.open_path());
    info_.setMachineType(0);
    info_.setKind(2);
    info_.set(kStepover, 0.5);
    info_.set(kEntryKind, int32_t(1));
    SetGapTolerance(0.01);
    SetPathTolerance(0.01);
  }
  void TearDown() override {
    KvSetLogSink(nullptr);
    for (auto& r : out_) r.path.close();
    set_.clear();
    PocketEngineHooks::Get() = savedEngine_;
    SetOpServiceHooks(savedOps_);
    SetRetractSettings(savedRetract_);
  }
  OpServiceHooks savedOps_;
  RetractSettings savedRetract_;
  PocketEngineHooks savedEngine_;
  // A shape of the level: its loop at height z, its kind and the shapes it links to.
  int32_t AddShape(const std::vector<XY>& pts, int32_t kind, std::vector<int32_t> links, double z = -1) {
    auto s = std::make_shared<trShape>();
    s->first = set_.path.count();
    AddPolygon(set_.path, pts, z);
    s->last = set_.path.count() - 1;
    s->nesting_parity = kind;
    for (int32_t l : links) s->parents.push_back(trTransition{l});
    set_.shapes.push_back(s);
    return set_.count() - 1;
  }
  void Run(int32_t top, int32_t tool = 1) { ZigZagPocketFill(top, set_.shapes, set_.path, info_, out_, tool); }

  trPockShapes set_;
  trOpInfo info_{};
  trPassList out_;
};


TEST_F(ZigZagPocket, BadInputGivesNoOutput) {
  AddShape(RectLoop(0, 0, 10, 8, true), 0, {});
  AddShape(RectLoop(0.5, 0.5, 9.5, 7.5, true), 0, {0});
  Run(1, -1);
  EXPECT_TRUE(out_.empty());
  trShapeList none;
  ZigZagPocketFill(1, none, set_.path, info_, out_, 1);
  EXPECT_TRUE(out_.empty());
  CPath closed;
  ZigZagPocketFill(1, set_.shapes, closed, info_, out_, 1);
  EXPECT_TRUE(out_.empty());
  Run(1, 1);
  EXPECT_EQ(out_.size(), 1u);
}

TEST_F(ZigZagPocket, OneBoundaryGivesOneRecordWithPathAndRegion) {
  AddShape(RectLoop(0, 0, 10, 8, true), 0, {});
  AddShape(RectLoop(0.5, 0.5, 9.5, 7.5, false), 0, {0});  // clockwise: the driver turns it
  Run(1);
  ASSERT_EQ(out_.size(), 1u);
  const trEntryHole& r = out_[0];
  EXPECT_EQ(r.done, 0);
  EXPECT_EQ(r.start_clip, 1);
  EXPECT_EQ(r.region, 1);
  EXPECT_EQ(r.group, -1);
  EXPECT_EQ(r.index, 0);
  EXPECT_DOUBLE_EQ(r.top, -1);
  EXPECT_NEAR(r.start.x, 0.5, 1e-9);
  EXPECT_NEAR(r.start.y, 0.5, 1e-9);
  ASSERT_TRUE(r.regions[0]);
  CPath path = r.path;
  ASSERT_GT(path.count(), 10);
  TPt3d first;
  ASSERT_TRUE(path.first_point(&first, nullptr));
  EXPECT_NEAR(first.z, -1, 1e-12);
  const Poly region = MakeRegion(RectLoop(0.5, 0.5, 9.5, 7.5, true), {});
  for (const CFeature& f : Elements(path)) {
    const int32_t type = f.type;
    if (type != kFeatLine) continue;
    for (double t : {0.0, 0.5, 1.0}) {
      const TPt3d p = f.point_at(t);
      EXPECT_TRUE(bg::within(Pt(p.x, p.y), region) || bg::distance(Pt(p.x, p.y), region) < 1e-9);
    }
  }
}

// An island in the middle gives a second pass. With the tool not staying down it is reached by a
// link move (a retract) and entered again: two records, the second a continuation with entry
// flag 1. Staying down and following the boundary it is reached along the loops: one record.
TEST_F(ZigZagPocket, IslandGivesASecondPassLinkedOrWalked) {
  for (int mode = 0; mode < 2; ++mode) {
    for (auto& r : out_) r.path.close();
    out_.clear();
    set_.clear();
    ASSERT_TRUE(set_.open_path());
    AddShape(RectLoop(0, 0, 10, 8, true), 0, {});
    AddShape(RectLoop(4, 3, 6, 5, false), 1, {0});
    AddShape(RectLoop(0.5, 0.5, 9.5, 7.5, true), 0, {0});
    AddShape(RectLoop(3.5, 2.6, 6.5, 5.6, false), 1, {1});
    info_.set(kStayDown, uint8_t(mode));
    info_.set(kFollowBoundary, uint8_t(mode));
    info_.set(OpInfoCommon::kLimitPairFirst, info_.get(OpInfoCommon::kLimitPairSecond) - 1);
    Run(2);
    ASSERT_FALSE(out_.empty());
    CPath path = out_[0].path;
    const auto codes = Codes(path);
    if (mode == 0) {
      ASSERT_EQ(out_.size(), 2u);
      EXPECT_EQ(out_[1].done, 1);
      EXPECT_EQ(out_[1].start_clip, 1);
      EXPECT_EQ(out_[1].index, 0);
      EXPECT_FALSE(out_[1].regions[0]);
      EXPECT_EQ(Count(codes, RetractStartCT), 1);
      EXPECT_EQ(Count(codes, RetractEndCT), 1);
      // The first pass's entry, the second's, and the retract's own move down.
      EXPECT_EQ(Count(codes, StartEntryCT), 3);
      EXPECT_EQ(Count(codes, EndEntryCT), 3);
    } else {
      ASSERT_EQ(out_.size(), 1u);
      EXPECT_EQ(Count(codes, RetractStartCT), 0);
      const Poly region = MakeRegion(RectLoop(0.5, 0.5, 9.5, 7.5, true), {RectLoop(3.5, 2.6, 6.5, 5.6, false)});
      for (const CFeature& f : Elements(path)) {
        const int32_t type = f.type;
        if (type != kFeatLine && type != kFeatCircle) continue;
        for (double t : {0.0, 0.25, 0.5, 0.75, 1.0}) {
          const TPt3d p = f.point_at(t);
          EXPECT_TRUE(bg::within(Pt(p.x, p.y), region) || bg::distance(Pt(p.x, p.y), region) < 1e-6)
              << p.x << ", " << p.y;
        }
      }
    }
  }
}

// Entry kind 1 from a fixed point: the first pass and the pass after the link each get their
// entry line from the fixed point, between StartEntryCT and EndEntryCT.
TEST_F(ZigZagPocket, FixedPointEntriesBeforeEachPass) {
  PocketEngineHooks::Get().entrySettings = [](const trOpInfo&, int32_t, EntrySettings& e) {
    e.kind = 1;
    e.fixed_x = 2;
    e.fixed_y = 2;
    return true;
  };
  AddShape(RectLoop(0, 0, 10, 8, true), 0, {});
  AddShape(RectLoop(4, 3, 6, 5, false), 1, {0});
  AddShape(RectLoop(0.5, 0.5, 9.5, 7.5, true), 0, {0});
  AddShape(RectLoop(3.5, 2.6, 6.5, 5.6, false), 1, {1});
  info_.set(OpInfoCommon::kLimitPairFirst, info_.get(OpInfoCommon::kLimitPairSecond) - 1);
  Run(2);
  ASSERT_EQ(out_.size(), 2u);
  CPath path = out_[0].path;
  const auto elems = Elements(path);
  std::vector<TPt3d> entryEnds;
  bool inEntry = false;
  TPt3d lastInEntry;
  bool fromFixed = false;
  for (const CFeature& f : elems) {
    const int32_t type = f.type, code = f.u.ctool.code;
    if (type == kFeatCTool && code == StartEntryCT) {
      inEntry = true;
      fromFixed = false;
    } else if (type == kFeatCTool && code == EndEntryCT) {
      if (fromFixed) entryEnds.push_back(lastInEntry);
      inEntry = false;
    } else if (inEntry && IsPathMotionType(type)) {
      // The entry line runs at the pass's height; the retract's own move down does not.
      const bool level = std::fabs(f.start().z - f.end().z) < 1e-9;
      fromFixed = fromFixed || (level && std::fabs(f.start().x - 2) < 1e-9 && std::fabs(f.start().y - 2) < 1e-9);
      lastInEntry = f.end();
    }
  }
  ASSERT_EQ(entryEnds.size(), 2u);
  // The first pass's entry point is its start, where the entry line ends; the linked pass's is
  // where its entry begins, the fixed point the link takes the tool to.
  EXPECT_NEAR(entryEnds[0].x, out_[0].start.x, 1e-9);
  EXPECT_NEAR(entryEnds[0].y, out_[0].start.y, 1e-9);
  EXPECT_NEAR(out_[1].start.x, 2, 1e-9);
  EXPECT_NEAR(out_[1].start.y, 2, 1e-9);
  EXPECT_FALSE(std::fabs(entryEnds[1].x - 2) < 1e-9 && std::fabs(entryEnds[1].y - 2) < 1e-9);
}

// With excursions and the tool staying down along the loops the group's path is one continuous
// run of moves: each starts where the one before ended.
TEST_F(ZigZagPocket, ExcursionsStayingDownGiveOneContinuousPath) {
  AddShape(RectLoop(0, 0, 10, 8, true), 0, {});
  AddShape(RectLoop(4, 3, 6, 5, false), 1, {0});
  AddShape(RectLoop(0.5, 0.5, 9.5, 7.5, true), 0, {0});
  AddShape(RectLoop(3.5, 2.6, 6.5, 5.6, false), 1, {1});
  info_.set(kBoundaryExcursions, uint8_t(1));
  info_.set(kStayDown, uint8_t(1));
  info_.set(kFollowBoundary, uint8_t(1));
  Run(2);
  ASSERT_EQ(out_.size(), 1u);
  CPath path = out_[0].path;
  bool have = false;
  TPt3d last;
  int moves = 0;
  for (const CFeature& f : Elements(path)) {
    if (!IsPathMotionType(f.type)) continue;
    ++moves;
    if (have) {
      EXPECT_NEAR(f.start().x, last.x, 1e-6) << moves;
      EXPECT_NEAR(f.start().y, last.y, 1e-6) << moves;
    }
    have = true;
    last = f.end();
  }
  EXPECT_GT(moves, 30);
}

TEST_F(ZigZagPocket, IslandKindTopNodeStartsNoGroupAndSharedIslandIsFilledTwice) {
  AddShape(RectLoop(0, 0, 10, 8, true), 0, {});      // 0
  AddShape(RectLoop(20, 0, 30, 8, true), 0, {});     // 1
  AddShape(RectLoop(12, 2, 14, 4, false), 1, {});    // 2: an island at the top starts nothing
  AddShape(RectLoop(0.5, 0.5, 9.5, 7.5, true), 0, {0});
  AddShape(RectLoop(20.5, 0.5, 29.5, 7.5, true), 0, {1});
  AddShape(RectLoop(4, 3, 6, 5, false), 1, {0, 1});  // linked to both boundaries
  Run(3);
  std::vector<int32_t> regions;
  for (const auto& r : out_)
    if (!r.done) regions.push_back(r.region);
  EXPECT_EQ(regions, (std::vector<int32_t>{3, 4}));
  // The island is a member of both groups: each region holds the boundary and the island.
  for (const auto& r : out_) {
    if (r.done) continue;
    ASSERT_TRUE(r.regions[0]);
    EXPECT_EQ(r.regions[0]->shape_count(), 2) << r.region;
  }
}

TEST_F(ZigZagPocket, GroupWithoutPassesIsSkippedAndTheOthersKeepTheirs) {
  AddShape(RectLoop(0, 0, 10, 8, true), 0, {});
  AddShape(RectLoop(20, 0, 30, 8, true), 0, {});
  AddShape(RectLoop(40, 0, 50, 8, true), 0, {});
  AddShape(RectLoop(0.5, 0.5, 9.5, 7.5, true), 0, {0});
  // The middle group's loop is open: every scan line crosses it once and none is cut.
  auto open = std::make_shared<trShape>();
  open->first = set_.path.count();
  set_.path.append(Line({20.5, 0.5, -1}, {29.5, 0.5, -1}));
  set_.path.append(Line({29.5, 0.5, -1}, {29.5, 7.5, -1}));
  set_.path.append(Line({29.5, 7.5, -1}, {20.5, 7.5, -1}));
  open->last = set_.path.count() - 1;
  open->nesting_parity = 0;
  open->parents.push_back(trTransition{1});
  set_.shapes.push_back(open);
  AddShape(RectLoop(40.5, 0.5, 49.5, 7.5, true), 0, {2});
  Run(3);
  std::vector<int32_t> regions;
  for (const auto& r : out_)
    if (!r.done) regions.push_back(r.region);
  EXPECT_EQ(regions, (std::vector<int32_t>{3, 5}));
  bool logged = false;
  for (const auto& l : gLog) logged = logged || l.find("gives no pass") != std::string::npos;
  EXPECT_TRUE(logged);
}

TEST_F(ZigZagPocket, RampEntryKindTwoRewritesTheRecordCopy) {
  info_.set(kEntryKind, int32_t(2));
  info_.set(kEntrySubKind, int32_t(1));
  info_.set(kCutAngle, 30.0);
  info_.set(kEntryAngle, 7.0);
  ScanFillParams p;
  FillParamsFromInfo(info_, p, -2);
  EXPECT_EQ(info_.get(kEntrySubKind), 3);
  EXPECT_DOUBLE_EQ(info_.get(kEntryAngle), 30.0);
  EXPECT_DOUBLE_EQ(p.cutAngle, 30.0);
  EXPECT_DOUBLE_EQ(p.z, -2);
  // The flat-edge merge window: the smaller of the record's and 0.99 x stepover, 0 without.
  info_.set(kStepover, 0.3);
  info_.set(kFlatMergeWindow, 0.02);
  FillParamsFromInfo(info_, p, 0);
  EXPECT_DOUBLE_EQ(p.mergeWindow, 0);
  info_.set(kFlatEdgeLines, uint8_t(1));
  FillParamsFromInfo(info_, p, 0);
  EXPECT_DOUBLE_EQ(p.mergeWindow, 0.02);
  info_.set(kFlatMergeWindow, 0.5);
  FillParamsFromInfo(info_, p, 0);
  EXPECT_DOUBLE_EQ(p.mergeWindow, 0.99 * 0.3);
}

TEST_F(ZigZagPocket, PeripheryPassesBeforeOrAfterTheFill) {
  AddShape(RectLoop(0, 0, 10, 8, true), 0, {});
  AddShape(RectLoop(4, 3, 6, 5, false), 1, {0});
  AddShape(RectLoop(0.5, 0.5, 9.5, 7.5, true), 0, {0});
  AddShape(RectLoop(3.5, 2.6, 6.5, 5.6, false), 1, {1});
  info_.set(kPeripheryPasses, uint8_t(1));
  for (int before = 0; before < 2; ++before) {
    for (auto& r : out_) r.path.close();
    out_.clear();
    info_.set(kPeripheryBefore, uint8_t(before));
    Run(2);
    ASSERT_FALSE(out_.empty());
    CPath path = out_[0].path;
    const auto codes = Codes(path);
    EXPECT_EQ(Count(codes, 46), 2) << before;  // one pass a loop
    EXPECT_EQ(Count(codes, 47), 2) << before;
    const auto elems = Elements(path);
    const int32_t firstType = elems.front().type;
    if (before) {
      EXPECT_EQ(firstType, kFeatCTool);
      EXPECT_EQ(codes.front(), 46);
    } else {
      EXPECT_EQ(codes.back(), 47);
    }
  }
}

// A square loop of side 10 at Z -1 with ramp top 0.5 and slope 0.1: walked back over one whole
// side (Z -1 to 0) and half the next, trimmed at 0.5, 15 long in all, between 44 and 45.
TEST_F(ZigZagPocket, RampAlongASquareLoop) {
  CPath loop;
  loop.open(2, -1);
  AddPolygon(loop, RectLoop(0, 0, 10, 10, true), -1);
  CPath t;
  t.open(2, -1);
  ASSERT_TRUE(RampAlongLoop(0.5, loop, t, 0.1));
  const auto elems = Elements(t);
  ASSERT_EQ(elems.size(), 4u);
  EXPECT_EQ(Codes(t), (std::vector<int32_t>{44, 45}));
  double len = 0;
  for (size_t i = 1; i + 1 < elems.size(); ++i) len += elems[i].length();
  EXPECT_NEAR(len, std::sqrt(100 + 1) + std::sqrt(25 + 0.25), 1e-9);  // 15 in plan
  EXPECT_NEAR(elems[1].start().z, -1, 1e-12);
  EXPECT_NEAR(elems[1].end().z, 0, 1e-12);
  EXPECT_NEAR(elems[2].end().z, 0.5, 1e-12);
  EXPECT_NEAR(elems[1].start().x, 0, 1e-12);  // from the loop's start backwards along the left side
  EXPECT_NEAR(elems[1].end().y, 10, 1e-12);
  EXPECT_NEAR(elems[2].end().x, 5, 1e-9);
  EXPECT_NEAR(elems[2].end().y, 10, 1e-9);
  // Slope 0 never rises: no ramp, and the log says so.
  CPath flat;
  flat.open(2, -1);
  EXPECT_FALSE(RampAlongLoop(0.5, loop, flat, 0));
  EXPECT_EQ(flat.count(), 0);
  EXPECT_FALSE(gLog.empty());
  // A ramp longer than one turn wraps on until the top.
  CPath steep;
  steep.open(2, -1);
  ASSERT_TRUE(RampAlongLoop(5, loop, steep, 0.1));
  double plan = 0;
  for (const CFeature& f : Elements(steep)) {
    const int32_t type = f.type;
    if (type != kFeatLine) continue;
    plan += std::hypot(f.end().x - f.start().x, f.end().y - f.start().y);
  }
  EXPECT_NEAR(plan, 60, 1e-9);
  loop.close();
  t.close();
  flat.close();
  steep.close();
}

// Entry kind 4: the ramps come in reverse, so the tool comes down along each loop to its start;
// an island gets its ramp from its own first element, the boundary only through the fill's start.
TEST_F(ZigZagPocket, PeripheryRampsForIslandsAndTheBoundaryThroughTheStart) {
  std::vector<CPath> loops(2);
  loops[0].open(2, -1);
  loops[1].open(2, -1);
  AddPolygon(loops[0], RectLoop(0, 0, 10, 10, true), -1);
  AddPolygon(loops[1], RectLoop(4, 4, 6, 6, false), -1);
  info_.set(kRampReference, 0.0);
  info_.set(kRampHeight, 0.5);
  info_.set(kRampSlope, 0.1);
  CPath p;
  p.open(2, -1);
  const TPt3d start{3, 0, -1};  // on the boundary's first side
  ASSERT_EQ(AddPeripheryRamps(loops, info_, {0, 1}, &start, p), 0);
  const auto codes = Codes(p);
  EXPECT_EQ(codes.front(), StartEntryCT);
  EXPECT_EQ(Count(codes, 44), 2);
  EXPECT_EQ(Count(codes, 45), 2);
  // The boundary's ramp arrives at the start point at depth.
  const auto elems = Elements(p);
  bool arrives = false;
  for (const CFeature& f : elems) {
    const int32_t type = f.type;
    const TPt3d e = f.end();
    if (type == kFeatLine && std::fabs(e.x - 3) < 1e-9 && std::fabs(e.y) < 1e-9 && std::fabs(e.z + 1) < 1e-9) arrives = true;
  }
  EXPECT_TRUE(arrives);
  // A start on no loop of kind 0: only the island ramps.
  CPath q;
  q.open(2, -1);
  const TPt3d off{50, 50, -1};
  AddPeripheryRamps(loops, info_, {0, 1}, &off, q);
  EXPECT_EQ(Count(Codes(q), 44), 1);
  for (auto& l : loops) l.close();
  p.close();
  q.close();
}

// ---- Link moves ----

TEST_F(ZigZagPocket, LinkMovesByGap) {
  SetGapTolerance(0.01);
  EXPECT_DOUBLE_EQ(GapTolerance(1), 0.0001);
  EXPECT_DOUBLE_EQ(GapTolerance(3), 0.0003);
  CPath p;
  p.open(2, -1);
  EXPECT_TRUE(LinkMove(p, {0, 0, 0}, {0.00005, 0.00005, 5}, false, nullptr));
  ASSERT_EQ(p.count(), 1);
  CFeature f;
  p.get(0, f);
  const int32_t type = f.type;
  EXPECT_EQ(type, kFeatLine);
  EXPECT_NEAR(f.end().z, 5, 1e-12);
  p.clear();
  EXPECT_FALSE(LinkMove(p, {1, 2, 3}, {1, 2, 3}, false, nullptr));
  EXPECT_EQ(p.count(), 0);
  trOpInfo info{};
  EXPECT_EQ(LinkAcross(p, nullptr, nullptr, {0, 0, 0}, {1, 2, 3}, {1, 2, 3}, info, 1), 0);
  EXPECT_EQ(Codes(p), (std::vector<int32_t>{ConnectStartCT, ConnectEndCT}));
  p.clear();
  EXPECT_TRUE(LinkMove(p, {0, 0, 0}, {5, 0, 0}, false, nullptr));
  const auto codes = Codes(p);
  ASSERT_GE(codes.size(), 2u);
  EXPECT_EQ(codes.front(), RetractStartCT);
  EXPECT_EQ(codes.back(), RetractEndCT);
  // A computed link is not there yet: nothing linked, nothing written.
  p.clear();
  info.set(OpInfoField<uint8_t>{489}, uint8_t(1));
  info.set(OpInfoField<int32_t>{3360}, int32_t(2));
  EXPECT_EQ(LinkAcross(p, nullptr, nullptr, {0, 0, 0}, {0, 0, 0}, {5, 0, 0}, info, 1), -5261);
  EXPECT_EQ(p.count(), 0);
  p.close();
}

TEST_F(ZigZagPocket, LinkMarkersAndMotionPredicates) {
  CFeature up = Line({0, 0, 0}, {0, 0, 1}), across = Line({0, 0, 0}, {1, 0, 1});
  CFeature c35, c36, c48, c49, c15;
  MakeCToolFeature(ConnectStartCT, {0, 0, 0}, c35);
  MakeCToolFeature(ConnectEndCT, {0, 0, 0}, c36);
  MakeCToolFeature(RetractStartCT, {0, 0, 0}, c48);
  MakeCToolFeature(RetractEndCT, {0, 0, 0}, c49);
  MakeCToolFeature(StartEntryCT, {0, 0, 0}, c15);
  EXPECT_TRUE(IsLinkStart(c35) && IsLinkStart(c48));
  EXPECT_FALSE(IsLinkStart(c36) || IsLinkStart(c15) || IsLinkStart(up));
  EXPECT_TRUE(IsLinkEnd(c36) && IsLinkEnd(c49));
  EXPECT_FALSE(IsLinkEnd(c35));
  EXPECT_TRUE(IsMotionKind(up) && IsMotionKind(c35) && IsMotionKind(c48));
  EXPECT_FALSE(IsMotionKind(c36) || IsMotionKind(c15));
  EXPECT_FALSE(IsNonVerticalMotion(up));
  EXPECT_TRUE(IsNonVerticalMotion(across));
  EXPECT_FALSE(IsNonVerticalMotion(c35));
}

// Entry kind 2 moves the entry pair in from the element's ends by the ramp length; other kinds,
// and elements too short to tell their ends apart, keep the ends.
TEST_F(ZigZagPocket, EntryPointsOfARampEntry) {
  const CFeature f = Line({0, 0, -1}, {10, 0, -1});
  info_.set(kRampLength, 2.0);
  info_.set(kEntryKind, int32_t(2));
  EXPECT_NEAR(EntryStartPoint(f, info_).x, 2, 1e-12);
  EXPECT_NEAR(EntryEndPoint(f, info_).x, 8, 1e-12);
  info_.set(kEntryKind, int32_t(1));
  EXPECT_NEAR(EntryStartPoint(f, info_).x, 0, 1e-12);
  EXPECT_NEAR(EntryEndPoint(f, info_).x, 10, 1e-12);
  info_.set(kEntryKind, int32_t(2));
  const CFeature dot = Line({3, 3, 0}, {3, 3.00001, 0});
  EXPECT_NEAR(EntryStartPoint(dot, info_).y, 3, 1e-12);
}

// A pass that starts on a loop element the tool may come in from is lengthened backwards by the
// tool radius (no extra clearance for this tool) and recorded with flag 0; the group's path is
// shown in the geometry window once.
TEST_F(ZigZagPocket, MarkedStartIsLengthenedAndThePathIsShown) {
  AddShape(RectLoop(0, 0, 10, 8, true), 0, {});
  const int32_t b = AddShape(RectLoop(0.5, 0.5, 9.5, 7.5, true), 0, {0});
  CFeature left;
  set_.path.get(set_.shape(b).last, left);  // the left side holds the first crossing
  left.set_nibble(0, 1, false);
  set_.path.put(set_.shape(b).last, left);
  static int shown = 0;
  shown = 0;
  PathDrawHooks hooks;
  hooks.drawPathPreview = [](CLoopReader& r) {
    CFeature f;
    for (r.reset(); !r.at_end(); r.next()) ++shown;
  };
  SetPathDrawHooks(hooks);
  Run(1);
  SetPathDrawHooks(PathDrawHooks{});
  ASSERT_EQ(out_.size(), 1u);
  EXPECT_EQ(out_[0].start_clip, 0);
  EXPECT_NEAR(out_[0].start.x, 0.5 - 0.25, 1e-9);  // 0.25 before the first crossing at x 0.5
  EXPECT_NEAR(out_[0].start.y, 0.5, 1e-9);
  CPath path = out_[0].path;
  EXPECT_EQ(shown, path.count());
}

TEST_F(ZigZagPocket, GapRatioAndRunWideSettings) {
  CurrentSurfaceParams().passSpacing = 0.5;
  EXPECT_DOUBLE_EQ(LinkGapRatio({0, 0, 0}, {10, 0, 0}, {10, 2, 0}), 4);
  CurrentSurfaceParams().passSpacing = 5;
  EXPECT_DOUBLE_EQ(LinkGapRatio({0, 0, 0}, {10, 0, 0}, {10, 2, 0}), 1);
  EXPECT_DOUBLE_EQ(LinkGapRatio({0, 0, 0}, {10, 0, 0}, {20, 0, 0}), 0);  // no detour
  SetFaceTolerances(0.02);
  double a = 0, b = 0;
  GetFaceTolerances(&a, &b);
  EXPECT_DOUBLE_EQ(a, PathTolerance());
  EXPECT_DOUBLE_EQ(b, GapTolerance(1));
  EXPECT_DOUBLE_EQ(a, 0.002);
  EXPECT_DOUBLE_EQ(b, 0.0002);
  SetShowPasses(1);
  EXPECT_EQ(ShowPasses(), 1);
  SetShowPasses(0);
  SetImmediateLinks(1);
  EXPECT_EQ(ImmediateLinks(), 1);
  SetImmediateLinks(0);
}

}  // namespace

namespace {

class ZigZagRouting : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetPathTables();
    SetGapTolerance(0.01);
    out_.open(2, -1);
  }
  void TearDown() override {
    for (auto& l : loops_) l.close();
    out_.close();
  }
  void AddLoop(const std::vector<XY>& pts) {
    loops_.emplace_back();
    loops_.back().open(2, -1);
    AddPolygon(loops_.back(), pts, 0);
  }
  std::vector<CPath> loops_;
  CPath out_;
};

CFeature Connection(const TPt3d& a, const TPt3d& b) {
  CFeature c = Line(a, b);
  c.set_nibble(0, 2, false);
  return c;
}

// Staying down, a connection across an island goes round it the shorter way and on to its end;
// no entry point is added.
TEST_F(ZigZagRouting, ConnectionGoesRoundTheIslandItCrosses) {
  AddLoop(RectLoop(0, 0, 10, 8, true));
  AddLoop(RectLoop(4, 3, 6, 4.5, false));  // over the top 0.5 + 2 + 0.5, below 1 + 2 + 1
  ScanFillState state(2, loops_.data());
  std::vector<EntryPoint> entries;
  ZigZag::RouteAroundIslands(Connection({1, 4, 0}, {9, 4, 0}), out_, entries, 0);
  EXPECT_TRUE(entries.empty());
  const auto elems = Elements(out_);
  ASSERT_GE(elems.size(), 4u);
  EXPECT_NEAR(elems.front().start().x, 1, 1e-12);
  EXPECT_NEAR(elems.back().end().x, 9, 1e-12);
  EXPECT_EQ(elems.front().nibble(0), 2);  // the straight pieces keep the connection's attributes
  double length = 0;
  const Poly island = MakeRegion(RectLoop(4, 3, 6, 4.5, false), {});
  for (size_t i = 0; i < elems.size(); ++i) {
    if (i > 0) {
      EXPECT_NEAR(elems[i].start().x, elems[i - 1].end().x, 1e-9);
      EXPECT_NEAR(elems[i].start().y, elems[i - 1].end().y, 1e-9);
    }
    length += elems[i].length();
    const TPt3d m = elems[i].point_at(0.5);
    EXPECT_FALSE(bg::within(Pt(m.x, m.y), island)) << m.x << ", " << m.y;
  }
  EXPECT_NEAR(length, 3 + 0.5 + 2 + 0.5 + 3, 1e-9);  // over the top, the shorter way
}

TEST_F(ZigZagRouting, HitsAlternatingBetweenLoopsFallBackToALink) {
  AddLoop(RectLoop(3, 3, 6, 5, false));
  AddLoop(RectLoop(5, 2, 8, 6, false));  // overlaps the first: entered before the first is left
  ScanFillState state(2, loops_.data());
  std::vector<EntryPoint> entries;
  ZigZag::RouteAroundIslands(Connection({1, 4, 0}, {9, 4, 0}), out_, entries, 0);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].flag, 1);
  EXPECT_DOUBLE_EQ(entries[0].x, 9);
  EXPECT_EQ(Codes(out_).front(), RetractStartCT);
}

TEST_F(ZigZagRouting, ConnectionCrossingNothingIsKept) {
  AddLoop(RectLoop(0, 0, 10, 8, true));
  ScanFillState state(1, loops_.data());
  std::vector<EntryPoint> entries;
  // Its ends lie on the boundary: they are no crossing.
  ZigZag::RouteAroundIslands(Connection({0, 4, 0}, {10, 4, 0}), out_, entries, 0);
  ASSERT_EQ(out_.count(), 1);
  EXPECT_TRUE(entries.empty());
}

}  // namespace

namespace {

// Entry fields of the pocket record as the entry builders read them.
constexpr OpInfoField<int32_t> kTestEntryStyle{3708};
constexpr OpInfoField<double> kTestEntryHeight{3712};
constexpr OpInfoField<double> kTestEntrySlope{3720};
constexpr OpInfoField<double> kTestPitchFactor{3728};
constexpr OpInfoField<double> kTestHelixDiameter{3744};
constexpr OpInfoField<double> kTestCentreX{3752};
constexpr OpInfoField<double> kTestCentreY{3760};

// The motion elements written between each StartEntryCT and its EndEntryCT.
std::vector<std::vector<CFeature>> EntryBlocks(CPath& path) {
  std::vector<std::vector<CFeature>> blocks;
  bool in = false;
  for (const CFeature& f : Elements(path)) {
    const int32_t type = f.type, code = f.u.ctool.code;
    if (type == kFeatCTool && code == StartEntryCT) {
      in = true;
      blocks.emplace_back();
    } else if (type == kFeatCTool && code == EndEntryCT) {
      in = false;
    } else if (in && IsPathMotionType(type)) {
      blocks.back().push_back(f);
    }
  }
  return blocks;
}

bool InRegion(const Poly& region, const TPt3d& p) {
  return bg::within(Pt(p.x, p.y), region) || bg::distance(Pt(p.x, p.y), region) < 1e-6;
}

}  // namespace

// Clearance loops of the level for the entry builders that test walls, as the pocket creation
// builds them before the fill: here the fill's own tool-centre loops.
class ZigZagPocketEntries : public ZigZagPocket {
 protected:
  void SetUp() override {
    ZigZagPocket::SetUp();
    PocketEngineHooks::Get().entrySettings = ReadEntrySettings;
    info_.set(kTestEntryHeight, 0.5);  // reference 0: every entry starts at Z 0.5
    info_.set(kTestPitchFactor, 2.0);  // tool radius 0.25: pitch 0.5, ramp legs of height 0.25
    info_.set(OpInfoCommon::kLimitPairFirst, info_.get(OpInfoCommon::kLimitPairSecond) - 1);
  }
  void TearDown() override {
    ClearEntryShapes();
    ZigZagPocket::TearDown();
  }
  // Shapes carry one origin so that the clearance loops apply to the fill's group.
  void Origins() {
    for (auto& s : set_.shapes) s->origins = {0};
  }
  void Walls(const std::vector<std::pair<std::vector<XY>, int32_t>>& loops) {
    ClearEntryShapes();
    ASSERT_TRUE(rEntryShapes.open_path());
    for (const auto& [pts, kind] : loops) {
      auto s = std::make_shared<trShape>();
      s->first = rEntryShapes.path.count();
      AddPolygon(rEntryShapes.path, pts, -1);
      s->last = rEntryShapes.path.count() - 1;
      s->nesting_parity = kind;
      s->origins = {0};
      rEntryShapes.shapes.push_back(s);
    }
    rEntryShapes.levels = {trLevShapes{0, -1}, trLevShapes{0, rEntryShapes.count() - 1}};
  }
};

// Entry kind 2 in a region with an island: the record's sub-kind becomes the ramp along the cut
// direction, and every ramp written in the fill zig-zags along X at the record's slope from the
// entry height down to the level, inside the tool-centre region.
TEST_F(ZigZagPocketEntries, RampEntriesRunAlongTheCutInsideTheRegion) {
  AddShape(RectLoop(0, 0, 10, 8, true), 0, {});
  AddShape(RectLoop(4, 3, 6, 5, false), 1, {0});
  AddShape(RectLoop(0.5, 0.5, 9.5, 7.5, true), 0, {0});
  AddShape(RectLoop(3.5, 2.6, 6.5, 5.6, false), 1, {1});
  Origins();
  Walls({{RectLoop(0.5, 0.5, 9.5, 7.5, true), 0}, {RectLoop(3.5, 2.6, 6.5, 5.6, false), 1}});
  info_.set(kEntryKind, int32_t(2));
  info_.set(kTestEntrySlope, 0.5);
  info_.set(kRampLength, 1.0);
  Run(2);
  ASSERT_EQ(out_.size(), 2u);  // the pass after the link is entered again
  EXPECT_EQ(info_.get(kTestEntryStyle), 3);
  const Poly region = MakeRegion(RectLoop(0.5, 0.5, 9.5, 7.5, true), {RectLoop(3.5, 2.6, 6.5, 5.6, false)});
  CPath path = out_[0].path;
  int32_t ramps = 0;
  for (const auto& block : EntryBlocks(path)) {
    std::vector<CFeature> legs;
    for (const CFeature& f : block)
      if (std::fabs(f.start().z - f.end().z) > 1e-9) legs.push_back(f);
    if (legs.empty()) continue;
    ++ramps;
    EXPECT_NEAR(legs.front().start().z, 0.5, 1e-9);
    EXPECT_NEAR(legs.back().end().z, -1, 1e-9);
    double drop = 0;
    for (const CFeature& f : legs) {
      const TPt3d a = f.start(), b = f.end();
      EXPECT_EQ(int32_t(f.type), int32_t(kFeatLine));
      EXPECT_NEAR(a.y, b.y, 1e-9);  // along the cut angle 0
      EXPECT_NEAR(a.z - b.z, 0.5 * std::fabs(b.x - a.x), 1e-9);  // the slope, downwards
      EXPECT_LE(a.z - b.z, 0.25 + 1e-9);                         // one leg's height at most
      drop += a.z - b.z;
      for (double t : {0.0, 0.5, 1.0}) EXPECT_TRUE(InRegion(region, f.point_at(t))) << a.x << ", " << a.y;
    }
    EXPECT_NEAR(drop, 1.5, 1e-9);
    // The ramp comes down the ramp length into the pass, and a line goes back to its start.
    const CFeature& back = block.back();
    EXPECT_NEAR(back.start().x, legs.back().end().x, 1e-9);
    EXPECT_NEAR(back.start().y, legs.back().end().y, 1e-9);
    EXPECT_NEAR(std::hypot(back.end().x - back.start().x, back.end().y - back.start().y), 1.0, 1e-9);
  }
  // The first pass runs along the boundary's clearance loop, where the wall test finds no room
  // for a ramp; the pass after the link gets one.
  EXPECT_EQ(ramps, 1);
}

// Entry kind 3 with a given helix centre and diameter on a convex region: the helix turns round
// (2, 2) at radius diameter / 2 - tool radius, losing one pitch per turn from the entry height to
// the level, and a line then takes the tool to the pass start; all inside the region.
TEST_F(ZigZagPocketEntries, HelixEntryTurnsAtItsRadiusAndPitchInsideTheRegion) {
  AddShape(RectLoop(0, 0, 10, 8, true), 0, {});
  AddShape(RectLoop(0.5, 0.5, 9.5, 7.5, true), 0, {0});
  Origins();
  Walls({{RectLoop(0.5, 0.5, 9.5, 7.5, true), 0}});
  info_.set(kEntryKind, int32_t(3));
  info_.set(kTestEntryStyle, int32_t(4));
  info_.set(kTestEntrySlope, 0.1);
  info_.set(kTestHelixDiameter, 1.5);
  info_.set(kTestCentreX, 2.0);
  info_.set(kTestCentreY, 2.0);
  Run(1);
  ASSERT_EQ(out_.size(), 1u);
  const Poly region = MakeRegion(RectLoop(0.5, 0.5, 9.5, 7.5, true), {});
  CPath path = out_[0].path;
  const auto blocks = EntryBlocks(path);
  ASSERT_EQ(blocks.size(), 1u);
  const auto& m = blocks[0];
  ASSERT_GE(m.size(), 2u);
  const double r = 1.5 / 2 - 0.25, pitch = 0.25 * 2.0;
  int32_t arcs = 0;
  double drop = 0, sweep = 0;
  for (const CFeature& f : m) {
    if (f.type != kFeatCircle) continue;
    ++arcs;
    const TPt3d c = FeatureCentre(f), a = f.start(), b = f.end();
    EXPECT_NEAR(c.x, 2, 1e-9);
    EXPECT_NEAR(c.y, 2, 1e-9);
    EXPECT_NEAR(f.u.std_feat.feat_type.acircle.radius, r, 1e-9);
    EXPECT_LE(a.z - b.z, pitch + 1e-9);
    drop += a.z - b.z;
    // The angle swept is the height lost over the pitch, a full turn for a full pitch.
    sweep += (a.z - b.z) / pitch;
    for (double t : {0.0, 0.25, 0.5, 0.75, 1.0}) {
      const TPt3d p = f.point_at(t);
      EXPECT_NEAR(std::hypot(p.x - 2, p.y - 2), r, 1e-9);
      EXPECT_TRUE(InRegion(region, p)) << p.x << ", " << p.y;
    }
  }
  EXPECT_EQ(arcs, 3);  // depth 1.5 at pitch 0.5
  EXPECT_NEAR(drop, 1.5, 1e-9);
  EXPECT_NEAR(sweep, 3, 1e-9);
  EXPECT_NEAR(m.front().start().z, 0.5, 1e-9);
  const CFeature& last = m.back();
  EXPECT_EQ(int32_t(last.type), int32_t(kFeatLine));
  EXPECT_NEAR(last.end().x, out_[0].start.x, 1e-9);
  EXPECT_NEAR(last.end().y, out_[0].start.y, 1e-9);
  EXPECT_NEAR(last.end().z, -1, 1e-9);
  EXPECT_TRUE(InRegion(region, last.start()));
  // The pass follows the entry from where it ended.
  TPt3d first;
  ASSERT_TRUE(path.first_point(&first, nullptr));
  EXPECT_NEAR(first.z, 0.5, 1e-9);
}
