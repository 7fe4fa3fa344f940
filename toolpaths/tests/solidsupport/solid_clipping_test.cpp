// The solids of a run cut to boxes on the test kit: which solids go on, which are dropped, and a
// stop that leaves the list as it was. Oracles: the blocks' closed-form boxes.
#include "toolpaths/solidsupport/solid_clipping.h"

#include <gtest/gtest.h>

#include "toolpaths/duz3/body_collection.h"
#include "toolpaths/tests/nckernel/kit_modeller_fixture.h"

namespace {

constexpr double mm = 0.001;

CBox3d XYBox(double x0, double y0, double x1, double y1) {
  CBox3d b;
  b.min = {x0 * mm, y0 * mm, 0};
  b.max = {x1 * mm, y1 * mm, 0};
  return b;
}

class SolidClipping : public edgetest::KitModellerTest {
 protected:
  void SetUp() override {
    KitModellerTest::SetUp();
    saved_ = Duz3BodyHooks::Get();
    Duz3BodyHooks::Get() = Duz3BodyHooks{};
  }
  void TearDown() override {
    Duz3BodyHooks::Get() = saved_;
    KitModellerTest::TearDown();
  }
  static SolidBodyRef Block(double x0, double x1) {
    return SolidBodyRef::OfBody(BiPrimitiveBlock({x0 * mm, 0, 0}, {x1 * mm, 10 * mm, 10 * mm}));
  }
  Duz3BodyHooks saved_;
};

TEST_F(SolidClipping, SolidsInsideGoOnAsThemselvesAndSolidsOutsideAreDropped) {
  const SolidBodyRef inside = Block(0, 10), outside = Block(100, 110), across = Block(30, 60);
  std::vector<SolidBodyRef> solids{inside, outside, across};
  BoxList boxes;
  boxes.AppendBox(XYBox(-5, -5, 15, 15));
  boxes.AppendBox(XYBox(25, -5, 40, 15));
  boxes.AppendBox(XYBox(50, -5, 70, 15));
  ASSERT_EQ(ClipSolidsByBoxes(solids, boxes), 0);
  // The inside block as the same reference; the block across two boxes a piece for each.
  ASSERT_EQ(solids.size(), 3u);
  EXPECT_TRUE(solids[0].same(inside));
  for (size_t i = 1; i < 3; ++i) {
    EXPECT_FALSE(solids[i].same(across));
    EXPECT_NE(solids[i].body(), outside.body());
  }
}

TEST_F(SolidClipping, AStopLeavesTheSolidsAsTheyWere) {
  const SolidBodyRef a = Block(0, 10), b = Block(20, 30);
  std::vector<SolidBodyRef> solids{a, b};
  BoxList boxes;
  boxes.AppendBox(XYBox(-5, -5, 40, 15));
  int polls = 0;
  Duz3BodyHooks::Get().stopPoll = [&] { return ++polls == 2; };
  EXPECT_EQ(ClipSolidsByBoxes(solids, boxes), -5256);
  ASSERT_EQ(solids.size(), 2u);
  EXPECT_TRUE(solids[0].same(a));
  EXPECT_TRUE(solids[1].same(b));
  // No box: nothing is kept.
  Duz3BodyHooks::Get().stopPoll = [] { return false; };
  EXPECT_EQ(ClipSolidsByBoxes(solids, BoxList{}), 0);
  EXPECT_TRUE(solids.empty());
}

}  // namespace
