// The demo part's pocket (a 4 x 3 outline with corners of radius 0.3 round a 1 x 1 island, 0.2
// deep, stepover 0.4 of the diameter, a helix entry) regenerated with tools the regression
// script's random draws chose: with one the toolpath had a gap between two moves, and the next
// one after it did not end. Each toolpath is judged from outside: every move starts where the
// last ended, and every cut keeps the tool centre inside the outline and off the island by the
// tool radius plus the wall stock, measured by Boost.Geometry along each move.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "document/op_info.h"
#include "document/opcreate/creation_run.h"
#include "document/opcreate/process_geometry.h"
#include "pathdata/elements/feature.h"
#include "toolpaths/pocket/pocket_creation.h"
#include "toolpaths/pocket/pocket_fields.h"
#include "toolpaths/tests/pocket/boost_areas.h"
#include "toolpaths/tests/pocket/feature_makers.h"
#include "toolpaths/tests/pocket/rect_pocket_fixture.h"

namespace {

using namespace pockettest;

constexpr double kDepth = -0.2;
constexpr double kCornerR = 0.3;
constexpr double kTol = 0.0005;

// The outline counter-clockwise from (5.3, 4) with a quarter arc at each corner, then the island.
class DemoItems : public CProcGeo {
 public:
  int32_t GetCount() const override { return 2; }
  CPath& GetPath(int32_t i, CPath& out) override {
    if (i == 0) {
      const double r = kCornerR;
      const TPt3d c[4] = {{5, 4, 0}, {9, 4, 0}, {9, 7, 0}, {5, 7, 0}};
      // Along each side from the end of one corner's arc to the start of the next one's.
      const TPt3d d[4] = {{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}};
      for (int k = 0; k < 4; ++k) {
        const TPt3d& a = c[k];
        const TPt3d& b = c[(k + 1) % 4];
        const TPt3d& u = d[k];
        const TPt3d& v = d[(k + 1) % 4];
        const TPt3d from{a.x + u.x * r, a.y + u.y * r, 0}, to{b.x - u.x * r, b.y - u.y * r, 0};
        out.append(LineSegment(from, to));
        const TPt3d after{b.x + v.x * r, b.y + v.y * r, 0};
        const TPt3d centre{b.x - u.x * r + v.x * r, b.y - u.y * r + v.y * r, 0};
        CFeature arc = MakeArcFeature(to, after, centre, r, 1);
        arc.init_attributes();
        out.append(arc);
      }
    } else {
      const TPt3d c[4] = {{6.5, 5, 0}, {7.5, 5, 0}, {7.5, 6, 0}, {6.5, 6, 0}};
      for (int k = 0; k < 4; ++k) out.append(LineSegment(c[k], c[(k + 1) % 4]));
    }
    return out;
  }
  bool GetStartPt(int32_t i, TPt3d& p) override {
    p = i == 0 ? TPt3d{5.3, 4, 0} : TPt3d{6.5, 5, 0};
    return true;
  }
};

std::shared_ptr<DemoItems> gDemo;
double gRadius = 0.1;

void DemoBuilder(int16_t, std::shared_ptr<CProcGeo>& primary, std::shared_ptr<CProcGeo>&) { primary = gDemo; }

// The outline and the island as Boost.Geometry rings (closed, clockwise as the library's default
// polygon wants its outer ring), the arcs in fine chords.
Ring OutlineRing() {
  Ring ring;
  const double r = kCornerR;
  const double cx[4] = {5 + r, 5 + r, 9 - r, 9 - r}, cy[4] = {4 + r, 7 - r, 7 - r, 4 + r};
  const double a0[4] = {270, 180, 90, 0};
  for (int k = 0; k < 4; ++k)
    for (int s = 0; s <= 90; ++s) {
      const double a = (a0[k] - s) * M_PI / 180;
      bg::append(ring, Pt(cx[k] + r * std::cos(a), cy[k] + r * std::sin(a)));
    }
  bg::append(ring, ring.front());
  return ring;
}
Ring IslandRing() {
  Ring ring;
  for (const auto& [x, y] : {std::pair{6.5, 5.0}, {6.5, 6.0}, {7.5, 6.0}, {7.5, 5.0}, {6.5, 5.0}})
    bg::append(ring, Pt(x, y));
  return ring;
}

// A draw of the regression script: the tool's kind and radius and the stocks and tolerance the
// REDO_OP line wrote into the operation's record.
struct Draw {
  double radius, stepOver, stock, finishStock, tolerance;
};

class DemoPocketDraws : public RectPocketTest {
 protected:
  void SetUp() override {
    RectPocketTest::SetUp();
    xAccuracy = kTol;
    gDemo = std::make_shared<DemoItems>();
    SetProcessGeometryBuilder(DemoBuilder);
    OpServiceHooks ops = GetOpServiceHooks();
    ops.getMTlRad = [](int32_t) { return gRadius; };
    ops.getMTlRadAtZero = [](int32_t) { return gRadius; };
    SetOpServiceHooks(ops);
  }
  void TearDown() override {
    gDemo.reset();
    RectPocketTest::TearDown();
  }
  // The demo's pocket record, with a draw's values where the REDO_OP line sets them.
  static trOpInfo DemoPocket(const Draw& d) {
    trOpInfo info = MillInfo(2, 0.1, 0.5);
    info.set(OpInfoCommon::kZValue, 1.0);
    info.set(OpInfoMill::kTopZ, 0.0);
    info.set(OpInfoMill::kBottomZ, kDepth);
    info.set(OpInfoPocket::kActualDepthStep, -kDepth);
    info.set(OpInfoPocket::kNumCuts, uint16_t(1));
    info.set(OpInfoPocket::kOneDirection, uint8_t(1));
    info.set(OpInfoPocket::kStepOver, d.stepOver);
    info.set(OpInfoPocket::kOffsetRegions, uint8_t(1));
    info.set(OpInfoCut::kPocketType, int32_t(1));
    info.set(OpInfoCut::kAdvancedOffsetTrim, uint8_t(1));
    for (auto field : {OpInfoPocket::kPocketMethod, OpInfoPocket::kBossMethod, OpInfoPocket::kFillMethod,
                       OpInfoPocket::kVoidMethod})
      info.set(field, int32_t(0));
    info.set(OpInfoCommon::kTolerance, kTol);
    info.set(OpInfoCut::kEntryFeed, 6.0);
    info.set(OpInfoCut::kFeed, 10.0);
    info.set(OpInfoPocket::kEntryMode, int32_t(3));
    info.set(OpInfoPocket::kEntryStyle, int32_t(1));
    info.set(OpInfoPocket::kLevelRefEntry, 0.1);
    info.set(OpInfoPocket::kEntrySlope, 0.1);
    info.set(OpInfoPocket::kEntryPitchFactor, 1.0);
    info.set(OpInfoPocket::kExtraStockClearance, d.stock);
    info.set(OpInfoCut::kParamA, d.finishStock);
    info.set(OpInfoCut::kOwnTolerance, d.tolerance);
    return info;
  }
  // Regenerates the pocket with the draw's tool and judges its toolpath.
  void RunAndJudge(const Draw& d) {
    gRadius = d.radius;
    tooltest::Place<tooltest::FlatEndMill>(kTool)->SetRad(d.radius);
    const trOpInfo info = DemoPocket(d);
    ClearProcesses();
    MakeProcess(1, info, kTool);
    std::vector<int16_t> ops;
    Pocketing::CreatePocketOps(ops);
    ASSERT_EQ(ops.size(), 1u);
    const std::vector<CFeature> path = OpPath(ops[0], 0);
    ASSERT_FALSE(path.empty());
    const double wallStock = info.get(OpInfoPocket::kFirstWallStock);
    Poly outline;
    outline.outer() = OutlineRing();
    const Ring island = IslandRing();
    Poly islandArea;
    islandArea.outer() = island;
    // The walls as lines: a distance to a ring is 0 everywhere inside it.
    const pockettest::Line outlineWall(outline.outer().begin(), outline.outer().end());
    const pockettest::Line islandWall(island.begin(), island.end());
    const double clear = d.radius + wallStock - 2 * kTol;
    bool have = false;
    TPt3d last{};
    int cuts = 0;
    for (size_t i = 0; i < path.size(); ++i) {
      const CFeature& f = path[i];
      if (!IsPathMotionType(f.type)) continue;
      if (have) {
        const double gap = std::hypot(f.start().x - last.x, f.start().y - last.y, f.start().z - last.z);
        EXPECT_LT(gap, kTol) << "move " << i << " starts at " << f.start().x << "," << f.start().y << ","
                             << f.start().z << " where the last ended at " << last.x << "," << last.y << ","
                             << last.z;
      }
      have = true;
      last = f.end();
      // A cut: a feed move that reaches below the top.
      if (f.type == kFeatRapid || std::min(f.start().z, f.end().z) > -kTol) continue;
      ++cuts;
      for (int k = 0; k <= 16; ++k) {
        const TPt3d q = f.point_at(k / 16.0);
        const Pt p(q.x, q.y);
        ASSERT_TRUE(bg::covered_by(p, outline) || bg::distance(p, outlineWall) < kTol) << "move " << i << " leaves the outline at " << q.x << "," << q.y;
        ASSERT_FALSE(bg::within(p, islandArea)) << "move " << i << " enters the island at " << q.x << "," << q.y;
        EXPECT_GE(bg::distance(p, outlineWall), clear) << "move " << i << " at " << q.x << "," << q.y;
        EXPECT_GE(bg::distance(p, islandWall), clear) << "move " << i << " at " << q.x << "," << q.y;
      }
    }
    EXPECT_GT(cuts, 0);
  }
  static void ClearProcesses() {
    for (int16_t n = 1; n <= 4; ++n) SetProcessStatus(n, 0);
  }
};

// The draws the regression script made, as the engine got them, and as they are meant. The gap
// draw asked for a ball of radius 0.1697 with a corner radius of 0, which left the tool with no
// radius at all and so a stepover of nothing: the rings ran on the walls and the link from the
// outline's ring to the island's was missing. The draw after it came with the stepover of the
// gap run's toolpath (nothing) read as a share of the diameter again, and the rings never closed
// in. A tool without a radius or a stepover below the tolerance now makes no toolpath; the draws
// as meant (a stepover of 0.4 of the diameter) give joined toolpaths clear of the walls.
TEST_F(DemoPocketDraws, TheRegressionDrawsGiveJoinedToolpathsClearOfTheWalls) {
  const double gapR = 0.16971773, slowR = 0.17142793;
  for (const Draw& d : {Draw{0.125, 0.1, 0, 0, 0.0005}, Draw{gapR, 0.8 * gapR, 0.06191039, 0.08713324, 0},
                        Draw{slowR, 0.8 * slowR, 0.12296473, 0.02427463, 0}}) {
    SCOPED_TRACE(testing::Message() << "radius " << d.radius);
    RunAndJudge(d);
    if (HasFatalFailure()) return;
  }
}

TEST_F(DemoPocketDraws, NoRadiusOrNoStepoverMakesNoToolpathAndEnds) {
  for (const Draw& d : {Draw{0, 0, 0.06191039, 0.08713324, 0}, Draw{0, 0.1, 0, 0, 0},
                        Draw{0.17142793, 0, 0.12296473, 0.02427463, 0}, Draw{0.17142793, 0.0002, 0, 0, 0}}) {
    SCOPED_TRACE(testing::Message() << "radius " << d.radius << " stepover " << d.stepOver);
    gRadius = d.radius;
    tooltest::Place<tooltest::FlatEndMill>(kTool)->SetRad(d.radius);
    ClearProcesses();
    MakeProcess(1, DemoPocket(d), kTool);
    std::vector<int16_t> ops;
    Pocketing::CreatePocketOps(ops);
    for (int16_t op : ops) EXPECT_TRUE(OpPath(op, 0).empty()) << op;
  }
}

}  // namespace
