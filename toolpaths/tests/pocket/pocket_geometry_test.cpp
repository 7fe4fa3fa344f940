// The pocket engine's geometric primitives: nearest points, probes, the normal link into a
// region, the split ratios of an offset corner and the small feature tests.
#include <gtest/gtest.h>

#include <cmath>

#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/pockets/pock_shape_reader.h"
#include "pathdata/pockets/pocket_shapes.h"
#include "pathdata/store/path_reader.h"
#include "pathdata/store/path_tables.h"
#include "pathdata/store/stored_path.h"
#include "toolpaths/pocket/link_seams.h"
#include "toolpaths/pocket/pocket_geometry.h"

namespace {

// Checks the pocket geometry functions on small lines, arcs and boxes whose answers can be worked
// out by hand. Line and Arc build the features, and most tests walk a table of cases whose text is
// printed when an expectation fails. Tests on loose features need no set-up beyond a table reset
// in some of them, while those on whole regions share a fixture that owns a shape set and clears
// the global path tables and link seams around each test.
CFeature Line(TPt3d a, TPt3d b) {
  CFeature f;
  f.set_type(kFeatLine);
  f.init_attributes();
  f.set_start(a);
  f.set_end(b);
  return f;
}

// A counter-clockwise arc about centre from a to b (a == b: the full circle).
CFeature Arc(TPt3d c, double r, TPt3d a, TPt3d b) {
  CFeature f;
  f.set_type(kFeatCircle);
  f.init_attributes();
  f.set_start(a);
  f.set_end(b);
  SetFeatureCentre(f, c);
  f.u.std_feat.feat_type.acircle.radius = r;
  // Direction 1 gives the counter-clockwise sense. The sweep depends on it: from (2,0) to (0,2)
  // the arc covers the first quadrant, whereas the opposite sense would cover the other three and
  // upset the off-the-sweep cases.
  f.u.std_feat.feat_type.acircle.direction = 1;
  return f;
}

TEST(PocketGeometry, NearestPointOnFeature) {
  struct Case {
    const char* what;
    CFeature asker, feature;
    TPt3d p;
    TPt3d q;
    bool on;
  };
  const CFeature line = Line({0, 0, 0}, {4, 0, 0});
  const CFeature quarter = Arc({0, 0, 0}, 2, {2, 0, 0}, {0, 2, 0});
  const CFeature circle = Arc({0, 0, 0}, 2, {2, 0, 0}, {2, 0, 0});
  CFeature point;
  point.set_type(kFeatPoint);
  point.init_attributes();
  point.set_start({1, 1, 0});
  point.set_end({1, 1, 0});
  // The arc cases turn on which crossings lie on the sweep. From (0,-3) the line through the
  // centre meets the circle at (0,-2) and (0,2), and only the latter is on the quarter. From
  // (3,-3) both crossings miss it, so the nearer end (2,0) is expected with a false result.
  const Case cases[] = {
      {"a degenerate line gives its start", line, Line({1, 1, 0}, {1, 1, 0}), {5, 5, 0}, {1, 1, 0}, true},
      {"the foot on a line, at the point's height", line, line, {1, 3, 7}, {1, 0, 7}, true},
      {"beyond the end of a line: the end", line, line, {6, 1, 0}, {4, 0, 0}, false},
      {"before the start of a line: the start", line, line, {-1, -1, 0}, {0, 0, 0}, false},
      {"a circle asked by a circle: moved radially", quarter, quarter, {3, 3, 0}, {std::sqrt(2.0), std::sqrt(2.0), 0},
       true},
      {"off the arc's sweep: the nearer end", quarter, quarter, {-3, -0.5, 0}, {0, 2, 0}, false},
      {"inside a full circle: the nearer crossing", line, circle, {0.5, 0, 0}, {2, 0, 0}, true},
      {"a line asking an arc: the far crossing on the arc", line, quarter, {0, -3, 0}, {0, 2, 0}, true},
      {"a line asking an arc: no crossing on the arc", line, quarter, {3, -3, 0}, {2, 0, 0}, false},
      {"another kind: the nearer end", line, point, {0, 0, 0}, {1, 1, 0}, false},
  };
  for (const Case& c : cases) {
    // The start value lies far from every expected point, so a case fails if q is left unwritten,
    // including where the function returns false.
    TPt3d q{-99, -99, -99};
    EXPECT_EQ(NearestPointOnFeature(c.asker, c.feature, c.p, q), c.on) << c.what;
    EXPECT_NEAR(q.x, c.q.x, 1e-9) << c.what;
    EXPECT_NEAR(q.y, c.q.y, 1e-9) << c.what;
    EXPECT_NEAR(q.z, c.q.z, 1e-9) << c.what;
  }
}

TEST(PocketGeometry, NearerEndTakesTheStartOnATie) {
  const CFeature f = Line({0, 0, 0}, {2, 0, 0});
  // x = 1 is the midpoint of the line, so both ends are equally far and the start must win; x =
  // 1.5 is nearer the end.
  EXPECT_DOUBLE_EQ(NearerEnd(f, {1, 5, 0}).x, 0);
  EXPECT_DOUBLE_EQ(NearerEnd(f, {1.5, 5, 0}).x, 2);
}

TEST(PocketGeometry, ProbeRayRunsAlongTheNormalOfTheChosenSide) {
  const CFeature f = Line({0, 0, 0}, {2, 0, 0});
  CFeature left, right;
  // Ratio 0.5 puts the ray's origin at x = 1. The line runs along +x, so side 0 points to +y and
  // side 1 to -y.
  ASSERT_TRUE(ProbeRay(f, 0.5, 0, left));
  ASSERT_TRUE(ProbeRay(f, 0.5, 1, right));
  EXPECT_DOUBLE_EQ(left.start().x, 1);
  EXPECT_NEAR(left.end().y, 999999.9, 1e-6);
  EXPECT_NEAR(right.end().y, -999999.9, 1e-6);
  EXPECT_NEAR(right.end().x, 1, 1e-9);
}

class PocketGeometrySet : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetPathTables();
    PocketLinkSeams::Get() = {};
    ASSERT_TRUE(set_.open_path());
  }
  void TearDown() override {
    // The seams are global and a test may install a lambda that captures its own locals by
    // reference, so it must not outlive that test.
    PocketLinkSeams::Get() = {};
    set_.clear();
    ResetPathTables();
  }
  // Appends a counter-clockwise box as a new region and returns its index. With x0 < x1 and y0 <
  // y1 the sides are stored bottom, right, top, left, so first is the bottom and last the left
  // side. Both are inclusive path indices, which is why first is read before the appends and last
  // after them.
  int32_t AddBox(double x0, double y0, double x1, double y1) {
    trShape& s = AppendDefaultRegion(set_.shapes);
    s.first = set_.path.count();
    const TPt3d c[4] = {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}};
    for (int k = 0; k < 4; ++k) set_.path.append(Line(c[k], c[(k + 1) % 4]));
    s.last = set_.path.count() - 1;
    return set_.count() - 1;
  }
  trPockShapes set_;
};

