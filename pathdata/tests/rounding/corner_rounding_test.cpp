#include "pathdata/rounding/corner_rounding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "pathdata/regions/path_region.h"
#include "pathdata/tests/readers_test_support.h"

using namespace readtest;

namespace {

constexpr double kPi = 3.14159265358979323846;


// The elements of [first, last] of a path.
double ChainLength(const std::vector<CFeature>& chain) {
  double len = 0;
  for (const CFeature& f : chain) len += f.length();
  return len;
}

// Each element starts where the one before ends; closed: the last ends on the first start.
void ExpectConnected(const std::vector<CFeature>& chain, bool closed) {
  for (size_t i = 1; i < chain.size(); ++i) ExpectPt(chain[i].start(), chain[i - 1].end());
  if (closed && !chain.empty()) ExpectPt(chain.front().start(), chain.back().end());
}

// A counter-clockwise rectangle of w by h from (x, y) at height z; side k carries source slot
// 10 + k and attribute word k.
std::vector<CFeature> Rectangle(double x, double y, double w, double h, double z = 0) {
  const TPt3d c[4] = {{x, y, z}, {x + w, y, z}, {x + w, y + h, z}, {x, y + h, z}};
  std::vector<CFeature> out;
  for (int k = 0; k < 4; ++k) {
    CFeature f = Line(c[k], c[(k + 1) % 4]);
    f.u.std_feat.ref.slot = 10 + k;
    f.u.std_feat.attr = k;
    f.u.std_feat.attr_kind = 11;
    out.push_back(f);
  }
  return out;
}

class CornerRoundingTest : public PathFixture {
 protected:
  void SetUp() override {
    PathFixture::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(out_.open(2, -2));
  }
  void TearDown() override {
    out_.close();
    PathFixture::TearDown();
  }
  std::vector<CFeature> Round(double r, int32_t side) {
    CPathReader reader(&path_);
    RoundCornersOfPath(reader, r, side, out_);
    return PathElements(out_);
  }
  CPath out_;
};

TEST_F(CornerRoundingTest, RectangleGetsFourFilletsAndItsFirstSideIsRewrittenTrimmed) {
  Add(Rectangle(0, 0, 4, 2));
  const auto got = Round(0.5, 1);
  ASSERT_EQ(got.size(), 8u);
  ExpectConnected(got, true);
  EXPECT_NEAR(ChainLength(got), 8 + kPi, 1e-9);
  // Sides and fillets alternate; the fourth fillet, between the last side and the first, ends
  // the path.
  const TPt3d centres[4] = {{3.5, 0.5, 0}, {3.5, 1.5, 0}, {0.5, 1.5, 0}, {0.5, 0.5, 0}};
  for (int k = 0; k < 4; ++k) {
    SCOPED_TRACE(k);
    const CFeature& side = got[size_t(2 * k)];
    const CFeature& fillet = got[size_t(2 * k + 1)];
    EXPECT_EQ(+side.type, kFeatLine);
    EXPECT_EQ(+side.u.std_feat.generated, 0);
    ASSERT_EQ(+fillet.type, kFeatCircle);
    const FeatCircle& a = fillet.u.std_feat.feat_type.acircle;
    EXPECT_NEAR(a.radius, 0.5, 1e-12);
    EXPECT_EQ(+a.direction, 1);
    ExpectPt({a.centre[0], a.centre[1], a.centre[2]}, centres[k]);
    EXPECT_EQ(+fillet.u.std_feat.generated, 1);
    // The fillet carries the source and attributes of the side before the corner.
    EXPECT_EQ(+fillet.u.std_feat.ref.slot, 10 + k);
    EXPECT_EQ(+fillet.u.std_feat.attr, k);
    EXPECT_EQ(+fillet.u.std_feat.attr_kind, 11);
  }
  ExpectPt(got[0].start(), {0.5, 0, 0});
  ExpectPt(got[0].end(), {3.5, 0, 0});
  ExpectPt(got[6].end(), {0, 0.5, 0});
}

TEST_F(CornerRoundingTest, CornersThatNeedNoFilletStayAsTheyAre) {
  struct Case {
    const char* name;
    std::vector<CFeature> chain;
    int32_t side;
    size_t fillets;
  };
  auto rect = Rectangle(0, 0, 4, 2);
  auto withRapid = rect;
  withRapid[1].set_type(kFeatRapid);  // its two corners stay sharp
  withRapid[1].set_start({4, 0, 0});
  withRapid[1].set_end({4, 2, 0});
  auto apart = rect;
  apart[2].set_start({4, 2 + 1e-3, 0});  // the corner after side 1 is open
  auto apartZ = rect;
  apartZ[2].set_start({4, 2, 1e-3});
  const Case cases[] = {
      {"inside corners (left side of a ccw loop)", rect, 0, 0},
      {"next to a rapid", withRapid, 1, 2},
      {"ends apart in y", apart, 1, 3},
      {"ends apart in z", apartZ, 1, 3},
      {"tangent joint", {Line({0, 0, 0}, {1, 0, 0}), Line({1, 0, 0}, {2, 0, 0})}, 1, 0},
      {"line into a tangent arc", {Line({0, -1, 0}, {1, -1, 0}), Arc({1, 0, 0}, 1, 270, 360, 1)}, 1, 0},
      {"a single element", {Line({0, 0, 0}, {1, 0, 0})}, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    path_.clear();
    out_.clear();
    Add(c.chain);
    const auto got = Round(0.25, c.side);
    size_t fillets = 0;
    for (const CFeature& f : got) fillets += f.u.std_feat.generated;
    EXPECT_EQ(fillets, c.fillets);
    EXPECT_EQ(got.size(), c.chain.size() + c.fillets);
  }
}

TEST_F(CornerRoundingTest, RapidCornersKeepTheirPoints) {
  auto rect = Rectangle(0, 0, 4, 2);
  rect[1].set_type(kFeatRapid);
  rect[1].set_start({4, 0, 0});
  rect[1].set_end({4, 2, 0});
  Add(rect);
  const auto got = Round(0.5, 1);
  ASSERT_EQ(got.size(), 6u);
  ExpectPt(got[0].start(), {0.5, 0, 0});  // the closing corner is rounded
  ExpectPt(got[0].end(), {4, 0, 0});
  EXPECT_EQ(+got[1].type, kFeatRapid);
  ExpectPt(got[1].start(), {4, 0, 0});
  ExpectPt(got[1].end(), {4, 2, 0});
  ExpectPt(got[2].start(), {4, 2, 0});
}

TEST_F(CornerRoundingTest, NonMotionElementsAreDroppedAndDoNotBreakACorner) {
  auto rect = Rectangle(0, 0, 4, 2);
  CFeature marker;
  MakeMarkerFeature("probe", marker);
  Add({Control(StartEntryCT), rect[0], marker, rect[1], rect[2], Control(4), rect[3], marker});
  const auto got = Round(0.5, 1);
  ASSERT_EQ(got.size(), 8u);
  for (const CFeature& f : got) EXPECT_TRUE(f.type == kFeatLine || f.type == kFeatCircle);
  EXPECT_NEAR(ChainLength(got), 8 + kPi, 1e-9);
}

TEST_F(CornerRoundingTest, ArcSidesAreTrimmedOnTheirCircle) {
  // A half disc: the diameter along x, then the upper half circle back; both corners are convex.
  Add({Line({-2, 0, 0}, {2, 0, 0}), Arc({0, 0, 0}, 2, 0, 180, 1)});
  const auto got = Round(0.25, 1);
  ASSERT_EQ(got.size(), 4u);
  ExpectConnected(got, true);
  const CFeature& arc = got[2];
  ASSERT_EQ(+arc.type, kFeatCircle);
  EXPECT_NEAR(arc.u.std_feat.feat_type.acircle.radius, 2, 1e-12);
  EXPECT_NEAR(arc.start().length(), 2, 1e-9);
  EXPECT_NEAR(arc.end().length(), 2, 1e-9);
  EXPECT_GT(arc.start().y, 0);
}

TEST_F(CornerRoundingTest, RegionShapesAreRoundedEachIntoItsOwnShape) {
  CPathRgn source(&path_, 1, 0);
  Add(Rectangle(0, 0, 4, 2));
  Add(Rectangle(10, 0, 2, 2));
  ASSERT_TRUE(source.add_range(true, true, 0, 3));
  ASSERT_TRUE(source.add_range(true, false, 4, 7));
  CPathRgn out(0, 9.0);
  source.fillet_corners(0.5, 1, out);
  EXPECT_EQ(out.direction(), 1);
  EXPECT_EQ(out.z(), 0);
  ASSERT_EQ(out.shape_count(), 2);
  const double lengths[2] = {8 + kPi, 4 + kPi};
  for (int32_t s = 0; s < 2; ++s) {
    SCOPED_TRACE(s);
    const CPathShape& shape = out.shapes()[size_t(s)];
    EXPECT_EQ(+shape.closed, 1);
    EXPECT_EQ(+shape.outer, s == 0 ? 1 : 0);
    const auto chain = PathElements(*out.path(), shape.first, shape.last);
    ASSERT_EQ(chain.size(), 8u);
    // The closing corner of the second loop joins its own first side, not the first loop's.
    ExpectConnected(chain, true);
    EXPECT_NEAR(ChainLength(chain), lengths[s], 1e-9);
  }
}

}  // namespace
