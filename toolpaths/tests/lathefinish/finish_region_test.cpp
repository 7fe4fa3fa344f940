#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "document/op_info.h"
#include "pathdata/shapeops/contour_ends.h"
#include "platform/os.h"
#include "toolpaths/lathefinish/finish_region.h"
#include "toolpaths/tests/lathefinish/finish_pass_checks.h"
#include "toolpaths/tests/lathefinish/finish_test_support.h"

namespace {

using finishtest::ShapeOf;

// The work piece's stock: x 0 to 100, y -10 to 30 (the region code sets its minimum y to 0).
bool TestStockBox(int32_t, int16_t, CBox3d& box) {
  box.min = TPt3d{0, -10, -5};
  box.max = TPt3d{100, 30, 5};
  return true;
}

class FinishRegionTest : public finishtest::FinishTest {
 protected:
  void SetUp() override {
    FinishTest::SetUp();
    if (HasFatalFailure()) return;
    FinishRegionHooks h;
    h.wpStockBox = &TestStockBox;
    SetFinishRegionHooks(h);
    OSKClearMessageBoxLog();
    rec_.set(OpInfoCommon::kInsideOutside, int32_t(0));
    rec_.set(OpInfoCommon::kClearance0, 40.0);
  }
  void TearDown() override {
    SetFinishRegionHooks(FinishRegionHooks{});
    OSKClearMessageBoxLog();
    FinishTest::TearDown();
  }
  trOpInfo rec_{};
};

CBox3d Extent(const std::vector<CFeature>& fs) {
  CBox3d b;
  for (const CFeature& f : fs)
    for (const TPt3d& p : {f.start(), f.end()}) {
      b.min.x = std::min(b.min.x, p.x);
      b.min.y = std::min(b.min.y, p.y);
      b.max.x = std::max(b.max.x, p.x);
      b.max.y = std::max(b.max.y, p.y);
    }
  return b;
}

// A stepped shaft seen from the tool (OD, approach from +y): the face, two diameters and a
// shoulder, from the right end towards the chuck.
std::vector<CFeature> SteppedShaft() {
  const std::vector<TPt3d> p = {{90, 0, 0}, {90, 10, 0}, {60, 10, 0}, {60, 20, 0}, {10, 20, 0}};
  std::vector<CFeature> out;
  for (size_t k = 0; k + 1 < p.size(); ++k) out.push_back(lathetest::L(p[k], p[k + 1]));
  return out;
}

TEST_F(FinishRegionTest, StockLimitLies50000BeyondTheApproachSideOfTheStockBox) {
  struct Case {
    int32_t q;
    double limit;
  };
  // Approach from +y: the box's top 30; from -y: its minimum y, set to 0; along x: 100 or 0.
  for (const Case& c : {Case{0, 50030}, Case{1, -50000}, Case{2, -50000}, Case{3, 50100},
                        Case{4, -50000}}) {
    EXPECT_DOUBLE_EQ(StockLimit(c.q), c.limit) << "q " << c.q;
  }
}

TEST_F(FinishRegionTest, StockBoxRegionIsTheGrownBoxWithItsApproachEdgeAtTheLimit) {
  struct Case {
    int32_t kind, limitMode, q;
    CBox3d expect;
  };
  const double M = 50000;
  const Case cases[] = {
      // Contour records: 500 beyond the box's own approach-side edge.
      {0, 0, 0, {{100 + M, 530, 0}, {-M, -M, 0}}},
      {0, 0, 1, {{100 + M, 30 + M, 0}, {-M, -500, 0}}},
      {0, 0, 3, {{600, 30 + M, 0}, {-M, -M, 0}}},
      {0, 0, 4, {{100 + M, 30 + M, 0}, {-500, -M, 0}}},
      // Roughing with limit mode 3: the record's own limit (25); mode 1 without the in-process
      // stock: the first clearance coordinate (40).
      {1, 3, 0, {{100 + M, 25, 0}, {-M, -M, 0}}},
      {1, 1, 0, {{100 + M, 40, 0}, {-M, -M, 0}}},
  };
  for (const Case& c : cases) {
    trOpInfo rec{};
    rec.set(OpInfoCommon::kKind, c.kind);
    rec.set(OpInfoCommon::kInsideOutside, c.q);
    rec.set(OpInfoField<int32_t>{483}, c.limitMode);
    rec.set(OpInfoField<double>{475}, 25.0);
    rec.set(OpInfoCommon::kClearance0, 40.0);
    CPathRgn r(0, 0);
    StockBoxRegion(r, 1, rec);
    ASSERT_EQ(r.shapes().size(), 1u);
    EXPECT_EQ(r.direction(), 1);
    const CBox3d b = Extent(ShapeOf(r, 0));
    EXPECT_NEAR(b.max.x, c.expect.max.x, 1e-9) << c.kind << "/" << c.limitMode << "/" << c.q;
    EXPECT_NEAR(b.max.y, c.expect.max.y, 1e-9) << c.kind << "/" << c.limitMode << "/" << c.q;
    EXPECT_NEAR(b.min.x, c.expect.min.x, 1e-9) << c.kind << "/" << c.limitMode << "/" << c.q;
    EXPECT_NEAR(b.min.y, c.expect.min.y, 1e-9) << c.kind << "/" << c.limitMode << "/" << c.q;
  }
}

TEST_F(FinishRegionTest, ClosingTheShaftStartsAtTheStockLimitAndKeepsTheContour) {
  CPathRgn g(1, 0);
  g.begin_shape(true, true);
  for (const CFeature& f : SteppedShaft()) g.add(f);
  ASSERT_TRUE(g.end_shape());
  CPathRgn out(0, 0);
  CloseFinishShape(g, out, rec_, 2);
  ASSERT_EQ(out.shapes().size(), 1u);
  const std::vector<CFeature> fs = ShapeOf(out, 0);
  ASSERT_FALSE(fs.empty());
  // The approach starts at the stock limit above the contour's first point.
  EXPECT_TRUE(IsClosingFeature(fs.front()));
  EXPECT_NEAR(fs.front().start().y, 50030, 1e-9);
  // The face leaves straight towards the approach side, so a short closing feature 2 xAccuracy
  // wide (away from the shaft, which runs on towards -x) leads onto it.
  EXPECT_NEAR(fs.front().start().x, 90 + 2 * xAccuracy, 1e-9);
  ASSERT_GE(fs.size(), 2u);
  EXPECT_TRUE(IsClosingFeature(fs[1]));
  EXPECT_TRUE(SamePoint2d(fs[1].end(), {90, 0, 0}));
  // The shape is closed, every contour feature is kept unmarked, the rest are closing features.
  EXPECT_TRUE(SamePoint2d(fs.back().end(), fs.front().start()));
  std::vector<CFeature> contour;
  for (const CFeature& f : fs) {
    if (!IsClosingFeature(f)) contour.push_back(f);
    else EXPECT_TRUE(IsFinishBoundaryFeature(f));
  }
  const std::vector<CFeature> shaft = SteppedShaft();
  ASSERT_EQ(contour.size(), shaft.size());
  for (size_t k = 0; k < shaft.size(); ++k) {
    EXPECT_TRUE(SamePoint2d(contour[k].start(), shaft[k].start())) << k;
    EXPECT_TRUE(SamePoint2d(contour[k].end(), shaft[k].end())) << k;
  }
}

TEST_F(FinishRegionTest, AContourAgainstTheRegionDirectionAlertsWithTheOperationNumber) {
  struct Case {
    bool cw;
    int32_t direction;
    bool ok;
  };
  for (const Case& c : {Case{false, 1, true}, Case{true, 0, true}, Case{true, 1, false},
                        Case{false, 0, false}}) {
    OSKClearMessageBoxLog();
    CPathRgn r(c.direction, 0);
    lathetest::AddRect(r, 0, 0, 10, 5, c.cw);
    EXPECT_EQ(CheckFinishDirection(r, 417), c.ok);
    if (c.ok) {
      EXPECT_TRUE(OSKMessageBoxLog().empty());
    } else {
      ASSERT_EQ(OSKMessageBoxLog().size(), 1u);
      EXPECT_NE(OSKMessageBoxLog()[0].text.find("417"), std::string::npos);
    }
  }
  CPathRgn empty(1, 0);
  EXPECT_TRUE(CheckFinishDirection(empty, 3));
}

TEST_F(FinishRegionTest, OnTheContourTheFinishRegionIsTheBuiltRegionNotCutToTheStock) {
  CPath contour;
  ASSERT_TRUE(contour.open(2, -1));
  for (const CFeature& f : SteppedShaft()) contour.append(f);
  CPathRgn finish(0, 0), allowance(0, 0);
  PrepareFinishRegion(contour, 5, 0, 2, rec_, finish, &allowance, nullptr);
  ASSERT_EQ(finish.shapes().size(), 1u);
  const std::vector<CFeature> fs = ShapeOf(finish, 0);
  // Reaches the stock limit (far beyond the stock box) and keeps the contour where it is.
  EXPECT_NEAR(Extent(fs).max.y, 50030, 1e-6);
  bool found = false;
  for (const CFeature& f : fs)
    if (!IsClosingFeature(f) && SamePoint2d(f.start(), {60, 10, 0}) &&
        SamePoint2d(f.end(), {60, 20, 0}))
      found = true;
  EXPECT_TRUE(found);
  EXPECT_TRUE(OSKMessageBoxLog().empty());
}

TEST_F(FinishRegionTest, AnEmptyContourPreparesNothing) {
  CPath contour;
  ASSERT_TRUE(contour.open(2, -1));
  CPathRgn finish(0, 0);
  for (int32_t direction : {0, 1, 2}) {
    PrepareFinishRegion(contour, 5, 0, direction, rec_, finish, nullptr, nullptr);
    EXPECT_TRUE(finish.shapes().empty()) << direction;
  }
}

TEST(RotateVectorXY, TurnsCounterClockwiseAndSnapsAxisVectors) {
  struct Case {
    TPt3d v;
    double deg;
    bool snap;
    TPt3d expect;
  };
  const double h = std::sqrt(0.5);
  const Case cases[] = {
      {{1, 0, 0}, 90, false, {0, 1, 0}},
      {{1, 0, 0}, 45, false, {h, h, 0}},
      {{0, 1, 2}, -90, false, {1, 0, 2}},
      {{1, 0, 0}, 30, true, {1, 0, 0}},  // axis-parallel: unchanged with snap
      {{h, h, 0}, 45, true, {0, 1, 0}},  // snapped onto the axis
  };
  for (const Case& c : cases) {
    const TPt3d r = RotateVectorXY(c.v, c.deg, c.snap);
    EXPECT_NEAR(r.x, c.expect.x, 1e-12);
    EXPECT_NEAR(r.y, c.expect.y, 1e-12);
    EXPECT_NEAR(r.z, c.expect.z, 1e-12);
  }
}

}  // namespace
