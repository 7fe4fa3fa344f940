// Links on a lathe part: which pairs of operations link directly, the common level of two milling
// operations, and the middle of a link into a milling operation with and without start syncs.
// Rotation states without a tree: their frames are the identity.
#include <cstring>
#include <string>

#include "document/op_setters.h"
#include "geometry/plane_geom.h"
#include "machine/def/mach_def.h"
#include "machine/interop/link_params.h"
#include "machine/tests/interop/interop_test_support.h"
#include "toolpaths/links/interop_calc.h"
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
      std::memcpy(&r.sa, f.custom(), 24);
      std::memcpy(&r.ea, f.custom() + 24, 24);
      std::memcpy(&r.fs, f.custom() + 48, 4);
      std::memcpy(&r.fe, f.custom() + 52, 4);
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

}  // namespace
