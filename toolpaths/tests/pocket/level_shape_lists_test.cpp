// The loops of one pocket level: the growable list, tiny features, the loop repair and its switch,
// and the level shapes with and without the stock frame.
#include "toolpaths/pocket/level_shape_lists.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "document/op_info.h"
#include "geometry/entity_creation.h"
#include "geometry/plane_geom.h"
#include "pathdata/loops/loop_removal.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/store/stored_path.h"
#include "pathdata/tests/pocketgraph/graph_fixtures.h"
#include "toolpaths/pocket/pocket_fields.h"
#include "toolpaths/pocket/pocket_levels.h"

namespace {

using graphfix::Polygon;
using graphfix::RectLoop;

CFeature Line(double x0, double y0, double x1, double y1) { return graphfix::Line({x0, y0, 0}, {x1, y1, 0}); }

class LevelShapes : public ::testing::Test {
 protected:
  void SetUp() override {
    tol_ = xAccuracy;
    xAccuracy = 0.001;
    stock_ = GetStockFitHooks();
    repair_ = IsLoopRepairOn();
    ASSERT_TRUE(path_.open(2, -1));
  }
  void TearDown() override {
    path_.close();
    SetLoopRepair(repair_);
    SetStockFitHooks(stock_);
    xAccuracy = tol_;
  }
  void Loop(const std::vector<CFeature>& loop) {
    LevelShape rec;
    rec.first = path_.count();
    for (const CFeature& f : loop) path_.append(f);
    rec.last = path_.count() - 1;
    list_.append(&rec);
  }
  // The stock box (0,0)-(10,4) through the seam, or no box.
  static void StockBox(bool on) {
    StockFitHooks h;
    if (on)
      h.stockBoxOfCS = [](int16_t, CBox3d* box) {
        box->min = {0, 0, 0};
        box->max = {10, 4, 0};
        return true;
      };
    SetStockFitHooks(h);
  }
  std::vector<CFeature> Features() {
    std::vector<CFeature> out;
    CFeature f;
    for (int32_t i = 0; i < path_.count(); ++i)
      if (path_.get(i, f)) out.push_back(f);
    return out;
  }

