// Drill hole expansion: each stored hole becomes the moves of its cycle between the hole
// markers, with the traverse between holes, drill-plane changes and the final rapid.
#include "machine/progitr/drill_expand.h"

#include <cmath>
#include <cstdio>

#include "machine/progitr/ctool_fields.h"
#include "machine/tests/progitr/replay_test_support.h"

using namespace replaytest;

namespace {

std::string Fmt(double v) {
  char b[32];
  std::snprintf(b, sizeof b, "%g", std::fabs(v) < 1e-12 ? 0.0 : v);
  return b;
}

// One line per element: "R x,y,z>x,y,z n0", "L ... n12", "M name", "C code", "D".
std::vector<std::string> Lines(CPath& path) {
  std::vector<std::string> out;
  CFeature f;
  for (int32_t i = 0; i < path.count(); ++i) {
    path.get(i, f);
    if (f.type == kFeatMarker) {
      out.push_back(std::string("M ") + f.u.custom_feat.name);
    } else if (f.type == kFeatCTool) {
      out.push_back("C " + std::to_string(ctool::Code(f)));
    } else if (f.type == kFeatDwell) {
      out.push_back("D");
    } else {
      const TPt3d s = f.start(), e = f.end();
      out.push_back(std::string(f.type == kFeatRapid ? "R " : "L ") + Fmt(s.x) + "," + Fmt(s.y) + "," + Fmt(s.z) +
                    ">" + Fmt(e.x) + "," + Fmt(e.y) + "," + Fmt(e.z) + " n" + std::to_string(f.nibble(5)));
    }
  }
  return out;
}

class DrillExpansion : public ReplayTest {
 protected:
  void SetUp() override {
    ReplayTest::SetUp();
    UseMachine("mill_3axis.mtk");
    MillTool(1, 1, 1);
  }
  std::vector<std::string> Expand(const trOpInfo& info, const std::vector<CFeature>& holes) {
    OpWithPath(1, info, 1, holes);
    CPath src, dst;
    src.open(2, -1);
    for (const CFeature& f : holes) src.append(f);
    dst.open(2, -1);
    ExpandMillDrillPath(src, dst, false, 1, nullptr);
    return Lines(dst);
  }
};

CFeature Planes(double r, double retract) {
  CFeature f;
  MakeCToolFeature(55, TPt3d{0, 0, 0}, f);
  f.u.ctool.level[0] = r;
  f.u.ctool.level[1] = retract;
  return f;
}

}  // namespace

TEST_F(DrillExpansion, FeedInRapidOutHoles) {
  // The stored toolpath leaves at the retract height, so no final rapid follows.
  const std::vector<std::string> lines =
      Expand(Drill(0, 0.1, 1.0), {Point({1, 2, -0.5}), Point({3, 2, -0.5}), Move(kFeatRapid, {3, 2, -0.5}, {3, 2, 1})});
  const std::vector<std::string> expected = {
      // The first hole has no traverse.
      "M MRK.PI.StartMillDrillHole", "R 1,2,1>1,2,0.1 n0", "M MRK.PI.MillDrillHoleRLevel", "L 1,2,0.1>1,2,-0.5 n12",
      "R 1,2,-0.5>1,2,1 n0", "M MRK.PI.EndMillDrillHole",
      // Later holes start with a rapid at the clearance height (a plain rapid, no move code).
      "R 1,2,1>3,2,1 n-1", "M MRK.PI.StartMillDrillHole", "R 3,2,1>3,2,0.1 n0", "M MRK.PI.MillDrillHoleRLevel",
      "L 3,2,0.1>3,2,-0.5 n12", "R 3,2,-0.5>3,2,1 n0", "M MRK.PI.EndMillDrillHole"};
  EXPECT_EQ(lines, expected);
}

