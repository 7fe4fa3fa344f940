// The leftover loops of an offset pocket, computed with the real region offset: the references the
// offset keeps, the corner material of rectangular rings, a ring shrunk alone and leftovers with
// holes dropped.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <set>
#include <vector>

#include "document/op_info.h"
#include "document/op_services.h"
#include "document/opcreate/creation_state.h"
#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/loops/loop_interrupt.h"
#include "pathdata/pockets/pocket_shapes.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/regions/path_region_pending.h"
#include "pathdata/tests/pocketgraph/graph_fixtures.h"
#include "toolpaths/pocket/cleanup_regions.h"
#include "toolpaths/pocket/level_regions.h"
#include "toolpaths/pocket/offset_levels.h"
#include "toolpaths/pocket/pocket_fields.h"
#include "toolpaths/pocket/region_offset.h"
#include "toolpaths/tests/pocket/engine_env.h"

namespace {

using namespace graphfix;
using namespace OpInfoPocket;

constexpr double kRadius = pockettest::PocketEngineEnv::kToolRadius;

// Both ends are inclusive, and a negative last means the end of the path. An empty path gives a
// last of -1, so the loop does not run and the result is empty.
std::vector<CFeature> Elements(CPath& p, int32_t first = 0, int32_t last = -1) {
  std::vector<CFeature> out;
  CFeature f;
  if (last < 0) last = p.count() - 1;
  for (int32_t i = first; i <= last; ++i)
    if (p.get(i, f)) out.push_back(f);
  return out;
}

// The generated mark tells an arc the offset put in at a corner from an arc that was already in
// the source loop.
bool IsCornerArc(const CFeature& f) { return f.type == kFeatCircle && f.u.std_feat.generated != 0; }

// Appends a shape of the given loop to the set.
int32_t AddShape(trPockShapes& set, const std::vector<CFeature>& loop, int32_t parity) {
  // The reference stays in use while the path grows, so no further region may be appended to the
  // set before the function is done with it.
  trShape& s = AppendDefaultRegion(set.shapes);
  s.first = set.path.count();
  for (const CFeature& f : loop) set.path.append(f);
  s.last = set.path.count() - 1;
  s.nesting_parity = parity;
  return set.count() - 1;
}

class Leftover : public ::testing::Test {
 protected:
  // The environment is held by pointer so that its hooks and tolerance are in place from SetUp and
  // put back in TearDown, not whenever the fixture object happens to be destroyed.
  void SetUp() override { env_ = std::make_unique<pockettest::PocketEngineEnv>(); }
  void TearDown() override { env_.reset(); }
  // A 20 x 12 rectangular pocket with its rings at the stepover.
  void RectangleRings(trPockShapes& set, double stepover) {
    trOpInfo info;
    // Fields not set below read as zero.
    std::memset(&info, 0, sizeof info);
    info.setMachineType(0);
    info.setKind(2);
    info.set(kStepOver, stepover);
    info.set(kOffsetRegions, uint8_t(1));
    ASSERT_TRUE(set.open_path());
    AddShape(set, RectLoop(0, 0, 20, 12, true), 3);
    NestRegions(set.shapes, set.path, RegionDirections(set.shapes, set.path), true);
    // One entry for each region, so the vector is sized only once the boundary is in the set.
    std::vector<uint8_t> bits(size_t(set.count()), 1);
    ASSERT_TRUE(RunOffsetLevels(set, kRadius, 0, false, info, 1, 0, 0, false, false, bits, nullptr, false, false));
    // The boundary's level and at least two levels of rings: a leftover between rings needs a ring
    // and the next one inside it.
    ASSERT_GE(set.levels.size(), 3u);
  }

  std::unique_ptr<pockettest::PocketEngineEnv> env_;
};

}  // namespace