TEST_F(PocketGeometrySet, CrossesLoop) {
  const int32_t box = AddBox(0, 0, 4, 4);
  struct Case {
    const char* what;
    CFeature probe;
    bool crosses;
  };
  // Touching the loop at the probe's own start does not count: (4,2) lies on the right side and
  // the probe leaves outwards. A single crossing is enough, as the probe ending at (2,2) shows.
  const Case cases[] = {
      {"starts on the loop and leaves it", Line({4, 2, 0}, {9, 2, 0}), false},
      {"runs through the loop", Line({-1, 2, 0}, {9, 2, 0}), true},
      {"ends inside after one crossing", Line({-1, 2, 0}, {2, 2, 0}), true},
      {"misses the loop", Line({5, 0, 0}, {5, 9, 0}), false},
  };
  for (const Case& c : cases) {
    // Each case gets a fresh reader, so none depends on where an earlier walk stopped.
    CPockShapeReader r(set_, box);
    EXPECT_EQ(CrossesLoop(c.probe, r), c.crosses) << c.what;
  }
}

TEST_F(PocketGeometrySet, NormalLinkToRegion) {
  const int32_t from = AddBox(1, 1, 4, 4);
  const int32_t to = AddBox(6, 1, 9, 4);
  // Added last so that it has the highest index, 2; ending the level at 1 then leaves it out
  // without touching the other two boxes.
  const int32_t between = AddBox(4.5, 1, 5.5, 4);
  set_.levels = {{0, 2}};
  int32_t chain_asked = 0;
  // Stands in for the link chain check and accepts only the target's left side, so a link that
  // lands on another feature or region is refused. The counter proves that the check was consulted
  // at all.
  PocketLinkSeams::Get().followLinkChain = [&](int32_t f, int32_t shape, int32_t, trPockShapes&, bool) {
    ++chain_asked;
    return shape == to && f == set_.shape(to).last;  // the left side of the target box
  };
  const CFeature side = Line({4, 1, 0}, {4, 4, 0});  // the right side of the first box, upwards
  struct Case {
    const char* what;
    bool third_on_level;
    double max_length;
    int32_t side;
    bool linked;
  };
  // The probe leaves (4,2.5), the middle of the side. On side 1 it runs along +x, meeting the
  // third box at 4.5 if that is on the level, otherwise the target at 6. That link is 2 long, so a
  // limit of 1.5 rejects it. Side 0 sends it back through the first box.
  const Case cases[] = {
      {"a third region of the level lies before the target", true, 100, 1, false},
      {"the target is the first region met", false, 100, 1, true},
      {"the link is too long", false, 1.5, 1, false},
      {"the probe on the other side crosses its own region", false, 100, 0, false},
  };
  for (const Case& c : cases) {
    set_.levels = {{0, c.third_on_level ? 2 : 1}};
    (void)between;
    int32_t feature = -1;
    CFeature link;
    EXPECT_EQ(NormalLinkToRegion(side, 0.5, from, to, 0, set_, c.max_length, c.side, feature, link), c.linked)
        << c.what;
    if (c.linked) {
      EXPECT_EQ(feature, set_.shape(to).last) << c.what;
      EXPECT_NEAR(link.start().x, 4, 1e-9) << c.what;
      EXPECT_NEAR(link.end().x, 6, 1e-9) << c.what;
      EXPECT_NEAR(link.end().y, 2.5, 1e-9) << c.what;
    }
  }
  EXPECT_GT(chain_asked, 0);
}

