/*
 * Runs cutting passes against a stock outline and checks where they are split and which state,
 * kept in nibble 1 of a feature, each piece gets: 1 for material, 2 for air or a move that does
 * not cut, 3 for a pass that stays outside uncrossed. One trimmer works on a region built from an
 * outline path; the other goes through TrimPassToStock, which may also reorder the pass and
 * records its crossings in a map. The last test covers the link from an outer boundary set to a
 * crossing on the inner one.
 */
#include <gtest/gtest.h>

#include "pathdata/pocketgraph/stock_trimmers.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/tests/pocketgraph/graph_fixtures.h"

using namespace graphfix;

namespace {

// Only x is kept of each end, which is enough to tell the cuts apart on a horizontal pass; where y
// matters, the tests read the feature itself.
struct Piece {
  double x0, x1;
  int state;
};

std::vector<Piece> Pieces(CPath& p) {
  std::vector<Piece> out;
  CFeature f;
  for (int32_t i = 0; i < p.count(); ++i) {
    p.get(i, f);
    out.push_back({f.start().x, f.end().x, f.nibble(1)});
  }
  return out;
}

class G3Trim : public GraphTest {
 protected:
  void Stock(const std::vector<CFeature>& outline) {
    stock_path.append(outline);
    trimmer.region.attach(&stock_path.path, 1, 0);
    // The range runs from feature 0 to the last one, so the outline has to be appended first, and
    // a second call in one test would take in the earlier outline too.
    trimmer.region.add_range(true, true, 0, stock_path.path.count() - 1);
  }
  TempPath stock_path, out;
  G3StockTrimmer trimmer;
};

TEST_F(G3Trim, PassThroughTheOutlineIsAirMaterialAir) {
  Stock(RectLoop(0, 0, 10, 10, true));
  TempPath pass({Line({-2, 5, 0}, {12, 5, 0})});
  trimmer.trim(pass.path, out.path);
  const auto p = Pieces(out.path);
  // The outline is crossed at x = 0 and x = 10, so the line becomes -2 to 0, 0 to 10 and 10 to 12.
  ASSERT_EQ(p.size(), 3u);
  EXPECT_EQ(p[0].state, 2);
  EXPECT_EQ(p[1].state, 1);
  EXPECT_EQ(p[2].state, 2);
  EXPECT_NEAR(p[0].x1, 0, 1e-9);
  EXPECT_NEAR(p[1].x0, 0, 1e-9);
  EXPECT_NEAR(p[1].x1, 10, 1e-9);
  EXPECT_NEAR(p[2].x0, 10, 1e-9);
}

TEST_F(G3Trim, TangentTouchDoesNotSplit) {
  // Centre (5, 5) and radius 5 make y = 10 a tangent at (5, 10). The touch counts as no crossing,
  // so the pass stays whole and gets 3, not the 2 of an air piece.
  Stock({Circle({5, 5, 0}, 5, 1, 270)});
  TempPath pass({Line({0, 10, 0}, {10, 10, 0})});
  trimmer.trim(pass.path, out.path);
  const auto p = Pieces(out.path);
  ASSERT_EQ(p.size(), 1u);
  EXPECT_EQ(p[0].state, 3);
}

TEST_F(G3Trim, PassesWithoutCrossings) {
  struct Case {
    const char* name;
    double y;
    int move_class;
    int want;
  };
  const Case cases[] = {
      {"inside, cutting move", 5, 0, 1},
      {"inside, class 2", 5, 2, 1},
      {"inside, not a cutting move", 5, 1, 2},
      {"outside", 15, 0, 3},
  };
  Stock(RectLoop(0, 0, 10, 10, true));
  for (const Case& c : cases) {
    TempPath pass, result;
    CFeature f = Line({2, c.y, 0}, {8, c.y, 0});
    // Nibble 0 carries the move class. Inside the stock, classes 0 and 2 give state 1 but class 1
    // gives 2.
    f.set_nibble(0, c.move_class, true);
    pass.append({f});
    trimmer.trim(pass.path, result.path);
    const auto p = Pieces(result.path);
    ASSERT_EQ(p.size(), 1u) << c.name;
    EXPECT_EQ(p[0].state, c.want) << c.name;
  }
}

TEST_F(G3Trim, RegionWithoutShapesMarksEverythingInMaterial) {
  TempPath pass({Line({-2, 5, 0}, {12, 5, 0})});
  trimmer.trim(pass.path, out.path);
  const auto p = Pieces(out.path);
  ASSERT_EQ(p.size(), 1u);
  // Without an outline there is no outside, so the entire line gets 1 and is not split.
  EXPECT_EQ(p[0].state, 1);
}

class G2Trim : public GraphTest {
 protected:
  void SetUp() override {
    GraphTest::SetUp();
    auto g2 = std::make_shared<G2StockTrimmer>();
    StockTrimSet& inner = g2->inner;
    inner.reversed = 1;  // the set's boundaries run counter-clockwise
    inner.shapes.open_path();
    for (const CFeature& f : RectLoop(-5, -5, 5, 5, true)) inner.shapes.path.append(f);
    auto s = ShapeOver({0, 3}, 0);
    // The stock shape and the pocket shape below carry the same origin, 0, which puts the pass in
    // the stock's group; PassOutsideTheGroupIsAllMaterial breaks that match.
    s->origins = {0};
    inner.shapes.shapes.push_back(s);
    inner.shapes.levels = {{0, 0}, {0, 0}};
    pocket.push_back(ShapeOver({0, 3}, 0));
    pocket[0]->origins = {0};
    trimmer = g2;
  }
  trShapeList pocket;
  std::shared_ptr<CTrimmer> trimmer;
};

TEST_F(G2Trim, ClosedPassInMaterialAtBothEndsStartsAtACrossing) {
  // Starts at (0, 0) inside the stock square, leaves it at (5, 0), comes back at (0, 5).
  TempPath pass(RectLoop(0, 0, 10, 10, true)), out;
  std::map<int32_t, TrimCrossInfo> map;
  bool pending = true;
  ASSERT_TRUE(TrimPassToStock(pass.path, out.path, map, trimmer, 0, pocket, 0, pending));
  EXPECT_FALSE(pending);
  const auto p = Pieces(out.path);
  // Two of the four sides are cut in two, which makes six. The order is (0, 5) to (0, 0), (0, 0)
  // to (5, 0), then the four outside pieces, so the material forms one run instead of being
  // divided between the start and end of the pass.
  ASSERT_EQ(p.size(), 6u);
  CFeature f;
  out.path.get(0, f);
  EXPECT_NEAR(f.start().y, 5, 1e-9);  // the crossing on the way back in
  EXPECT_EQ(p[0].state, 1);
  EXPECT_EQ(p[1].state, 1);
  for (size_t i = 2; i < 6; ++i) EXPECT_EQ(p[i].state, 2) << i;
  // The keys moved with the rotation: each names the first feature after its crossing.
  ASSERT_EQ(map.size(), 2u);
  EXPECT_EQ(map.begin()->first, 0);
  EXPECT_EQ(std::next(map.begin())->first, 2);
  out.path.get(2, f);
  EXPECT_NEAR(f.start().x, 5, 1e-9);
  EXPECT_EQ(map.at(2).a, 0);
  EXPECT_EQ(map.at(2).c, -1);
  EXPECT_EQ(map.at(2).trimmer, trimmer);
}

TEST_F(G2Trim, CrossingAtAPassVertexDoesNotSplitAFeature) {
  // The pass turns exactly on the stock outline at (5, 0) and at (5, 3).
  TempPath pass(
      {Line({0, 0, 0}, {5, 0, 0}), Line({5, 0, 0}, {8, 0, 0}), Line({8, 0, 0}, {8, 3, 0}),
       Line({8, 3, 0}, {5, 3, 0}), Line({5, 3, 0}, {0, 3, 0})}),
      out;
  std::map<int32_t, TrimCrossInfo> map;
  bool pending = false;
  TrimPassToStock(pass.path, out.path, map, trimmer, 0, pocket, 0, pending);
  const auto p = Pieces(out.path);
  // In material at both ends, so it starts at its last crossing; no feature was cut.
  ASSERT_EQ(p.size(), 5u);
  // Input feature 4 comes first, then 0, and the outside features 1 to 3 follow.
  const int want[] = {1, 1, 2, 2, 2};
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(p[i].state, want[i]) << i;
  EXPECT_DOUBLE_EQ(p[0].x0, 5);
  EXPECT_DOUBLE_EQ(p[1].x1, 5);
  EXPECT_DOUBLE_EQ(p[2].x0, 5);
}

TEST_F(G2Trim, OtherTrimmerClassLeavesTheOutputAlone) {
  TempPath pass({Line({0, 0, 0}, {8, 0, 0})}), out;
  std::map<int32_t, TrimCrossInfo> map;
  bool pending = false;
  EXPECT_FALSE(TrimPassToStock(pass.path, out.path, map, std::make_shared<G3StockTrimmer>(), 0,
                               pocket, 0, pending));
  EXPECT_EQ(out.path.count(), 0);
}

TEST_F(G2Trim, PassOutsideTheGroupIsAllMaterial) {
  // Origin 7 does not match the stock's 0. The line still passes the outline at x = 5, yet it
  // comes back uncut.
  pocket[0]->origins = {7};
  TempPath pass({Line({0, 0, 0}, {8, 0, 0})}), out;
  std::map<int32_t, TrimCrossInfo> map;
  bool pending = false;
  TrimPassToStock(pass.path, out.path, map, trimmer, 0, pocket, 0, pending);
  const auto p = Pieces(out.path);
  ASSERT_EQ(p.size(), 1u);
  EXPECT_EQ(p[0].state, 1);
}

}  // namespace

