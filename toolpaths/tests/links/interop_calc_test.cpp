// The link calculators between operations: the factory, the event order of a link with markers
// on and off, the sync slots, null link moves, the rotary-table levels, cross orders and one-sided
// links, and the rotary-head options.
#include "toolpaths/links/interop_calc.h"

#include <cmath>
#include <string>

#include "document/part_io.h"
#include "document/part_options.h"
#include "geometry/plane_geom.h"
#include "machine/def/mach_def.h"
#include "machine/def/mach_queries.h"
#include "machine/interop/link_params.h"
#include "document/op_setters.h"
#include "machine/tests/interop/interop_test_support.h"
#include "machine/workpieces/wp_table.h"
#include "toolpaths/links/rot_head_links.h"
#include "toolpaths/links/rot_head_options.h"
#include "toolpaths/links/rot_table_links.h"

using namespace interoptest;

namespace {

bool gLathePart = false;

// The flow double of the machine tests, with a lathe-part answer of our own.
InterOpServices CalcServices() {
  InterOpServices s = FlowServices();
  s.LathePart = [] { return gLathePart; };
  return s;
}

std::vector<std::string> Names(CPath& path) {
  std::vector<std::string> out;
  CFeature f;
  for (int32_t i = 0; i < path.count(); ++i) {
    if (!path.get(i, f)) continue;
    if (f.type == kFeatMarker) {
      out.push_back(std::string("M:") + f.u.custom_feat.name);
    } else if (f.type == kFeatCTool) {
      if (f.u.ctool.code == kSyncPointCT)
        out.push_back("sync " + std::to_string(ReadSync(f).id));
      else
        out.push_back("ct " + std::to_string(f.u.ctool.code));
    } else {
      out.push_back("move " + std::to_string(f.nibble(5)));
    }
  }
  return out;
}

// The moves of a path: type, class, start and end point, angles of machine moves, field 6.
struct MoveRec {
  int32_t type;
  int32_t cls;
  TPt3d s, e;
  TPt3d sa, ea;
  int32_t mark;
};
std::vector<MoveRec> Moves(CPath& path) {
  std::vector<MoveRec> out;
  CFeature f;
  for (int32_t i = 0; i < path.count(); ++i) {
    if (!path.get(i, f) || f.type == kFeatMarker || f.type == kFeatCTool) continue;
    MoveRec m{f.type, f.nibble(5), f.start(), f.end(), {}, {}, f.nibble(6)};
    if (f.type == kFeatLineABC || f.type == kFeatRapidABC) {
      const uint8_t* b = f.custom();
      std::memcpy(&m.sa, b, 24);
      std::memcpy(&m.ea, b + 24, 24);
    }
    out.push_back(m);
  }
  return out;
}

bool Has(const std::vector<std::string>& v, const std::string& s) {
  return std::find(v.begin(), v.end(), s) != v.end();
}
int IndexOf(const std::vector<std::string>& v, const std::string& s) {
  auto it = std::find(v.begin(), v.end(), s);
  return it == v.end() ? -1 : int(it - v.begin());
}

class LinkCalc : public LinkTest {
 protected:
  void SetUp() override {
    LinkTest::SetUp();
    gLathePart = false;
    SetInterOpServices(CalcServices());
    saved_ = the_machine_def;
    CMachDef d;
    d.set_flows(1);
    d.rot_table_order = 2;
    SetCurrentMachineDef(d);
    SetHaasLocalCP1Ex(false);
    SetPartUnits(false);
    // Operation 1 cuts at z -1 (retract level 0.5 above its part zero 2 as the record says);
    // operation 2 is a second milling operation.
    MakeOpWithPath(1, ZeroInfo(0, 1));
    MakeOpWithPath(2, ZeroInfo(0, 1));
    Flow().cur = OpInstID{1, 1};
    Flow().next = OpInstID{2, 1};
  }
  void TearDown() override {
    SetCurrentMachineDef(saved_);
    SetHaasLocalCP1Ex(false);
    SetPartUnits(true);
    LinkTest::TearDown();
  }
  static void SetMachine(int32_t order, int32_t retract, bool common) {
    CMachDef d = the_machine_def;
    d.rot_table_order = order;
    d.rot_table_retract = retract;
    d.common_clearance = common ? 1 : 0;
    SetCurrentMachineDef(d);
  }
  static FlowMachinePos Pos(TPt3d p, TPt3d angles = {}) {
    FlowMachinePos f;
    f.pos = p;
    f.rot = angles;
    return f;
  }
  // Rotation states of the two sides: table angle A of each.
  void Angles(double a0, double a1) {
    from_.angles[0] = {a0, 0, 0};
    to_.angles[0] = {a1, 0, 0};
    from_.DropMatrices();
    to_.DropMatrices();
  }
  void Link(CPath& out, bool markers = true) {
    ASSERT_TRUE(out.open(2, -1));
    RotTblInterOpCalc calc(nullptr, 1, markers);
    calc.LinkOps(Pos({5, 0, -1}, from_.GetAngles()), 0, from_, Pos({20, 10, -3}, to_.GetAngles()), 0, to_, out);
  }

