// Rotary-head links on a five-axis mill built in code: X, Y, Z carry a C axis (about Z) that
// carries a B axis (about Y); the turret group hangs 200 mm below B's pivot and supports
// tool-centre-point mode; the part sits on the table. Link settings are set per case.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "document/op_setters.h"
#include "document/op_value_queries.h"
#include "document/operations.h"
#include "document/part_options.h"
#include "geometry/plane_geom.h"
#include "machine/def/mach_def.h"
#include "machine/def/mach_queries.h"
#include "machine/interop/link_params.h"
#include "machine/tests/interop/interop_test_support.h"
#include "machine/tests/workpieces/wp_test_support.h"
#include "machine/tree/mach_rot_setup.h"
#include "machine/workpieces/tg_table.h"
#include "machine/workpieces/wp_table.h"
#include "tools/classes/marsk_tool.h"
#include "tools/classes/tool_store.h"
#include "tools/part/tool_table.h"
#include "tools/utility/utool.h"
#include "toolpaths/links/interop_calc.h"
#include "toolpaths/links/reposition_links.h"
#include "toolpaths/links/rot_head_links.h"
#include "toolpaths/links/rot_head_options.h"
#include "toolpaths/tests/links/machine_link_fixture.h"

using namespace interoptest;

namespace {

CMachDef HeadMill() {
  CMachDef d;
  d.add_axis(wp_test::Axis("X", "", CAxisDef::kLinear, 0, {1, 0, 0}));
  d.add_axis(wp_test::Axis("Y", "X", CAxisDef::kLinear, 1, {0, 1, 0}));
  d.add_axis(wp_test::Axis("Z", "Y", CAxisDef::kLinear, 2, {0, 0, 1}));
  d.add_axis(wp_test::Axis("C", "Z", CAxisDef::kRotary, 2, {0, 0, 1}));
  d.add_axis(wp_test::Axis("B", "C", CAxisDef::kRotary, 1, {0, 1, 0}));
  CTGDef tg = wp_test::TG(1, "B", 2);
  trMatrix m;
  GetIdentityMatrix(m);
  m.m[2][3] = -0.2;  // metres: the tool hangs below the pivot
  tg.set_matrix(m);
  tg.set_supportsTCP(true);
  d.add_component(tg);
  d.add_component(wp_test::WP(1, ""));
  return d;
}

struct HeadMove {
  int32_t type, cls, mask, mark;
  TPt3d s, e, sa, ea;
};

std::vector<HeadMove> Moves(CPath& path) {
  std::vector<HeadMove> out;
  CFeature f;
  for (int32_t i = 0; i < path.count(); ++i) {
    if (!path.get(i, f) || f.type == kFeatMarker || f.type == kFeatCTool) continue;
    HeadMove m{f.type, f.nibble(5), GetAxisMoveFlags(f), f.nibble(6), f.start(), f.end(), {}, {}};
    if (f.type == kFeatLineABC || f.type == kFeatRapidABC) {
      std::memcpy(&m.sa, f.custom(), 24);
      std::memcpy(&m.ea, f.custom() + 24, 24);
    }
    out.push_back(m);
  }
  return out;
}

// Markers by name, control elements by code ("ct 4"), sync points by id, moves by class.
std::vector<std::string> Names(CPath& path) {
  std::vector<std::string> out;
  CFeature f;
  for (int32_t i = 0; i < path.count(); ++i) {
    if (!path.get(i, f)) continue;
    if (f.type == kFeatMarker) {
      std::string n = f.u.custom_feat.name;
      const std::string prefix = "MRK.PI.InterOp ";
      out.push_back(n.rfind(prefix, 0) == 0 ? n.substr(prefix.size()) : n);
    } else if (f.type == kFeatCTool) {
      out.push_back(f.u.ctool.code == kSyncPointCT ? "sync " + std::to_string(ReadSync(f).id)
                                                   : "ct " + std::to_string(f.u.ctool.code));
    } else {
      out.push_back(std::to_string(f.nibble(5)));
    }
  }
  return out;
}

bool Near(const TPt3d& a, const TPt3d& b, double tol = 1e-9) {
  return std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol && std::fabs(a.z - b.z) <= tol;
}

constexpr int32_t kB = 8 << 1, kC = 8 << 2;  // rotary mask bits of the head's axes

class RotHeadLink : public linktest::MachineLinkTest {
 protected:
  void SetUp() override {
    SetUpMachine(HeadMill());
    MakeTwoOps();
  }
  void TearDown() override {
    DeleteAllUTools();
    MachineLinkTest::TearDown();
  }
  // Link settings: stage-1 kind 3 (no second move), stage 2 to `level2` mm, stage 3 by kind.
  void Settings(int32_t shortLongLogic, int32_t orderShort, int32_t orderLong, int32_t level3Kind = 5,
                double level3 = 0) {
    RotHead_InterOp::trRotInfo& r = def_.rot_head_link;
    r.level1 = {3, 0};
    r.level2 = {2, 0.3};
    r.level3 = {level3Kind, level3};
    r.shortLongLogic = shortLongLogic;
    r.orderShort = orderShort;
    r.orderLong = orderLong;
    r.tcpChange = 0;
    r.tcpChangeIJK = 0;
    SetCurrentMachineDef(def_);
  }
  void Pose(TPt3d a0, TPt3d a1) {
    from_ = MachRot{};
    to_ = MachRot{};
    from_.InitForTool(1, 1, 1);
    to_.InitForTool(1, 1, 1);
    from_.SetAxisAngles(a0);
    to_.SetAxisAngles(a1);
  }
  FlowMachinePos Pos(const TPt3d& p, MachRot& rot) {
    FlowMachinePos f;
    const StepPoint s = HeadLinkPos(p, rot);
    f.pos = s.pos;
    f.rot = s.rot;
    return f;
  }
  void Link(CPath& out, TPt3d p0, TPt3d p1, bool markers = true) {
    ASSERT_TRUE(out.open(2, -1));
    RotHeadInterOpCalc calc(nullptr, 1, markers);
    calc.LinkOps(Pos(p0, from_), 0, from_, Pos(p1, to_), 0, to_, out);
  }