TEST(PocketGeometry, SplitRatios) {
  struct Case {
    const char* what;
    CFeature a, b;
    double d;
    double ra, rb;
  };
  // The first line ends at the corner and the second starts there, so ra stays at 0.5 or above and
  // rb at 0.5 or below. An offset of 0.25 meets at (0.75,0.25), giving 0.75 and 0.25; an offset of
  // 0.75 would give 0.25 and 0.75, and both are held at 0.5. In the last two cases, 1/3 and 2/3
  // mark off the shorter length, 1, from the corner along the line of 3.
  const Case cases[] = {
      {"a square corner offset inside", Line({0, 0, 0}, {1, 0, 0}), Line({1, 0, 0}, {1, 1, 0}), 0.25, 0.75, 0.25},
      {"the ratios are kept to their halves", Line({0, 0, 0}, {1, 0, 0}), Line({1, 0, 0}, {1, 1, 0}), 0.75, 0.5,
       0.5},
      {"lines of 1 and 3 whose offset swallows the first: by lengths, raised to a half",
       Line({0, 0, 0}, {1, 0, 0}), Line({1, 0, 0}, {1, 3, 0}), 2, 0.5, 1.0 / 3},
      {"lines of 3 and 1 whose offset swallows the second: by lengths", Line({0, 0, 0}, {3, 0, 0}),
       Line({3, 0, 0}, {3, 1, 0}), 2, 2.0 / 3, 0.5},
  };
  for (const Case& c : cases) {
    ResetPathTables();
    double ra = -1, rb = -1;
    SplitRatios(c.a, c.b, c.d, ra, rb);
    EXPECT_NEAR(ra, c.ra, 1e-9) << c.what;
    EXPECT_NEAR(rb, c.rb, 1e-9) << c.what;
  }
}

TEST(PocketGeometry, SmallFeatureTests) {
  ResetPathTables();
  CPath path;
  ASSERT_TRUE(path.open(2, -1));
  CFeature marked = Arc({0, 0, 0}, 1, {1, 0, 0}, {0, 1, 0});
  marked.u.std_feat.generated = 1;
  path.append(marked);  // 0: a marked corner circle
  CFeature stock = Line({0, 0, 0}, {1, 0, 0});
  stock.set_nibble(1, 4, true);
  path.append(stock);  // 1: a move with nibble 1 = 4
  path.append(Arc({0, 0, 0}, 1, {1, 0, 0}, {0, 1, 0}));  // 2: a plain circle

  // Its radius differs from that of the stored circles and it carries no mark of its own, so the
  // answers below must come from the feature that its slot names.
  CFeature copy = Arc({0, 0, 0}, 2, {2, 0, 0}, {0, 2, 0});
  struct Case {
    const char* what;
    int32_t source;
    bool marked_circle, nibble4;
  };
  // The path holds indices 0 to 2, so -1 and 9 fall outside it on either side and must yield false
  // from both tests.
  const Case cases[] = {{"from the marked circle", 0, true, false},
                        {"from the stock move", 1, false, true},
                        {"from a plain circle", 2, false, false},
                        {"from no feature", -1, false, false},
                        {"from beyond the path", 9, false, false}};
  for (const Case& c : cases) {
    copy.u.std_feat.ref.slot = c.source;
    EXPECT_EQ(IsMarkedCircleFeature(copy, path), c.marked_circle) << c.what;
    EXPECT_EQ(SourceHasNibble1Of4(copy, path), c.nibble4) << c.what;
  }
  EXPECT_TRUE(IsMarkedCircleFeature(marked, path));
  CFeature cornerless = marked;
  // Only the corner value differs from the marked circle accepted above, so the generated mark
  // alone is not enough.
  cornerless.u.std_feat.corner = 0;
  EXPECT_FALSE(IsMarkedCircleFeature(cornerless, path));

  CPathReader all(&path);
  EXPECT_TRUE(FirstFeatureIsMarkedCircle(all));
  // This reader begins at index 1, the line, so the marked circle at index 0 must not influence
  // the answer.
  CPathReader from_line(&path, 1, 2);
  EXPECT_FALSE(FirstFeatureIsMarkedCircle(from_line));

  CFeature split = Line({0, 0, 0}, {1, 0, 0});
  EXPECT_FALSE(IsSplitLine(split));
  // The geometry stays the same; state 2 alone makes the line count as split.
  split.u.std_feat.state = 2;
  EXPECT_TRUE(IsSplitLine(split));
  path.close();
}

}  // namespace