TEST_F(Leftover, TheRegionOffsetKeepsSourceReferencesAndStampsCornerArcsWithBothSides) {
  CPathRgn r(1, 0);
  r.begin_shape(true, true);
  const std::vector<CFeature> square = RectLoop(0, 0, 4, 4, true);
  for (size_t k = 0; k < square.size(); ++k) {
    CFeature f = square[k];
    // The labels start at 100, well away from the path's own small indices, so the range check
    // below can tell a kept reference from a renumbered one.
    f.u.std_feat.ref.slot = int32_t(100 + k);
    r.add(f);
  }
  ASSERT_TRUE(r.end_shape());
  CBiDirCornerStamper stamper;
  // Growing the square pulls neighbouring sides apart at its four convex corners, and an arc
  // closes each gap, hence the four arcs counted below.
  r.offset(0.5, 1, nullptr, &stamper);
  ASSERT_EQ(r.shape_count(), 1);
  int arcs = 0;
  for (const CFeature& f : Elements(*r.path())) {
    if (!IsMoveElemKind(f.type)) continue;
    const int32_t id = f.u.std_feat.ref.slot;
    ASSERT_GE(id, 100);
    ASSERT_LE(id, 103);
    if (!IsCornerArc(f)) continue;
    ++arcs;
    // Counter-clockwise the corner after side k joins side k + 1.
    const int32_t after = f.u.std_feat.attr;
    // The arc after side 102 carries 102 in its slot and 103 as its attribute. After side 103 the
    // remainder wraps round to 100.
    EXPECT_EQ(after, 100 + (id - 100 + 1) % 4);
  }
  EXPECT_EQ(arcs, 4);

  // Without a stamper the elements keep the engine's own numbering, as before.
  CPathRgn plain(1, 0);
  plain.begin_shape(true, true);
  for (const CFeature& f : square) plain.add(f);
  ASSERT_TRUE(plain.end_shape());
  plain.offset(0.5, 1, nullptr);
  EXPECT_EQ(plain.shape_count(), 1);
}

TEST_F(Leftover, ARingWithoutChildrenIsItsLoopShrunk) {
  trPockShapes set;
  ASSERT_TRUE(set.open_path());
  const int32_t boundary = AddShape(set, RectLoop(0, 0, 12, 8, true), 0);
  // Closing the level separates the boundary from the ring added next, which makes the ring level
  // 1, the one asked for below.
  set.close_level();
  const int32_t ring = AddShape(set, RectLoop(1, 1, 11, 7, true), 0);
  AddTransitionPair(set.shapes, boundary, ring);
  set.close_level();
  CPathRgn out(1, 0);
  LeftoverOfLevel(1, set, 0.8, 0, out);
  ASSERT_EQ(out.shape_count(), 1);
  EXPECT_TRUE(out.shapes()[0].outer);
  const CBox3d& b = out.bbox();
  // The ring spans 1 to 11 by 1 to 7. Moved in by 0.8 on each side it spans 1.8 to 10.2 by 1.8 to
  // 6.2.
  EXPECT_NEAR(b.min.x, 1.8, 1e-6);
  EXPECT_NEAR(b.min.y, 1.8, 1e-6);
  EXPECT_NEAR(b.max.x, 10.2, 1e-6);
  EXPECT_NEAR(b.max.y, 6.2, 1e-6);
  // Every element names the ring feature it came from.
  for (const CFeature& f : Elements(*out.path())) {
    if (!IsMoveElemKind(f.type)) continue;
    const int32_t id = f.u.std_feat.ref.slot;
    EXPECT_GE(id, set.shape(ring).first);
    EXPECT_LE(id, set.shape(ring).last);
  }
  // Pieces never contribute.
  set.shape(ring).piece = 1;
  // The region still holds the loop of the first call, so a count of zero also shows that the call
  // replaces the content and does not add to it.
  LeftoverOfLevel(1, set, 0.8, 0, out);
  EXPECT_EQ(out.shape_count(), 0);
}

