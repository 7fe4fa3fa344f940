/*
 * Checks that a reader over one element hands an arc out in pieces cut at the quadrant points, and
 * that a whole path can be rewritten the same way. Pieces drains a reader into a vector, and
 * ExpectChained then holds those pieces against the source arc. The tests at the end run
 * SplitPathAtQuadrants and AppendQuadSplit on stored elements.
 */
#include "pathdata/xform/quad_stop.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "geometry/plane_geom.h"
#include "pathdata/tests/readers_test_support.h"

namespace {

using readtest::Arc;
using readtest::ExpectPt;

std::vector<CFeature> Pieces(CLoopReader& r) {
  std::vector<CFeature> out;
  CFeature f;
  // The cap of 10 ends the loop even if at_end never turns true; the largest case here yields five
  // pieces, so a capped run fails the size checks.
  for (r.reset(); !r.at_end() && out.size() < 10; r.next()) {
    EXPECT_EQ(r.index(), 0);
    out.push_back(r.current(f));
  }
  return out;
}

void ExpectChained(const std::vector<CFeature>& pieces, const CFeature& source) {
  // A fatal assertion leaves only this helper, so the callers compare the piece count themselves
  // before they index into the vector.
  ASSERT_FALSE(pieces.empty());
  ExpectPt(pieces.front().start(), source.start());
  ExpectPt(pieces.back().end(), source.end());
  for (size_t i = 0; i < pieces.size(); ++i) {
    EXPECT_EQ(int32_t(pieces[i].type), int32_t(source.type));
    EXPECT_EQ(int32_t(pieces[i].u.std_feat.feat_type.acircle.direction),
              int32_t(source.u.std_feat.feat_type.acircle.direction));
    if (i > 0) ExpectPt(pieces[i].start(), pieces[i - 1].end());
  }
}

}  // namespace

TEST(QuadStopReader, FullCircleFromAQuadrantPointGivesFourQuarters) {
  const CFeature circle = Arc({2, 1, 0.5}, 3, 0, 360, 1);
  QuadStopReader r(circle);
  const std::vector<CFeature> pieces = Pieces(r);
  ASSERT_EQ(pieces.size(), 4u);
  ExpectChained(pieces, circle);
  // The start at 0 degrees is itself a quadrant point, so only 90, 180 and 270 are inner cuts and
  // the fourth piece ends back at (5, 1).
  const TPt3d ends[4] = {{2, 4, 0.5}, {-1, 1, 0.5}, {2, -2, 0.5}, {5, 1, 0.5}};
  for (int i = 0; i < 4; ++i) ExpectPt(pieces[size_t(i)].end(), ends[i]);
  for (const CFeature& p : pieces) EXPECT_NEAR(p.length(), 3 * M_PI / 2, 1e-9);
}

