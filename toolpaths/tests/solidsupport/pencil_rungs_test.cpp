// Rungs across pencil chains written by hand: straight chains whose rung positions follow from
// the length and the step, bends whose fans are checked against the turn itself (every rung at
// the bend centred on the bend point, the tangent direction sweeping from the incoming to the
// outgoing one, no two neighbouring rung ends farther apart than the step), and a closed chain.
#include "toolpaths/solidsupport/pencil_rungs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "document/op_info.h"
#include "pathdata/elements/feature.h"
#include "pathdata/store/path_reader.h"
#include "pathdata/store/stored_path.h"
#include "toolpaths/solidsupport/pass_links.h"
#include "toolpaths/solidsupport/point_lists.h"

namespace {

constexpr double kDeg = M_PI / 180;

CFeature Line(TPt3d a, TPt3d b) {
  CFeature f;
  f.set_type(kFeatLine);
  f.set_start(a);
  f.set_end(b);
  return f;
}

// The chain direction a rung stands across, in degrees.
double TangentDeg(const ChainPoint& left, const ChainPoint& right) {
  return std::atan2(right.y - left.y, right.x - left.x) / kDeg + 90;
}

class PencilRungs : public ::testing::Test {
 protected:
  void SetUp() override {
    SetPathTolerance(0.001);
    ASSERT_TRUE(chain_.open(2, -1));
    params_.cornerRadius = 0.5;
    Set(5.5, 3, true, 1);  // half-width 5
  }
  void TearDown() override { chain_.close(); }
  void Set(double reach, double stepover, bool cross, double spacing) {
    info_ = trOpInfo{};
    info_.set(OpInfoField<double>{3352}, reach);
    info_.set(OpInfoField<double>{465}, stepover);
    info_.set(OpInfoField<int32_t>{3340}, cross ? 1 : 0);
    params_.passSpacing = spacing;
  }
  void Polyline(const std::vector<TPt3d>& pts) {
    chain_.clear();
    for (size_t i = 1; i < pts.size(); ++i) chain_.append(Line(pts[i - 1], pts[i]));
  }
  bool Make() {
    points_ = ChainPointList{};
    rungs_ = PassChainList{};
    CPathReader r(&chain_, 0, chain_.count() - 1);
    return MakePencilRungs(r, info_, params_, points_, rungs_);
  }
  const ChainPoint& L(int i) const { return rungs_.data[i].data[0]; }
  const ChainPoint& R(int i) const { return rungs_.data[i].data[1]; }

  CPath chain_;
  trOpInfo info_;
  SurfaceParams params_;
  ChainPointList points_;
  PassChainList rungs_;
};

TEST_F(PencilRungs, AStraightChainIsCrossedAtEvenSteps) {
  Polyline({{0, 0, 1}, {4, 0, 1}, {10, 0, 1}});  // merged into one move first
  ASSERT_TRUE(Make());
  ASSERT_EQ(rungs_.count, 5);
  ASSERT_EQ(points_.count, 5);
  const double at[] = {0, 2.5, 5, 7.5, 10};
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(points_.data[i].x, at[i], 1e-12);
    EXPECT_EQ(points_.data[i].tag, 1);
    ASSERT_EQ(rungs_.data[i].count, 2);
    EXPECT_NEAR(L(i).x, at[i], 1e-12);
    EXPECT_NEAR(L(i).y, 5, 1e-12);
    EXPECT_NEAR(R(i).y, -5, 1e-12);
    EXPECT_EQ(L(i).tag, 1);
    EXPECT_EQ(R(i).tag, -1);
    EXPECT_NEAR(L(i).z, 1, 1e-12);
  }
  // Cross passes off: the pass spacing is the step, 20 rungs after the first.
  Set(5.5, 3, false, 0.5);
  ASSERT_TRUE(Make());
  EXPECT_EQ(rungs_.count, 21);
  EXPECT_NEAR(points_.data[1].x, 0.5, 1e-12);
}

TEST_F(PencilRungs, NothingForAnEmptyChainOrNoStep) {
  chain_.clear();
  EXPECT_FALSE(Make());
  Polyline({{0, 0, 0}, {10, 0, 0}});
  Set(5.5, 1e-11, true, 1);
  EXPECT_FALSE(Make());
  EXPECT_EQ(rungs_.count, 0);
  EXPECT_EQ(points_.count, 0);
}

TEST_F(PencilRungs, ARightAngleIsTurnedInBigStepsOfAtMostTheStep) {
  // w = 5, a = 3: the ends travel pi/2 x 5 = 7.85 at the bend, three big steps of 30 degrees
  // (2.62 each, under a); with fans at spacing 3 there is nothing finer.
  Set(5.5, 3, true, 3);
  Polyline({{0, 0, 0}, {6, 0, 0}, {6, 6, 0}});
  ASSERT_TRUE(Make());
  // 0, 3, 6 on the first side; 30, 60, 90 degrees at the bend; 3 and 6 up the second side.
  ASSERT_EQ(rungs_.count, 8);
  const double turn[] = {30, 60, 90};
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    const int i = 3 + k;
    EXPECT_NEAR(points_.data[i].x, 6, 1e-12);
    EXPECT_NEAR(points_.data[i].y, 0, 1e-12);
    EXPECT_EQ(points_.data[i].tag, 1);
    EXPECT_NEAR(TangentDeg(L(i), R(i)), turn[k], 1e-9);
    const double moved = std::hypot(L(i).x - L(i - 1).x, L(i).y - L(i - 1).y);
    EXPECT_NEAR(moved, 2 * 5 * std::sin(15 * kDeg), 1e-9);  // the chord of an arc of 2.62
  }
}