  CPath path_;
  LevelShapeList list_;
  StockFitHooks stock_;
  bool repair_ = true;
  double tol_ = 0;
};

// Storage grows in blocks doubled: 0 to 40 records in blocks of 16 gives 64; an exact resize
// fits; inserting in the middle moves the rest up.
TEST_F(LevelShapes, ListGrowsByDoublingTheBlock) {
  LevelShapeList list;
  EXPECT_EQ(list.block(), 16);
  for (int32_t i = 0; i < 40; ++i) {
    LevelShape r;
    r.first = i;
    EXPECT_EQ(list.append(&r), i);
  }
  EXPECT_EQ(list.capacity(), 64);
  list.resize(17, false);
  EXPECT_EQ(list.capacity(), 64);  // never shrinks
  list.resize(17, true);
  EXPECT_EQ(list.capacity(), 17);
  LevelShape two[2];
  two[0].first = 100;
  two[1].first = 101;
  list.insert(3, 2, two);
  ASSERT_EQ(list.count(), 19);
  EXPECT_EQ(list[2].first, 2);
  EXPECT_EQ(list[3].first, 100);
  EXPECT_EQ(list[4].first, 101);
  EXPECT_EQ(list[5].first, 3);
  EXPECT_EQ(list.capacity(), 32);
  list.erase(3, 2);
  EXPECT_EQ(list[3].first, 3);
  EXPECT_EQ(list.count(), 17);
}

// Lines below the length are dropped (exactly the length is kept); the next kept move starts where
// the previous kept move ended, a control element in between does not count.
TEST_F(LevelShapes, DropTinyFeaturesKeepsTheLengthItself) {
  struct Case {
    double tiny;
    size_t kept;
  } cases[] = {{5e-5, 4}, {4.9e-5, 3}};
  for (const Case& c : cases) {
    path_.clear();
    path_.append(Line(-1, 0, 0, 0));
    path_.append(Line(0, 0, c.tiny, 0));
    CFeature ctool;
    path_.append(MakeCToolFeature(25, TPt3d{0, 0, 0}, ctool));
    path_.append(Line(c.tiny, 0, 2, 1));
    DropTinyFeatures(path_, 5e-5);
    const std::vector<CFeature> f = Features();
    ASSERT_EQ(f.size(), c.kept) << c.tiny;
    EXPECT_DOUBLE_EQ(f.back().start().x, f[c.kept == 4 ? 1 : 0].end().x);
    EXPECT_EQ(int32_t(f[c.kept - 2].type), int32_t(kFeatCTool));
  }
}

// A loop with a twist: the crossing's small loop is cut out. With the loop repair switch off the
// loops are left exactly as they were (tiny features included).
TEST_F(LevelShapes, LoopRepairCutsTwistsAndTheSwitchLeavesLoopsAlone) {
  // A square whose last corner has a small bow: the path crosses itself near (10, 10).
  const std::vector<CFeature> twisted = Polygon(
      {{0, 0, 0}, {10, 0, 0}, {10, 11, 0}, {11, 10, 0}, {9, 10, 0}, {9, 10.00002, 0}, {0, 10, 0}});
  for (bool on : {false, true}) {
    SCOPED_TRACE(on);
    path_.clear();
    list_.resize(0, false);
    Loop(twisted);
    SetLoopRepair(on);
    const int32_t before = path_.count();
    list_.repair_loops(path_);
    if (!on) {
      EXPECT_EQ(path_.count(), before);
      EXPECT_EQ(list_[0].last, before - 1);
      continue;
    }
    EXPECT_EQ(list_[0].valid, 1);
    const std::vector<CFeature> f = Features();
    ASSERT_FALSE(f.empty());
    // No feature reaches beyond the corner where the bow was; the tiny step is gone.
    for (const CFeature& g : f) {
      EXPECT_LE(g.end().y, 10 + 1e-6);
      EXPECT_LE(g.end().x, 10 + 1e-6);
      EXPECT_GE(std::hypot(g.end().x - g.start().x, g.end().y - g.start().y), 5e-5);
    }
    list_.orient(path_, 0);
    EXPECT_EQ(list_[0].direction, 1);
    EXPECT_EQ(list_[0].island, 0);
  }
}

// The level shapes: no loop gets the stock frame alone (the box grown by twice its larger side);
// an island outermost loop is framed with the from-stock flag, dropped otherwise, and a lone
// island leaves no shape; without a stock box there is no frame.
TEST_F(LevelShapes, StockFrameAndOuterIslands) {
  struct Case {
    const char* name;
    int loops;  // 0 none, 1 a lone island, 2 an island around a pocket boundary
    bool from_stock;
    bool box;
    size_t shapes;
    bool framed;
  } cases[] = {
      {"no loop", 0, false, true, 1, true},
      {"no loop, no box", 0, false, false, 0, false},
      {"lone island, from stock", 1, true, true, 2, true},
      {"lone island", 1, false, true, 0, false},
      {"island around a boundary", 2, false, true, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    path_.clear();
    list_.resize(0, false);
    StockBox(c.box);
    // For setting 0 an island runs clockwise.
    if (c.loops >= 1) Loop(RectLoop(2, 1, 8, 3, false));
    if (c.loops == 2) Loop(RectLoop(-5, -5, 15, 9, false));
    if (c.loops == 2) Loop(RectLoop(-4, -4, 14, 8, true));
    trOpInfo info{};
    info.set(OpInfoPocket::kFromStock, uint8_t(c.from_stock ? 1 : 0));
    trShapeList shapes;
    BuildLevelShapes(info, 0, 2.5, list_, path_, shapes);
    ASSERT_EQ(shapes.size(), c.shapes);
    bool framed = false;
    for (const trShapePtr& s : shapes) {
      EXPECT_EQ(s->in_use, 1);
      CBox3d box;
      path_.bbox_2d(box, s->first, s->last);
      if (std::abs(box.min.x + 20) < 1e-9 && std::abs(box.max.x - 30) < 1e-9 && std::abs(box.min.y + 20) < 1e-9 &&
          std::abs(box.max.y - 24) < 1e-9) {
        framed = true;
        CFeature f;
        for (int32_t i = s->first; i <= s->last; ++i)
          if (path_.get(i, f)) EXPECT_DOUBLE_EQ(f.start().z, 2.5);
        EXPECT_EQ(s->wall_class, 1);
        EXPECT_EQ(s->nesting_parity, 0);
      }
    }
    EXPECT_EQ(framed, c.framed);
  }
}

// The loop cutter the repair relies on: a path with one crossing keeps the part before the
// crossing and the part after it; a clean loop goes through unchanged.
TEST_F(LevelShapes, SelfLoopsAreCutAtTheCrossing) {
  CPath in, out;
  ASSERT_TRUE(in.open(2, -1));
  ASSERT_TRUE(out.open(2, -1));
  // An open path that runs back across its first line.
  for (const CFeature& f : {Line(0, 0, 4, 0), Line(4, 0, 4, 2), Line(4, 2, 2, 2), Line(2, 2, 2, -1), Line(2, -1, 3, -1)})
    in.append(f);
  RemovePathLoops(in, out, false, false, false);
  std::vector<TPt3d> points;
  CFeature f;
  for (int32_t i = 0; i < out.count(); ++i)
    if (out.get(i, f)) points.push_back(f.end());
  ASSERT_EQ(points.size(), 3u);  // to the crossing (2,0), on to (2,-1), then to (3,-1)
  EXPECT_NEAR(points[0].x, 2, 1e-9);
  EXPECT_NEAR(points[0].y, 0, 1e-9);
  EXPECT_NEAR(points[1].y, -1, 1e-9);
  out.clear();
  in.clear();
  for (const CFeature& g : RectLoop(0, 0, 3, 2, true)) in.append(g);
  RemovePathLoops(in, out, true, false, false);
  EXPECT_EQ(out.count(), 4);
  in.close();
  out.close();
}

// Shapes whose every move came from an extra region (move class bit 4) leave the list unless they
// are islands or hold other shapes; the copy that resets the extra marks leaves other marks alone.
TEST_F(LevelShapes, ExtraOnlyShapesAreDropped) {
  struct Loop {
    bool extra;
    int32_t parity;
    bool has_child;
    bool kept;
  } loops[] = {{true, 0, false, false}, {false, 0, false, true}, {true, 1, false, true}, {true, 0, true, true}};
  trShapeList shapes;
  for (const Loop& l : loops) {
    trShape& s = AppendDefaultRegion(shapes);
    s.first = path_.count();
    for (CFeature f : RectLoop(0, 0, 2, 2, true)) {
      f.set_nibble(0, l.extra ? 4 : 1, false);
      path_.append(f);
    }
    s.last = path_.count() - 1;
    s.nesting_parity = l.parity;
    if (l.has_child) s.children.push_back(trTransition{});
    s.in_use = 1;
  }
  shapes[1]->split_source = 1;  // to find the shapes again
  shapes[2]->split_source = 2;
  shapes[3]->split_source = 3;
  DropExtraOnlyShapes(path_, shapes);
  ASSERT_EQ(shapes.size(), 3u);
  for (size_t k = 0; k < 3; ++k) EXPECT_EQ(shapes[k]->split_source, int32_t(k) + 1);

  CPath reset;
  ASSERT_TRUE(reset.open(2, -1));
  CPathReader all(&path_, 0, 7);
  CopyResetExtraMark(all, reset);
  ASSERT_EQ(reset.count(), 8);
  CFeature f;
  for (int32_t i = 0; i < 8; ++i) {
    ASSERT_TRUE(reset.get(i, f));
    EXPECT_EQ(f.nibble(0), i < 4 ? 0 : 1) << i;
  }
  reset.close();
}

// The menu item toggles the switch and is the only choice taken.
TEST_F(LevelShapes, MenuItemTwoOfMenu128TogglesTheSwitch) {
  SetLoopRepair(true);
  EXPECT_FALSE(ToggleLoopRepairFromMenu((128 << 16) | 3));
  EXPECT_FALSE(ToggleLoopRepairFromMenu((127 << 16) | 2));
  EXPECT_TRUE(IsLoopRepairOn());
  EXPECT_TRUE(ToggleLoopRepairFromMenu((128 << 16) | 2));
  EXPECT_FALSE(IsLoopRepairOn());
  EXPECT_TRUE(ToggleLoopRepairFromMenu((128 << 16) | 2));
  EXPECT_TRUE(IsLoopRepairOn());
}

}  // namespace