TEST_F(Leftover, ALeftoverWithAHoleIsDroppedWhole) {
  trPockShapes set;
  ASSERT_TRUE(set.open_path());
  const int32_t boundary = AddShape(set, RectLoop(0, 0, 20, 20, true), 0);
  const int32_t island = AddShape(set, RectLoop(8, 8, 12, 12, false), 1);
  AddTransitionPair(set.shapes, boundary, island);
  set.close_level();
  const int32_t ring = AddShape(set, RectLoop(1, 1, 19, 19, true), 0);
  const int32_t around = AddShape(set, RectLoop(7, 7, 13, 13, false), 1);
  AddTransitionPair(set.shapes, boundary, ring);
  AddTransitionPair(set.shapes, island, around);
  // This pair makes the island's ring a child of the outer ring, so it is taken out of that ring's
  // leftover.
  AddTransitionPair(set.shapes, ring, around);
  for (int32_t i : {boundary, island, ring, around}) set.shape(i).origins = {boundary};
  set.close_level();
  CPathRgn out(1, 0);
  // The ring shrunk, less the island's ring grown, keeps a hole: nothing is left to append.
  LeftoverOfLevel(1, set, 0.8, 0, out);
  EXPECT_EQ(out.shape_count(), 0);

  CPathRgn target(1, 0), holed(1, 0);
  // Appending an empty region is allowed and leaves the target empty.
  AppendHoleFreeRegion(holed, target);
  EXPECT_EQ(target.shape_count(), 0);
  holed.begin_shape(true, true);
  for (const CFeature& f : RectLoop(0, 0, 5, 5, true)) holed.add(f);
  holed.end_shape();
  // The second flag is false for a hole, and the loop runs the opposite way to the outer one.
  holed.begin_shape(true, false);
  for (const CFeature& f : RectLoop(1, 1, 2, 2, false)) holed.add(f);
  holed.end_shape();
  // The outer loop is refused along with its hole; it is not appended as a filled square.
  AppendHoleFreeRegion(holed, target);
  EXPECT_EQ(target.shape_count(), 0);
}

TEST_F(Leftover, TheRingsOfARectangleLeaveCornerLoopsNamingTheirRingFeatures) {
  trPockShapes set;
  RectangleRings(set, 1.6);
  const double d = CleanupDistanceFor(0, kRadius, 1.6);
  // This is half the stepover, 0.8, plus the 0.001 tolerance of the environment. A ring shrunk by
  // it and the next ring grown by it overlap by 0.002 along the straight sides, so only the
  // corners, where the grown ring is round, leave anything over.
  ASSERT_NEAR(d, 0.801, 1e-12);
  CPathRgn out(1, 0);
  ASSERT_TRUE(LeftoverOfAllLevels(set, d, 0, out));
  ASSERT_GE(out.shape_count(), 4);
  // Features before this index belong to the boundary, so the checks against it below prove that
  // leftovers refer to rings and not to the pocket's wall.
  const int32_t rings_first = set.shape(set.levels[1].first).first;
  int corner_arcs = 0;
  for (int32_t i = 0; i < out.shape_count(); ++i) {
    const CPathShape& s = out.shapes()[size_t(i)];
    EXPECT_TRUE(s.outer);
    // Each loop is a small piece near a corner of the rectangle's rings: within the corner's
    // square of one stepover and on its diagonal.
    CBox3d b;
    ASSERT_TRUE(out.path()->bbox_2d(b, s.first, s.last));
    // With these numbers a corner piece is about 0.74 wide: it starts 0.801 inside the outer
    // ring's corner and ends where the arc round the inner ring's corner meets the side.
    EXPECT_LT(b.max.x - b.min.x, 1.6);
    EXPECT_LT(b.max.y - b.min.y, 1.6);
    const double cx = 0.5 * (b.min.x + b.max.x), cy = 0.5 * (b.min.y + b.max.y);
    // Taking the distance to the nearer wall in each direction folds the four corners into one,
    // where a piece on the diagonal has equal distances.
    const double dx = std::min(cx, 20 - cx), dy = std::min(cy, 12 - cy);
    EXPECT_NEAR(dx, dy, 0.2) << cx << "," << cy;
    for (const CFeature& f : Elements(*out.path(), s.first, s.last)) {
      if (!IsMoveElemKind(f.type)) continue;
      // Every element names a ring feature; a corner arc also the one after its corner.
      const int32_t id = f.u.std_feat.ref.slot, after = f.u.std_feat.attr;
      EXPECT_GE(id, rings_first);
      EXPECT_LT(id, set.path.count());
      if (!IsCornerArc(f)) continue;
      ++corner_arcs;
      EXPECT_GE(after, rings_first);
      EXPECT_NE(after, id);
      // The two sides that meet at a corner belong to one ring, so an arc may not pair sides of
      // different rings.
      EXPECT_EQ(RegionOfFeature(after, set.shapes), RegionOfFeature(id, set.shapes));
    }
  }
  EXPECT_GE(corner_arcs, 4);
  set.clear();
}

