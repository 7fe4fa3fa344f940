// A level-1 ring crossing a stock outline: the stock is the square (-5,-5)-(5,15) and the ring
// runs out of it at x = 5 (the air beyond) and back in. Hits are keyed by the ring feature that
// starts at the crossing.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/pocketgraph/stock_trimmers.h"
#include "pathdata/pockets/pocket_shapes.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/store/path_tables.h"
#include "pathdata/tests/pocketgraph/graph_fixtures.h"
#include "toolpaths/pocket/stock_crossings.h"
#include "toolpaths/pocket/stock_runs.h"

namespace {

struct Seg {
  TPt3d a, b;
  int state;  // nibble 1: 1 in material, 2 in air
};

CFeature Line(const TPt3d& a, const TPt3d& b, int state) {
  CFeature f = graphfix::Line(a, b);
  f.set_nibble(1, state, true);
  return f;
}

class StockCrossings : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetPathTables();
    ASSERT_TRUE(set_.open_path());
    AppendDefaultRegion(set_.shapes);  // level 0: a boundary without features
    set_.close_level();
    StockTrimSet inner, outer;
    ASSERT_TRUE(inner.shapes.open_path());
    ASSERT_TRUE(outer.shapes.open_path());
    trShape& s = AppendDefaultRegion(inner.shapes.shapes);
    s.first = 0;
    const TPt3d c[4] = {{-5, -5, 0}, {5, -5, 0}, {5, 15, 0}, {-5, 15, 0}};
    for (int k = 0; k < 4; ++k) inner.shapes.path.append(Line(c[k], c[(k + 1) % 4], 0));
    s.last = 3;
    for (StockTrimSet* t : {&inner, &outer}) {
      t->shapes.close_level();
      t->shapes.close_level();
    }
    trimmer_ = std::make_shared<G2StockTrimmer>(std::move(inner), std::move(outer));
  }
  void TearDown() override {
    trimmer_.reset();
    set_.clear();
    ResetPathTables();
  }
  G2StockTrimmer& stock() { return *static_cast<G2StockTrimmer*>(trimmer_.get()); }
  // The ring as region 1 (level 1); hits at the given ring offsets with lengths along the stock
  // edge x = 5 (stock feature 1, from y = -5).
  int32_t Ring(const std::vector<Seg>& segs, const std::vector<std::pair<int32_t, double>>& hits) {
    trShape& r = AppendDefaultRegion(set_.shapes);
    r.first = set_.path.count();
    for (const Seg& s : segs) set_.path.append(Line(s.a, s.b, s.state));
    r.last = set_.path.count() - 1;
    for (const auto& [k, t] : hits) {
      trHitInfo h;
      h.a = 0;
      h.b = 1;
      h.t = t;
      r.stock_hits[r.first + k] = h;
    }
    return set_.count() - 1;
  }
  std::vector<int> States(int32_t r) {
    std::vector<int> out;
    CFeature f;
    for (int32_t i = set_.shape(r).first; i <= set_.shape(r).last; ++i) {
      set_.path.get(i, f);
      out.push_back(f.nibble(1));
    }
    return out;
  }
  std::vector<TPt3d> Starts(int32_t r) {
    std::vector<TPt3d> out;
    CFeature f;
    for (int32_t i = set_.shape(r).first; i <= set_.shape(r).last; ++i) {
      set_.path.get(i, f);
      out.push_back(f.start());
    }
    return out;
  }
  trPockShapes set_;
  std::shared_ptr<CTrimmer> trimmer_;
};

// Out of the stock at (5,0) square to its edge, back in at (5,10) square to it.
const std::vector<Seg> kSquareCrossing = {
    {{0, 0, 0}, {5, 0, 0}, 1},   {{5, 0, 0}, {10, 0, 0}, 2},  {{10, 0, 0}, {10, 10, 0}, 2},
    {{10, 10, 0}, {5, 10, 0}, 2}, {{5, 10, 0}, {0, 10, 0}, 1}, {{0, 10, 0}, {0, 0, 0}, 1},
};