TEST(QuadStopReader, ArcsAreCutOnlyAtQuadrantPointsInside) {
  struct Case {
    const char* name;
    CFeature arc;
    std::vector<TPt3d> stops;  // the inner cut points, in order
  };
  // Arc length is radius times angle, so at radius 3 this angle moves an end by 0.05 xAccuracy.
  // The cases using it expect no cut for so small a gap, which would otherwise leave a sliver.
  const double nearly = 0.05 * xAccuracy / 3 * 180 / M_PI;  // degrees for 0.05 xAccuracy at r 3
  const std::vector<Case> cases = {
      {"full circle started elsewhere", Arc({0, 0, 0}, 3, 30, 390, 1),
       {{0, 3, 0}, {-3, 0, 0}, {0, -3, 0}, {3, 0, 0}}},
      {"clockwise across two quadrants", Arc({0, 0, 0}, 3, 100, -20, 0), {{0, 3, 0}, {3, 0, 0}}},
      {"within one quadrant", Arc({0, 0, 0}, 3, 10, 80, 1), {}},
      {"ending on a quadrant point", Arc({0, 0, 0}, 3, 10, 90, 1), {}},
      {"starting just past a quadrant point", Arc({0, 0, 0}, 3, 90 + nearly, 200, 1), {{-3, 0, 0}}},
      {"ending just short of a quadrant point", Arc({0, 0, 0}, 3, 0, 180 - nearly, 1), {{0, 3, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QuadStopReader r(c.arc);
    const std::vector<CFeature> pieces = Pieces(r);
    ASSERT_EQ(pieces.size(), c.stops.size() + 1);
    ExpectChained(pieces, c.arc);
    for (size_t i = 0; i < c.stops.size(); ++i) ExpectPt(pieces[i].end(), c.stops[i]);
  }
}

TEST(QuadStopReader, OtherElementsComeOnceWhole) {
  const CFeature line = readtest::Line({0, 0, 0}, {5, 5, 1});
  QuadStopReader r(line);
  EXPECT_FALSE(r.at_end());
  CFeature f;
  r.current(f);
  EXPECT_EQ(int32_t(f.type), kFeatLine);
  ExpectPt(f.start(), line.start());
  ExpectPt(f.end(), line.end());
  EXPECT_EQ(r.index(), 0);
  r.next();
  EXPECT_TRUE(r.at_end());
  EXPECT_EQ(r.stops().size(), 2u);
}

TEST(QuadStopReader, ClonesReadOnTheirOwn) {
  const CFeature circle = Arc({0, 0, 0}, 1, 45, 405, 1);
  auto first = std::make_unique<QuadStopReader>(circle);
  first->next();
  // The pieces run 45-90, 90-180, 180-270, 270-360 and 360-405 degrees; two steps stand on the
  // third.
  first->next();
  std::unique_ptr<CLoopReader> copy(first->clone());
  first->next();
  CFeature a, b;
  first->current(a);
  copy->current(b);
  EXPECT_FALSE((a.start() - b.start()).length() < 1e-9);
  ExpectPt(b.start(), {-1, 0, 0});  // the third piece starts at 180 degrees
  first.reset();  // the clone keeps its own stops
  // The clone was taken on the third of five pieces, so the third, fourth and fifth remain.
  int left = 0;
  for (; !copy->at_end(); copy->next()) ++left;
  EXPECT_EQ(left, 3);
}

class QuadSplitPaths : public readtest::PathFixture {};

TEST_F(QuadSplitPaths, SplitPathRewritesArcsAndKeepsTheRest) {
  const CFeature arc = Arc({0, 0, 0}, 2, 45, 225, 1);
  CFeature marker;
  MakeMarkerFeature("m", marker);
  // The line ends where the arc starts, at 45 degrees on radius 2. Cuts at 90 and 180 make three
  // pieces, five elements with the line and marker.
  Add({readtest::Line({5, 5, 0}, {std::sqrt(2.0), std::sqrt(2.0), 0}), marker, arc});
  SplitPathAtQuadrants(path_);
  std::vector<CFeature> got = readtest::PathElements(path_);
  ASSERT_EQ(got.size(), 5u);
  EXPECT_EQ(int32_t(got[0].type), kFeatLine);
  EXPECT_TRUE(got[1].is_marker("m"));
  ExpectPt(got[2].end(), {0, 2, 0});
  ExpectPt(got[3].end(), {-2, 0, 0});
  ExpectPt(got[4].end(), arc.end());

  CPath out;
  ASSERT_TRUE(out.open(2, -1));
  CPathReader r(&path_);
  r.seek(2);
  AppendQuadSplit(out, r);  // from the reader's position, arcs already cut stay as they are
  EXPECT_EQ(out.count(), 3);
  out.close();

  // A path without arcs keeps its elements.
  path_.clear();
  AddLines(3);
  SplitPathAtQuadrants(path_);
  ASSERT_EQ(path_.count(), 3);
  CFeature f;
  path_.get(2, f);
  EXPECT_EQ(int32_t(f.u.std_feat.ref.slot), 102);
}