namespace {

// The approach link of a crossing: from the matching element of the outer set (same source,
// same arc flag) at its point nearest the crossing, to the crossing itself, so that the re-entry
// runs from outside into the material and, reversed, from the crossing out again.
TEST(ApproachLink, RunsFromTheMatchingOuterElementToTheCrossing) {
  struct Case {
    const char* name;
    int32_t outer_source;
    bool outer_flagged;
    double crossing_x;
    bool found;
    TPt3d start;
  };
  // The last two cases each break one condition and keep the other: slot 8 with equal flags, then
  // slot 7 with generated set.
  const Case cases[] = {
      {"mid-edge", 7, false, 2.0, true, {2, -2, 0}},
      {"near the edge's end", 7, false, 9.5, true, {9.5, -2, 0}},
      {"other source", 8, false, 2.0, false, {}},
      {"flagged arc against a line", 7, true, 2.0, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StockTrimSet inner, outer;
    inner.shapes.open_path();
    outer.shapes.open_path();
    CFeature crossed = Line({0, 0, 0}, {10, 0, 0});
    crossed.u.std_feat.ref.slot = 7;
    inner.shapes.path.append(crossed);
    inner.shapes.shapes.push_back(ShapeOver({0, 0}, 0));
    inner.shapes.levels = {{0, 0}, {0, 0}};
    // This line lies 2 below the crossed one and reaches past both its ends, so the nearest point
    // is straight below the crossing: 9.5 gives (9.5, -2).
    CFeature matched = Line({-3, -2, 0}, {13, -2, 0});
    if (c.outer_flagged) {
      // The circle's lowest point is (5, -2), as close as the line it replaces, so the flag and
      // not the distance rules it out.
      matched = Circle({5, 6, 0}, 8, 1, 270);
      matched.u.std_feat.generated = 1;
    }
    matched.u.std_feat.ref.slot = c.outer_source;
    outer.shapes.path.append(matched);
    outer.shapes.shapes.push_back(ShapeOver({0, 0}, 0));
    outer.shapes.shapes[0]->wall_class = 1;
    outer.shapes.levels = {{0, 0}, {0, 0}};

    StockCrossing crossing;
    crossing.shape = 0;
    crossing.hit.point[0] = c.crossing_x;
    crossing.hit.point[1] = 0;
    crossing.hit.point[2] = 0;
    crossing.hit.index = 0;
    CFeature link;
    int32_t outer_index = -5;
    EXPECT_EQ(FindApproachLink(crossing, inner, outer, link, outer_index), c.found);
    if (!c.found) {
      // A failed search still overwrites both outputs, which is why outer_index starts at -5: the
      // -1 can only come from the call.
      EXPECT_EQ(int32_t(link.type), kFeatNothing);
      EXPECT_EQ(outer_index, -1);
      continue;
    }
    EXPECT_EQ(outer_index, 0);
    EXPECT_NEAR(link.start().x, c.start.x, 1e-9);
    EXPECT_NEAR(link.start().y, c.start.y, 1e-9);
    EXPECT_NEAR(link.end().x, c.crossing_x, 1e-9);
    EXPECT_NEAR(link.end().y, 0, 1e-9);
  }
}

}  // namespace