TEST_F(StockCrossings, RingTurnsToStartWhereTheMaterialRunBegins) {
  const int32_t r = Ring(kSquareCrossing, {{1, 5.0}, {4, 15.0}});
  const int32_t first = set_.shape(r).first;
  set_.close_level();
  AlignRingsToStock(set_, set_.levels[1], trimmer_);
  // The material run (5,10)->(0,10)->(0,0)->(5,0) now opens the loop.
  const std::vector<TPt3d> starts = Starts(r);
  ASSERT_EQ(starts.size(), 6u);
  EXPECT_TRUE(SamePoint3d(starts[0], {5, 10, 0}));
  EXPECT_TRUE(SamePoint3d(starts[2], {0, 0, 0}));
  EXPECT_EQ(States(r), (std::vector<int>{1, 1, 1, 2, 2, 2}));
  // Hits follow their features: first + (l + k - first) mod n with l = 2.
  std::vector<int32_t> keys;
  for (const auto& [k, h] : set_.shape(r).stock_hits) keys.push_back(k - first);
  EXPECT_EQ(keys, (std::vector<int32_t>{0, 3}));
  EXPECT_DOUBLE_EQ(set_.shape(r).stock_hits.at(first).t, 15.0);
}

TEST_F(StockCrossings, RingsLeftAsTheyAre) {
  struct Case {
    const char* what;
    int level;          // the level the ring is put on
    bool g2;            // a stock trimmer of two sets
    std::vector<int> states;
  };
  const Case cases[] = {
      {"a ring of level 2", 2, true, {1, 2, 2, 2, 1, 1}},
      {"without a G2 trimmer", 1, false, {1, 2, 2, 2, 1, 1}},
      {"a ring that never reaches the air", 1, true, {1, 1, 1, 1, 1, 0}},
      {"a ring that starts in the air", 1, true, {2, 1, 1, 1, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<Seg> segs = kSquareCrossing;
    for (size_t k = 0; k < segs.size(); ++k) segs[k].state = c.states[k];
    if (c.level == 2) {
      AppendDefaultRegion(set_.shapes);
      set_.close_level();
    }
    const int32_t r = Ring(segs, {{1, 5.0}, {4, 15.0}});
    set_.close_level();
    const std::vector<TPt3d> before = Starts(r);
    AlignRingsToStock(set_, set_.levels.back(), c.g2 ? trimmer_ : std::make_shared<G3StockTrimmer>());
    EXPECT_EQ(Starts(r).size(), before.size());
    for (size_t k = 0; k < before.size(); ++k) EXPECT_TRUE(SamePoint3d(Starts(r)[k], before[k]));
    EXPECT_EQ(set_.shape(r).stock_hits.size(), 2u);
    set_.levels.resize(1);
  }
}

// Back into the stock at (5,10) running down its edge: 180 degrees to the edge's direction.
const std::vector<Seg> kAlongEdge = {
    {{0, 0, 0}, {5, 0, 0}, 1},  {{5, 0, 0}, {10, 0, 0}, 2}, {{10, 0, 0}, {10, 10, 0}, 2},
    {{10, 10, 0}, {5, 10, 0}, 2}, {{5, 10, 0}, {5, 8, 0}, 1}, {{5, 8, 0}, {0, 8, 0}, 1},
    {{0, 8, 0}, {0, 0, 0}, 1},
};

TEST_F(StockCrossings, RingEntirelyInMaterialLosesItsHitsAndEndsTheRun) {
  // The sharp crossing marks the run in the air as material: the whole ring is then in material.
  const int32_t a = Ring(kAlongEdge, {{1, 5.0}, {4, 15.0}});
  const int32_t b = Ring(kSquareCrossing, {{1, 5.0}, {4, 15.0}});
  set_.close_level();
  const std::vector<TPt3d> before = Starts(b);
  AlignRingsToStock(set_, set_.levels[1], trimmer_);
  EXPECT_EQ(States(a), std::vector<int>(7, 1));
  EXPECT_TRUE(set_.shape(a).stock_hits.empty());
  // The later ring is not visited.
  EXPECT_TRUE(SamePoint3d(Starts(b)[0], before[0]));
  EXPECT_EQ(set_.shape(b).stock_hits.size(), 2u);
}

TEST_F(StockCrossings, CrossingMarks) {
  struct Case {
    const char* what;
    std::vector<Seg> segs;
    std::vector<std::pair<int32_t, double>> hits;
    std::vector<int> states;  // after AddCrossingMarks
  };
  const Case cases[] = {
      {"square crossings", kSquareCrossing, {{1, 5.0}, {4, 15.0}}, {1, 2, 2, 2, 1, 1}},
      {"three hits", kAlongEdge, {{1, 5.0}, {4, 15.0}, {5, 13.0}}, {1, 2, 2, 2, 1, 1, 1}},
      {"a sharp crossing", kAlongEdge, {{1, 5.0}, {4, 15.0}}, {1, 1, 1, 1, 1, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int32_t r = Ring(c.segs, c.hits);
    set_.close_level();
    AddCrossingMarks(set_, r, stock().inner, stock().outer);
    EXPECT_EQ(States(r), c.states);
    set_.levels.resize(1);
  }
}

TEST_F(StockCrossings, RunMarkersWrapRoundTheLoop) {
  const int32_t r = Ring(kSquareCrossing, {});
  set_.close_level();
  const int32_t first = set_.shape(r).first;
  MarkRunForward(set_, r, first + 5, first + 2, 1.0, false);
  EXPECT_EQ(States(r), (std::vector<int>{1, 1, 1, 2, 1, 1}));
  MarkRunBackward(set_, r, first + 3, first + 3, 0.0, false);  // nothing to walk
  EXPECT_EQ(States(r)[3], 2);
}

TEST(RunExtensions, TheExtensionRunsToTheFirstWallUnlessThatIsTooClose) {
  ResetPathTables();
  struct Case {
    double wall_x;
    int32_t side;
    bool kept;
  };
  const Case cases[] = {{12, 0, true}, {10.003, 0, false}, {12, 1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.wall_x);
    CPath a, b, path;
    for (CPath* p : {&a, &b, &path}) ASSERT_TRUE(p->open(2, -1));
    a.append(Line({0, 0, 0}, {10, 0, 0}, 0));
    b.append(Line({10, 0, 0}, {10, 10, 0}, 0));  // a left turn
    path.append(Line({c.wall_x, -20, 0}, {c.wall_x, 20, 0}, 0));
    CPathRgn region(1, 0);
    const CFeature e = RunEndExtension(a, b, region, path, 0.5, c.side, false);
    EXPECT_EQ(e.type != kFeatNothing, c.kept);
    if (c.kept) {
      EXPECT_TRUE(SamePoint3d(e.start(), {10, 0.5, 0}));
      EXPECT_TRUE(SamePoint3d(e.end(), {c.wall_x, 0.5, 0}));
      EXPECT_EQ(e.nibble(1), 4);
    }
    for (CPath* p : {&a, &b, &path}) p->close();
  }
  ResetPathTables();
}

TEST(RunExtensions, AnOddRunListIsLeftAsItIs) {
  ResetPathTables();
  std::vector<CPath> runs(3);
  for (int k = 0; k < 3; ++k) {
    ASSERT_TRUE(runs[size_t(k)].open(2, -1));
    runs[size_t(k)].append(Line({double(k), 0, 0}, {double(k) + 1, 0, 0}, 0));
  }
  CPath level;
  ASSERT_TRUE(level.open(2, -1));
  level.append(Line({5, -5, 0}, {5, 5, 0}, 0));
  CPathRgn region(1, 0);
  ExtendRunList(runs, region, level, 0.5, 0);
  for (CPath& r : runs) {
    EXPECT_EQ(r.count(), 1);
    r.close();
  }
  level.close();
  ResetPathTables();
}

}  // namespace