TEST_F(Leftover, AMaterialIslandRingOfTheFirstLevelIsCutWithItsIslandAtTheStockDistance) {
  struct Case {
    const char* what;
    int32_t ring_class;  // wall class of the ring round the island
    double stock;        // stock distance
    double notch_x;      // where the cut leaves the ring's leftover
  };
  const Case cases[] = {
      {"material ring: the island itself", 1, 0, 17},
      {"material ring: the island grown by the stock distance", 1, 0.5, 16.5},
      {"plain-walled ring: the ring grown by the distance", 2, 0.5, 16 - 0.8},
  };
  for (const Case& c : cases) {
    trPockShapes set;
    ASSERT_TRUE(set.open_path());
    const int32_t boundary = AddShape(set, RectLoop(0, 0, 20, 12, true), 0);
    // The island reaches x = 18.8, past the shrunk ring's side at 18.2. The cut therefore opens
    // through that side as a notch; a cut wholly inside would be a hole, and the leftover would be
    // dropped.
    const int32_t island = AddShape(set, RectLoop(17, 4, 18.8, 8, false), 1);
    AddTransitionPair(set.shapes, boundary, island);
    set.close_level();
    const int32_t ring = AddShape(set, RectLoop(1, 1, 19, 11, true), 0);
    const int32_t around = AddShape(set, RectLoop(16, 3, 19.8, 9, false), 1);
    AddTransitionPair(set.shapes, island, around);
    AddTransitionPair(set.shapes, boundary, ring);
    AddTransitionPair(set.shapes, ring, around);
    // The class decides what is cut away. With 1 it is the island grown by the stock distance, so
    // 17 - 0.5 = 16.5. With 2 it is the ring grown by the 0.8 distance, so 16 - 0.8 = 15.2, and
    // the stock plays no part.
    set.shape(around).wall_class = c.ring_class;
    for (int32_t i : {boundary, island, ring, around}) set.shape(i).origins = {boundary};
    set.close_level();
    CPathRgn out(1, 0);
    LeftoverOfLevel(1, set, 0.8, c.stock, out);
    ASSERT_EQ(out.shape_count(), 1) << c.what;
    // The ring shrunk by the distance keeps its sides; the notch's side lies where the cutter's does.
    const CBox3d& b = out.bbox();
    EXPECT_NEAR(b.min.x, 1.8, 1e-6) << c.what;
    // The right side survives above and below the notch: even the widest cut, from y = 2.2 to 9.8,
    // stays within the shrunk ring's 1.8 to 10.2.
    EXPECT_NEAR(b.max.x, 18.2, 1e-6) << c.what;
    bool notch = false;
    for (const CFeature& f : Elements(*out.path())) {
      // Only vertical lines can be the notch's side; the arcs at the corners of a grown loop are
      // passed over.
      if (f.type != kFeatLine || std::fabs(f.start().x - f.end().x) > 1e-9) continue;
      notch = notch || std::fabs(f.start().x - c.notch_x) < 1e-6;
    }
    EXPECT_TRUE(notch) << c.what;
  }
}