TEST_F(PencilRungs, FansCoverTheWholeBend) {
  // Bends of 30 to 150 degrees either way, w = 5, step 3, fans at 1.
  Set(5.5, 3, true, 1);
  const double bends[] = {30, 90, 120, 150, -150, -90};
  for (double bend : bends) {
    SCOPED_TRACE(bend);
    Polyline({{0, 0, 0}, {9, 0, 0}, {9 + 9 * std::cos(bend * kDeg), 9 * std::sin(bend * kDeg), 0}});
    ASSERT_TRUE(Make());
    ASSERT_EQ(points_.count, rungs_.count);
    int atBend = 0;
    double last = 0;
    for (int i = 1; i < rungs_.count; ++i) {
      // Neighbouring rung ends never lie farther apart than the step.
      EXPECT_LE(std::hypot(L(i).x - L(i - 1).x, L(i).y - L(i - 1).y), 3 + 1e-9) << i;
      EXPECT_LE(std::hypot(R(i).x - R(i - 1).x, R(i).y - R(i - 1).y), 3 + 1e-9) << i;
      if (std::hypot(points_.data[i].x - 9, points_.data[i].y) < 1e-9 && i > 3) {
        ++atBend;
        // The tangent sweeps monotonically from 0 towards the bend.
        const double t = TangentDeg(L(i), R(i));
        const double signedT = std::remainder(t, 360.0);
        EXPECT_GT(std::fabs(signedT), std::fabs(last) - 1e-9) << i;
        EXPECT_EQ(signedT > 0, bend > 0) << i;
        last = signedT;
      }
    }
    EXPECT_NEAR(last, bend, 1e-9);  // the fan ends on the outgoing side's first rung
    // Fan rungs at spacing 1: ceil(|bend| x 5 / 3) big steps, each cut finer.
    EXPECT_GE(atBend, int(std::ceil(std::fabs(bend) * kDeg * 5 / 1)));
  }
}

TEST_F(PencilRungs, ATinyBendAddsNoFan) {
  Set(5.5, 3, true, 1);
  const double b = 0.002 * kDeg;  // below 5e-5 radians
  Polyline({{0, 0, 0}, {10, 0, 0}, {10 + 10 * std::cos(b), 10 * std::sin(b), 0}});
  ASSERT_TRUE(Make());
  EXPECT_EQ(rungs_.count, 9);  // 1 + 4 + 4
  for (int i = 0; i < points_.count; ++i) EXPECT_EQ(points_.data[i].tag, 1);
}

TEST_F(PencilRungs, AClosedChainEndsWithItsFirstRungAgain) {
  Set(5.5, 3, true, 3);
  Polyline({{0, 0, 0}, {6, 0, 0}, {6, 6, 0}, {0, 6, 0}, {0, 0, 0}});
  ASSERT_TRUE(Make());
  const int n = rungs_.count;
  // 3 rungs a side after the first, 3 at each of the four corners (the last one closing).
  ASSERT_EQ(n, 1 + 4 * 2 + 4 * 3);
  EXPECT_NEAR(L(n - 1).x, L(0).x, 1e-12);
  EXPECT_NEAR(L(n - 1).y, L(0).y, 1e-12);
  EXPECT_NEAR(R(n - 1).y, R(0).y, 1e-12);
  EXPECT_EQ(points_.data[n - 1].tag, 1);
  // The closing corner's fan at 30 and 60 degrees past the last side's direction (270).
  EXPECT_NEAR(std::remainder(TangentDeg(L(n - 3), R(n - 3)), 360.0), -60, 1e-9);
  EXPECT_NEAR(std::remainder(TangentDeg(L(n - 2), R(n - 2)), 360.0), -30, 1e-9);
}

TEST_F(PencilRungs, TurnAnglesAndRotation) {
  const Rung base{{0, 1, 0}, {0, 0, 0}, {0, -1, 0}};  // across a chain along +X
  const struct {
    double turn, asinForm;
  } cases[] = {{30, 30}, {90, 90}, {120, 60}, {150, 30}, {-150, -30}, {-45, -45}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.turn);
    const Rung r = RotateRung(c.turn * kDeg, base, base.centre);
    EXPECT_NEAR(RungTurnAngle(base, r) / kDeg, c.asinForm, 1e-9);
    EXPECT_NEAR(RungTurnAngleFull(base, r) / kDeg, c.turn, 1e-9);
  }
  const Rung q = RotateRung(90 * kDeg, Rung{{1, 1, 5}, {1, 0, 2}, {1, -1, 7}}, {1, 0, 2});
  EXPECT_NEAR(q.left.x, 0, 1e-12);
  EXPECT_NEAR(q.left.y, 0, 1e-12);
  EXPECT_NEAR(q.right.x, 2, 1e-12);
  EXPECT_EQ(q.left.z, 2);
  Rung at;
  ASSERT_TRUE(RungAt(Line({0, 0, 0}, {0, 4, 0}), 0.25, 2, at));
  EXPECT_NEAR(at.centre.y, 1, 1e-12);
  EXPECT_NEAR(at.left.x, -2, 1e-12);
  EXPECT_NEAR(at.right.x, 2, 1e-12);
}

}  // namespace
