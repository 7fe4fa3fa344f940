// Path regions offset by the pocket engine, and the loop cleaner behind the region layer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "document/opcreate/creation_state.h"
#include "geometry/plane_geom.h"
#include "pathdata/loops/loop_interrupt.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/regions/path_region_pending.h"
#include "pathdata/tests/pocketgraph/graph_fixtures.h"
#include "toolpaths/pocket/region_offset.h"

namespace {

using namespace graphfix;

class RegionOffset : public ::testing::Test {
 protected:
  void SetUp() override {
    savedTol_ = xAccuracy;
    xAccuracy = 0.001;
    savedPoll_ = gPollAbort;
    gPollAbort = 0;
    saved_ = RegionEngineHooks::Get();
    InstallRegionEngineHooks();
    SetOpCreationAborted(false);
  }
  void TearDown() override {
    RegionEngineHooks::Get() = saved_;
    gPollAbort = savedPoll_;
    xAccuracy = savedTol_;
  }
  static void AddLoop(CPathRgn& r, const std::vector<CFeature>& loop, bool outer) {
    r.begin_shape(true, outer);
    for (const CFeature& f : loop) r.add(f);
    ASSERT_TRUE(r.end_shape());
  }
  // The area the region covers: outer loops count, islands take away.
  static double Area(CPathRgn& r) {
    double a = 0;
    for (const CPathShape& s : r.shapes()) {
      const double v = std::fabs(SignedArea(*r.path(), s.first, s.last));
      a += s.outer ? v : -v;
    }
    return a;
  }
  static int Outers(CPathRgn& r) {
    int n = 0;
    for (const CPathShape& s : r.shapes()) n += s.outer ? 1 : 0;
    return n;
  }
  double savedTol_ = 0;
  int savedPoll_ = 0;
  RegionEngineHooks saved_;
};

// A 10 x 12 rectangle (with a 4 x 2 island in the middle when asked), offset both ways, for both
// directions of the region: inwards the corners stay sharp, outwards they round.
TEST_F(RegionOffset, RectanglesShrinkAndGrowByTheDistance) {
  struct Case {
    const char* name;
    int32_t direction;
    bool island;
    double distance;
    double area;
    int shapes;
    int outers;
  } cases[] = {
      {"inwards ccw", 1, false, -1, 8 * 10, 1, 1},
      {"inwards cw", 0, false, -1, 8 * 10, 1, 1},
      {"outwards ccw", 1, false, 1, 10 * 12 + 2 * 22 + M_PI, 1, 1},
      {"outwards cw", 0, false, 1, 10 * 12 + 2 * 22 + M_PI, 1, 1},
      {"inwards, island grows", 1, true, -1, 8 * 10 - (6 * 4 - 4 + M_PI), 2, 1},
      {"outwards, island closes", 1, true, 1, 10 * 12 + 2 * 22 + M_PI, 1, 1},
      {"outwards, island shrinks", 1, true, 0.5, 11 * 13 - 1 + M_PI / 4 - 3 * 1, 2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CPathRgn src(c.direction, 2.5);
    const bool ccw = c.direction == 1;
    AddLoop(src, RectLoop(0, 0, 10, 12, ccw), true);
    if (c.island) AddLoop(src, RectLoop(3, 5, 7, 7, !ccw), false);
    CPathRgn out(1 - c.direction, 9);
    src.offset_to(out, c.distance, 0, nullptr);
    EXPECT_EQ(out.direction(), c.direction);
    EXPECT_EQ(out.z(), 2.5);
    ASSERT_EQ(out.shape_count(), c.shapes);
    EXPECT_EQ(Outers(out), c.outers);
    EXPECT_NEAR(Area(out), c.area, 1e-3 * c.area);
    // Outer loops keep the region's direction, islands turn the other way.
    for (const CPathShape& s : out.shapes()) {
      const double a = SignedArea(*out.path(), s.first, s.last);
      EXPECT_EQ(a > 0, (s.outer != 0) == ccw) << a;
    }
  }
}

TEST_F(RegionOffset, NearbyLoopsMergeWhenGrownAndNarrowOnesVanishWhenShrunk) {
  CPathRgn two(1, 0);
  AddLoop(two, RectLoop(0, 0, 4, 4, true), true);
  AddLoop(two, RectLoop(5, 0, 9, 4, true), true);
  CPathRgn grown;
  two.offset_to(grown, 1, 0, nullptr);
  ASSERT_EQ(grown.shape_count(), 1);
  // The 11 x 6 hull with round outer corners, less the two notches between the corner discs of
  // radius 1 whose centres lie 1 apart (each the unit square less two quarter discs plus the
  // half lens they share).
  const double notch = 1 - (M_PI / 2 - (M_PI / 3 - std::sqrt(3.0) / 4));
  EXPECT_NEAR(Area(grown), 11 * 6 - 4 + M_PI - 2 * notch, 0.01);

  CPathRgn slot(1, 0);
  AddLoop(slot, RectLoop(0, 0, 20, 1.5, true), true);
  CPathRgn shrunk(0, 0);
  slot.offset_to(shrunk, -1, 0, nullptr);
  EXPECT_EQ(shrunk.shape_count(), 0);
  EXPECT_EQ(shrunk.direction(), 1);
}

TEST_F(RegionOffset, OffsetInPlaceReplacesTheLoops) {
  CPathRgn disc(1, 0);
  AddLoop(disc, {Circle({0, 0, 0}, 5, 1)}, true);
  disc.offset(-2, 0, nullptr);
  ASSERT_EQ(disc.shape_count(), 1);
  EXPECT_NEAR(Area(disc), M_PI * 9, 0.01);
  disc.offset(3, 0, nullptr);
  ASSERT_EQ(disc.shape_count(), 1);
  EXPECT_NEAR(Area(disc), M_PI * 36, 0.03);
}

// A rectangle grown by 3 with round corners, shrunk back by 3: the rectangle again, also when the
// corner arcs' radii (as a slicing engine streams them, rebuilt from their ends) lie a rounding
// error either side of the distance, so that their offsets pass their centres by that much.
TEST_F(RegionOffset, AGrownRectangleShrunkByItsCornerRadiusIsTheRectangle) {
  const double w = 40, h = 20, d = 3;
  for (const double e : {0.0, -1e-13, 1e-13, -1e-9, 1e-9}) {
    SCOPED_TRACE(e);
    const double r = d + e;
    const std::vector<CFeature> loop = {
        Line({0, -d, 0}, {w, -d, 0}),      MakeArcFeature({w, -d, 0}, {w + d, 0, 0}, {w, 0, 0}, r, 1),
        Line({w + d, 0, 0}, {w + d, h, 0}), MakeArcFeature({w + d, h, 0}, {w, h + d, 0}, {w, h, 0}, r, 1),
        Line({w, h + d, 0}, {0, h + d, 0}), MakeArcFeature({0, h + d, 0}, {-d, h, 0}, {0, h, 0}, r, 1),
        Line({-d, h, 0}, {-d, 0, 0}),      MakeArcFeature({-d, 0, 0}, {0, -d, 0}, {0, 0, 0}, r, 1)};
    CPathRgn src(1, 7);
    AddLoop(src, loop, true);
    EXPECT_NEAR(Area(src), w * h + 2 * d * (w + h) + M_PI * d * d, 1e-3);  // arcs in chords
    CPathRgn out(1, 7);
    src.offset_to(out, -d, 0, nullptr);
    ASSERT_EQ(out.shape_count(), 1);
    EXPECT_NEAR(Area(out), w * h, 1e-3);
    // Every element ends on the rectangle's outline.
    const CPathShape& sh = out.shapes()[0];
    CFeature f;
    for (int32_t i = sh.first; i <= sh.last; ++i) {
      ASSERT_TRUE(out.path()->get(i, f));
      const TPt3d p = f.end();
      EXPECT_NEAR(std::min({std::fabs(p.x), std::fabs(p.x - w), std::fabs(p.y), std::fabs(p.y - h)}), 0, 1e-3) << i;
      EXPECT_TRUE(p.x > -1e-3 && p.x < w + 1e-3 && p.y > -1e-3 && p.y < h + 1e-3) << i;
    }
  }
}

struct StopNow : CInterrupter {
  bool IsInterrupted() override { return true; }
};

TEST_F(RegionOffset, AStoppedOffsetWritesNothing) {
  CPathRgn src(1, 0);
  AddLoop(src, RectLoop(0, 0, 10, 12, true), true);
  CPathRgn out;
  StopNow stop;
  src.offset_to(out, -1, 0, &stop);
  EXPECT_EQ(out.shape_count(), 0);
}

// A counter-clockwise loop with a clockwise ear where it crosses itself at (7, 10).
std::vector<CFeature> EaredLoop() {
  return Polygon({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {5, 10, 0}, {5, 12, 0}, {7, 12, 0}, {7, 8, 0}, {0, 8, 0}});
}

TEST_F(RegionOffset, CleanerDropsTheEarTurningTheWrongWay) {
  CPath src, out;
  ASSERT_TRUE(src.open(2, -1));
  ASSERT_TRUE(out.open(2, -1));
  for (const CFeature& f : EaredLoop()) src.append(f);
  ASSERT_NEAR(SignedArea(src), 82, 1e-9);
  CleanLoopPath(src, out, 0, 1, 0.0001, true);
  EXPECT_NEAR(SignedArea(out), 86, 1e-6);

  // Without motion nothing is written.
  CPath none, none_out;
  ASSERT_TRUE(none.open(2, -1));
  ASSERT_TRUE(none_out.open(2, -1));
  CleanLoopPath(none, none_out, 0, 1, 0.0001, true);
  EXPECT_EQ(none_out.count(), 0);
  src.close();
  out.close();
  none.close();
  none_out.close();
}

TEST_F(RegionOffset, SingleLoopOfARegionIsCleanedThroughTheHook) {
  CPathRgn r(1, 0);
  AddLoop(r, EaredLoop(), true);
  r.clean_single_loop();
  ASSERT_EQ(r.shape_count(), 1);
  EXPECT_NEAR(SignedArea(*r.path(), r.shapes()[0].first, r.shapes()[0].last), 86, 1e-6);
}

}  // namespace