  MachRot from_, to_;
  CMachDef saved_;
};

TEST_F(LinkCalc, TheFactoryPicksLatheBeforeRotaryHeadBeforeTable) {
  struct Case {
    bool lathe, head;
    const char* kind;
  } cases[] = {{true, true, "lathe"}, {true, false, "lathe"}, {false, true, "head"}, {false, false, "table"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    gLathePart = c.lathe;
    Flow().rot_head = c.head;
    InstallLinkCalculators();
    std::unique_ptr<InterOpCalc> calc = MakeInterOpCalc(&itr_, 3, true);
    ASSERT_TRUE(calc);
    const std::string kind = dynamic_cast<LatheInterOpCalc*>(calc.get())    ? "lathe"
                             : dynamic_cast<RotHeadInterOpCalc*>(calc.get()) ? "head"
                             : dynamic_cast<RotTblInterOpCalc*>(calc.get())  ? "table"
                                                                              : "none";
    EXPECT_EQ(kind, c.kind);
    EXPECT_EQ(calc->iterator, &itr_);
    EXPECT_EQ(calc->flow, 3);
    EXPECT_TRUE(calc->markers);
  }
}

TEST_F(LinkCalc, NullLinkMovesAreOnlyThoseOfClassesFourToSevenThatGoNowhere) {
  StepPoint a, b;
  a.pos = b.pos = {1, 2, 3};
  struct Case {
    int32_t cls;
    double dz;
    double dA;
    bool null;
  } cases[] = {{4, 0, 0, true},    {7, 0, 0, true},       {5, 1e-9, 0, true}, {7, 0, 10, false},
               {7, 0.01, 0, false}, {9, 0, 0, false},     {3, 0, 0, false},   {13, 0, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.cls << " " << c.dz << " " << c.dA);
    StepPoint e = b;
    e.pos.z += c.dz;
    e.rot.x += c.dA;
    CFeature f;
    MakeAxisMoveFeature(a, e, c.cls, 63, true, nullptr, f);
    EXPECT_EQ(IsNullLinkMove(f), c.null);
  }
}

TEST_F(LinkCalc, MarkersOffKeepTheFiveLinkMarkersAndDropTheFourConditionalOnes) {
  for (bool markers : {true, false}) {
    SCOPED_TRACE(markers);
    CPath out;
    Link(out, markers);
    const std::vector<std::string> n = Names(out);
    for (const char* m : {kMrkRetractEnd, kMrkLastSynchPos, kMrkOpSwitch, kMrkFirstSynchPos, kMrkApproachStart})
      EXPECT_TRUE(Has(n, std::string("M:") + m)) << m;
    for (const char* m : {kMrkOpEnd, kMrkOpStart, kMrkFirstClear, kMrkLastClear})
      EXPECT_EQ(Has(n, std::string("M:") + m), markers) << m;
    // No sync point is set: no sync event.
    for (const std::string& s : n) EXPECT_EQ(s.rfind("sync", 0), std::string::npos) << s;
    // The order of the middle of the link.
    const int re = IndexOf(n, std::string("M:") + kMrkRetractEnd);
    EXPECT_LT(re, IndexOf(n, std::string("M:") + kMrkLastSynchPos));
    EXPECT_LT(IndexOf(n, std::string("M:") + kMrkLastSynchPos), IndexOf(n, std::string("M:") + kMrkOpSwitch));
    EXPECT_LT(IndexOf(n, std::string("M:") + kMrkOpSwitch), IndexOf(n, std::string("M:") + kMrkFirstSynchPos));
    EXPECT_LT(IndexOf(n, std::string("M:") + kMrkFirstSynchPos), IndexOf(n, std::string("M:") + kMrkApproachStart));
    // The link ends with the move down from its level and the move into the next operation.
    ASSERT_GE(n.size(), 2u);
    EXPECT_EQ(n[n.size() - 2], "move 10");
    EXPECT_EQ(n.back(), "move 14");
    if (markers) {
      EXPECT_LT(IndexOf(n, std::string("M:") + kMrkOpEnd), re);
      EXPECT_GT(IndexOf(n, std::string("M:") + kMrkOpStart), IndexOf(n, std::string("M:") + kMrkApproachStart));
    }
  }
}

// An operation that starts at its part-zero height (2): the move into it has no length and is
// still the link's last move, with markers on and off, so the post finds the approach by it.
TEST_F(LinkCalc, AnApproachWithoutLengthStaysTheLinksLastMove) {
  for (bool markers : {true, false}) {
    SCOPED_TRACE(markers);
    CPath out;
    ASSERT_TRUE(out.open(2, -1));
    RotTblInterOpCalc calc(nullptr, 1, markers);
    calc.LinkOps(Pos({5, 0, -1}, from_.GetAngles()), 0, from_, Pos({20, 10, 2}, to_.GetAngles()), 0, to_, out);
    const std::vector<MoveRec> m = Moves(out);
    ASSERT_GE(m.size(), 2u);
    EXPECT_EQ(m[m.size() - 2].cls, 10);
    EXPECT_NEAR(m[m.size() - 2].e.z, 2, 1e-9);
    EXPECT_EQ(m.back().cls, kMoveApproach);
    // Operation 2 feeds in; a move that goes nowhere is due no feed.
    EXPECT_EQ(m.back().type, kFeatRapid);
    for (const TPt3d& p : {m.back().s, m.back().e}) {
      EXPECT_NEAR(p.x, 20, 1e-9);
      EXPECT_NEAR(p.y, 10, 1e-9);
      EXPECT_NEAR(p.z, 2, 1e-9);
    }
  }
}

TEST_F(LinkCalc, SyncsOfEverySlotStandInTheirPlaces) {
  DescribeParams({"NoEndSyncOutput", "NoStartSyncOutput"});
  trOpInfo info = ZeroInfo(0, 1, "LinkTest");
  for (int k = 0; k < 6; ++k) info.setSyncNumber(k, 100 + k);
  MakeOpWithPath(1, info);
  info = ZeroInfo(0, 1, "LinkTest");
  for (int k = 0; k < 6; ++k) info.setSyncNumber(k, 200 + k);
  MakeOpWithPath(2, info);
  SetParams(1, {1, 0});  // NoEndSyncOutput on the current operation
  CPath out;
  Link(out);
  const std::vector<std::string> n = Names(out);
  const std::vector<std::string> expect = {
      "M:" + std::string(kMrkOpEnd), "sync 100", "sync 101", "M:" + std::string(kMrkRetractEnd),
      "M:" + std::string(kMrkLastSynchPos), "sync 102"};
  const int at = IndexOf(n, "M:" + std::string(kMrkOpEnd));
  ASSERT_GE(at, 0);
  for (size_t i = 0; i < expect.size(); ++i) EXPECT_EQ(n[size_t(at) + i], expect[i]) << i;
  const int sw = IndexOf(n, "M:" + std::string(kMrkOpSwitch));
  ASSERT_GE(sw, 0);
  const std::vector<std::string> next = {"M:" + std::string(kMrkOpSwitch),
                                         "M:" + std::string(kMrkFirstSynchPos),
                                         "sync 203",
                                         "M:" + std::string(kMrkApproachStart),
                                         "sync 204",
                                         "sync 205",
                                         "M:" + std::string(kMrkOpStart),
                                         "ct " + std::to_string(ToolRPMCT)};
  for (size_t i = 0; i < next.size(); ++i) EXPECT_EQ(n[size_t(sw) + i], next[i]) << i;
  // Slot 0 with NoEndSyncOutput is written with its output flag off.
  CFeature f;
  ASSERT_TRUE(out.get(at + 1, f));
  EXPECT_EQ(ReadSync(f).output, 0);
  ASSERT_TRUE(out.get(at + 2, f));
  EXPECT_EQ(ReadSync(f).output, 1);
}

// The level of a link, the cross moves and their marks, for equal and different table angles.
TEST_F(LinkCalc, TheLinkLevelFollowsAnglesRetractSettingAndCommonClearance) {
  const double startZ = GetOpStartZ(1);
  const double zeroZ2 = GetOpPartZeroZ(2);
  const double partOffset = GetWPPartOffsetCoord(1, 2);
  struct Case {
    const char* name;
    double a1;
    int32_t retract;
    bool common;
    int32_t kind;
    double level;
  } cases[] = {
      {"equal, common on", 0, 0, true, 1, std::max(startZ, zeroZ2)},
      {"equal, common off", 0, 0, false, 1, startZ},
      {"equal, retract 2", 0, 2, false, 1, startZ},
      {"different, retract 0", 30, 0, true, 1, std::max(startZ, zeroZ2)},
      {"different, retract 1", 30, 1, true, 0, 0},
      {"different, retract 2", 30, 2, true, 2, partOffset},
      {"different, retract 7", 30, 7, true, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetMachine(2, c.retract, c.common);
    Angles(0, c.a1);
    OpInst cur = OpInstOf(1), next = OpInstOf(2);
    const RotTblLinkLevel l = ComputeRotTblLinkLevel(cur, next, from_, to_, LinkPosOf(Pos({5, 0, -1}), from_),
                                                     LinkPosOf(Pos({20, 10, -3}), to_), the_machine_def);
    EXPECT_EQ(l.kind, c.kind);
    EXPECT_NEAR(l.level, c.level, 1e-12);
    // An explicit level of the next instance wins whatever the angles.
    next.has_link_level = 1;
    next.link_level = 42;
    const RotTblLinkLevel e = ComputeRotTblLinkLevel(cur, next, from_, to_, LinkPosOf(Pos({5, 0, -1}), from_),
                                                     LinkPosOf(Pos({20, 10, -3}), to_), the_machine_def);
    EXPECT_EQ(e.kind, 2);
    EXPECT_EQ(e.level, 42);
  }
}

TEST_F(LinkCalc, ATiltedPathKeepsTheLinkOffThePartOffsetLevel) {
  // A toolpath with a tool axis that is not +Z holds attribute 32: retract 2 then gives kind 0.
  CFeature f;
  f.set_type(kFeatLineIJK);
  f.set_start({0, 0, 0});
  f.set_end({1, 0, 0});
  f.set_start_ijk({0, 0.6, 0.8});
  f.set_end_ijk({0, 0.6, 0.8});
  WriteOpPath(2, {f});
  SetMachine(2, 2, true);
  Angles(0, 30);
  const RotTblLinkLevel l = ComputeRotTblLinkLevel(OpInstOf(1), OpInstOf(2), from_, to_,
                                                   LinkPosOf(Pos({5, 0, -1}), from_),
                                                   LinkPosOf(Pos({20, 10, -3}), to_), the_machine_def);
  EXPECT_EQ(l.kind, 0);
}

TEST_F(LinkCalc, CrossOrdersTurnBeforeAfterOrWithTheMove) {
  struct Case {
    int32_t order;
    size_t moves;
    TPt3d midPos, midAngles;
  } cases[] = {{0, 2, {5, 0, 0}, {30, 0, 0}}, {1, 2, {20, 10, 0}, {0, 0, 0}}, {2, 1, {}, {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.order);
    SetMachine(c.order, 0, false);
    Angles(0, 30);
    CPath path;
    ASSERT_TRUE(path.open(2, -1));
    {
      InterOpBuffer buf(&path, true, &from_, 0, 0);
      StepPoint R, A;
      R.pos = {5, 0, 7};
      A.pos = {20, 10, 7};
      A.rot = {30, 0, 0};
      RotTblCrossMoves(R, A, the_machine_def, RotTblLinkLevel{1, 7}, buf);
    }
    const std::vector<MoveRec> m = Moves(path);
    ASSERT_EQ(m.size(), c.moves);
    for (const MoveRec& r : m) {
      EXPECT_EQ(r.type, kFeatRapidABC);
      EXPECT_EQ(r.cls, kMoveLink);
      EXPECT_EQ(r.mark, 0);  // a common level: no mark
    }
    EXPECT_NEAR(m.front().s.x, 5, 1e-12);
    EXPECT_NEAR(m.back().e.x, 20, 1e-12);
    EXPECT_NEAR(m.back().ea.x, 30, 1e-12);
    if (c.moves == 2) {
      EXPECT_NEAR(m[0].e.x, c.midPos.x, 1e-12);
      EXPECT_NEAR(m[0].e.y, c.midPos.y, 1e-12);
      EXPECT_NEAR(m[0].ea.x, c.midAngles.x, 1e-12);
    }
  }
  // Equal angles with order 0: the turn goes nowhere and is not written.
  SetMachine(0, 0, false);
  CPath path;
  ASSERT_TRUE(path.open(2, -1));
  {
    InterOpBuffer buf(&path, true, &from_, 0, 0);
    StepPoint R, A;
    R.pos = {5, 0, 7};
    A.pos = {20, 10, 7};
    RotTblCrossMoves(R, A, the_machine_def, RotTblLinkLevel{}, buf);
  }
  const std::vector<MoveRec> m = Moves(path);
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m[0].mark, 1);  // kind 0: each side at its own level, the cross is marked
}

TEST_F(LinkCalc, ACommonLevelAlreadyReachedNeedsNoSecondMoveAGivenLevelAlways) {
  const double startZ = GetOpStartZ(1);
  for (int32_t kind : {1, 2}) {
    SCOPED_TRACE(kind);
    CPath path;
    ASSERT_TRUE(path.open(2, -1));
    {
      InterOpBuffer buf(&path, true, &from_, 0, 0);
      StepPoint p;
      p.pos = {5, 0, -1};
      RotTblRetract(1, p, RotTblLinkLevel{kind, startZ}, false, true, buf);
    }
    const std::vector<MoveRec> m = Moves(path);
    ASSERT_EQ(m.size(), kind == 1 ? 1u : 2u);
    EXPECT_EQ(m[0].cls, kMoveRetract);
    EXPECT_NEAR(m[0].e.z, startZ, 1e-12);
    if (kind == 2) {
      EXPECT_EQ(m[1].cls, 9);
      EXPECT_NEAR(m[1].s.z, m[1].e.z, 1e-12);  // written even without length
    }
    EXPECT_TRUE(Has(Names(path), std::string("M:") + kMrkFirstClear));
  }
}

TEST_F(LinkCalc, RetractFromOpWritesItsEventsInOrder) {
  SetOpSync(1, 0, 7);
  SetOpSync(1, 1, 8);
  for (bool markers : {true, false}) {
    SCOPED_TRACE(markers);
    CPath out;
    ASSERT_TRUE(out.open(2, -1));
    RotTblInterOpCalc calc(nullptr, 1, markers);
    calc.RetractFromOp(Pos({5, 0, -1}), 0, from_, nullptr, out);
    // The syncs stand with markers off too; only the four markers follow the flag.
    std::vector<std::string> expect = {"move 13", "ct " + std::to_string(ToolRPMCT), "move 9"};
    if (markers) for (const char* m : {kMrkFirstClear, kMrkOpEnd}) expect.push_back(std::string("M:") + m);
    expect.push_back("sync 7");
    expect.push_back("sync 8");
    if (markers) expect.push_back(std::string("M:") + kMrkLastClear);
    EXPECT_EQ(Names(out), expect);
    const std::vector<MoveRec> m = Moves(out);
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(m[1].mark, 1);
    EXPECT_NEAR(m[1].e.z, GetWPPartOffsetCoord(1, 2), 1e-12);
  }
}

TEST_F(LinkCalc, ApproachToOpReadsForwardsAfterItsReversal) {
  SetOpSync(2, 4, 24);
  SetOpSync(2, 5, 25);
  CPath out;
  ASSERT_TRUE(out.open(2, -1));
  RotTblInterOpCalc calc(nullptr, 1, true);
  calc.ApproachToOp(Pos({20, 10, -3}), 0, to_, Pos({}), out);
  const std::vector<std::string> expect = {std::string("M:") + kMrkFirstClear, "sync 24", "sync 25",
                                           std::string("M:") + kMrkOpStart, std::string("M:") + kMrkLastClear,
                                           "move 10", "move 14"};
  EXPECT_EQ(Names(out), expect);
  const std::vector<MoveRec> m = Moves(out);
  ASSERT_EQ(m.size(), 2u);
  // Down from the clearance level, then into the operation at (20, 10, -3).
  EXPECT_NEAR(m[0].s.z, GetWPPartOffsetCoord(1, 2), 1e-12);
  EXPECT_NEAR(m[0].e.z, GetOpPartZeroZ(2), 1e-12);
  EXPECT_NEAR(m[1].e.x, 20, 1e-12);
  EXPECT_NEAR(m[1].e.z, -3, 1e-12);
}

// After a park the approach starts at the park position: the tool crosses at the higher of the
// park height and the clearance level, and only then moves along Z; no move comes down while it
// moves across. A start the links did not park at keeps the approach over the operation alone.
TEST_F(LinkCalc, AnApproachFromAParkPositionCrossesAtTheParkHeightThenComesDown) {
  const double clear = GetWPPartOffsetCoord(1, 2);
  struct Case {
    const char* name;
    TPt3d park;
    size_t crossMoves;
  };
  const Case cases[] = {
      {"above the part, elsewhere", {0, 0, clear + 5}, 2},
      {"below the clearance level", {-4, 2, clear - 1}, 2},
      {"straight over the operation", {20, 10, clear + 5}, 1},
      {"at the clearance level", {0, 0, clear}, 1},
      {"at the approach's top", {20, 10, clear}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CPath out;
    ASSERT_TRUE(out.open(2, -1));
    RotTblInterOpCalc calc(nullptr, 1, true);
    FlowMachinePos start = Pos(c.park);
    start.parked = true;
    calc.ApproachToOp(Pos({20, 10, -3}), 0, to_, start, out);
    const std::vector<MoveRec> m = Moves(out);
    ASSERT_EQ(m.size(), 2u + c.crossMoves);
    // The moves join up from the park position to the operation's start.
    EXPECT_NEAR(std::hypot(m[0].s.x - c.park.x, m[0].s.y - c.park.y), 0, 1e-12);
    EXPECT_NEAR(m[0].s.z, c.park.z, 1e-12);
    for (size_t k = 1; k < m.size(); ++k)
      EXPECT_NEAR(std::hypot(std::hypot(m[k].s.x - m[k - 1].e.x, m[k].s.y - m[k - 1].e.y), m[k].s.z - m[k - 1].e.z),
                  0, 1e-12)
          << k;
    for (size_t k = 0; k < c.crossMoves; ++k) {
      EXPECT_EQ(m[k].type, kFeatRapidABC) << k;  // a machine rapid
      const bool across = std::hypot(m[k].e.x - m[k].s.x, m[k].e.y - m[k].s.y) > 1e-9;
      const bool along = std::fabs(m[k].e.z - m[k].s.z) > 1e-9;
      EXPECT_FALSE(across && along) << k;
      if (across) EXPECT_NEAR(m[k].s.z, std::max(c.park.z, clear), 1e-12) << k;
    }
    // Then the approach of the operation as it stands without a park: down from the clearance
    // level over the operation, then into it at (20, 10, -3), with its events before it.
    const MoveRec& down = m[c.crossMoves];
    EXPECT_NEAR(down.s.x, 20, 1e-12);
    EXPECT_NEAR(down.s.y, 10, 1e-12);
    EXPECT_NEAR(down.s.z, clear, 1e-12);
    EXPECT_NEAR(m.back().e.z, -3, 1e-12);
    const std::vector<std::string> names = Names(out);
    EXPECT_EQ(IndexOf(names, std::string("M:") + kMrkFirstClear), int(c.crossMoves));
  }
  // The same start, not a park position: the approach alone.
  CPath plain;
  ASSERT_TRUE(plain.open(2, -1));
  RotTblInterOpCalc calc(nullptr, 1, true);
  calc.ApproachToOp(Pos({20, 10, -3}), 0, to_, Pos({0, 0, clear + 5}), plain);
  EXPECT_EQ(Moves(plain).size(), 2u);
}

TEST_F(LinkCalc, TheLocalCP1SwitchTakesThePartOffsetAsItStands) {
  // Without a rotation tree the frames are identity, so both answers meet; the switch still
  // chooses which one the clearance move reads.
  // The option is the open part's.
  rPart.open = 1;
  SetHaasLocalCP1Ex(true);
  ASSERT_TRUE(GetHaasLocalCP1());
  EXPECT_EQ(RotTblClearLevel(to_, 2), WPClearLevel(to_, true));
  SetHaasLocalCP1Ex(false);
  EXPECT_EQ(RotTblClearLevel(to_, 2), WPClearLevel(to_, false));
  rPart.open = 0;
}

// With markers off a lathe link still frames its middle with the five markers and the syncs.
TEST_F(LinkCalc, TheLatheCalculatorWithMarkersOffKeepsTheFiveMarkersAndTheSyncs) {
  SetOpSync(1, 2, 12);
  SetOpSync(2, 3, 23);
  gLathePart = true;
  InstallLinkCalculators();
  std::unique_ptr<InterOpCalc> calc = MakeInterOpCalc(nullptr, 1, false);
  CPath out;
  ASSERT_TRUE(out.open(2, -1));
  calc->LinkOps(Pos({}), 0, from_, Pos({}), 0, to_, out);
  std::vector<std::string> events;
  for (const std::string& n : Names(out))
    if (n.rfind("move", 0) != 0 && n.rfind("ct", 0) != 0) events.push_back(n);
  const std::vector<std::string> expect = {std::string("M:") + kMrkRetractEnd, std::string("M:") + kMrkLastSynchPos,
                                           "sync 12", std::string("M:") + kMrkOpSwitch,
                                           std::string("M:") + kMrkFirstSynchPos, "sync 23",
                                           std::string("M:") + kMrkApproachStart};
  EXPECT_EQ(events, expect);
  EXPECT_FALSE(Moves(out).empty());
}

// ---- Rotary-head options ----

TEST_F(LinkCalc, MachineLevelKindsMap) {
  const int32_t in[] = {0, 1, 2, 3, 4, 5, 6, -1, 99};
  const int32_t out[] = {6, 5, 2, 3, 4, 4, 5, 5, 5};
  for (size_t i = 0; i < std::size(in); ++i) EXPECT_EQ(MapLevelKind(in[i]), out[i]) << in[i];
  const int32_t tcpIn[] = {0, 1, 2, 3, 4, 5};
  const int32_t tcpOut[] = {0, 0, 1, 2, 3, 0};
  for (size_t i = 0; i < std::size(tcpIn); ++i) EXPECT_EQ(MapTCPOverride(tcpIn[i]), tcpOut[i]) << tcpIn[i];
}

TEST_F(LinkCalc, AStageOneDistanceIsMetresInThePartsUnits) {
  CMachDef d;
  d.rot_head_link.level1 = {2, 0.05};
  CRotHeadSameToolRetractOptions o(false, 1, 0, &d, nullptr);
  SetPartUnits(false);
  EXPECT_NEAR(o.FirstStageLevel(10), 60, 1e-9);
  SetPartUnits(true);
  EXPECT_NEAR(o.FirstStageLevel(10), 10 + 1.9685, 1e-4);
  // Kinds 3, 4 and 5 add nothing; an override's kind1 of 3 acts as 4.
  d.rot_head_link.level1 = {4, 0.05};
  EXPECT_EQ(o.FirstStageLevel(10), 10);
  RotHeadOpOverride ov;
  ov.kind1 = 2;
  ov.value1 = 3;
  CRotHeadSameToolRetractOptions withOverride(false, 1, 0, &d, &ov);
  EXPECT_EQ(withOverride.FirstStageLevel(10), 13);
  ov.kind1 = 3;
  EXPECT_EQ(withOverride.FirstStageLevel(10), 10);
}

TEST_F(LinkCalc, StageCountsOfTheSameToolClasses) {
  struct Case {
    const char* name;
    bool shortLink, progStop, offsetChange;
    int32_t level3, progStopType, progStopKind, ownLevel, offsetKind;
    int32_t stages;
    bool absolute;
  } cases[] = {
      {"level3 5", false, false, false, 5, 0, 0, 0, 0, 2, false},
      {"level3 2", false, false, false, 2, 0, 0, 0, 0, 3, true},
      {"level3 0", false, false, false, 0, 0, 0, 0, 0, 3, false},
      {"short", true, false, false, 2, 0, 0, 0, 0, 1, false},
      {"offset, no own level", false, false, true, 2, 0, 0, 0, 2, 2, false},
      {"offset, own level 5", false, false, true, 2, 0, 0, 1, 5, 2, false},
      {"offset, own level 2", false, false, true, 5, 0, 0, 1, 2, 3, true},
      {"stop, level 5", false, true, false, 2, 2, 5, 0, 0, 2, false},
      {"stop type 2, own kind 2", false, true, false, 5, 2, 2, 0, 0, 3, true},
      {"stop type 1, own kind 2", false, true, false, 5, 1, 2, 0, 0, 3, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CMachDef d;
    d.rot_head_link.level3 = {c.level3, 0.1};
    d.rot_head_link.progStopType = c.progStopType;
    d.rot_head_link.progStopLevel3Kind = c.progStopKind;
    d.rot_head_link.offsetChangeOwnLevel = c.ownLevel != 0;
    d.rot_head_link.offsetChangeLevel3Kind = c.offsetKind;
    auto r = MakeRotHeadRetractOptions(c.shortLink, 1, c.progStop, c.offsetChange, 0, &d);
    auto a = MakeRotHeadApproachOptions(c.shortLink, 1, c.progStop, c.offsetChange, 7.5, 0, &d, nullptr);
    EXPECT_EQ(r->StageCount(), c.stages);
    EXPECT_EQ(a->StageCount(), c.stages);
    EXPECT_FALSE(r->IsApproach());
    EXPECT_TRUE(a->IsApproach());
    EXPECT_EQ(r->EndsAtAbsoluteLevel(), c.absolute);
    // The approach's last stage meets the retract's level.
    double level = -1;
    a->ResolveLevel(level, 3, from_);
    EXPECT_EQ(level, 7.5);
  }
  // An offset change is never short.
  CMachDef d;
  d.rot_head_link.shortLongLogic = 3;
  EXPECT_FALSE(IsShortRotHeadLink(from_, to_, true, false, nullptr, d));
  EXPECT_TRUE(IsShortRotHeadLink(from_, to_, false, false, nullptr, d));
  d.rot_head_link.progStopType = 1;
  EXPECT_TRUE(IsShortRotHeadLink(from_, to_, false, true, nullptr, d));
  d.rot_head_link.progStopType = 2;
  EXPECT_FALSE(IsShortRotHeadLink(from_, to_, false, true, nullptr, d));
  d.rot_head_link.shortLongLogic = 0;
  Angles(0, 10);
  EXPECT_FALSE(IsShortRotHeadLink(from_, to_, false, false, nullptr, d));
  RotHeadOpOverride ov;
  ov.type = 1;
  EXPECT_TRUE(IsShortRotHeadLink(from_, to_, false, false, &ov, d));
}

TEST_F(LinkCalc, StageTwoRulesOfOverridesAndMachine) {
  CMachDef d;
  d.rot_head_link.level2 = {1, 0.2};  // maps to 5: the level stays where stage 1 ended
  CRotHeadNewToolApproachOptions plain(1, 0, &d, nullptr);
  double level = 3;
  plain.ResolveLevel(level, 2, from_);
  EXPECT_EQ(level, 3);
  d.rot_head_link.level2 = {2, 0.2};
  SetPartUnits(false);
  plain.ResolveLevel(level, 2, from_);
  EXPECT_NEAR(level, 200, 1e-9);
  RotHeadOpOverride ov;
  ov.kind2 = 2;
  ov.value2 = 4;
  CRotHeadNewToolRetractOptions withOverride(1, 0, &d, &ov);
  withOverride.ResolveLevel(level, 2, from_);
  EXPECT_EQ(level, 4);
  EXPECT_TRUE(withOverride.EmitsToolEvent());
  EXPECT_TRUE(withOverride.IsNewTool());
  EXPECT_EQ(withOverride.StageCount(), 2);
}

TEST_F(LinkCalc, AVerticalToolsTiltedLevelIsThePartOffset) {
  EXPECT_EQ(TiltedToolLevel(from_), GetWPPartOffsetCoord(1, 2));
}

TEST_F(LinkCalc, TCPStagesFollowTheMachineWithoutOverrides) {
  CMachDef d;
  d.rot_head_link.tcpChange = 2;
  d.rot_head_link.tcpChangeIJK = 3;
  EXPECT_EQ(RetractTCPStage(1, 2, d), 2);
  EXPECT_EQ(ApproachTCPStage(1, 2, d), 2);
  d.rot_head_link.tcpChange = 9;  // not a stage
  EXPECT_EQ(RetractTCPStage(1, 2, d), 0);
}

}  // namespace
