// The region tree of a part region and a clearing region: element ids, the tree's children and
// negative creators, and the shapes emitted with their parents and material flags.
#include "toolpaths/pocket/region_tree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "pathdata/regions/path_region.h"
#include "pathdata/regions/region_booleans.h"
#include "pathdata/loops/loop_intersect.h"
#include "pathdata/tests/pocketgraph/graph_fixtures.h"
#include "toolpaths/tests/pocket/engine_env.h"

namespace {

using graphfix::RectLoop;

void AddRect(CPathRgn& r, double x0, double y0, double x1, double y1, bool outer) {
  r.begin_shape(true, outer);
  for (const CFeature& f : RectLoop(x0, y0, x1, y1, outer)) r.add(f);
  r.end_shape();
}

int32_t IdAt(CPathRgn& r, int32_t i) {
  CFeature f;
  r.path()->get(i, f);
  return f.u.std_feat.ref.slot;
}

// A source that yields nothing.
struct NoShapes : CPockShapeCreator {
  int32_t count() override { return 0; }
  int32_t direction() override { return 1; }
  double height() override { return 0; }
  bool is_part() override { return false; }
  std::shared_ptr<CPathShapeReader> reader(int32_t) override { return nullptr; }
  RgnShapeId id() override { return {0, 99}; }
};

class RegionTree : public ::testing::Test {
 protected:
  pockettest::PocketEngineEnv env_;
};

TEST_F(RegionTree, ElementIdsHoldKindShapeAndElement) {
  struct Case {
    int32_t kind, shape, element;
    uint32_t id;
  } cases[] = {{1, 0, 0, 0x80000000u},
               {0, 1, 5, (1u << 17) | 5u},
               {1, 0x3FFF, 0x1FFFF, 0xFFFFFFFFu},
               {0, 3, 0x20001, (3u << 17) | 1u}};  // the element number keeps 17 bits
  for (const Case& c : cases) {
    const int32_t id = MakeRgnElementId(c.kind, c.shape, c.element);
    EXPECT_EQ(uint32_t(id), c.id);
    EXPECT_EQ(RgnIdKind(id), c.kind);
    EXPECT_EQ(RgnIdShape(id), c.shape & 0x3FFF);
    EXPECT_EQ(RgnIdElement(id), c.element & 0x1FFFF);
  }
  CPathRgn r(1, 0);
  AddRect(r, 0, 0, 10, 10, true);
  AddRect(r, 4, 4, 6, 6, false);
  StampRegionIds(r, 1, false);
  EXPECT_EQ(uint32_t(IdAt(r, 0)), 0x80000000u);
  EXPECT_EQ(uint32_t(IdAt(r, 5)), 0x80000000u | (1u << 17) | 5u);
  // keep: the element number stays, shape and kind are rewritten.
  StampRegionIds(r, 0, true);
  EXPECT_EQ(uint32_t(IdAt(r, 5)), (1u << 17) | 5u);
}

// A clearing area with a boss of the part inside: the clearing shape becomes the top shape and
// the boss its material island.
TEST_F(RegionTree, ClearingAreaWithABossGivesTheBossAsIsland) {
  CPathRgn part(1, 0), clearing(1, 0);
  AddRect(part, 4, 4, 6, 6, true);
  AddRect(clearing, 0, 0, 10, 10, true);
  trPockShapes set;
  ASSERT_TRUE(set.open_path());
  BuildPocketTree(part, clearing, set);
  ASSERT_EQ(set.count(), 2);
  EXPECT_EQ(set.shape(0).nesting_parity, 0);  // clearing shape: not material
  EXPECT_EQ(set.shape(0).parent_shape, -1);
  EXPECT_EQ(set.shape(1).nesting_parity, 1);  // the boss
  EXPECT_EQ(set.shape(1).parent_shape, 0);
  ASSERT_EQ(set.shape(0).children.size(), 1u);
  EXPECT_EQ(set.shape(0).children[0].shape, 1);
  for (int32_t i = 0; i < 2; ++i) {
    EXPECT_EQ(set.shape(i).in_use, 1);
    EXPECT_EQ(set.shape(i).origins.front(), i);
    CBox3d box;
    set.path.bbox_2d(box, set.shape(i).first, set.shape(i).last);
    EXPECT_NEAR(box.max.x - box.min.x, i == 0 ? 10 : 2, 1e-9);
  }
  set.clear();
}

// Without a clearing region the difference holds no group: nothing is emitted.
TEST_F(RegionTree, ADifferenceWithoutFlaggedShapesEmitsNothing) {
  CPathRgn part(1, 0);
  AddRect(part, 0, 0, 10, 10, true);
  trPockShapes set;
  ASSERT_TRUE(set.open_path());
  BuildPocketTreeFromPart(part, set);
  EXPECT_EQ(set.count(), 0);
  EXPECT_EQ(set.path.count(), 0);
  set.clear();
}

// Two touches of one clearing shape list it once; the same id found again drops the new creator.
TEST_F(RegionTree, ChildrenAndNegativeCreatorsAreNotRepeated) {
  CPathRgn part(1, 0), clearing(1, 0);
  AddRect(part, 0, 0, 10, 10, false);  // a part shape without the flag
  AddRect(clearing, 2, 2, 4, 4, true);
  pock_tree::node root;
  auto first = MakeRgnShape({1, 0}, part, clearing);
  auto node = AddOrFindChild(root, first);
  std::weak_ptr<CPockShapeCreator> second_seen;
  {
    auto second = MakeRgnShape({1, 0}, part, clearing);
    second_seen = second;
    EXPECT_EQ(AddOrFindChild(root, second), node);
  }
  EXPECT_TRUE(second_seen.expired());
  EXPECT_EQ(root.children.size(), 1u);

  AddNegativeChild(*node, 0, part, clearing);
  AddNegativeChild(*node, 0, part, clearing);
  ASSERT_EQ(node->children.size(), 1u);
  auto negative = std::dynamic_pointer_cast<CNegShapeCreator>(node->children[0]->creator);
  ASSERT_NE(negative, nullptr);
  EXPECT_EQ(negative->clearing().size(), 1u);
  EXPECT_TRUE(negative->dirty());
  EXPECT_TRUE(negative->is_part());
  EXPECT_EQ(negative->direction(), part.direction() == 1 ? 1 : 0);  // the member runs the other way
  // Built: the part square turned inside out and grown, less the clearing square.
  ASSERT_GE(negative->count(), 1);
  EXPECT_FALSE(negative->dirty());
}

// A creator without shapes emits nothing; its children take the last shape emitted before as
// their parent.
TEST_F(RegionTree, EmptyCreatorsPassTheirParentOn) {
  CPathRgn part(1, 0);
  AddRect(part, 0, 0, 10, 10, true);
  AddRect(part, 2, 2, 4, 4, true);
  pock_tree::node root;
  auto top = AddOrFindChild(root, MakeRgnShape({0, 0}, part, part));
  auto hollow = AddOrFindChild(*top, std::make_shared<NoShapes>());
  AddOrFindChild(*hollow, MakeRgnShape({1, 1}, part, part));
  trPockShapes set;
  ASSERT_TRUE(set.open_path());
  EmitPocketTree(root, -1, set);
  ASSERT_EQ(set.count(), 2);
  EXPECT_EQ(set.shape(1).parent_shape, 0);
  set.clear();
}

// The signed area of a shape of straight elements.
double ShapeArea(CPathRgn& r, int32_t k) {
  const CPathShape& s = r.shapes()[size_t(k)];
  double a = 0;
  CFeature f;
  for (int32_t i = s.first; i <= s.last; ++i)
    if (r.path()->get(i, f)) a += f.start().x * f.end().y - f.end().x * f.start().y;
  return a / 2;
}

// The shape's elements join end to start and the last meets the first.
bool ShapeIsClosedChain(CPathRgn& r, int32_t k) {
  const CPathShape& s = r.shapes()[size_t(k)];
  if (s.last < s.first) return false;
  CFeature f, g;
  for (int32_t i = s.first; i <= s.last; ++i) {
    r.path()->get(i, f);
    r.path()->get(i == s.last ? s.first : i + 1, g);
    if (std::hypot(f.end().x - g.start().x, f.end().y - g.start().y) > 1e-6) return false;
  }
  return true;
}

// The distance from p to the nearest element of the shape.
double DistanceToShape(CPathRgn& r, int32_t k, const TPt3d& p) {
  const CPathShape& s = r.shapes()[size_t(k)];
  double best = 1e9;
  CFeature f;
  for (int32_t i = s.first; i <= s.last; ++i) {
    r.path()->get(i, f);
    const TPt3d q = f.point_at(std::clamp(f.param(p), 0.0, 1.0));
    best = std::min(best, std::hypot(q.x - p.x, q.y - p.y));
  }
  return best;
}

// A clearing strip crossing an island of the part and the part's outer wall: the difference
// runs along both, so each is cut into the closed pieces the strip makes of it; an island the
// strip does not reach is copied whole under its new index. Every id stays true to its element.
TEST_F(RegionTree, TouchedPartShapesAreCutIntoClosedPiecesWithTheirIds) {
  CPathRgn part(1, 0), clearing(1, 0);
  AddRect(part, 0, 0, 20, 20, true);
  AddRect(part, 5, 5, 10, 10, false);    // crossed by the strip
  AddRect(part, 12, 12, 16, 16, false);  // away from it
  AddRect(clearing, 8, 6, 30, 8, true);
  StampRegionIds(part, 1, false);
  StampRegionIds(clearing, 0, false);
  // The original elements, by element number, for the ids to be checked against.
  std::vector<CFeature> original(size_t(part.path()->count()));
  for (int32_t i = 0; i < part.path()->count(); ++i) part.path()->get(i, original[size_t(i)]);
  RgnBoolStatus status;
  CPathRgn difference(clearing.direction(), clearing.z());
  RgnSubtract(status, clearing, part, difference, RgnBoolOptions{KeepSideHitFilter, xAccuracy, 0});
  ASSERT_EQ(difference.shape_count(), 2);

  SplitTouchingShapes(difference, part);

  // The outer wall: the strip beyond it (2 x 10) and the wall grown by it; the island: the part
  // inside the strip (2 x 2) and the rest; the far island as it was.
  ASSERT_EQ(part.shape_count(), 5);
  struct Want {
    double area;
    bool outer;
  } want[] = {{20, true}, {420, true}, {-4, false}, {-21, false}, {-16, false}};
  std::vector<double> areas;
  for (int32_t k = 0; k < 5; ++k) areas.push_back(ShapeArea(part, k));
  for (int32_t k = 0; k < 5; ++k) {
    SCOPED_TRACE(k);
    EXPECT_TRUE(ShapeIsClosedChain(part, k));
  }
  // Pieces of one source come in loop order; compare as sets per source.
  auto near_any = [&](double a, int32_t lo, int32_t hi) {
    for (int32_t k = lo; k <= hi; ++k)
      if (std::fabs(std::fabs(areas[size_t(k)]) - std::fabs(a)) < 1e-6) return true;
    return false;
  };
  EXPECT_TRUE(near_any(want[0].area, 0, 1) && near_any(want[1].area, 0, 1));
  EXPECT_TRUE(near_any(want[2].area, 2, 3) && near_any(want[3].area, 2, 3));
  EXPECT_NEAR(std::fabs(areas[4]), 16, 1e-9);
  for (int32_t k = 0; k < 5; ++k) EXPECT_EQ(part.shapes()[size_t(k)].outer != 0, want[k].outer) << k;

  // Every part element names its own shape, and lies along the element its number names.
  CFeature f;
  for (int32_t k = 0; k < 5; ++k) {
    const CPathShape& s = part.shapes()[size_t(k)];
    for (int32_t i = s.first; i <= s.last; ++i) {
      part.path()->get(i, f);
      const int32_t id = f.u.std_feat.ref.slot;
      if (RgnIdKind(id) != 1) continue;  // a stretch of the strip
      EXPECT_EQ(RgnIdShape(id), k);
      const CFeature& source = original[size_t(RgnIdElement(id))];
      const TPt3d mid = f.point_at(0.5);
      const TPt3d q = source.point_at(std::clamp(source.param(mid), 0.0, 1.0));
      EXPECT_LT(std::hypot(q.x - mid.x, q.y - mid.y), 1e-9) << "shape " << k << " element " << i;
    }
  }
  // The difference's part elements name the piece they run along.
  int32_t part_elements = 0;
  for (int32_t i = 0; i < difference.path()->count(); ++i) {
    difference.path()->get(i, f);
    const int32_t id = f.u.std_feat.ref.slot;
    if (RgnIdKind(id) != 1) continue;
    ++part_elements;
    const int32_t k = RgnIdShape(id);
    ASSERT_LT(k, part.shape_count());
    EXPECT_LT(DistanceToShape(part, k, f.point_at(0.5)), 1e-9);
    // Along the strip's own piece: the smaller of the two.
    EXPECT_LT(std::fabs(areas[size_t(k)]), 20 + 1e-6);
  }
  EXPECT_GT(part_elements, 0);
}

// The tree of a part crossed by a clearing strip emits closed shapes only.
TEST_F(RegionTree, ATreeOverCutPartShapesEmitsClosedShapes) {
  CPathRgn part(1, 0), clearing(1, 0);
  AddRect(part, 0, 0, 20, 20, true);
  AddRect(part, 5, 5, 10, 10, false);
  AddRect(clearing, 8, 6, 30, 8, true);
  trPockShapes set;
  ASSERT_TRUE(set.open_path());
  BuildPocketTree(part, clearing, set);
  ASSERT_GT(set.count(), 0);
  for (int32_t i = 0; i < set.count(); ++i) {
    const trShape& s = set.shape(i);
    ASSERT_LE(s.first, s.last);
    CFeature a, b;
    set.path.get(s.first, a);
    set.path.get(s.last, b);
    EXPECT_LT(std::hypot(a.start().x - b.end().x, a.start().y - b.end().y), 1e-6) << i;
  }
  set.clear();
}

}  // namespace