TEST_F(DrillExpansion, CycleMovesBetweenRLevelAndBottom) {
  struct Case {
    const char* name;
    int32_t cycle;
    double peck, peckRetract;
    std::vector<std::string> middle;  // between the R-level marker and the final rapid
  };
  const Case cases[] = {
      {"FI-FO", 1, 0, 0, {"L 0,0,0.1>0,0,-0.9 n12", "L 0,0,-0.9>0,0,0.1 n0"}},
      {"chip breaker", 5, 0.25, 0.05,
       {"L 0,0,0.1>0,0,-0.15 n0", "R 0,0,-0.15>0,0,-0.1 n0", "L 0,0,-0.1>0,0,-0.4 n0", "R 0,0,-0.4>0,0,-0.35 n0",
        "L 0,0,-0.35>0,0,-0.65 n0", "R 0,0,-0.65>0,0,-0.6 n0", "L 0,0,-0.6>0,0,-0.9 n12"}},
      // Without a retract the tool only stops at each peck depth: the pecks stay apart and the
      // last one keeps its cutting mark.
      {"chip breaker, no retract", 5, 0.25, 0,
       {"L 0,0,0.1>0,0,-0.15 n0", "L 0,0,-0.15>0,0,-0.4 n0", "L 0,0,-0.4>0,0,-0.65 n0", "L 0,0,-0.65>0,0,-0.9 n12"}},
      // The clearance and the rapid depth both at Z 0: the feed to the bottom still cuts.
      {"feed, rapid stretch of no length, feed", 10, 0, 0, {"L 0,0,0.1>0,0,0 n0", "L 0,0,0>0,0,-0.9 n12"}},
      // A zero peck depth has no quotient: no pecks at all.
      {"chip breaker, no peck depth", 5, 0, 0.05, {"L 0,0,0.1>0,0,-0.9 n12"}},
      {"custom cycle without its callback", 14, 0, 0, {"L 0,0,0.1>0,0,-0.9 n12"}},
      {"back bore without a back-boring tool", 8, 0, 0, {"L 0,0,0.1>0,0,-0.9 n12"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    trOpInfo info = Drill(c.cycle, 0.1, 1.0);
    info.set(OpInfoDrill::kPeckDepth, c.peck);
    info.set(OpInfoDrill::kPeckRetract, c.peckRetract);
    if (GetOpStatus(1) != 0) KillOp(1);
    std::vector<std::string> lines = Expand(info, {Point({0, 0, -0.9}), Move(kFeatRapid, {0, 0, -0.9}, {0, 0, 1})});
    ASSERT_GE(lines.size(), 6u);
    EXPECT_EQ(lines[1], "R 0,0,1>0,0,0.1 n0");
    EXPECT_EQ(lines[2], "M MRK.PI.MillDrillHoleRLevel");
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 3, lines.end() - 2), c.middle);
    EXPECT_EQ(lines[lines.size() - 2].substr(0, 2), "R ");
    EXPECT_EQ(lines.back(), "M MRK.PI.EndMillDrillHole");
  }
}

TEST_F(DrillExpansion, PlaneChangeAppliesToLaterHolesAndTheEndGoesToTheOperationEnd) {
  // The stored toolpath ends at Z 2: after the last hole the tool rapids from its retract
  // height up to it.
  const std::vector<std::string> lines = Expand(
      Drill(0, 0.1, 1.0),
      {Point({0, 0, -0.5}), Planes(0.3, 0.6), Point({5, 0, -0.5}), Move(kFeatRapid, {5, 0, -0.5}, {5, 0, 2})});
  const std::vector<std::string> expected = {
      "M MRK.PI.StartMillDrillHole", "R 0,0,1>0,0,0.1 n0", "M MRK.PI.MillDrillHoleRLevel", "L 0,0,0.1>0,0,-0.5 n12",
      "R 0,0,-0.5>0,0,1 n0", "M MRK.PI.EndMillDrillHole", "C 55",
      // The traverse stays at the first hole's retract height; the new planes apply here.
      "R 0,0,1>5,0,1 n-1", "M MRK.PI.StartMillDrillHole", "R 5,0,1>5,0,0.3 n0", "M MRK.PI.MillDrillHoleRLevel",
      "L 5,0,0.3>5,0,-0.5 n12", "R 5,0,-0.5>5,0,0.6 n0", "M MRK.PI.EndMillDrillHole", "R 5,0,0.6>5,0,2 n-1"};
  EXPECT_EQ(lines, expected);
}

TEST_F(DrillExpansion, NoHolesNoMoves) {
  EXPECT_TRUE(Expand(Drill(0, 0.1, 1.0), {Move(kFeatRapid, {0, 0, 0}, {1, 0, 0})}).empty());
}

TEST_F(DrillExpansion, PlugInEntryPointsCheckTheirArguments) {
  OpWithPath(1, Drill(0, 0.1, 1.0), 1, {Point({0, 0, -1})});
  OpWithPath(2, Contour(1, 0), 1, {Move(kFeatLine, {0, 0, 0}, {1, 0, 0})});
  CPath a, b;
  a.open(2, -1);
  b.open(2, -1);
  EXPECT_EQ(qv_ExpandMDrillPath(&a, &b, 0, 9), -1);  // no such operation
  EXPECT_EQ(qv_ExpandMDrillPath(&a, &b, 0, 2), -2);  // not a drill operation
  EXPECT_EQ(qv_ExpandMDrillPath(nullptr, &b, 0, 1), -3);
  EXPECT_EQ(qv_ExpandMDrillPath(&a, &b, 0, 1), 0);
  MDrillPos pos;
  EXPECT_EQ(qv_ExpandMDrillPos(1, nullptr), -3);
  EXPECT_EQ(qv_ExpandMDrillPos(1, &pos), -4);  // a record without a path
  pos.Path = &b;
  pos.StartZ = 1;
  pos.RLevel = 0.1;
  pos.RetractZ = 1;
  pos.BottomZ = -1;
  EXPECT_EQ(qv_ExpandMDrillPos(1, &pos), 0);
  EXPECT_EQ(Lines(b), (std::vector<std::string>{"R 0,0,1>0,0,0.1 n0", "M MRK.PI.MillDrillHoleRLevel",
                                                 "L 0,0,0.1>0,0,-1 n12", "R 0,0,-1>0,0,1 n0"}));
}
