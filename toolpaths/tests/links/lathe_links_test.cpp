// Links on a lathe part: which pairs of operations link directly, the common level of two milling
// operations, and the middle of a link into a milling operation with and without start syncs.
// Rotation states without a tree: their frames are the identity.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>

#include "document/op_services.h"
#include "document/op_setters.h"
#include "geometry/plane_geom.h"
#include "machine/def/mach_def.h"
#include "machine/def/mach_queries.h"
#include "machine/interop/link_params.h"
#include "machine/tests/interop/interop_test_support.h"
#include "toolpaths/lathe/auto_clearances.h"
#include "toolpaths/links/interop_calc.h"
#include "toolpaths/links/lathe_link_sides.h"
#include "toolpaths/links/lathe_links.h"
#include "toolpaths/links/op_tool_frame.h"

using namespace interoptest;

namespace {

class LatheLink : public LinkTest {
 protected:
  // Turning operation op on the given ID/OD side (tool 1, a toolpath), or a milling one.
  void Turning(int16_t op, int32_t idod) {
    trOpInfo info = ZeroInfo(1, 1);
    info.set(OpInfoCommon::kInsideOutside, idod);
    MakeOpWithPath(op, info);
  }
  void Milling(int16_t op) { MakeOpWithPath(op, ZeroInfo(0, 1)); }

