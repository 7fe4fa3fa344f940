// Re-deriving a level's shapes: the shapes cut to a new region, nested and classified again; the
// section at a height and a chosen list of shapes as that region.
#include <gtest/gtest.h>

#include <vector>

#include "document/opcreate/creation_state.h"
#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/pockets/pocket_shapes.h"
#include "pathdata/pockets/region_set.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/store/path_tables.h"
#include "pathdata/store/stored_path.h"
#include "toolpaths/pocket/shape_rebuild.h"
#include "toolpaths/solidsupport/process_sections.h"

namespace {

CFeature Side(TPt3d a, TPt3d b) {
  CFeature f;
  f.set_type(kFeatLine);
  f.init_attributes();
  f.set_start(a);
  f.set_end(b);
  return f;
}

struct Box {
  double x0, y0, x1, y1;
};

// A counter-clockwise square loop (clockwise for an island).
void AddLoop(CPathRgn& r, const Box& b, bool outer) {
  std::vector<TPt3d> c = {{b.x0, b.y0, 0}, {b.x1, b.y0, 0}, {b.x1, b.y1, 0}, {b.x0, b.y1, 0}};
  // Swapping the second and fourth corners reverses the loop and keeps its first corner: the
  // island runs (2,2), (2,4), (4,4), (4,2).
  if (!outer) std::swap(c[1], c[3]);
  r.begin_shape(true, outer);
  for (size_t k = 0; k < c.size(); ++k) r.add(Side(c[k], c[(k + 1) % c.size()]));
  // A failed assertion returns from this helper only, so the calling test runs on; the macro also
  // needs the function to return void.
  ASSERT_TRUE(r.end_shape());
}

class ShapeRebuild : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetPathTables();
    saved_tol_ = xAccuracy;
    xAccuracy = 0.0001;
    ASSERT_TRUE(set_.open_path());
    // A 10 x 10 pocket with a 2 x 2 island.
    CPathRgn start(1, 0.0);
    // The order of these loops matters: the pocket becomes shape 0 and the island shape 1, the ids
    // the list test uses.
    AddLoop(start, {0, 0, 10, 10}, true);
    AddLoop(start, {2, 2, 4, 4}, false);
    start.BuildRegionSet(set_.shapes, set_.path);
    SetOpCreationAborted(false);
  }
  void TearDown() override {
    // The hooks and the abort flag outlive a test. One hook captures a test's local by reference,
    // so leaving it installed would let a later test call into a dead variable.
    ProcessSectionHooks::Get() = {};
    SetOpCreationAborted(false);
    set_.clear();
    xAccuracy = saved_tol_;
    ResetPathTables();
  }
  int32_t Outers() const {
    int32_t n = 0;
    for (const trShapePtr& s : set_.shapes) n += s->nesting_parity == 0 ? 1 : 0;
    return n;
  }
  double MaxX(int32_t i) { return set_.shape(i).cached_box(set_.path).max.x; }

  double saved_tol_ = 0;
  trPockShapes set_;
};

TEST_F(ShapeRebuild, AnEmptyRegionEmptiesTheSetAndSucceeds) {
  CPathRgn empty(1, 0.0);
  EXPECT_TRUE(RebuildShapeSet(empty, 0, 0, set_.path, set_.shapes));
  EXPECT_EQ(set_.count(), 0);
  EXPECT_EQ(set_.path.count(), 0);
}

