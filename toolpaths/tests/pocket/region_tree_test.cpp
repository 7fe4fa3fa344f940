// The region tree of a part region and a clearing region: element ids, the tree's children and
// negative creators, and the shapes emitted with their parents and material flags.
#include "toolpaths/pocket/region_tree.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "pathdata/regions/path_region.h"
#include "pathdata/tests/pocketgraph/graph_fixtures.h"
#include "toolpaths/tests/pocket/engine_env.h"

namespace {

using graphfix::Rect;

void AddRect(CPathRgn& r, double x0, double y0, double x1, double y1, bool outer) {
  r.begin_shape(true, outer);
  for (const CFeature& f : Rect(x0, y0, x1, y1, outer)) r.add(f);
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

}  // namespace
