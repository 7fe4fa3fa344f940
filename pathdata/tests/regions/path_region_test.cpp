/*
 * Checks regions, which hold loops as first-to-last element ranges over one path, and the
 * containers that keep several regions by level on a shared path. Loops are built with
 * begin_shape, add and end_shape, or with add_range over a path already filled, and then read back
 * through shape readers, boxes and point tests. Direction 1 is counter-clockwise and 0 clockwise;
 * an outer loop runs with its region and an island against it. The stored container tests close a
 * path and open it again, so that the regions come back from the table block kept with it. The
 * global xAccuracy sets the scale for the small distances.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/store/path_reader.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/regions/path_region_pending.h"
#include "pathdata/regions/path_region_table.h"
#include "pathdata/store/path_tables.h"
#include "pathdata/store/stored_path.h"
#include "platform/resources.h"
#include "services/res_access.h"
#include "pathdata/tests/readers_test_support.h"

namespace {

CFeature Line(const TPt3d& a, const TPt3d& b) { return MakeLineFeature(a, b); }

CBox3d Box(double x0, double y0, double x1, double y1, double z = 0) {
  CBox3d b;
  b.min = {x0, y0, z};
  b.max = {x1, y1, z};
  return b;
}

// A square drawn as four lines, counter-clockwise when ccw.
void AddSquare(CPathRgn& r, double x0, double y0, double x1, double y1, bool ccw, bool outer) {
  std::vector<TPt3d> c = {{x0, y0, r.z()}, {x1, y0, r.z()}, {x1, y1, r.z()}, {x0, y1, r.z()}};
  // Swapping the second and fourth corners reverses the run but keeps (x0, y0) as the start. The
  // outer flag is passed separately, so a test can build a loop whose run contradicts its flag.
  if (!ccw) std::swap(c[1], c[3]);
  r.begin_shape(true, outer);
  for (int k = 0; k < 4; ++k) r.add(Line(c[size_t(k)], c[size_t((k + 1) % 4)]));
  // A failed ASSERT leaves just this helper; the calling test carries on.
  ASSERT_TRUE(r.end_shape());
}

// Gives 1 for a counter-clockwise loop and 0 for a clockwise one, whatever the name is_clockwise
// suggests. When the reader returns false the result is 2, which matches no direction, so a
// comparison with 0 or 1 fails.
int32_t ShapeOrientation(CPathRgn& r, int32_t i) {
  CPathShapeReader rd(r, i);
  int dir = 2;
  return rd.is_clockwise(dir) ? dir : 2;
}

class PathRegionTest : public readtest::PathDocFixture {
 protected:
  void SetUp() override {
    PathDocFixture::SetUp();
    // A fatal failure in the base SetUp returns from that function alone, so it has to be asked
    // for before going on.
    if (HasFatalFailure()) return;
    // xAccuracy is global and several tests state distances as fractions of it, so it is fixed at
    // 0.0001 here and put back in TearDown.
    saved_tol_ = xAccuracy;
    xAccuracy = 0.0001;
  }
  void TearDown() override {
    xAccuracy = saved_tol_;
    PathDocFixture::TearDown();
  }
  double saved_tol_ = 0;
};

TEST_F(PathRegionTest, BoxShapeRunsByItsOrientationFromTheMinimumCorner) {
  struct Case {
    int32_t direction;
    bool same;
    int mark;
    // The loop runs with the region's direction when same is true and against it otherwise:
    // direction 0 with same false gives 1.
    int32_t orientation;  // expected
  } cases[] = {{1, true, 1, 1}, {1, false, 0, 0}, {0, true, 0, 0}, {0, false, 1, 1}};
  for (const Case& c : cases) {
    CPathRgn r(c.direction, 2.5);
    r.add_box_shape(Box(1, 2, 4, 6), c.mark, c.same);
    ASSERT_EQ(r.shape_count(), 1);
    const CPathShape& s = r.shapes()[0];
    EXPECT_TRUE(s.closed);
    EXPECT_EQ(bool(s.outer), c.same);
    // The range includes its last element, so four sides give last - first + 1 = 4.
    ASSERT_EQ(s.last - s.first + 1, 4);
    CFeature f;
    ASSERT_TRUE(r.path()->get(s.first, f));
    EXPECT_EQ(int32_t(f.type), kFeatLine);
    // The box lies at z = 0 but the points come out at 2.5: the height is taken from the region,
    // not from the box.
    EXPECT_EQ(f.start(), (TPt3d{1, 2, 2.5}));
    // Orientation 1 goes along +x first, 0 along +y first.
    EXPECT_EQ(f.end(), c.orientation == 1 ? (TPt3d{4, 2, 2.5}) : (TPt3d{1, 6, 2.5}));
    EXPECT_EQ(f.nibble(0), c.mark);
    EXPECT_EQ(int32_t(f.u.std_feat.corner), 2);
    ASSERT_TRUE(r.path()->get(s.last, f));
    // The last side ends exactly where the first began, which closes the loop.
    EXPECT_EQ(f.end(), (TPt3d{1, 2, 2.5}));
    EXPECT_EQ(ShapeOrientation(r, 0), c.orientation) << c.direction << c.same;
  }
}

TEST_F(PathRegionTest, EmptyLoopIsDroppedAndTheBoxKept) {
  CPathRgn r(1, 3.0);
  EXPECT_FALSE(r.end_shape());  // no writer
  // A region without loops has an empty box in the plane, yet both z limits already hold the
  // region's level.
  const CBox3d& empty = r.bbox();
  EXPECT_TRUE(empty.IsEmpty());
  EXPECT_EQ(empty.max.z, 3.0);
  EXPECT_EQ(empty.min.z, 3.0);

  AddSquare(r, 0, 0, 2, 2, true, true);
  const CBox3d before = r.bbox();
  // A loop begun and ended with no element is refused and removed again. It must not disturb the
  // count or the box already worked out for the square.
  r.begin_shape(true, false);
  EXPECT_FALSE(r.end_shape());
  EXPECT_EQ(r.shape_count(), 1);
  EXPECT_TRUE(r.box_valid());
  EXPECT_EQ(r.bbox().max.x, before.max.x);
  EXPECT_EQ(r.bbox().min.y, 0.0);
  EXPECT_EQ(r.bbox().max.z, 3.0);
}

// A shape added through the cleaning writer: a side drawn as two collinear lines becomes one;
// the plain writer keeps both as given.
TEST_F(PathRegionTest, CleanShapeMergesCollinearLines) {
  CPath src;
  ASSERT_TRUE(src.open(2, -1));
  // The points (1, 0) and (1, 2) lie in the middle of the bottom and top sides. Merging each of
  // those sides into one line turns six elements into four.
  const std::vector<TPt3d> c = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 2, 0}, {1, 2, 0}, {0, 2, 0}};
  for (size_t k = 0; k < c.size(); ++k) src.append(Line(c[k], c[(k + 1) % c.size()]));
  struct Case {
    const char* name;
    // The two cases differ in the first argument alone: 0 merges collinear lines and 1 passes the
    // elements through.
    PathBufParams params;
    int32_t elements;
  } cases[] = {
      {"cleaning", PathBufParams(0, 1, 1, 0.001, 2.6e-7 * 180 / M_PI), 4},
      {"straight through", PathBufParams(1, 1, 1, 0.001, 2.6e-7 * 180 / M_PI), 6},
  };
  for (const Case& k : cases) {
    CPathRgn r(1, 0);
    CPathReader rd(&src);
    ASSERT_TRUE(r.add_shape_clean(rd, k.params, true, true)) << k.name;
    ASSERT_EQ(r.shape_count(), 1) << k.name;
    const CPathShape& sh = r.shapes()[0];
    EXPECT_EQ(sh.last - sh.first + 1, k.elements) << k.name;
    EXPECT_TRUE(sh.closed) << k.name;
    // The loop still encloses the 2 x 2 square.
    CBox3d b;
    ASSERT_TRUE(r.path()->bbox_2d(b, sh.first, sh.last));
    EXPECT_NEAR(b.max.x - b.min.x, 2, 1e-9) << k.name;
    EXPECT_NEAR(b.max.y - b.min.y, 2, 1e-9) << k.name;
  }
  src.close();
}

TEST_F(PathRegionTest, AddRangeRefusesEmptyOrMissing) {
  CPathRgn r;
  // The call fails, but afterwards path() gives an empty path rather than null.
  EXPECT_FALSE(r.add_range(true, true, 0, 3));  // no path
  EXPECT_NE(r.path(), nullptr);
  EXPECT_EQ(r.path()->count(), 0);
  AddSquare(r, 0, 0, 1, 1, true, true);
  EXPECT_FALSE(r.add_range(true, true, 3, 2));
  EXPECT_FALSE(r.add_range(true, true, 2, 9));  // past the path's end
  // A last index of -1 stands for the path's final element, here 3, although 3 to 2 above is
  // refused as a range that ends before it starts.
  EXPECT_TRUE(r.add_range(true, false, 1, -1));
  EXPECT_EQ(r.shapes().back().last, 3);
}

// A region over a path of n single lines, with shapes over given ranges.
void RangesRegion(CPathRgn& r, int32_t n, const std::vector<std::pair<int32_t, int32_t>>& ranges,
                  const std::vector<bool>& outer) {
  // The lines are appended before there is any loop, so the path has to be created first. Line i
  // runs from x = i to i + 1, so a start point tells which line is being looked at.
  r.ensure_path();
  for (int32_t i = 0; i < n; ++i) r.path()->append(Line({double(i), 0, 0}, {double(i) + 1, 0, 0}));
  for (size_t k = 0; k < ranges.size(); ++k) {
    ASSERT_TRUE(r.add_range(true, outer[k], ranges[k].first, ranges[k].second));
    // Tags count from 1 in the order of adding, so a test can follow each loop after the list is
    // rearranged.
    r.shapes().back().set_tag(int32_t(k) + 1);
  }
}

TEST_F(PathRegionTest, ReverseRemapsRangesAndRegroups) {
  {
    CPathRgn r(1, 0);
    RangesRegion(r, 10, {{2, 5}}, {true});
    r.reverse(true);
    EXPECT_EQ(r.direction(), 0);
    // Among ten elements, old index i becomes 9 - i, and the ends of a range change places: 2 to 5
    // becomes 4 to 7.
    EXPECT_EQ(r.shapes()[0].first, 10 - 6);
    EXPECT_EQ(r.shapes()[0].last, 10 - 3);
    CFeature f;
    ASSERT_TRUE(r.path()->get(0, f));
    EXPECT_EQ(f.start(), (TPt3d{10, 0, 0}));  // the path itself runs backwards
  }
  {
    // A, a1, a2, B, b1 (tags 1 to 5) become B, b1, A, a2, a1.
    CPathRgn r(1, 0);
    RangesRegion(r, 5, {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}},
                 {true, false, false, true, false});
    r.reverse(false);
    std::vector<int32_t> tags;
    for (const CPathShape& s : r.shapes()) tags.push_back(s.tag);
    // Simply turning the list round would give 5, 4, 3, 2, 1, with islands ahead of their outer
    // loops. Instead each outer loop leads its own group: the groups change order, and so do the
    // islands within a group.
    EXPECT_EQ(tags, (std::vector<int32_t>{4, 5, 1, 3, 2}));
    // Each range follows its features: B (old 3) now covers old feature 3, reversed index 1.
    EXPECT_EQ(r.shapes()[0].first, 1);
  }
  {
    CPathRgn r(0, 0);  // empty: only the direction flips
    r.reverse(false);
    EXPECT_EQ(r.direction(), 1);
  }
}

TEST_F(PathRegionTest, TransformAndMirror) {
  CPathRgn r(1, 0);
  AddSquare(r, 0, 0, 2, 1, true, true);
  const CBox3d b = r.bbox();
  trMatrix id;
  r.transform(id);
  EXPECT_EQ(r.direction(), 1);
  EXPECT_EQ(r.bbox().max.x, b.max.x);

  trMatrix flip;  // x -> -x
  flip.m[0][0] = -1;
  // The matrix entry was written by hand, so the matrix is classified before it is used.
  ClassifyMatrix(flip);
  r.transform(flip);
  // A reflection turns counter-clockwise loops clockwise. The region's direction flips along with
  // them, so the square remains an outer loop without its elements being reordered to suit.
  EXPECT_EQ(r.direction(), 0);
  EXPECT_NEAR(r.bbox().min.x, -2, 1e-12);
  EXPECT_NEAR(r.bbox().max.x, 0, 1e-12);
  EXPECT_EQ(ShapeOrientation(r, 0), 0);  // still runs with the region

  r.mirror(0, 1.0);  // about x = 1: [-2, 0] -> [2, 4]
  EXPECT_EQ(r.direction(), 1);
  EXPECT_TRUE(r.box_valid());
  EXPECT_NEAR(r.bbox().min.x, 2, 1e-12);
  EXPECT_NEAR(r.bbox().max.x, 4, 1e-12);
  // The region's box was still marked valid after the mirror, so it is checked against one
  // measured afresh from the path's elements.
  CBox3d fresh;
  r.path()->bbox_2d(fresh);
  EXPECT_NEAR(fresh.min.x, 2, 1e-9);
  EXPECT_EQ(ShapeOrientation(r, 0), 1);
}

TEST_F(PathRegionTest, SetZMovesFeaturesAndBoxes) {
  CPathRgn r(1, 0);
  AddSquare(r, 0, 0, 1, 1, true, true);
  // Asking for the box first means one is already worked out when the level changes, so set_z has
  // to move it as well.
  r.bbox();
  r.set_z(-4);
  EXPECT_EQ(r.z(), -4);
  EXPECT_EQ(r.bbox().max.z, -4);
  // The loop's own box is read straight from the field, with no call that could recompute it
  // first.
  EXPECT_EQ(r.shapes()[0].box.min.z, -4);
  CFeature f;
  for (int32_t i = 0; i < r.path()->count(); ++i) {
    ASSERT_TRUE(r.path()->get(i, f));
    EXPECT_EQ(f.start().z, -4);
    EXPECT_EQ(f.end().z, -4);
  }
}

TEST_F(PathRegionTest, CopyOfAnAttachedRegionTakesOnlyItsLoops) {
  CPath shared;
  ASSERT_TRUE(shared.open(2, -1));
  for (int i = 0; i < 3; ++i) shared.append(Line({0, 0, 0}, {1, 0, 0}));  // not in any loop
  // Three stray lines come before the loop, so it covers 3 to 6 in the shared path and must be
  // renumbered to 0 to 3 in the copy.
  const int32_t first = shared.count();
  AppendBoxOutline(Box(0, 0, 1, 1), BoxOutlineSpec{}, shared);
  {
    CPathRgn attached;
    attached.attach(&shared, 1, 0);
    ASSERT_TRUE(attached.add_range(true, true, first, -1));
    attached.shapes()[0].set_tag(7);
    CPathRgn copy(attached);
    EXPECT_TRUE(copy.owns_path());
    ASSERT_EQ(copy.shape_count(), 1);
    EXPECT_EQ(copy.path()->count(), 4);
    EXPECT_EQ(copy.shapes()[0].first, 0);
    EXPECT_EQ(copy.shapes()[0].last, 3);
    EXPECT_EQ(copy.shapes()[0].tag, 7);
    // Letting go of the shared path leaves the region in the owning state, while the shared path
    // stays open for its real owner.
    attached.release_path();  // never closes a path it does not own
    EXPECT_TRUE(attached.owns_path());
  }
  // This is checked after the block ends, so the destructors of both regions have run by now and
  // have not closed the path either.
  EXPECT_TRUE(shared.is_open());
  EXPECT_EQ(shared.count(), first + 4);
  shared.close();
}

TEST_F(PathRegionTest, AppendRegionReversesWhenDirectionsDiffer) {
  CPathRgn a(1, 0), b(0, 0);
  AddSquare(a, 0, 0, 1, 1, true, true);
  AddSquare(b, 5, 5, 6, 6, false, true);  // outer of a clockwise region
  // Both boxes are worked out before the append, so the joined region can be checked for a valid
  // box that already reaches x = 6.
  a.bbox();
  b.bbox();
  a.append_region(b);
  ASSERT_EQ(a.shape_count(), 2);
  // The loop ran clockwise in b and was outer there. It is reversed on the way in, so that it is
  // outer in the counter-clockwise region too.
  EXPECT_EQ(ShapeOrientation(a, 1), 1);
  EXPECT_TRUE(a.box_valid());
  EXPECT_EQ(a.bbox().max.x, 6);
}

TEST_F(PathRegionTest, PointInRegionWithIsland) {
  CPathRgn r(1, 0);
  AddSquare(r, 0, 0, 10, 10, true, true);
  AddSquare(r, 3, 3, 7, 7, false, false);
  struct Case {
    TPt3d p;
    bool inside, boundary;
  } cases[] = {{{1, 1, 0}, true, false},   {{5, 5, 0}, false, false},
               {{3, 5, 0}, false, true},   {{0, 5, 0}, false, true},
               {{20, 20, 0}, false, false}, {{8, 2, 0}, true, false}};
  for (const Case& c : cases) {
    // The flag starts as the opposite of what is expected, so the check fails unless
    // contains_point writes it.
    bool on = !c.boundary;
    // A point on an edge counts as not inside, and the flag tells it from a point outside: (0, 5)
    // lies on the outer loop and (3, 5) on the island.
    EXPECT_EQ(r.contains_point(c.p, &on), c.inside) << c.p.x << "," << c.p.y;
    EXPECT_EQ(on, c.boundary) << c.p.x << "," << c.p.y;
  }
}

TEST_F(PathRegionTest, ArcsAreTestedAsArcsNotChords) {
  // One full counter-clockwise circle of radius 100: points between the circle and the chords
  // of a sampled polygon (up to 0.095 inside it at 5-degree chords) are inside.
  CPathRgn r(1, 0);
  CFeature c;
  c.set_type(kFeatCircle);
  c.init_attributes();
  // Start and end are the same point, which for a circle element means the full turn.
  c.set_start({100, 0, 0});
  c.set_end({100, 0, 0});
  c.u.std_feat.feat_type.acircle.radius = 100;
  c.u.std_feat.feat_type.acircle.direction = 1;
  r.begin_shape(true, true);
  r.add(c);
  ASSERT_TRUE(r.end_shape());
  EXPECT_EQ(ShapeOrientation(r, 0), 1);
  // Half of a 5-degree step is where such a chord lies deepest, at radius 100 * cos(2.5 degrees),
  // about 99.905. The point at 99.96 would therefore be outside the polygon but is inside the
  // circle.
  const double a = 2.5 * 3.14159265358979323846 / 180;
  struct Case {
    double radius;
    bool inside, boundary;
  } cases[] = {{99.96, true, false}, {100.0, false, true}, {100.02, false, false}};
  for (const Case& k : cases) {
    const TPt3d p{k.radius * std::cos(a), k.radius * std::sin(a), 0};
    bool on = !k.boundary;
    EXPECT_EQ(r.contains_point(p, &on), k.inside) << k.radius;
    EXPECT_EQ(on, k.boundary) << k.radius;
  }
}

TEST_F(PathRegionTest, OrientShapesNestsAndTurnsWrongLoops) {
  // The island comes first and both loops run counter-clockwise.
  CPathRgn r(1, 0);
  AddSquare(r, 3, 3, 7, 7, true, true);
  AddSquare(r, 0, 0, 10, 10, true, true);
  // Nesting decides the result, not the flags given above: the larger square moves to the front,
  // and the smaller becomes an island and is reversed to run clockwise.
  ASSERT_TRUE(r.orient_shapes(0));
  ASSERT_EQ(r.shape_count(), 2);
  EXPECT_TRUE(r.shapes()[0].outer);
  EXPECT_FALSE(r.shapes()[1].outer);
  EXPECT_EQ(r.shapes()[0].bbox(r.path()).max.x, 10);
  EXPECT_EQ(ShapeOrientation(r, 0), 1);
  EXPECT_EQ(ShapeOrientation(r, 1), 0);
}

TEST_F(PathRegionTest, CoincidentLoopsByPolicy) {
  {
    CPathRgn r(1, 0);
    AddSquare(r, 0, 0, 4, 4, true, true);
    AddSquare(r, 0, 0, 4, 4, true, true);
    // The argument chooses what happens to loops that coincide. With 0 the pair is accepted and
    // nested by index.
    ASSERT_TRUE(r.orient_shapes(0));
    ASSERT_EQ(r.shape_count(), 2);
    EXPECT_TRUE(r.shapes()[0].outer);
    EXPECT_FALSE(r.shapes()[1].outer);  // the later one counts as inside
    EXPECT_EQ(ShapeOrientation(r, 1), 0);
  }
  {
    CPathRgn r(1, 0);
    AddSquare(r, 0, 0, 4, 4, true, true);
    AddSquare(r, 0, 0, 4, 4, true, true);
    const int32_t first1 = r.shapes()[1].first;
    // With 1 the coincident pair makes the call fail, and the loops keep their flags and ranges as
    // they were.
    EXPECT_FALSE(r.orient_shapes(1));
    ASSERT_EQ(r.shape_count(), 2);
    EXPECT_TRUE(r.shapes()[1].outer);
    EXPECT_EQ(r.shapes()[1].first, first1);
  }
}

TEST_F(PathRegionTest, InvertTwiceGivesBackTheLoops) {
  CPathRgn r(1, 0);
  AddSquare(r, 0, 0, 5, 5, true, true);
  ASSERT_TRUE(r.invert(nullptr, 1));
  ASSERT_EQ(r.shape_count(), 2);
  // The direction flips instead of the old loop being reversed: the square still runs
  // counter-clockwise, which now makes it an island, and the added frame runs clockwise as the
  // outer loop.
  EXPECT_EQ(r.direction(), 0);
  EXPECT_TRUE(r.shapes()[0].outer);
  EXPECT_EQ(r.shapes()[0].bbox(r.path()).max.x, 10000);
  EXPECT_FALSE(r.shapes()[1].outer);
  EXPECT_EQ(ShapeOrientation(r, 0), 0);
  EXPECT_EQ(ShapeOrientation(r, 1), 1);
  bool on = false;
  // This point is outside the old square but within the frame, so it now belongs to the region,
  // while the square's interior does not.
  EXPECT_TRUE(r.contains_point({100, 100, 0}, &on));
  EXPECT_FALSE(r.contains_point({1, 1, 0}, &on));

  ASSERT_TRUE(r.invert(nullptr, 1));
  // The second inversion leaves no frame behind: the square alone remains and is outer again.
  ASSERT_EQ(r.shape_count(), 1);
  EXPECT_EQ(r.direction(), 1);
  EXPECT_TRUE(r.shapes()[0].outer);
  EXPECT_EQ(r.shapes()[0].bbox(r.path()).max.x, 5);
  EXPECT_EQ(ShapeOrientation(r, 0), 1);
}

TEST_F(PathRegionTest, InvertOfARegionWithAnIslandKeepsNestingOrder) {
  CPathRgn r(1, 0);
  AddSquare(r, 0, 0, 10, 10, true, true);
  AddSquare(r, 3, 3, 7, 7, false, false);
  ASSERT_TRUE(r.invert(nullptr, 0));
  ASSERT_EQ(r.shape_count(), 3);
  // Shapes are taken in index order by even depth, each outer one followed by its islands:
  // the old island (depth 2) comes first, then the frame with the old outer loop inside it.
  const std::vector<double> widths = {4, 20000, 10};
  const std::vector<bool> outer = {true, true, false};
  for (int32_t i = 0; i < 3; ++i) {
    const CBox3d b = r.shapes()[size_t(i)].bbox(r.path());
    EXPECT_NEAR(b.max.x - b.min.x, widths[size_t(i)], 1e-9);
    EXPECT_EQ(bool(r.shapes()[size_t(i)].outer), outer[size_t(i)]);
    EXPECT_EQ(ShapeOrientation(r, i), outer[size_t(i)] ? r.direction() : int32_t(r.direction() != 1));
  }
  EXPECT_TRUE(r.contains_point({5, 5, 0}, nullptr));
  EXPECT_FALSE(r.contains_point({1, 1, 0}, nullptr));
}

TEST_F(PathRegionTest, OffsetBelowTheToleranceAndWithoutEngine) {
  CPathRgn r(0, 2);
  AddSquare(r, 0, 0, 1, 1, false, true);
  const int32_t n = r.path()->count();
  // The distance is 0.000009, small enough against the tolerance of 0.0001 that the region is left
  // as it stands.
  r.offset(0.09 * xAccuracy, 0, nullptr);
  EXPECT_EQ(r.path()->count(), n);
  EXPECT_EQ(r.shape_count(), 1);

  CPathRgn target(1, 9);
  AddSquare(target, 0, 0, 1, 1, true, true);
  // An open loop is not carried over to the target. The target also loses its own square and takes
  // the source's direction and level, 0 and 2 in place of 1 and 9.
  r.shapes()[0].closed = 0;
  r.offset_to(target, 0.09 * xAccuracy, 0, nullptr);
  EXPECT_EQ(target.shape_count(), 0);
  EXPECT_EQ(target.direction(), 0);
  EXPECT_EQ(target.z(), 2);

  // The engine is asked with the side flag of the distance and the direction.
  bool side = true;
  double dist = 0;
  RegionEngineHooks::Get().offsetRegion = [&](CPathRgn&, CPathRgn&, double d, int32_t, bool s,
                                              CInterrupter*, const CAttStamper*) {
    dist = d;
    side = s;
  };
  r.offset_to(target, 0.5, 0, nullptr);
  RegionEngineHooks::Get().offsetRegion = nullptr;
  EXPECT_EQ(dist, 0.5);
  EXPECT_FALSE(side);  // outward of a clockwise region
  // The hook above writes no loops, so the target stays empty.
  EXPECT_EQ(target.shape_count(), 0);
}

TEST_F(PathRegionTest, ShapeReadersReadOneShape) {
  CPathRgn r(1, 0);
  AddSquare(r, 0, 0, 1, 1, true, true);
  AddSquare(r, 4, 4, 6, 5, true, true);
  CShapeIDReader rd(ShapeID{&r, 1});
  std::vector<int32_t> seen;
  CFeature f;
  for (rd.reset(); !rd.at_end(); rd.next()) seen.push_back(rd.index());
  // The reader reports positions in the whole path: the first square takes 0 to 3, so the second
  // is read as 4 to 7.
  EXPECT_EQ(seen, (std::vector<int32_t>{4, 5, 6, 7}));
  CBox3d b;
  ASSERT_TRUE(rd.bbox_2d(b));
  EXPECT_EQ(b.min.x, 4);
  EXPECT_EQ(b.max.y, 5);
  // Measuring through the reader also stores the box in the region's own loop record.
  EXPECT_TRUE(r.shapes()[1].box_valid);
  rd.seek(6);
  // The clone is the plain shape reader rather than the reader made from an id, and it keeps the
  // position, 6. The caller owns it, hence the unique_ptr.
  std::unique_ptr<CLoopReader> c(rd.clone());
  EXPECT_NE(dynamic_cast<CPathShapeReader*>(c.get()), nullptr);
  EXPECT_EQ(dynamic_cast<CShapeIDReader*>(c.get()), nullptr);
  EXPECT_EQ(c->index(), 6);

  EXPECT_TRUE((ShapeID{&r, 0} < ShapeID{&r, 1}));

  // A loop still being built (no element yet) reads as empty, even at the path's start.
  CPathRgn fresh(1, 0);
  fresh.begin_shape(true, true);
  CPathShapeReader empty(fresh, 0);
  empty.reset();
  EXPECT_TRUE(empty.at_end());
  fresh.add(Line({0, 0, 0}, {1, 0, 0}));
  EXPECT_TRUE(fresh.end_shape());
  // One element is enough for a loop; its first and last index are then both 0.
  EXPECT_EQ(fresh.shapes()[0].last, 0);
  EXPECT_FALSE(ShapeID{}.valid());
}

TEST_F(PathRegionTest, MarkAllSetsOnlyTheMoveClass) {
  CPathRgn r(1, 0);
  AddSquare(r, 0, 0, 1, 1, true, true);
  CFeature f;
  ASSERT_TRUE(r.path()->get(1, f));
  f.set_nibble(3, 5, true);
  // Element 1 gets this mark before the call, so the loop below also shows that mark_all clears
  // it.
  f.u.std_feat.generated = 1;
  // get fills a copy, so the changes reach the path through put.
  r.path()->put(1, f);
  r.mark_all();
  for (int32_t i = 0; i < 4; ++i) {
    ASSERT_TRUE(r.path()->get(i, f));
    EXPECT_EQ(int32_t(f.u.std_feat.attr), 1);
    EXPECT_EQ(int32_t(f.u.std_feat.attr_kind), 11);
    EXPECT_EQ(int32_t(f.u.std_feat.generated), 0);
  }
}

// ---------------------------------------------------------------- containers

TEST_F(PathRegionTest, RegionTableSizeAndRoundTrip) {
  CRgnContainer* c = nullptr;
  // The fourth argument is the way of opening: 0 reads, 1 is used here to start a new path, and 2
  // asks to write to one that exists.
  OpenRgnPath(&c, 0, 5, 1, false);
  ASSERT_NE(c, nullptr);
  CPathRgn low(1, -2), high(1, 3);
  AddSquare(low, 0, 0, 1, 1, true, true);
  AddSquare(high, 0, 0, 4, 4, true, true);
  AddSquare(high, 1, 1, 2, 2, false, false);
  RgnContainerAdd(c, low);
  RgnContainerAdd(c, high);
  ASSERT_EQ(RgnContainerCount(c), 2);
  EXPECT_EQ(c->regions[0]->z(), 3);  // highest first
  const std::vector<uint8_t> table = EncodeRegionTable(*c);
  // A region takes 72 bytes and each of its loops 68 more: 208 for the region with two loops and
  // 140 for the other, 348 in all.
  EXPECT_EQ(table.size(), size_t((72 + 68 * 2) + (72 + 68 * 1)));
  // Closing stores the path with its table and sets the caller's pointer to null, so the regions
  // read below come from the store.
  CloseRgnPath(&c);
  EXPECT_EQ(c, nullptr);

  OpenRgnPath(&c, 0, 5, 0, false);
  ASSERT_EQ(RgnContainerCount(c), 2);
  CPathRgn& h = *c->regions[0];
  EXPECT_EQ(h.z(), 3);
  ASSERT_EQ(h.shape_count(), 2);
  EXPECT_FALSE(h.shapes()[1].outer);
  // The regions of a container are attached to its one path, so a loop's range counts elements
  // across all of them.
  EXPECT_FALSE(h.owns_path());
  EXPECT_EQ(h.bbox().max.x, 4);
  bool on = false;
  EXPECT_FALSE(h.contains_point({1.5, 1.5, 3}, &on));
  EXPECT_TRUE(h.contains_point({3, 3, 3}, &on));
  EXPECT_EQ(c->regions[1]->z(), -2);
  CloseRgnPath(&c);
}

// Table bytes for records (z, direction, shape ranges).
std::vector<uint8_t> RawTable(const std::vector<RgnTableRecord>& recs) {
  CRgnContainer c;
  c.path.open(2, -1);
  // add_range refuses a range past the path's end, so eight lines are laid down first to cover the
  // ranges 0 to 3 and 4 to 7.
  for (int i = 0; i < 8; ++i) c.path.append(Line({double(i), 0, 0}, {double(i) + 1, 0, 0}));
  std::vector<std::unique_ptr<CPathRgn>> regs;
  for (const RgnTableRecord& r : recs) {
    auto g = std::make_unique<CPathRgn>();
    g->attach(&c.path, r.direction, r.z);
    for (const RgnTableShape& s : r.shapes) g->add_range(s.closed, s.outer, s.first, s.last);
    // The region is put in the list directly rather than through RgnContainerAdd, so the records
    // keep the order and the nearly equal levels they were given.
    c.regions.push_back(std::move(g));
  }
  return EncodeRegionTable(c);
}

TEST_F(PathRegionTest, LevelsWithinTwoHundredthsOfTheToleranceAreOne) {
  // This is 1.000001, a millionth above the other record's level.
  const double z2 = 1.0 + 0.01 * xAccuracy;
  const std::vector<uint8_t> table =
      RawTable({{1.0, 0, {{1, 1, 0, 3}}}, {z2, 1, {{1, 0, 4, 7}}}});
  {
    CPath p;
    ASSERT_TRUE(p.open_ex(0, 7, false, 1, 0));
    for (int i = 0; i < 8; ++i) p.append(Line({double(i), 0, 0}, {double(i) + 1, 0, 0}));
    p.set_block(kPathRegionBlockId, table.data(), int32_t(table.size()));
    p.close();
  }
  CRgnContainer* c = nullptr;
  OpenRgnPath(&c, 0, 7, 0, false);
  ASSERT_EQ(RgnContainerCount(c), 1);
  // The first record sets the joined region's direction and level; the second record's direction 1
  // is dropped and its loop is added after the first's.
  EXPECT_EQ(c->regions[0]->direction(), 0);
  EXPECT_EQ(c->regions[0]->z(), 1.0);
  ASSERT_EQ(c->regions[0]->shape_count(), 2);
  EXPECT_EQ(c->regions[0]->shapes()[1].first, 4);
  CloseRgnPath(&c);
}

TEST_F(PathRegionTest, DamagedTableIsRefusedAndKept) {
  std::vector<uint8_t> table = RawTable({{1.0, 1, {{1, 1, 0, 3}, {1, 0, 4, 7}}}});
  std::vector<RgnTableRecord> recs;
  EXPECT_TRUE(DecodeRegionTable(table.data(), table.size(), recs));
  EXPECT_FALSE(DecodeRegionTable(table.data(), table.size() - 1, recs));
  // The good call before had filled the list, so a refused table also empties what the caller
  // passed in.
  EXPECT_TRUE(recs.empty());
  // Forty bytes are fewer than the 72 that one region's fixed part needs.
  EXPECT_FALSE(DecodeRegionTable(table.data(), 40, recs));
  std::vector<uint8_t> neg = table;
  neg[18] = 0xff;
  neg[19] = 0xff;  // shape count -1
  EXPECT_FALSE(DecodeRegionTable(neg.data(), neg.size(), recs));

  table.pop_back();
  {
    CPath p;
    ASSERT_TRUE(p.open_ex(0, 8, false, 1, 0));
    for (int i = 0; i < 8; ++i) p.append(Line({double(i), 0, 0}, {double(i) + 1, 0, 0}));
    p.set_block(kPathRegionBlockId, table.data(), int32_t(table.size()));
    p.close();
  }
  CRgnContainer* c = nullptr;
  // Opening a path with a damaged table still gives a container, but one without regions. Closing
  // it must not put an empty table over the stored one, even though writing was asked for.
  OpenRgnPath(&c, 0, 8, 2, false);  // asked writable
  EXPECT_EQ(RgnContainerCount(c), 0);
  CloseRgnPath(&c);
  CPath p;
  ASSERT_TRUE(p.open(0, 8));
  // The size is still that of the shortened table, so the block was left in place.
  EXPECT_EQ(p.block_size(kPathRegionBlockId), int32_t(table.size()));
  p.close();
}

TEST_F(PathRegionTest, ClosingWithoutMovesDiscardsThePath) {
  CRgnContainer* c = nullptr;
  OpenRgnPath(&c, 0, 9, 1, false);
  c->path.append(Line({0, 0, 0}, {0, 0, 0}));
  // The line is replaced by a dwell, so the path holds an element but no movement. The lambda
  // gives MakeDwellFeature a local feature to work in.
  c->path.put(0, [] {
    CFeature f;
    return MakeDwellFeature(0, 1.0, f);
  }());
  CloseRgnPath(&c);
  EXPECT_FALSE(StoredPathExists(0, 9));

  OpenRgnPath(&c, 0, 10, 0, false);  // read-only over nothing
  // Reading where nothing is stored still gives a container to ask and to close, and it creates no
  // path.
  EXPECT_TRUE(RgnContainerNoPath(c));
  EXPECT_TRUE(RgnContainerIsEmpty(c));
  CloseRgnPath(&c);
  EXPECT_FALSE(StoredPathExists(0, 10));
}

TEST_F(PathRegionTest, MergeJoinsLevelsWithinTheTolerance) {
  CRgnContainer *a = nullptr, *b = nullptr;
  OpenRgnPath(&a, 2, -1, 1, true);
  OpenRgnPath(&b, 2, -1, 1, true);
  CPathRgn a1(1, 5), a2(1, 1), b1(1, 5 + 0.5 * xAccuracy), b2(1, 0);
  AddSquare(a1, 0, 0, 1, 1, true, true);
  AddSquare(a2, 0, 0, 1, 1, true, true);
  AddSquare(b1, 2, 2, 3, 3, true, true);
  AddSquare(b2, 2, 2, 3, 3, true, true);
  RgnContainerAdd(a, a1);
  RgnContainerAdd(a, a2);
  RgnContainerAdd(b, b1);
  RgnContainerAdd(b, b2);
  EXPECT_EQ(RgnContainerCount(b), 2);  // 0.5 tolerance apart is two levels when adding
  RgnContainerMerge(&a, b, xAccuracy);
  // Levels 5 and 5.00005 join, while 1 and 0 stay apart, so four regions become three and the top
  // one holds both squares.
  ASSERT_EQ(RgnContainerCount(a), 3);
  EXPECT_EQ(a->regions[0]->shape_count(), 2);
  EXPECT_EQ(a->regions[1]->z(), 1);
  EXPECT_EQ(a->regions[2]->z(), 0);
  RgnContainerNumberShapes(a);
  // Numbering starts at 1, so the second loop of the top region gets 2.
  EXPECT_EQ(a->regions[0]->shapes()[1].tag, 2);
  RgnContainerClearTags(a);
  EXPECT_EQ(a->regions[0]->shapes()[1].tag, 0);

  trMatrix up;
  TranslationMatrix(up, {0, 0, 2});
  RgnContainerTransform(a, up);
  EXPECT_EQ(a->regions[0]->z(), 7);
  CFeature f;
  // The level in the region record and the z of the elements are held separately, and both must
  // move.
  ASSERT_TRUE(a->path.get(0, f));
  EXPECT_EQ(f.start().z, 7);
  CloseRgnPath(&a);
  CloseRgnPath(&b);

  // The tolerance decides which levels join, and a set merged into itself stays as it is.
  // Levels 5, 3 and 1 against 5.04, 2.9 and 0: within 0.05 two pairs join, within 0.2 three.
  struct Case {
    // The levels and loop counts are the result expected in a, highest first. At 0.05, level 5.04
    // joins 5 and gives it two loops, but 2.9 is 0.1 from 3 and stays a level of its own. A joined
    // level keeps the z it had in a.
    double tolerance;
    std::vector<double> levels;
    std::vector<int32_t> shapes;
  } cases[] = {{0.05, {5, 3, 2.9, 1, 0}, {2, 1, 1, 1, 1}},
               {0.2, {5, 3, 1, 0}, {2, 2, 1, 1}},
               {0.001, {5.04, 5, 3, 2.9, 1, 0}, {1, 1, 1, 1, 1, 1}}};
  for (const Case& c : cases) {
    CRgnContainer *a = nullptr, *b = nullptr;
    OpenRgnPath(&a, 2, -1, 1, true);
    OpenRgnPath(&b, 2, -1, 1, true);
    for (double z : {5.0, 3.0, 1.0}) {
      CPathRgn r(1, z);
      AddSquare(r, 0, 0, 1, 1, true, true);
      RgnContainerAdd(a, r);
    }
    for (double z : {5.04, 2.9, 0.0}) {
      CPathRgn r(1, z);
      AddSquare(r, 2, 2, 3, 3, true, true);
      RgnContainerAdd(b, r);
    }
    RgnContainerMerge(&a, b, c.tolerance);
    ASSERT_EQ(RgnContainerCount(a), int32_t(c.levels.size())) << c.tolerance;
    for (size_t k = 0; k < c.levels.size(); ++k) {
      EXPECT_NEAR(a->regions[k]->z(), c.levels[k], 1e-12) << c.tolerance << " " << k;
      EXPECT_EQ(a->regions[k]->shape_count(), c.shapes[k]) << c.tolerance << " " << k;
    }
    // Into itself: nothing changes.
    const int32_t n = RgnContainerCount(a);
    CRgnContainer* before = a;
    // Each level lies within the tolerance of itself, so an ordinary merge would double the loops;
    // the call has to leave the same container with the same counts.
    RgnContainerMerge(&a, a, 1.0);
    EXPECT_EQ(a, before);
    ASSERT_EQ(RgnContainerCount(a), n);
    for (size_t k = 0; k < c.levels.size(); ++k) EXPECT_EQ(a->regions[k]->shape_count(), c.shapes[k]);
    CloseRgnPath(&a);
    CloseRgnPath(&b);
  }
}

TEST_F(PathRegionTest, AssignCopiesAndSwapNeedsTwoWritableContainers) {
  CRgnContainer *a = nullptr, *b = nullptr, *ro = nullptr;
  OpenRgnPath(&a, 2, -1, 1, true);
  OpenRgnPath(&b, 2, -1, 1, true);
  OpenRgnPath(&ro, 0, 20, 0, false);
  CPathRgn r(0, 4);
  AddSquare(r, 0, 0, 1, 1, false, true);
  RgnContainerAdd(a, r);
  CPathRgn none(1, 2);
  EXPECT_EQ(RgnContainerAdd(a, none), nullptr);  // a region without loops adds nothing
  EXPECT_EQ(RgnContainerCount(a), 1);

  RgnContainerAssign(&b, a);
  // The copy keeps the direction and has its four elements in b's own path, so clearing one
  // container later leaves the other's elements alone.
  ASSERT_EQ(RgnContainerCount(b), 1);
  EXPECT_EQ(b->regions[0]->direction(), 0);
  EXPECT_EQ(b->path.count(), 4);
  EXPECT_NE(&b->path, &a->path);

  CRgnContainer* const before = ro;
  // The container opened for reading cannot take part, and a refused swap leaves its pointer
  // unchanged.
  EXPECT_FALSE(RgnContainerSwap(&a, &ro));
  EXPECT_EQ(ro, before);
  CRgnContainer* const wasA = a;
  // The swap exchanges the two pointers rather than copying regions, so b now points at the very
  // container a did.
  EXPECT_TRUE(RgnContainerSwap(&a, &b));
  EXPECT_EQ(b, wasA);

  // After the swap, a is the container that received the copy; clearing it removes the elements
  // from its path as well as the regions.
  RgnContainerClear(a);
  EXPECT_TRUE(RgnContainerIsEmpty(a));
  EXPECT_EQ(a->path.count(), 0);
  CloseRgnPath(&a);
  CloseRgnPath(&b);
  CloseRgnPath(&ro);
}

}  // namespace