// The result does not tell whether shapes are left: the cut at x = 6 returns false yet leaves a
// nested pocket and island, while the region beside the pocket returns true with an empty set.
TEST_F(ShapeRebuild, TheShapesAreCutToTheRegionAndNestedAgain) {
  struct Case {
    const char* what;
    Box cut;
    bool result;
    int32_t shapes;
    double max_x;  // of the outer shape
  };
  const Case cases[] = {
      {"a region holding the whole pocket", {-5, -5, 15, 15}, true, 2, 10},
      {"a region across the pocket, walls all plain", {-5, -5, 6, 15}, false, 2, 6},
      {"a region beside the pocket", {20, 0, 30, 10}, true, 0, 0},
  };
  for (const Case& c : cases) {
    SetUp();
    CPathRgn region(1, 0.0);
    AddLoop(region, c.cut, true);
    EXPECT_EQ(RebuildShapeSet(region, 0, 0, set_.path, set_.shapes), c.result) << c.what;
    ASSERT_EQ(set_.count(), c.shapes) << c.what;
    if (c.shapes == 0) continue;
    EXPECT_EQ(Outers(), 1) << c.what;
    for (int32_t i = 0; i < set_.count(); ++i) {
      trShape& s = set_.shape(i);
      EXPECT_EQ(s.wall_class, 2) << c.what;
      if (s.nesting_parity == 0) {
        // The cached box reaches one tolerance past the geometry, so with 0.0001 the cut at x = 6
        // is expected at 6.0001.
        EXPECT_NEAR(MaxX(i), c.max_x + xAccuracy, 1e-9) << c.what;
        ASSERT_EQ(s.children.size(), 1u) << c.what;
      } else {
        ASSERT_EQ(s.parents.size(), 1u) << c.what;
        // The island ends at x = 4, inside both cuts, so it keeps its size.
        EXPECT_NEAR(MaxX(i), 4 + xAccuracy, 1e-9) << c.what;
      }
    }
    TearDown();
  }
}

// No section hook is installed here, which is why the section cannot be computed.
TEST_F(ShapeRebuild, ASectionThatCannotBeComputedAbortsAndKeepsTheShapes) {
  const int32_t before = set_.path.count();
  EXPECT_FALSE(RebuildShapesAtHeight(0, 1, -1.0, -1.0, set_.path, set_.shapes));
  EXPECT_TRUE(IsOpCreationAborted());
  EXPECT_EQ(set_.count(), 2);
  EXPECT_EQ(set_.path.count(), before);
}

// Two heights go in, -0.5 and -2.0, and only the first may reach the hook.
TEST_F(ShapeRebuild, TheSectionIsAskedAtTheSectionHeightAndCutsTheShapes) {
  std::vector<double> asked;
  ProcessSectionHooks::Get().compute = [&](int16_t, int16_t, int32_t, int32_t, const std::vector<double>& heights,
                                           CPathRgn& regions) {
    asked = heights;
    regions.reset(1, heights[0]);
    // This section reaches past the 10 x 10 pocket on all sides, so both shapes survive the cut.
    // The 0 returned below counts as success.
    AddLoop(regions, {-1, -1, 11, 11}, true);
    return 0;
  };
  EXPECT_TRUE(RebuildShapesAtHeight(0, 1, -0.5, -2.0, set_.path, set_.shapes));
  EXPECT_EQ(asked, std::vector<double>{-0.5});
  EXPECT_FALSE(IsOpCreationAborted());
  ASSERT_EQ(set_.count(), 2);
  EXPECT_EQ(Outers(), 1);
}

TEST_F(ShapeRebuild, TheListedShapesGiveTheRegionTheSetIsCutTo) {
  struct Case {
    const char* what;
    std::vector<int32_t> ids;
    int32_t shapes;
  };
  const Case cases[] = {
      {"the pocket with its island", {0, 1}, 2},
      {"the island alone bounds no area", {1}, 0},
      {"ids outside the list are skipped", {0, 1, 7, -1}, 2},
  };
  for (const Case& c : cases) {
    SetUp();
    trShapeList from;
    // The rebuild rewrites set_.shapes, so the list it reads from is a separate copy. With the
    // island alone the set ends with 0 shapes while this list still holds 2.
    CopyShapeList(set_.shapes, from);
    RebuildShapesFromList(1, c.ids, from, 0.0, 0, 0, set_.path, set_.shapes);
    EXPECT_EQ(set_.count(), c.shapes) << c.what;
    EXPECT_EQ(from.size(), 2u) << c.what;
    EXPECT_EQ(from[1]->parents.size(), 1u) << c.what;  // the list read from is left as it was
    TearDown();
  }
}

}  // namespace
