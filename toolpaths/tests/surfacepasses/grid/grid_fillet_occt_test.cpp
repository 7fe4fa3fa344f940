// The point-grid road over a closed ring face from OpenCASCADE's fillet maker: the foot of a
// cylindrical boss (radius 10 mm) on a block, filleted with radius 3 mm. Its surface is a torus
// closed round the boss, so its trim loop runs twice along the seam; the loop must enclose the
// whole parameter square for the walk to find the face between its crossings. Oracles: the
// shoelace area of the normalised loop, and the fillet's closed form (the rolling ball's centre
// circle of radius 13 mm at height 3 mm).
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "document/op_info.h"
#include "pathdata/elements/feature.h"
#include "toolpaths/solidsupport/blend_tables.h"
#include "toolpaths/surfacepasses/grid_face.h"
#include "toolpaths/surfacepasses/grid_road.h"
#include "toolpaths/tests/surfacepasses/occt_round_fixture.h"

namespace {

using occt_round::mm;

constexpr double kPi = 3.14159265358979323846;
constexpr double kBoss = 10 * mm, kFillet = 3 * mm, kBall = 1 * mm, kTol = 0.05 * mm;

class GridFilletRing : public occt_round::OcctRoundTest {
 protected:
  // The block with the boss, its foot rounded; the fillet's face.
  CBiFace MakeFillet() {
    const CBiId block = BiPrimitiveBlock({-20 * mm, -20 * mm, -10 * mm}, {20 * mm, 20 * mm, 0});
    EXPECT_NE(uint64_t(block), 0u);
    EXPECT_EQ(BiShapeListBegin() || BiShapeBegin() ||
                  BiShapeEdgeEllipse({0, 0, -mm}, CBiUnitVector(0, 0, 1), CBiVector(kBoss, 0, 0), 1, 0, 2 * kPi) ||
                  BiShapeEnd() || BiShapeListEnd(),
              0);
    const CBiId boss = BiShapeExtrude(1, CBiVector(0, 0, 11 * mm), 0, 1);
    const CBiId joined = BiBoolean(block, boss, kBiUnion);
    EXPECT_NE(uint64_t(joined), 0u);
    for (CBiEdge e = CBiBody(joined).first_topology().first_edge(); e.is(); e = e.next()) {
      const CBiBBox b = e.precise_bbox();
      if (std::fabs(b.minpnt.z) < 1e-9 && std::fabs(b.maxpnt.z) < 1e-9 &&
          std::fabs(b.maxpnt.x - b.minpnt.x - 2 * kBoss) < 1e-6)
        e.select();
    }
    const CBiId part = BiRound(joined, kFillet);
    EXPECT_NE(uint64_t(part), 0u);
    for (CBiFace f = CBiBody(part).first_topology().first_face(); f.is(); f = f.next()) {
      double radius = 0;
      int32_t type = 0;
      if (f.IsBlend(&radius, &type) == kBiBlendFillet) return f;
    }
    return CBiFace{};
  }

  // The face's grid form through the blend tables, as the road reads it.
  bool GridOf(const CBiFace& face, GridFace& out) {
    BlendFaceTables t;
    const double down[3] = {0, 0, -1};
    if (AddSplineFace(t, face.entity(), 0, 0, down, 0) != 0) return false;
    BlendSplineFace rec;
    bool ok = GetBlendSplineFace(t, 0, &rec, nullptr) && BuildGridFace(rec, 0, out);
    UnlockBlendSplineFaces(t);
    FreeBlendFaceTables(t);
    return ok;
  }
};

// Twice the signed area of loop records [1, n] of the first loop (shoelace).
double LoopArea(const std::vector<GridLoopRecord>& loops) {
  const int n = LoopPointCount(loops[0]);
  double a = 0;
  for (int k = 1; k < n; ++k) a += loops[size_t(k)].u * loops[size_t(k + 1)].v - loops[size_t(k + 1)].u * loops[size_t(k)].v;
  return a / 2;
}

TEST_F(GridFilletRing, TheRingsLoopEnclosesItsWholeParameterSquare) {
  const CBiFace fillet = MakeFillet();
  ASSERT_TRUE(fillet.is());
  GridFace f;
  ASSERT_TRUE(GridOf(fillet, f));
  ASSERT_EQ(f.loopCount, 1);
  ASSERT_TRUE(OrientGridLoops(f.loops, f.loopCount));
  // The seam's two sides at u = 0 and u = 1: the loop is the square's boundary, not a diagonal
  // run there and back.
  EXPECT_NEAR(LoopArea(f.loops), 1, 1e-9);
  for (size_t k = 1; k < f.loops.size(); ++k) {
    const GridLoopRecord& p = f.loops[k];
    EXPECT_TRUE(std::fabs(p.u) < 1e-9 || std::fabs(p.u - 1) < 1e-9 || std::fabs(p.v) < 1e-9 || std::fabs(p.v - 1) < 1e-9)
        << k << ": " << p.u << ", " << p.v;
  }
}

TEST_F(GridFilletRing, TheWalkRollsTheBallRoundTheRingAtTheFilletsOffset) {
  const CBiFace fillet = MakeFillet();
  ASSERT_TRUE(fillet.is());
  GridFace f;
  ASSERT_TRUE(GridOf(fillet, f));
  ASSERT_TRUE(GridFaceToBezier(f));
  trOpInfo info{};
  info.setMachineType(0);
  info.setKind(4);
  info.set(OpInfoField<uint8_t>{3175}, uint8_t(1));
  info.set(OpInfoField<double>{3268}, kTol);
  info.set(OpInfoField<double>{465}, 1 * mm);  // stepover
  info.set(OpInfoField<uint8_t>{489}, uint8_t(1));  // zig-zag
  info.set(OpInfoField<double>{57}, 0.03);  // clearance
  GridPassRun run;
  ASSERT_TRUE(run.Begin(1));
  WriteGridMarker(run, OneSurfsStartCT);
  ASSERT_TRUE(LoadGridFace(run, f));
  // Concave: the material is on the side away from the ball, whichever way the face turns.
  RunGridFace(run, GridStart{0, 0, 1, 1}, GridCutter{kBall, kBall}, info, 0, uint8_t(fillet.orientation() == 1 ? 1 : 0));
  int lines = 0;
  double lo = 1e9, hi = -1e9, turned = 0;
  CFeature e;
  for (int32_t i = 0; i < run.passPath.count(); ++i) {
    ASSERT_TRUE(run.passPath.get(i, e));
    if (e.type != kFeatLineIJK) continue;
    ++lines;
    for (const TPt3d& tip : {e.start(), e.end()}) {
      const double r = std::hypot(tip.x, tip.y), z = tip.z + kBall;
      EXPECT_NEAR(std::hypot(r - (kBoss + kFillet), z - kFillet), kFillet - kBall, kTol) << i << ": " << tip.x << ", " << tip.y << ", " << tip.z;
      lo = std::min(lo, z), hi = std::max(hi, z);
    }
    const TPt3d a = e.start(), b = e.end();
    turned += std::fabs(std::remainder(std::atan2(b.y, b.x) - std::atan2(a.y, a.x), 2 * kPi));
  }
  // Lines round the whole ring from its foot to its top: more than five turns about the boss.
  EXPECT_GT(lines, 50);
  EXPECT_GT(turned, 5 * 2 * kPi);
  EXPECT_LT(lo, kBall + 0.2 * mm);     // the ball on the floor
  EXPECT_GT(hi, kFillet - 0.2 * mm);  // and against the boss
  run.Release();
}

}  // namespace