  MachRot from_, to_;
};

TEST_F(LatheLink, DirectOrFull) {
  struct Case {
    const char* name;
    char cur, next;  // 'T' turning, 'M' milling, '-' none
    int32_t idodNext;
    double dC;  // the next side's third angle; the current one is at 0
    int32_t rotaryLinkMode;
    bool full;
  } cases[] = {
      {"turning, same side", 'T', 'T', 0, 0, 0, false},
      {"turning, other side", 'T', 'T', 3, 0, 0, true},
      {"turning to milling", 'T', 'M', 0, 0, 0, true},
      {"milling to turning", 'M', 'T', 0, 0, 0, true},
      {"turning to none", 'T', '-', 0, 0, 0, true},
      {"milling, 0.001 degree apart", 'M', 'M', 0, 0.001, 1, false},
      {"milling, 0.002 degree apart", 'M', 'M', 0, 0.002, 1, true},
      {"milling, 0.002 degree apart, mode 0", 'M', 'M', 0, 0.002, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.cur == 'T') Turning(1, 0);
    else Milling(1);
    if (c.next == 'T') Turning(2, c.idodNext);
    else if (c.next == 'M') Milling(2);
    CMachDef md;
    md.rotary_link_mode = c.rotaryLinkMode;
    from_.angles[0] = {0, 0, 0};
    to_.angles[0] = {0, 0, c.dC};
    EXPECT_EQ(LatheLinkIsFull(1, c.next == '-' ? 0 : 2, from_, to_, md), c.full);
  }
}

TEST_F(LatheLink, TheMillingCommonLevelIsTheHigherApproach) {
  Milling(1);  // retracts to 0.5
  Milling(2);  // approaches from 2
  double level = 0;
  ASSERT_TRUE(MillCommonClearance(1, 2, MakeStepPoint({0, 0, 0}, from_), from_, MakeStepPoint({0, 0, 0}, to_), to_,
                                  level));
  EXPECT_EQ(level, 2);
  // The other way round the next level is not above the current one: no common level.
  trOpInfo low = ZeroInfo(0, 1);
  low.set(OpInfoCommon::kClearance0, 0.5);
  MakeOpWithPath(2, low);
  level = -1;
  EXPECT_FALSE(MillCommonClearance(1, 2, MakeStepPoint({0, 0, 0}, from_), from_, MakeStepPoint({0, 0, 0}, to_), to_,
                                   level));
  EXPECT_EQ(level, -1);
}

struct Rec {
  std::string name;
  TPt3d s, e, sa, ea;
  int32_t fs = 0, fe = 0;  // start and end flags
};
std::vector<Rec> Records(CPath& path) {
  std::vector<Rec> out;
  CFeature f;
  for (int32_t i = 0; i < path.count(); ++i) {
    if (!path.get(i, f)) continue;
    Rec r;
    if (f.type == kFeatMarker) {
      r.name = f.u.custom_feat.name;
      const std::string prefix = "MRK.PI.InterOp ";
      if (r.name.rfind(prefix, 0) == 0) r.name = r.name.substr(prefix.size());
    } else if (f.type == kFeatCTool) {
      r.name = f.u.ctool.code == kSyncPointCT ? "sync " + std::to_string(ReadSync(f).id)
                                              : "ct " + std::to_string(f.u.ctool.code);
    } else {
      r.name = std::to_string(f.nibble(5));
      r.s = f.start();
      r.e = f.end();
      if (const uint8_t* b = f.custom()) {  // machine moves only
        std::memcpy(&r.sa, b, 24);
        std::memcpy(&r.ea, b + 24, 24);
        std::memcpy(&r.fs, b + 48, 4);
        std::memcpy(&r.fe, b + 52, 4);
      }
    }
    out.push_back(r);
  }
  return out;
}
std::vector<std::string> NamesOf(const std::vector<Rec>& recs) {
  std::vector<std::string> out;
  for (const Rec& r : recs) out.push_back(r.name);
  return out;
}

TEST_F(LatheLink, AMillingApproachTurnsAfterItsStartSyncs) {
  Turning(1, 0);
  Milling(2);
  Flow().flow_count = 2;  // a single-flow machine drops the flags of machine moves
  from_.angles[0] = {0, 0, 0};
  to_.angles[0] = {0, 0, 90};
  StepPoint retractEnd = MakeStepPoint({50, 0, 30}, from_);
  StepPoint approachStart = MakeStepPoint({10, 5, 20}, to_);
  for (bool syncs : {false, true}) {
    SCOPED_TRACE(syncs);
    if (syncs) SetOpSync(2, 4, 24);
    CPath out;
    ASSERT_TRUE(out.open(2, -1));
    MillLinkMiddle(1, 2, retractEnd, approachStart, from_, to_, true, out);
    const std::vector<Rec> r = Records(out);
    std::vector<std::string> expect = {"Op End", "Retract End", "Last Synch Pos", "7", "Op Switch", "First Synch Pos",
                                       "Approach Start"};
    if (syncs) expect.push_back("sync 24");
    for (const char* n : {"Op Start", "ct 4", "10"}) expect.push_back(n);
    if (syncs) expect.push_back("10");
    EXPECT_EQ(NamesOf(r), expect);
    // The cross runs at the retract level over the approach start.
    const Rec& cross = r[3];
    EXPECT_NEAR(cross.e.x, 10, 1e-9);
    EXPECT_NEAR(cross.e.y, 5, 1e-9);
    EXPECT_NEAR(cross.e.z, 30, 1e-9);
    // Without syncs the cross already turns; with them it keeps the old angle, and the turn
    // comes after the syncs, on the spot, with the synced flag at its start.
    EXPECT_NEAR(cross.ea.z, syncs ? 0 : 90, 1e-12);
    if (syncs) {
      const Rec& turn = r[r.size() - 2];
      EXPECT_NEAR(turn.sa.z, 0, 1e-12);
      EXPECT_NEAR(turn.ea.z, 90, 1e-12);
      EXPECT_NEAR(turn.s.x, turn.e.x, 1e-9);
      EXPECT_NEAR(turn.s.z, turn.e.z, 1e-9);
      EXPECT_EQ(turn.fs & 0x20, 0x20);
      EXPECT_EQ(turn.fe & 0x20, 0);
      EXPECT_EQ(r.back().fs & 0x20, 0x20);
    }
    const Rec& down = r.back();
    EXPECT_NEAR(down.e.z, 20, 1e-9);
    EXPECT_NEAR(down.ea.z, 90, 1e-12);
  }
}

// ---- Moves in a tool frame ----
// A frame without an iterator has no tree: its matrices are the identity, so frame coordinates
// are part coordinates and its tool points up.

class FrameMoves : public LatheLink {
 protected:
  FlowOpContext Ctx() {
    FlowOpContext c;
    c.tool = 3;
    c.workpiece = 2;
    return c;
  }
};

TEST_F(FrameMoves, OneAxisIsSetAndOnlyClearanceBoxMovesThatStayAreDropped) {
  OpToolFrame frame(Ctx(), 0);
  struct Case {
    const char* name;
    int32_t axis;
    double value;
    int32_t cls;
    bool written;
    TPt3d end;
  } cases[] = {
      {"along X", 0, 40, 13, true, {40, 2, 3}},
      {"along Z", 2, -7, 9, true, {1, 2, -7}},
      {"box move that stays", 0, 1, 5, false, {1, 2, 3}},
      {"first clearance move that stays", 0, 1, 13, true, {1, 2, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CPath out;
    ASSERT_TRUE(out.open(2, -1));
    StepPoint pos;
    pos.pos = {1, 2, 3};
    pos.rot = {0, 0, 30};
    pos.mask = 0x21;
    {
      InterOpBuffer buf(&out, true, nullptr, 0, 0);
      EXPECT_EQ(MoveInToolFrame(frame, true, pos, c.axis, c.value, c.cls, buf), c.written);
      buf.flush();
    }
    EXPECT_NEAR(pos.pos.x, c.end.x, 1e-12);
    EXPECT_NEAR(pos.pos.z, c.end.z, 1e-12);
    ASSERT_EQ(out.count(), c.written ? 1 : 0);
    if (!c.written) continue;
    const std::vector<Rec> r = Records(out);
    EXPECT_EQ(r[0].name, std::to_string(c.cls));
    EXPECT_NEAR(r[0].e.x, c.end.x, 1e-12);
    EXPECT_NEAR(r[0].sa.z, 30, 1e-12);  // the position's angles at both ends
    EXPECT_NEAR(r[0].ea.z, 30, 1e-12);
    CFeature f;
    ASSERT_TRUE(out.get(0, f));
    int32_t wp = 0;
    int16_t tool = 0;
    std::memcpy(&wp, f.custom() + 56, 4);
    std::memcpy(&tool, f.custom() + 60, 2);
    EXPECT_EQ(wp, 2);  // the frame's work piece and tool
    EXPECT_EQ(tool, 3);
  }
  // Two axes at once.
  CPath out;
  ASSERT_TRUE(out.open(2, -1));
  StepPoint pos;
  pos.pos = {1, 2, 3};
  InterOpBuffer buf(&out, true, nullptr, 0, 0);
  EXPECT_TRUE(MoveInToolFrame2(frame, true, pos, 50, 60, 1, buf));
  EXPECT_NEAR(pos.pos.x, 60, 1e-12);
  EXPECT_NEAR(pos.pos.y, 2, 1e-12);
  EXPECT_NEAR(pos.pos.z, 50, 1e-12);
}

TEST_F(FrameMoves, AMillingToolRisesToTheNearerLevelOrWidensTheClearance) {
  OpToolFrame frame(Ctx(), 0);
  struct Case {
    const char* name;
    TPt3d point;
    TPt3d end;
    double clearZ, clearX;  // after the move
  } cases[] = {
      {"below the Z level", {10, 0, 5}, {10, 0, 20}, 20, 30},
      {"above the Z level", {10, 0, 25}, {10, 0, 25}, 25, 30},
      {"beyond both", {35, 0, 25}, {35, 0, 25}, 25, 35},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    double clear[3] = {20, 30, -30};
    CPath out;
    ASSERT_TRUE(out.open(2, -1));
    TPt3d p = c.point;
    {
      InterOpBuffer buf(&out, true, nullptr, 0, 0);
      MoveMillToClearance(p, clear, frame, 1, buf);
      buf.flush();
    }
    EXPECT_NEAR(p.z, c.end.z, 1e-12);
    EXPECT_NEAR(p.x, c.end.x, 1e-12);
    EXPECT_EQ(clear[0], c.clearZ);
    EXPECT_EQ(clear[1], c.clearX);
    // The move is a plain rapid of class 9, written even where it stays.
    CFeature f;
    ASSERT_EQ(out.count(), 1);
    ASSERT_TRUE(out.get(0, f));
    EXPECT_EQ(int32_t(f.type), int32_t(kFeatRapid));
    EXPECT_EQ(f.nibble(5), 9);
  }
  // A plane the ray runs along is never met; one behind the far limit neither.
  const double clear[3] = {20, 30, -30};
  EXPECT_EQ(RayToClearance({0, 0, 0}, {0, 0, 1}, clear), 20);
  EXPECT_EQ(RayToClearance({0, 0, 0}, {1, 0, 0}, clear), 30);
  EXPECT_EQ(RayToClearance({0, 0, 1e9}, {0, 0, 1}, clear), 3.4e38);
}

TEST_F(FrameMoves, ThePathEndPositionComesFromItsLastMove) {
  from_.angles[0] = {0, 0, 45};
  CPath path;
  ASSERT_TRUE(path.open(2, -1));
  StepPoint none;
  none.pos = {-1, -1, -1};
  EXPECT_FALSE(PathEndLinkPos(path, from_, nullptr, none));
  EXPECT_EQ(none.pos.x, -1);
  CFeature line;
  line.set_type(kFeatLine);
  line.set_start({0, 0, 0});
  line.set_end({4, 5, 6});
  path.append(line);
  {
    InterOpBuffer buf(&path, true, nullptr, 0, 0);  // a marker after the move
    WriteMarkerEvent(buf, kMrkRetractEnd);
    buf.flush();
  }
  ASSERT_EQ(path.count(), 2);
  StepPoint p;
  ASSERT_TRUE(PathEndLinkPos(path, from_, nullptr, p));
  EXPECT_NEAR(p.pos.x, 4, 1e-12);
  EXPECT_NEAR(p.pos.z, 6, 1e-12);
  EXPECT_NEAR(p.rot.z, 45, 1e-12);
}

// Two states of one milling operation: out to the clearance in the first, across at the
// clearance level with the same-operation mark, down into the second; all machine moves.
TEST_F(FrameMoves, ALatheRepositionGoesOutThroughTheClearance) {
  trOpInfo info = ZeroInfo(0, 1);
  info.set(OpInfoCommon::kZValue, -5.0);      // the retract level
  info.set(OpInfoCommon::kClearance0, -4.0);  // the approach level
  MakeOpWithPath(1, info);
  CPath out;
  ASSERT_TRUE(out.open(2, -1));
  StepPoint a = MakeStepPoint({0, 0, -6}, from_), b = MakeStepPoint({20, 10, -7}, to_);
  BuildRepositionLink(nullptr, 1, a, b, from_, to_, nullptr, true, out);
  const std::vector<Rec> r = Records(out);
  EXPECT_EQ(NamesOf(r), (std::vector<std::string>{"13", "9", "7", "10", "14"}));
  ASSERT_EQ(r.size(), 5u);
  CFeature f;
  for (int32_t i = 0; i < out.count(); ++i) {
    ASSERT_TRUE(out.get(i, f));
    EXPECT_TRUE(f.type == kFeatRapidABC || f.type == kFeatLineABC) << i;
    if (i == 2) EXPECT_EQ(f.nibble(6), 1);
  }
  // Without a tool shape the clearance is the work piece's part offset (0) as it stands.
  EXPECT_NEAR(r[0].e.z, -5, 1e-9);
  EXPECT_NEAR(r[1].e.z, 0, 1e-9);
  EXPECT_NEAR(r[2].s.z, 0, 1e-9);
  EXPECT_NEAR(r[2].e.x, 20, 1e-9);
  EXPECT_NEAR(r[2].e.z, 0, 1e-9);
  EXPECT_NEAR(r[3].e.z, -4, 1e-9);
  EXPECT_NEAR(r[4].e.z, -7, 1e-9);
}

// The middles between turning operations: a full link lines up and crosses before the start
// events; a direct one lines up, writes the events and comes down to the approach start last.
TEST_F(FrameMoves, TurningMiddlesLineUpAlongOneAxis) {
  struct Case {
    const char* name;
    bool direct;
    int32_t idodCur, idodNext;
    int32_t axis;  // of the lining-up move: 0 X, 2 Z
  } cases[] = {
      {"full into side 0", false, 0, 0, 0},
      {"full into side 1", false, 0, 1, 2},
      {"direct from side 0", true, 0, 0, 2},
      {"direct from a face", true, 3, 3, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Turning(1, c.idodCur);
    Turning(2, c.idodNext);
    SetOpSync(1, 2, 12);
    SetOpSync(2, 3, 23);
    StepPoint R = MakeStepPoint({50, 0, 30}, from_), A = MakeStepPoint({10, 0, 20}, from_);
    CPath out;
    ASSERT_TRUE(out.open(2, -1));
    if (c.direct)
      LatheDirectMiddle(nullptr, 1, 1, 2, R, A, from_, 0, true, out);
    else
      LatheFullMiddle(nullptr, 1, 1, 2, R, A, from_, 0, true, out);
    std::vector<Rec> r = Records(out);
    std::vector<std::string> names;
    for (const Rec& x : r)
      if (x.name.rfind("ct", 0) != 0) names.push_back(x.name);  // the spindle events aside
    std::vector<std::string> expect = {"Op End", "Retract End", "Last Synch Pos", "sync 12", "7"};
    if (!c.direct) expect.push_back("7");
    for (const char* n : {"Op Switch", "First Synch Pos", "sync 23", "Approach Start", "Op Start"}) expect.push_back(n);
    if (c.direct) expect.push_back("10");
    EXPECT_EQ(names, expect);
    const Rec& lineUp = r[4];
    EXPECT_NEAR(lineUp.e.x, c.axis == 0 ? 10 : 50, 1e-9);
    EXPECT_NEAR(lineUp.e.z, c.axis == 2 ? 20 : 30, 1e-9);
    // The last move ends at the approach start, after every event when direct.
    const Rec& last = r[c.direct ? r.size() - 1 : 5];
    EXPECT_NEAR(last.e.x, 10, 1e-9);
    EXPECT_NEAR(last.e.z, 20, 1e-9);
  }
}


// ---- The sides of a lathe link ----
// Frames without a tree are the identity and the tools reach nowhere: frame coordinates are part
// coordinates, X radial and Z along the spindle.

// The clearances of a turning operation as its record holds them.
struct Clear {
  double approach = 0, retract = 0;  // levels on the machining side
  double ax = 0, az = 0, rx = 0, rz = 0;  // approach and retract points
};

class LatheSides : public FrameMoves {
 protected:
  void SetUp() override {
    FrameMoves::SetUp();
    saved_ = GetOpServiceHooks();
    savedMachine_ = the_machine_def;
    CutXPlus() = false;
    OpServiceHooks h = saved_;
    h.getLTlCutXPlus = [](int32_t) { return CutXPlus(); };
    SetOpServiceHooks(h);
  }
  void TearDown() override {
    SetOpServiceHooks(saved_);
    SetCurrentMachineDef(savedMachine_);
    FrameMoves::TearDown();
  }
  // With the tool cutting towards X+, the cut direction of an operation on the positive side no
  // longer matches its tool's and the operation is not X-flipped.
  static bool& CutXPlus() {
    static bool v = false;
    return v;
  }
  void TurningAt(int16_t op, int32_t idod, const Clear& c) {
    trOpInfo info = ZeroInfo(1, 1);
    info.set(OpInfoCommon::kInsideOutside, idod);
    info.set(OpInfoCommon::kClearance0, c.approach);
    info.set(OpInfoCommon::kClearance1, c.retract);
    info.set(OpInfoCommon::kClearance2, c.ax);
    info.set(OpInfoCommon::kClearance3, c.az);
    info.set(OpInfoCommon::kClearance4, c.rx);
    info.set(OpInfoCommon::kClearance5, c.rz);
    MakeOpWithPath(op, info);
  }
  static StepPoint At(TPt3d p) {
    StepPoint s;
    s.pos = p;
    return s;
  }

  OpServiceHooks saved_;
  CMachDef savedMachine_;
};

TEST_F(LatheSides, TheFirstMoveLeavesAlongXWhenTurningAndAlongZWhenFacing) {
  struct Case {
    int32_t idod;
    int32_t side;
    bool rapid;
    TPt3d end;
  } cases[] = {
      {0, 1, true, {7, 0, 3}},  {1, 1, true, {7, 0, 3}},  {2, 2, false, {7, 0, 3}},
      {3, 1, true, {5, 0, 7}},  {4, 2, true, {5, 0, 7}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.idod);
    TurningAt(1, c.idod, {});
    OpToolFrame frame(Ctx(), 0);
    CPath out;
    ASSERT_TRUE(out.open(2, -1));
    StepPoint pos = At({5, 0, 3});
    {
      InterOpBuffer buf(&out, true, nullptr, 0, 0);
      MoveOffOp(1, c.rapid, 7, frame, pos, c.side, buf);
      buf.flush();
    }
    const std::vector<Rec> r = Records(out);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].name, std::to_string(12 + c.side));
    EXPECT_NEAR(r[0].e.x, c.end.x, 1e-12);
    EXPECT_NEAR(r[0].e.z, c.end.z, 1e-12);
    CFeature f;
    ASSERT_TRUE(out.get(0, f));
    EXPECT_EQ(int32_t(f.type), int32_t(c.rapid ? kFeatRapidABC : kFeatLineABC));
  }
  // Already there: the first move is written all the same.
  TurningAt(1, 0, {});
  OpToolFrame frame(Ctx(), 0);
  CPath out;
  ASSERT_TRUE(out.open(2, -1));
  StepPoint pos = At({7, 0, 3});
  InterOpBuffer buf(&out, true, nullptr, 0, 0);
  MoveOffOp(1, true, 7, frame, pos, 1, buf);
  buf.flush();
  EXPECT_EQ(out.count(), 1);
}

TEST_F(LatheSides, TheClearanceMoveWidensTheClearanceToWhereTheToolStands) {
  struct Case {
    const char* name;
    int32_t idod;
    bool cutXPlus;  // false: the operation is X-flipped
    TPt3d from;
    TPt3d end;
    double clearZ, clearX;
  } cases[] = {
      {"OD to the X level", 0, true, {5, 0, 3}, {20, 0, 3}, 10, 20},
      {"OD beyond it", 0, true, {25, 0, 3}, {25, 0, 3}, 10, 25},
      {"flipped OD beyond it", 0, false, {-25, 0, 3}, {-25, 0, 3}, 10, -25},
      {"flipped OD towards X+", 0, false, {5, 0, 3}, {5, 0, 3}, 10, 5},
      {"back face along X", 4, true, {5, 0, 3}, {20, 0, 3}, 10, 20},
      {"bore along Z", 1, true, {5, 0, 3}, {5, 0, 10}, 10, 20},
      {"face beyond the Z level", 3, true, {5, 0, 12}, {5, 0, 12}, 12, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CutXPlus() = c.cutXPlus;
    TurningAt(1, c.idod, {});
    ASSERT_EQ(GetOpXFlip(1), !c.cutXPlus);
    OpToolFrame frame(Ctx(), 0);
    double clear[3] = {10, 20, -20};
    CPath out;
    ASSERT_TRUE(out.open(2, -1));
    StepPoint pos = At(c.from);
    {
      InterOpBuffer buf(&out, true, nullptr, 0, 0);
      MoveToClearance(1, clear, frame, pos, 1, buf);
      buf.flush();
    }
    EXPECT_EQ(clear[0], c.clearZ);
    EXPECT_EQ(clear[1], c.clearX);
    const std::vector<Rec> r = Records(out);
    ASSERT_EQ(r.size(), 1u);  // written even where it stays
    EXPECT_EQ(r[0].name, "9");
    EXPECT_NEAR(r[0].e.x, c.end.x, 1e-12);
    EXPECT_NEAR(r[0].e.z, c.end.z, 1e-12);
  }
}

// The clearance box: X from -20 (the other side) to 20, up to Z 10. The tool stands at its
// corner (20, 10) and goes towards a target.
TEST_F(LatheSides, TheClearanceBoxIsLeftOnlyAsFarAsTheTargetNeeds) {
  struct Case {
    const char* name;
    bool zSwitch, xSwitch, flip;
    TPt3d from, target;
    std::vector<std::string> classes;
    TPt3d end;
  } cases[] = {
      {"both switches", true, true, false, {30, 0, 15}, {0, 0, 0}, {"1"}, {20, 0, 10}},
      {"both switches, in place", true, true, false, {20, 0, 10}, {0, 0, 0}, {"1"}, {20, 0, 10}},
      {"the Z switch", true, false, false, {20, 0, 15}, {0, 0, 0}, {"5"}, {20, 0, 10}},
      {"the X switch", false, true, false, {30, 0, 10}, {0, 0, 0}, {"5"}, {20, 0, 10}},
      {"the X switch, in place", false, true, false, {20, 0, 10}, {0, 0, 0}, {}, {20, 0, 10}},
      {"target inside", false, false, false, {20, 0, 10}, {5, 0, 5}, {}, {20, 0, 10}},
      {"target beyond the axis", false, false, false, {20, 0, 5}, {-30, 0, 5}, {"5", "5"}, {-20, 0, 10}},
      {"target further out", false, false, false, {10, 0, 5}, {30, 0, 5}, {"5"}, {20, 0, 5}},
      {"target above, further out", false, false, false, {20, 0, 5}, {30, 0, 15}, {}, {20, 0, 5}},
      {"target above, inside", false, false, false, {20, 0, 5}, {5, 0, 15}, {"5"}, {20, 0, 10}},
      {"flipped, target inside", false, false, true, {-20, 0, 10}, {-5, 0, 5}, {}, {-20, 0, 10}},
      {"flipped, target beyond the axis", false, false, true, {-20, 0, 5}, {30, 0, 5}, {"5", "5"}, {20, 0, 10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CMachDef md;
    md.retract_z = c.zSwitch ? 1 : 0;
    md.retract_x = c.xSwitch ? 1 : 0;
    OpToolFrame frame(Ctx(), 0);
    // Flipped, the operation's side lies at -X.
    const double clear[3] = {10, c.flip ? -20.0 : 20.0, c.flip ? 20.0 : -20.0};
    CPath out;
    ASSERT_TRUE(out.open(2, -1));
    StepPoint pos = At(c.from);
    const StepPoint target = At(c.target);
    {
      InterOpBuffer buf(&out, true, nullptr, 0, 0);
      MoveThroughClearanceBox(pos, &target, frame, c.flip, clear, md, 1, buf);
      buf.flush();
    }
    EXPECT_EQ(NamesOf(Records(out)), c.classes);
    EXPECT_NEAR(pos.pos.x, c.end.x, 1e-12);
    EXPECT_NEAR(pos.pos.z, c.end.z, 1e-12);
  }
}

TEST_F(LatheSides, TheCommonLevelIsTheOneFurtherOutOnTheCurrentSide) {
  struct Case {
    int32_t idod;
    bool cutXPlus;
    double expect;  // of a retract level 4 and an approach level 6
  } cases[] = {
      {0, true, 6},   // outside: the larger
      {0, false, 6},  // flipped: both negated, the smaller of -4 and -6, negated back by the reader
      {1, true, 4},   // inside: the smaller
      {3, true, 6},   // front face: the larger Z
      {4, true, 4},   // back face: the smaller Z
      {3, false, 6},  // faces are never negated
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.idod << " " << c.cutXPlus);
    CutXPlus() = c.cutXPlus;
    Clear cl;
    cl.retract = 4;
    cl.approach = 6;
    TurningAt(1, c.idod, cl);
    TurningAt(2, c.idod, cl);
    const bool negated = c.idod <= 2 && GetOpXFlip(1);
    EXPECT_NEAR(LatheCommonClearance(1, 2), negated ? -c.expect : c.expect, 1e-12);
  }
}

// A full retract from an outside turning operation: off the part, out to the clearance point,
// then with the events through the clearance box towards the next position.
TEST_F(LatheSides, AFullTurningRetractReadsMovesThenTheEndEvents) {
  CutXPlus() = true;
  Clear cl;
  cl.retract = 12;
  cl.rx = 20;
  cl.rz = 10;
  TurningAt(1, 0, cl);
  SetOpSync(1, 0, 40);
  SetOpSync(1, 1, 41);
  Flow().cur = OpInstID{1, 1};
  Flow().flow_count = 2;  // a single-flow machine drops the flags of machine moves
  for (bool markers : {true, false}) {
    SCOPED_TRACE(markers);
    CPath out;
    ASSERT_TRUE(out.open(2, -1));
    const StepPoint target = At({-30, 0, 5});  // beyond the spindle axis
    BuildLatheRetract(nullptr, 1, At({8, 0, -4}), from_, 0, markers, true, true, &target, std::nullopt, out);
    const std::vector<Rec> r = Records(out);
    std::vector<std::string> expect = {"13", "9"};
    if (markers) expect.push_back("First Clear");
    if (markers) expect.push_back("Op End");
    for (const char* n : {"sync 40", "sync 41", "5", "5"}) expect.push_back(n);
    if (markers) expect.push_back("Last Clear");
    EXPECT_EQ(NamesOf(r), expect);
    ASSERT_GE(r.size(), 6u);
    EXPECT_NEAR(r[0].e.x, 12, 1e-12);  // off the part to the retract level
    EXPECT_NEAR(r[0].e.z, -4, 1e-12);
    EXPECT_NEAR(r[1].e.x, 20, 1e-12);  // out to the retract point's X
    // Round the box: up to its Z level, then across to the other side.
    const Rec& across = r.back().name == "Last Clear" ? r[r.size() - 2] : r.back();
    EXPECT_NEAR(across.s.z, 10, 1e-12);
    EXPECT_NEAR(across.e.x, -20, 1e-12);
    EXPECT_EQ(across.fs & 0x20, 0x20);  // after the end syncs
  }
  // Not full: the first move alone, to the common level when there is one.
  CPath out;
  ASSERT_TRUE(out.open(2, -1));
  BuildLatheRetract(nullptr, 1, At({8, 0, -4}), from_, 0, true, false, false, nullptr, 15.0, out);
  const std::vector<Rec> r = Records(out);
  EXPECT_EQ(NamesOf(r), (std::vector<std::string>{"13", "First Clear"}));
  EXPECT_NEAR(r[0].e.x, 15, 1e-12);
}

// A full approach reads, after its reversal: the clearance-box move in, the start syncs, Op
// Start, the spindle events, then the clearance move and the first move into the operation.
TEST_F(LatheSides, AFullTurningApproachReadsForwardsIntoTheOperation) {
  CutXPlus() = true;
  Clear cl;
  cl.approach = 3;
  cl.ax = 20;
  cl.az = 10;
  TurningAt(2, 3, cl);  // a front face: off along Z, to the clearance along Z
  SetOpSync(2, 4, 54);
  SetOpSync(2, 5, 55);
  Flow().next = OpInstID{2, 1};
  CMachDef md;
  md.retract_z = md.retract_x = 1;
  SetCurrentMachineDef(md);
  CPath out;
  ASSERT_TRUE(out.open(2, -1));
  const StepPoint start = At({40, 0, 40});
  BuildLatheApproach(nullptr, 1, At({6, 0, 1}), to_, 0, true, true, true, start, out);
  const std::vector<Rec> r = Records(out);
  std::vector<std::string> names;
  for (const Rec& x : r)
    if (x.name.rfind("ct", 0) != 0) names.push_back(x.name);
  EXPECT_EQ(names, (std::vector<std::string>{"First Clear", "2", "sync 54", "sync 55", "Op Start", "Last Clear",
                                             "10", "14"}));
  // The spindle events, when the operation sets its spindle, come right after Op Start.
  const auto names2 = NamesOf(r);
  const auto opStart = std::find(names2.begin(), names2.end(), "Op Start") - names2.begin();
  if (OpNeedsSpindleEvents(2)) EXPECT_EQ(names2[size_t(opStart) + 1].rfind("ct", 0), 0u);
  // The moves join up from the box corner to the operation's start.
  std::vector<Rec> moves;
  for (const Rec& x : r)
    if (x.name == "2" || x.name == "10" || x.name == "14") moves.push_back(x);
  ASSERT_EQ(moves.size(), 3u);
  EXPECT_NEAR(moves[0].s.x, 20, 1e-12);  // the box corner (Z level, X level)
  EXPECT_NEAR(moves[0].s.z, 10, 1e-12);
  for (size_t i = 0; i + 1 < moves.size(); ++i) {
    EXPECT_NEAR(moves[i].e.x, moves[i + 1].s.x, 1e-12);
    EXPECT_NEAR(moves[i].e.z, moves[i + 1].s.z, 1e-12);
  }
  EXPECT_NEAR(moves[1].e.z, 3, 1e-12);  // down to the approach level
  EXPECT_NEAR(moves[2].e.x, 6, 1e-12);  // into the start
  EXPECT_NEAR(moves[2].e.z, 1, 1e-12);
}

// Into a milling operation with start syncs, the rotation turns at the clearance point after the
// syncs: the last rotary change comes after "Last Clear", before the descent.
TEST_F(LatheSides, AMillingApproachTurnsAtTheClearancePointAfterTheStartSyncs) {
  Milling(2);
  Flow().next = OpInstID{2, 1};
  Flow().flow_count = 2;  // keep the flags of machine moves
  to_.angles[0] = {0, 0, 90};
  for (bool syncs : {false, true}) {
    SCOPED_TRACE(syncs);
    if (syncs) SetOpSync(2, 4, 64);
    CPath out;
    ASSERT_TRUE(out.open(2, -1));
    StepPoint start = At({40, 0, 40});
    start.rot = {0, 0, 0};
    StepPoint to = MakeStepPoint({6, 0, 1}, to_);
    BuildMillApproach(nullptr, 1, to, to_, true, true, true, start, 30, out);
    const std::vector<Rec> r = Records(out);
    std::vector<std::string> names;
    for (const Rec& x : r)
      if (x.name.rfind("ct", 0) != 0 && x.name.rfind("MRK", 0) != 0) names.push_back(x.name);
    std::vector<std::string> expect = {"First Clear"};
    if (syncs) expect.push_back("sync 64");
    for (const char* n : {"Op Start", "Last Clear"}) expect.push_back(n);
    if (syncs) expect.push_back("10");
    for (const char* n : {"10", "14"}) expect.push_back(n);
    EXPECT_EQ(names, expect);
    if (syncs) {
      // The turn: from the kept angle to the operation's, on the spot.
      const Rec& turn = r[size_t(std::find(names.begin(), names.end(), "Last Clear") - names.begin()) + 1];
      EXPECT_NEAR(turn.sa.z, 30, 1e-12);
      EXPECT_NEAR(turn.ea.z, 90, 1e-12);
      EXPECT_NEAR(turn.s.x, turn.e.x, 1e-12);
      EXPECT_NEAR(turn.s.z, turn.e.z, 1e-12);
    }
    // The last move comes down along Z into the operation's start.
    const Rec& last = r.back();
    EXPECT_EQ(last.name, "14");
    EXPECT_NEAR(last.e.x, 6, 1e-12);
    EXPECT_NEAR(last.e.z, 1, 1e-12);
    EXPECT_NEAR(last.s.z, 2, 1e-12);  // the operation's part-zero level
  }
}

// Into a milling operation after a park the approach starts at the park position: the tool
// crosses at the higher of the park's level and the approach's top along the tool axis, then
// moves along the axis only, before the approach's own markers; the approach itself is the one
// it is without a park. Even beyond both clearances, where the clearance box adds no move, no
// rapid comes down while it moves across. A start the links did not park at keeps the approach
// alone.
TEST_F(LatheSides, AMillingApproachFromAParkPositionCrossesAtTheParkLevelThenComesDown) {
  Milling(2);
  Flow().next = OpInstID{2, 1};
  Flow().flow_count = 2;  // keep the flags of machine moves
  auto approach = [&](const TPt3d& park, bool parked) {
    CPath out;
    EXPECT_TRUE(out.open(2, -1));
    LatheInterOpCalc calc(nullptr, 1, true);
    FlowMachinePos start, to;
    start.pos = park;
    start.parked = parked;
    to.pos = {6, 0, 1};
    calc.ApproachToOp(to, 0, to_, start, out);
    return Records(out);
  };
  const std::vector<Rec> alone = approach({40, 0, 40}, false);
  ASSERT_EQ(NamesOf(alone).front(), "First Clear");
  constexpr double kTop = 2;  // the approach's top: the operation's part-zero level over its start
  struct Case {
    const char* name;
    TPt3d park;
    size_t crossMoves;
  } cases[] = {
      {"beyond both clearances", {40, 0, 40}, 2},
      {"beside the part, below the top", {40, 0, -5}, 2},
      {"straight over the operation", {6, 0, 40}, 1},
      {"at the top's level beside it", {3, 0, kTop}, 1},
      {"at the approach's top", {6, 0, kTop}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<Rec> r = approach(c.park, true);
    ASSERT_EQ(r.size(), alone.size() + c.crossMoves);
    for (size_t k = 0; k < c.crossMoves; ++k) EXPECT_EQ(r[k].name, "7") << k;
    // The moves join up from the park position to the operation's start.
    std::vector<Rec> moves;
    for (const Rec& x : r)
      if (!x.name.empty() && std::isdigit(static_cast<unsigned char>(x.name[0]))) moves.push_back(x);
    ASSERT_FALSE(moves.empty());
    EXPECT_NEAR(Length(moves.front().s - c.park), 0, 1e-12);
    for (size_t k = 1; k < moves.size(); ++k) EXPECT_NEAR(Length(moves[k].s - moves[k - 1].e), 0, 1e-12) << k;
    EXPECT_NEAR(Length(moves.back().e - TPt3d{6, 0, 1}), 0, 1e-12);
    // No move comes down (or climbs) along the tool axis while it moves across, and every move
    // across is at the higher level.
    for (const Rec& m : moves) {
      const bool across = std::hypot(m.e.x - m.s.x, m.e.y - m.s.y) > 1e-9;
      const bool along = std::fabs(m.e.z - m.s.z) > 1e-9;
      EXPECT_FALSE(across && along) << m.name;
      if (across) EXPECT_NEAR(m.s.z, std::max(c.park.z, kTop), 1e-12) << m.name;
    }
    // Then the approach as it is without a park, its markers first.
    for (size_t k = 0; k < alone.size(); ++k) {
      const Rec& x = r[c.crossMoves + k];
      EXPECT_EQ(x.name, alone[k].name) << k;
      EXPECT_NEAR(Length(x.s - alone[k].s), 0, 1e-12) << k;
      EXPECT_NEAR(Length(x.e - alone[k].e), 0, 1e-12) << k;
    }
  }
  // Beyond the spindle axis the clearance box moves across at the top's level: the crossing
  // climbs to it first and meets the box's first move.
  const std::vector<Rec> far = approach({-30, 0, 1}, true);
  ASSERT_GE(far.size(), 3u);
  EXPECT_EQ(far[0].name, "7");
  EXPECT_NEAR(far[0].e.z, kTop, 1e-12);
  EXPECT_NEAR(far[0].e.x, -30, 1e-12);
  EXPECT_EQ(far[2].name, "First Clear");
  EXPECT_NEAR(Length(far[1].e - far[3].s), 0, 1e-12);
  // Not a park position: no moves from it.
  EXPECT_EQ(approach({40, 0, 40}, false).size(), alone.size());
}

// The calculator: compatible turning operations link directly at the common level; others go the
// full way with the events in the order the posting reads them.
TEST_F(LatheSides, TheLatheCalculatorLinksDirectlyOrFully) {
  struct Case {
    const char* name;
    int32_t idodNext;
    bool common;
    std::vector<std::string> expect;
    double lift;  // X of the first move
  } cases[] = {
      {"direct, own clearance", 0, false,
       {"13", "First Clear", "Op End", "Retract End", "Last Synch Pos", "7", "Op Switch", "First Synch Pos",
        "Approach Start", "Op Start", "10", "Last Clear", "14"},
       12},
      {"direct, common level", 0, true,
       {"13", "First Clear", "Op End", "Retract End", "Last Synch Pos", "7", "Op Switch", "First Synch Pos",
        "Approach Start", "Op Start", "10", "Last Clear", "14"},
       16},
      {"full", 3, false,
       {"13", "9", "First Clear", "Op End", "Retract End", "Last Synch Pos", "7", "7", "Op Switch",
        "First Synch Pos", "Approach Start", "Op Start", "Last Clear", "10", "14"},
       12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CutXPlus() = true;
    Clear a;
    a.retract = 12;
    a.rx = 20;
    a.rz = 10;
    Clear b;
    b.approach = 16;
    b.ax = 25;
    b.az = 15;
    TurningAt(1, 0, a);
    TurningAt(2, c.idodNext, b);
    Flow().cur = OpInstID{1, 1};
    Flow().next = OpInstID{2, 1};
    CMachDef md;
    md.common_clearance = c.common ? 1 : 0;
    SetCurrentMachineDef(md);
    CPath out;
    ASSERT_TRUE(out.open(2, -1));
    LatheInterOpCalc calc(nullptr, 1, true);
    FlowMachinePos from, to;
    from.pos = {8, 0, -4};
    to.pos = {9, 0, -2};
    calc.LinkOps(from, 0, from_, to, 0, to_, out);
    const std::vector<Rec> r = Records(out);
    std::vector<std::string> names;
    for (const Rec& x : r)
      if (x.name.rfind("ct", 0) != 0) names.push_back(x.name);
    EXPECT_EQ(names, c.expect);
    ASSERT_FALSE(r.empty());
    EXPECT_NEAR(r[0].e.x, c.lift, 1e-12);
    // Every move starts where the one before it ended, from the first operation to the second.
    std::vector<Rec> moves;
    for (const Rec& x : r)
      if (!x.name.empty() && std::isdigit(static_cast<unsigned char>(x.name[0]))) moves.push_back(x);
    ASSERT_FALSE(moves.empty());
    EXPECT_NEAR(moves.front().s.x, 8, 1e-12);
    EXPECT_NEAR(moves.front().s.z, -4, 1e-12);
    for (size_t i = 0; i + 1 < moves.size(); ++i) {
      EXPECT_NEAR(moves[i].e.x, moves[i + 1].s.x, 1e-12) << i;
      EXPECT_NEAR(moves[i].e.z, moves[i + 1].s.z, 1e-12) << i;
    }
    EXPECT_NEAR(moves.back().e.x, 9, 1e-12);
    EXPECT_NEAR(moves.back().e.z, -2, 1e-12);
  }
}

// The one-sided slots write their side's events with the moves.
TEST_F(LatheSides, TheRetractAndApproachSlotsCarryTheirEvents) {
  CutXPlus() = true;
  Clear cl;
  cl.retract = 12;
  cl.approach = 12;
  cl.rx = cl.ax = 20;
  cl.rz = cl.az = 10;
  TurningAt(1, 0, cl);
  TurningAt(2, 0, cl);
  SetOpSync(1, 0, 70);
  SetOpSync(2, 5, 75);
  Flow().cur = OpInstID{1, 1};
  Flow().next = OpInstID{2, 1};
  LatheInterOpCalc calc(nullptr, 1, true);
  FlowMachinePos p;
  p.pos = {8, 0, -4};
  CPath retract, approach;
  ASSERT_TRUE(retract.open(2, -1));
  ASSERT_TRUE(approach.open(2, -1));
  calc.RetractFromOp(p, 0, from_, nullptr, retract);
  calc.ApproachToOp(p, 0, to_, p, approach);
  std::vector<std::string> names;
  for (const Rec& x : Records(retract)) names.push_back(x.name);
  EXPECT_EQ(names, (std::vector<std::string>{"13", "9", "First Clear", "Op End", "sync 70", "Last Clear"}));
  names.clear();
  for (const Rec& x : Records(approach))
    if (x.name.rfind("ct", 0) != 0) names.push_back(x.name);
  EXPECT_EQ(names, (std::vector<std::string>{"First Clear", "sync 75", "Op Start", "Last Clear", "10", "14"}));
}

}  // namespace
