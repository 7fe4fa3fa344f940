// Direct links between the passes of neighbouring levels and the clipping of links at walls.
#include <gtest/gtest.h>

#include "pathdata/elements/feature.h"
#include "pathdata/pockets/pocket_shapes.h"
#include "pathdata/store/path_tables.h"
#include "toolpaths/pocket/direct_links.h"
#include "toolpaths/pocket/link_seams.h"

namespace {

CFeature Line(TPt3d a, TPt3d b) {
  CFeature f;
  f.set_type(kFeatLine);
  f.init_attributes();
  f.set_start(a);
  f.set_end(b);
  return f;
}

// Region 0: the boundary 0..12 (features 0-3); region 1: its ring 1..11 (4-7); region 2: the next
// ring 2..10 (8-11). Each side comes from the side outside it.
class DirectLinks : public ::testing::Test {
 protected:
  // The tables are reset before the set opens its path, and TearDown clears the set before it
  // resets them again, so no reset falls while the path is in use. The seams are process-wide, so
  // they are emptied at both ends.
  void SetUp() override {
    ResetPathTables();
    PocketLinkSeams::Get() = {};
    ASSERT_TRUE(set_.open_path());
    Square(0, 12, -1);
    Square(1, 11, 0);
    Square(2, 10, 4);
    set_.levels = {{0, 0}, {1, 1}, {2, 2}};
    AddTransitionPair(set_.shapes, 0, 1);
    AddTransitionPair(set_.shapes, 1, 2);
    context_.set = &set_;
  }
  void TearDown() override {
    PocketLinkSeams::Get() = {};
    set_.clear();
    ResetPathTables();
  }
  void Square(double lo, double hi, int32_t source) {
    trShape& s = AppendDefaultRegion(set_.shapes);
    s.first = set_.path.count();
    const TPt3d c[4] = {{lo, lo, 0}, {hi, lo, 0}, {hi, hi, 0}, {lo, hi, 0}};
    for (int k = 0; k < 4; ++k) {
      CFeature f = Line(c[k], c[(k + 1) % 4]);
      // Side k names side k of the square outside it, so a chain such as 8, 4, 0 leads from the
      // innermost ring back to the boundary, whose own sides hold -1.
      f.u.std_feat.ref.slot = source < 0 ? -1 : source + k;
      set_.path.append(f);
    }
    s.last = set_.path.count() - 1;
  }
  trPockShapes set_;
  PocketLinkContext context_;
};

TEST_F(DirectLinks, ALinkJoinsThePassOfTheFirstRingAlongTheSameBoundaryFeature) {
  TPt3d first, second;
  // Feature 8 is the bottom side of region 2, starting at (2, 2). Its slot names feature 4, the
  // side at y = 1, so the link drops from (2, 2) to (2, 1).
  ASSERT_TRUE(FindDirectLink(8, 8, 2, 2, set_, &context_, first, second));
  EXPECT_NEAR(first.x, 2, 1e-9);
  EXPECT_NEAR(first.y, 2, 1e-9);
  EXPECT_NEAR(second.x, 2, 1e-9);
  EXPECT_NEAR(second.y, 1, 1e-9);
  // No plain-walled first ring follows the boundary: no link.
  set_.shape(1).wall_class = 1;
  EXPECT_FALSE(FindDirectLink(8, 8, 2, 2, set_, &context_, first, second));
  // Without a context nothing is looked for.
  set_.shape(1).wall_class = 2;
  // The class has left 1 again, so the refusal just seen cannot be what makes this call fail.
  EXPECT_FALSE(FindDirectLink(8, 8, 2, 2, set_, nullptr, first, second));
}

TEST_F(DirectLinks, ClipLinkAtWalls) {
  struct Case {
    const char* what;
    CFeature link;
    bool from_end;
    // The expected return value: true when a wall changed the link, whether it was shortened or
    // dropped.
    bool used;
    int32_t type;  // after
    double start_x, end_x;
  };
  // At y = 5 the walls stand at x = 10, 11 and 12 on this side. The link from 5 to 11.5 passes the
  // inner ring at 10 and is cut at the first ring, 11.
  const Case cases[] = {
      {"no crossing leaves the link", Line({3, 5, 0}, {9, 5, 0}), false, false, kFeatLine, 3, 9},
      {"a ring wall ends the link there", Line({5, 5, 0}, {11.5, 5, 0}), false, true, kFeatLine, 5, 11},
      {"from the end: the ring wall starts it", Line({11.5, 5, 0}, {5, 5, 0}), true, true, kFeatLine, 11, 5},
      {"a boundary wall drops the link", Line({11.5, 5, 0}, {13, 5, 0}), false, true, kFeatNothing, 0, 0},
  };
  for (const Case& c : cases) {
    // The clipping edits the link in place, so it works on a copy of the table's entry.
    CFeature link = c.link;
    EXPECT_EQ(ClipLinkAtWalls(-1, c.from_end, link, set_), c.used) << c.what;
    const int32_t type = link.type;
    EXPECT_EQ(type, c.type) << c.what;
    if (c.type == kFeatLine) {
      EXPECT_NEAR(link.start().x, c.start_x, 1e-9) << c.what;
      EXPECT_NEAR(link.end().x, c.end_x, 1e-9) << c.what;
    }
  }
}

}  // namespace