  MachRot from_, to_;
};

TEST_F(RotHeadLink, TheHeadTurnsTheToolAboutItsPivot) {
  Pose({0, 0, 0}, {0, 30, 0});
  ASSERT_TRUE(from_.node && to_.node);
  EXPECT_EQ(RotaryAxisMask(from_), kB | kC);
  EXPECT_NEAR(from_.GetAxisAngles().y, 0, 1e-12);
  EXPECT_NEAR(to_.GetAxisAngles().y, 30, 1e-12);
  // Turned with the linear axes kept, the tip swings on a 200 mm arm about the pivot.
  const StepPoint p = HeadLinkPos({10, 0, 0}, from_);
  const StepPoint q = RotateLinkPos(p, {0, 30, 0}, from_, false);
  EXPECT_NEAR(std::hypot(q.pos.x - p.pos.x, q.pos.z - p.pos.z), 2 * 200 * std::sin(15 * M_PI / 180), 1e-6);
  EXPECT_NEAR(q.pos.y, p.pos.y, 1e-9);
  EXPECT_TRUE(Near(q.rot, {0, 30, 0}));
  // Keeping the tip, or turning to the same angles, moves nothing.
  EXPECT_TRUE(Near(RotateLinkPos(p, {0, 30, 0}, from_, true).pos, p.pos));
  EXPECT_TRUE(Near(RotateLinkPos(p, p.rot, from_, false).pos, p.pos));
}

// A short link keeps the head and crosses at the higher of the two heights: a lower retract end
// climbs in a corner move before "Retract End"; a higher one descends after the tool event.
TEST_F(RotHeadLink, AShortLinkRunsAtTheHigherHeight) {
  Settings(0, 1, 1);
  struct Case {
    const char* name;
    double retractZ;  // the current operation's end level; the next approaches from 2
    std::vector<std::string> names;
  } cases[] = {
      {"retract end lower",
       0.5,
       {"13", "Op End", "9", "Retract End", "Last Synch Pos", "7", "Op Switch", "First Synch Pos", "Approach Start",
        "Op Start", "ct 4", "14"}},
      {"retract end higher",
       5,
       {"13", "Op End", "Retract End", "Last Synch Pos", "7", "Op Switch", "First Synch Pos", "Approach Start",
        "Op Start", "ct 4", "10", "14"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    trOpInfo info = ZeroInfo(0, 1);
    info.set(OpInfoCommon::kZValue, c.retractZ);
    MakeOpWithPath(1, info);
    Pose({0, 0, 0}, {0, 0, 0});  // heights along the tool are heights along Z
    CPath out;
    Link(out, {5, 0, -1}, {40, 30, -3});
    EXPECT_EQ(Names(out), c.names);
    const std::vector<HeadMove> m = Moves(out);
    // The cross move: the rotary mask with X and Y, level at the higher height.
    const HeadMove* cross = nullptr;
    for (const HeadMove& mv : m)
      if (mv.cls == 7) cross = &mv;
    ASSERT_NE(cross, nullptr);
    EXPECT_EQ(cross->mask, kB | kC | 3);
    EXPECT_EQ(cross->type, kFeatRapidABC);
    EXPECT_NEAR(cross->s.z, cross->e.z, 1e-9);
    EXPECT_NEAR(cross->s.z, std::max(c.retractZ, 2.0), 1e-9);
    // The link ends where the next operation starts.
    EXPECT_TRUE(Near(m.back().e, HeadLinkPos({40, 30, -3}, to_).pos));
  }
}

// Long links by the machine's long order: 0 turns first, 2 last, 1 together; 3 to 7 turn the head
// to 0 inside the sides, so the cross moves X and Y between zero angles.
TEST_F(RotHeadLink, TheLongOrderPlacesTheTurn) {
  struct Case {
    int32_t order;
    std::vector<int32_t> crossMasks;
    bool unwound;
  } cases[] = {
      {0, {kB | kC, 3}, false}, {1, {kB | kC | 3}, false}, {2, {3, kB | kC}, false},
      {3, {kB | kC | 3}, true}, {4, {kB | kC | 3}, true},  {5, {kB | kC | 3}, true},
      {6, {kB | kC | 3}, true}, {7, {kB | kC | 3}, true},
  };
  const TPt3d a0{0, 20, 0}, a1{0, -30, 45};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.order);
    Settings(0, 1, c.order, 2, 0.5);  // three stages: stage 2 to 300 mm, stage 3 to 500 mm
    Pose(a0, a1);
    CPath out;
    Link(out, {5, 0, -1}, {40, 30, -3});
    // The retract ends at an absolute level (stage 3 to a given value): the cross moves are class 3.
    std::vector<HeadMove> cross;
    for (const HeadMove& mv : Moves(out))
      if (mv.cls == 3) cross.push_back(mv);
    ASSERT_EQ(cross.size(), c.crossMasks.size());
    for (size_t i = 0; i < cross.size(); ++i) EXPECT_EQ(cross[i].mask, c.crossMasks[i]) << i;
    if (c.unwound) {
      EXPECT_TRUE(Near(cross.front().sa, {0, 0, 0}));
      EXPECT_TRUE(Near(cross.back().ea, {0, 0, 0}));
    } else {
      EXPECT_TRUE(Near(cross.front().sa, a0));
      EXPECT_TRUE(Near(cross.back().ea, a1));
    }
    if (c.order == 0) {
      EXPECT_TRUE(Near(cross[0].ea, a1));  // turned at the retract end
    }
    if (c.order == 2) {
      EXPECT_TRUE(Near(cross[0].ea, a0));  // moved first, turned over the approach start
      EXPECT_TRUE(Near(cross[1].sa, a0));
    }
    // The retract side ends at stage 3's 500 mm; unwound sides meet there too.
    EXPECT_NEAR(cross.front().s.z, 500, 1e-6);
    if (c.unwound) EXPECT_NEAR(cross.back().e.z, 500, 1e-6);
  }
}

TEST_F(RotHeadLink, AToolOffsetChangeMakesTheLinkLong) {
  Settings(0, 1, 1);
  Pose({0, 20, 10}, {0, 20, 10});
  for (bool change : {false, true}) {
    SCOPED_TRACE(change);
    SetOpTLOffset(2, change ? GetOpTLOffset(1) + 7 : GetOpTLOffset(1));
    EXPECT_EQ(IsToolOffsetChange(1, 2), change);
    CPath out;
    Link(out, {5, 0, -1}, {40, 30, -3});
    int stage2 = 0;
    for (const HeadMove& mv : Moves(out)) stage2 += mv.cls == 9 || mv.cls == 10;
    // A short link has at most its corner or descent; a long one has both sides' stage 2.
    EXPECT_EQ(stage2 >= 2, change);
  }
}

TEST_F(RotHeadLink, TheProgramStopIsAFlaggedProgramStopToolOfTheOperation) {
  struct Case {
    const char* what;
    int32_t kind;
    int32_t flag;
    bool stop;
  };
  const Case cases[] = {
      {"no utility tool", -1, 0, false},
      {"a program stop with its flag on", kUProgramStop, 1, true},
      {"a program stop with its flag off", kUProgramStop, 0, false},
      {"a dwell, not a stop", kUDwell, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DeleteAllUTools();
    if (c.kind >= 0) ASSERT_GE(AddOpUTool(1, c.kind, 0, 0, 0.5, 1.0, c.flag, nullptr), 0);
    EXPECT_EQ(OpHasProgStop(1), c.stop);
    EXPECT_FALSE(OpHasProgStop(2));  // the other operation has no tools
    EXPECT_FALSE(OpHasProgStop(0));
  }
  // An operation that does not exist never stops, whatever tools its number once had.
  EXPECT_FALSE(OpHasProgStop(999));
}

TEST_F(RotHeadLink, AProgramStopFollowsItsShortLongSetting) {
  ASSERT_GE(AddOpUTool(1, kUProgramStop, 0, 0, 1.0, 0, 1, nullptr), 0);
  for (int32_t type : {1, 2}) {
    SCOPED_TRACE(type);
    Settings(3, 1, 1);  // short whatever the angles, without the stop
    def_.rot_head_link.progStopType = type;
    def_.rot_head_link.progStopLevel3Kind = 5;
    SetCurrentMachineDef(def_);
    Pose({0, 20, 10}, {0, 20, 10});
    CPath out;
    Link(out, {5, 0, -1}, {40, 30, -3});
    int stage2 = 0;
    for (const HeadMove& mv : Moves(out)) stage2 += mv.cls == 9 || mv.cls == 10;
    EXPECT_EQ(stage2 >= 2, type == 2);
  }
}

TEST_F(RotHeadLink, WithMarkersOffOnlyTheFiveLinkMarkersStay) {
  Settings(0, 1, 1);
  Pose({0, 20, 10}, {0, 20, 10});
  CPath out;
  Link(out, {5, 0, -1}, {40, 30, -3}, false);
  std::vector<std::string> markers;
  for (const std::string& n : Names(out))
    if (!n.empty() && std::isalpha(static_cast<unsigned char>(n[0])) && n.rfind("ct", 0) != 0 &&
        n.rfind("sync", 0) != 0)
      markers.push_back(n);
  EXPECT_EQ(markers, (std::vector<std::string>{"Retract End", "Last Synch Pos", "Op Switch", "First Synch Pos",
                                               "Approach Start"}));
}

// ---- One side ----

class RotHeadSide : public RotHeadLink {
 protected:
  std::vector<std::string> Side(const CRotHeadPathOptions& o, int16_t op, bool fixedEnd, bool* pending = nullptr) {
    CPath path;
    EXPECT_TRUE(path.open(2, -1));
    {
      InterOpBuffer buf(&path, true, &from_, 0, 0);
      StepPoint pos = HeadLinkPos({5, 0, -1}, from_);
      const bool p = BuildRotHeadSide(op, pos, o, buf, fixedEnd);
      if (pending) *pending = p;
      buf.flush();
    }
    last_ = Moves(path);
    return Names(path);
  }
  std::vector<HeadMove> last_;
};

TEST_F(RotHeadSide, ThreeStagesWithTCPAtStageTwoAndTheTurnAfterIt) {
  Settings(0, 1, 5, 2, 0.5);  // stage 3 to 500 mm
  Wrap().wrapped = {1};
  Wrap().polar = true;
  Pose({0, 20, 10}, {0, 20, 10});
  CRotHeadSameToolRetractOptions o(false, 1, 2, &def_, nullptr);
  ASSERT_EQ(o.StageCount(), 3);
  EXPECT_EQ(Side(o, 1, true),
            (std::vector<std::string>{"13", "MRK.PI.PolarInterpOff", "9", "ct 56", "5", "1"}));
  ASSERT_EQ(last_.size(), 4u);
  EXPECT_EQ(last_[0].mark, 1);  // the tool-axis move is always marked
  EXPECT_EQ(last_[1].mask, 4);  // stage 2 moves along Z only
  EXPECT_NEAR(last_[1].e.z, 300, 1e-6);
  EXPECT_EQ(last_[1].mark, 1);  // TCP still on during stage 2
  EXPECT_EQ(last_[2].mask, kB | kC);
  EXPECT_TRUE(Near(last_[2].ea, {0, 0, 0}));
  EXPECT_EQ(last_[2].mark, 0);
  EXPECT_NEAR(last_[3].e.z, 500, 1e-6);
  // Not fixed at its end, stage 3 takes the intermediate class.
  EXPECT_EQ(Side(o, 1, false).back(), "9");
}

TEST_F(RotHeadSide, TheTCPStageDecidesWhereTheSwitchStands) {
  Settings(0, 1, 1, 2, 0.5);
  Pose({0, 20, 10}, {0, 20, 10});
  struct Case {
    const char* name;
    bool newTool;
    int32_t tcpStage;
    bool shortLink;
    std::vector<std::string> names;
    bool pending;
  } cases[] = {
      {"short, TCP at stage 1", false, 1, true, {"13", "ct 56"}, false},
      {"short, TCP at stage 2 stays pending", false, 2, true, {"13"}, true},
      {"same tool, stage 3", false, 3, false, {"13", "9", "1", "ct 56"}, false},
      {"new tool, stage 3 switches after stage 2", true, 3, false, {"13", "ct 4", "9", "ct 56"}, false},
      {"new tool, no stage", true, 0, false, {"13", "ct 4", "9", "ct 56"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bool pending = false;
    if (c.newTool) {
      CRotHeadNewToolRetractOptions o(1, c.tcpStage, &def_, nullptr);
      EXPECT_EQ(Side(o, 1, true, &pending), c.names);
    } else {
      CRotHeadSameToolRetractOptions o(c.shortLink, 1, c.tcpStage, &def_, nullptr);
      EXPECT_EQ(Side(o, 1, true, &pending), c.names);
    }
    EXPECT_EQ(pending, c.pending);
  }
}

TEST_F(RotHeadSide, AStageThreeThatStaysIsDroppedAStageTwoOfNoLengthIsNot) {
  // Stage 2 and 3 both to 300 mm; the operation's level is already there.
  Settings(0, 1, 1, 2, 0.3);
  trOpInfo info = ZeroInfo(0, 1);
  info.set(OpInfoCommon::kZValue, 300.0);
  MakeOpWithPath(1, info);
  Pose({0, 20, 10}, {0, 20, 10});
  CRotHeadSameToolRetractOptions o(false, 1, 0, &def_, nullptr);
  EXPECT_EQ(Side(o, 1, true), (std::vector<std::string>{"13", "9"}));
  ASSERT_EQ(last_.size(), 2u);
  EXPECT_TRUE(Near(last_[1].s, last_[1].e));
}

TEST_F(RotHeadSide, AnApproachWithoutRapidInEntersWithAFeedMove) {
  Settings(0, 1, 1);
  Pose({0, 20, 10}, {0, 20, 10});
  for (bool rapidIn : {false, true}) {
    SCOPED_TRACE(rapidIn);
    trOpInfo info = ZeroInfo(0, 1);
    info.set(OpInfoCut::kRapidIn, uint8_t(rapidIn ? 1 : 0));
    MakeOpWithPath(2, info);
    CRotHeadSameToolApproachOptions o(false, 2, 0, 300, &def_, nullptr);
    Side(o, 2, false);
    ASSERT_GE(last_.size(), 2u);
    EXPECT_EQ(last_[0].cls, 14);
    EXPECT_EQ(last_[0].type, rapidIn ? kFeatRapidABC : kFeatLineABC);
    for (size_t i = 1; i < last_.size(); ++i) EXPECT_EQ(last_[i].type, kFeatRapidABC);
  }
}

TEST_F(RotHeadLink, TheOneSidedSlotsFrameTheirMoves) {
  Settings(0, 1, 1);
  Pose({0, 20, 10}, {0, 20, 10});
  SetOpSync(1, 0, 10);
  SetOpSync(2, 4, 24);
  RotHeadInterOpCalc calc(nullptr, 1, true);
  CPath retract, approach;
  ASSERT_TRUE(retract.open(2, -1));
  ASSERT_TRUE(approach.open(2, -1));
  calc.RetractFromOp(Pos({5, 0, -1}, from_), 0, from_, nullptr, retract);
  calc.ApproachToOp(Pos({40, 30, -3}, to_), 0, to_, Pos({}, to_), approach);
  EXPECT_EQ(Names(retract), (std::vector<std::string>{"13", "ct 4", "9", "ct 56", "Op End", "sync 10"}));
  // Reversed: down from stage 2 into the operation, after the start events.
  EXPECT_EQ(Names(approach), (std::vector<std::string>{"sync 24", "Op Start", "ct 56", "10", "14"}));
}

// ---- Reposition links ----

class RotHeadReposition : public RotHeadLink {
 protected:
  void InstanceOverride(int16_t op, const RotHeadOpOverride& ov) {
    uint8_t* rec = OpStoredRecordBytes(op);
    ASSERT_NE(rec, nullptr);
    std::memcpy(rec + OpHead::kIntraOverridesOffset, &ov, sizeof ov);
  }
  std::vector<std::string> Reposition(TPt3d p0, TPt3d p1) {
    CPath out;
    EXPECT_TRUE(out.open(2, -1));
    BuildRotHeadRepositionLink(nullptr, OpInstID{1, 1}, p0, p1, from_, to_, nullptr, 0, out);
    last_ = Moves(out);
    return Names(out);
  }
  std::vector<HeadMove> last_;
};

TEST_F(RotHeadReposition, TheInstanceOverrideDecidesShortOrLongAndNoOperationEventIsWritten) {
  Settings(0, 1, 1);
  SetOpSync(1, 0, 10);
  SetOpSync(1, 4, 14);
  Pose({0, 0, 0}, {0, 0, 0});
  struct Case {
    int32_t type;
    std::vector<std::string> names;
  } cases[] = {
      {1, {"13", "9", "Retract End", "7", "Approach Start", "14"}},
      {2, {"13", "9", "Retract End", "7", "Approach Start", "10", "14"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    RotHeadOpOverride ov;
    ov.type = c.type;
    InstanceOverride(1, ov);
    const std::vector<std::string> names = Reposition({5, 0, -1}, {40, 30, -3});
    // Long: stage 2 on both sides; short: a corner move at most. Either way no Op End, Op
    // Start, sync, spindle or tool event.
    EXPECT_EQ(names, c.names);
  }
}

TEST_F(RotHeadReposition, AnInstanceTCPOverrideSwitchesBothSidesAtStageTwo) {
  Settings(0, 1, 1);
  Pose({0, 20, 10}, {0, -20, 10});
  RotHeadOpOverride ov;
  ov.type = 2;
  ov.tcp = 3;
  InstanceOverride(1, ov);
  const std::vector<std::string> names = Reposition({5, 0, -1}, {40, 30, -3});
  EXPECT_EQ(names, (std::vector<std::string>{"13", "9", "ct 56", "Retract End", "7", "Approach Start", "ct 56", "10",
                                             "14"}));
  // TCP is off by the cross move, so it is not marked.
  for (const HeadMove& m : last_)
    if (m.cls == 7) EXPECT_EQ(m.mark, 0);
}

TEST_F(RotHeadReposition, AShortRepositionFromHigherDescendsAfterTheApproachStart) {
  Settings(0, 1, 1);
  trOpInfo info = ZeroInfo(0, 1);
  info.set(OpInfoCommon::kZValue, 5.0);  // the first state leaves at 5, the second enters from 2
  MakeOpWithPath(1, info);
  Pose({0, 0, 0}, {0, 0, 0});
  RotHeadOpOverride ov;
  ov.type = 1;
  InstanceOverride(1, ov);
  EXPECT_EQ(Reposition({5, 0, -1}, {40, 30, -3}),
            (std::vector<std::string>{"13", "Retract End", "7", "Approach Start", "10", "14"}));
}

TEST_F(RotHeadReposition, TheMachineLayerReachesTheBuildersThroughItsSlot) {
  Settings(0, 1, 1);
  Pose({0, 20, 10}, {0, 20, 10});
  InstallLinkCalculators();
  MachineLinkRequest req;
  req.kind = MachineLinkKind::RotaryHead;
  req.inst = OpInstID{1, 1};
  req.end = {5, 0, -1};
  req.start = {40, 30, -3};
  req.end_rot = &from_;
  req.start_rot = &to_;
  CPath out;
  ASSERT_TRUE(MakeMachineLinkPath(req, out));
  const std::vector<std::string> names = Names(out);
  EXPECT_NE(std::find(names.begin(), names.end(), "Retract End"), names.end());
  EXPECT_NE(std::find(names.begin(), names.end(), "Approach Start"), names.end());
  out.close();
  // A request without both states writes nothing.
  CPath none;
  req.start_rot = nullptr;
  EXPECT_FALSE(MakeMachineLinkPath(req, none));
}

}  // namespace
