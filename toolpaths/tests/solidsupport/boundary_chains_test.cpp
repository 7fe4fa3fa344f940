// The machining boundary as chains of a surfacing model, the point and value lists, the array
// growth of the one template, and the reader scans that stop at link markers. Oracles: the
// boundary shapes' own geometry (rectangle corners, the circle's radius and the chord sag that
// the part machining tolerance allows) and the marker layout the test writes.
#include "toolpaths/solidsupport/boundary_chains.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "document/op_queries.h"
#include "document/opcreate/process_geometry.h"
#include "geometry/tarray.h"
#include "pathdata/elements/feature.h"
#include "pathdata/store/path_reader.h"
#include "pathdata/store/stored_path.h"
#include "pathdata/tests/readers_test_support.h"
#include "toolpaths/solidsupport/link_scans.h"
#include "toolpaths/solidsupport/point_lists.h"
#include "toolpaths/tests/solidsupport/held_shapes.h"

namespace {

// A copy of a field of a packed record (gtest binds references, which packed fields cannot give).
template <class T>
T V(T v) {
  return v;
}

// A temporary path, closed at the end of the scope.
struct TempPathFixture {
  CPath path;
  // ASSERT_TRUE cannot be used in a constructor, so a failed open is recorded as a failure while
  // the test body still runs on the unopened path.
  TempPathFixture() { EXPECT_TRUE(path.open_ex(2, -1, true, 1, 0)); }
  ~TempPathFixture() { path.close(); }
};

using heldtest::gShapes;
using heldtest::Holders;
using heldtest::Line;

// The markers made here differ only in their code, so a test sets up a path's structure by the
// numbers it passes.
CFeature Marker(int32_t code) {
  CFeature f;
  f.set_type(kFeatCTool);
  f.u.ctool.code = code;
  return f;
}

// A boundary shape: the features of one closed chain.
using Shape = std::vector<CFeature>;
// Each line ends where the next begins and the last returns to (x0, y0), so the shape is closed;
// with x0 < x1 and y0 < y1 it runs counter-clockwise. The default Z of 7 differs from the levels
// the tests ask for, so a chain that kept the shape's own Z would show.
Shape Rect(double x0, double y0, double x1, double y1, double z = 7) {
  return {Line({x0, y0, z}, {x1, y0, z}), Line({x1, y0, z}, {x1, y1, z}), Line({x1, y1, z}, {x0, y1, z}),
          Line({x0, y1, z}, {x0, y0, z})};
}
// The arc starts and ends at the same point, (cx + r, cy), which stands for the full circle. The
// marker ahead of it must add no point to the chain, because the circle test measures every point
// against the radius.
Shape Circle(double cx, double cy, double r, double z = 7) {
  return {Marker(15), MakeArcFeature({cx + r, cy, z}, {cx + r, cy, z}, {cx, cy, z}, r, 1)};
}

// The tests hand their shapes over through the global gShapes: Holders is installed as the process
// geometry builder, and MakeBoundaryChains then works on whatever gShapes holds. A test must
// therefore fill gShapes before that call.
class BoundaryChains : public readtest::PathDocFixture {
 protected:
  void SetUp() override {
    PathDocFixture::SetUp();
    saved_ = SetProcessGeometryBuilder(Holders);
    gShapes.clear();
  }
  void TearDown() override {
    // The builder is process-wide, so the earlier one goes back before the base fixture is torn
    // down; otherwise later tests would still get their geometry from Holders.
    SetProcessGeometryBuilder(saved_);
    gShapes.clear();
    PathDocFixture::TearDown();
  }
  ProcessGeometryBuilder saved_ = nullptr;
};

TEST_F(BoundaryChains, NoShapeGivesNoChainAndKeepsTheBoxList) {
  SurfaceModel m;
  // CBox3d takes its maximum corner first, then its minimum. This box is put in beforehand to show
  // that a run without shapes leaves the list alone, while the next test shows that a run with a
  // shape replaces it.
  m.boxList.MergeBox(CBox3d{{3, 3, 0}, {1, 1, 0}});
  EXPECT_EQ(MakeBoundaryChains(m, 0, 1), 0);
  EXPECT_EQ(m.chainCount, 0);
  ASSERT_EQ(m.boxList.count(), 1);
  EXPECT_EQ(m.boxList.boxes[0].max.x, 3);
}

TEST_F(BoundaryChains, OneRectangleIsOneClosedChainAtTheLevel) {
  gShapes = {Rect(0, 0, 4, 2)};
  SurfaceModel m;
  m.boxList.MergeBox(CBox3d{{30, 30, 0}, {20, 20, 0}});
  ASSERT_EQ(MakeBoundaryChains(m, -1.5, 1), 0);
  ASSERT_EQ(m.chainCount, 1);
  const BoundaryChain& c = m.chains[0];
  // Four lines give five points: the start of the first line and the end of each line, so the last
  // point repeats the first.
  ASSERT_EQ(c.count, 5);
  const double want[5][2] = {{0, 0}, {4, 0}, {4, 2}, {0, 2}, {0, 0}};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(V(c.points[i].tag), -1);
    EXPECT_DOUBLE_EQ(V(c.points[i].x), want[i][0]);
    EXPECT_DOUBLE_EQ(V(c.points[i].y), want[i][1]);
    EXPECT_DOUBLE_EQ(V(c.points[i].z), -1.5) << "every point at the level";
  }
  ASSERT_EQ(m.boxList.count(), 1) << "the box list is the boundary's";
  EXPECT_EQ(m.boxList.boxes[0].max.x, 4);
  EXPECT_EQ(m.boxList.boxes[0].min.y, 0);
  TempPathFixture t;
  ChainToPath(0, m, t.path);
  // Going back to a path, each pair of neighbouring points makes one feature, so five points give
  // four lines.
  EXPECT_EQ(t.path.count(), 4);
}

TEST_F(BoundaryChains, ACircleInsideARectanglePassesAndIsSteppedAtThePartTolerance) {
  gShapes = {Rect(0, 0, 10, 10), Circle(5, 5, 2)};
  SurfaceModel m;
  ASSERT_EQ(MakeBoundaryChains(m, 0, 1), 0);
  ASSERT_EQ(m.chainCount, 2);
  const BoundaryChain& c = m.chains[1];
  const double tol = GetPartMachiningTol(), r = 2;
  // Every point on the circle; every chord's middle within the tolerance of it; and not many
  // more points than a chord of sag tol needs.
  const int least = int(std::ceil(M_PI / std::acos(1 - tol / r)));
  EXPECT_GE(c.count, least);
  EXPECT_LE(c.count, 4 * least + 8);
  for (int i = 0; i < c.count; ++i) {
    EXPECT_NEAR(std::hypot(c.points[i].x - 5, c.points[i].y - 5), r, 1e-9);
    if (i == 0) continue;
    const double mx = (c.points[i].x + c.points[i - 1].x) / 2, my = (c.points[i].y + c.points[i - 1].y) / 2;
    // A chord is nearest the centre at its middle, so the radius less that distance is its sag.
    // The small factor only allows for rounding.
    EXPECT_LE(r - std::hypot(mx - 5, my - 5), tol * (1 + 1e-9));
  }
  EXPECT_NEAR(c.points[0].x, c.points[c.count - 1].x, 1e-9) << "closed";
  EXPECT_EQ(CheckChainsCross(m), 0);
  EXPECT_EQ(m.boxList.count(), 1) << "the circle's box lies in the rectangle's";
}

TEST_F(BoundaryChains, CrossingBoundariesAreRefusedAndTheChainsStayWithTheModel) {
  // The circle reaches x = 12 and cuts the side x = 10 at y = 3 and y = 7; the two squares cut
  // each other at (10, 5) and (5, 10). In the third case only the first and last rectangles meet,
  // so comparing neighbouring chains alone would miss it.
  const std::vector<std::vector<Shape>> crossing{{Rect(0, 0, 10, 10), Circle(10, 5, 2)},
                                                 {Rect(0, 0, 10, 10), Rect(5, 5, 15, 15)},
                                                 {Rect(0, 0, 4, 4), Rect(20, 0, 24, 4), Rect(3, 1, 6, 2)}};
  for (const auto& shapes : crossing) {
    gShapes = shapes;
    SurfaceModel m;
    EXPECT_EQ(MakeBoundaryChains(m, 0, 1), -5279);
    EXPECT_EQ(m.chainCount, int32_t(shapes.size()));  // freed by the model (the leak check)
  }
  gShapes = {Rect(0, 0, 10, 10), Rect(2, 2, 8, 8), Rect(20, 0, 24, 4)};
  SurfaceModel m;
  EXPECT_EQ(MakeBoundaryChains(m, 0, 1), 0) << "nested and apart";
  // The nested rectangle adds no box of its own, while the one starting at x = 20 is apart and
  // does, so three chains give two boxes.
  EXPECT_EQ(m.boxList.count(), 2);
}

TEST_F(BoundaryChains, ChainsFromAWrappingRangeSkipMarkers) {
  TempPathFixture t;
  for (const CFeature& f : Rect(0, 0, 1, 1)) t.path.append(f);
  t.path.append(Marker(48));
  // This array belongs to no SurfaceModel, so the test has to free the points itself at the end,
  // with std::free.
  BoundaryChain chains[1];
  // From element 2 round to element 1: two lines, the marker, two lines.
  ASSERT_EQ(MakeChainFromPath(0, 2, 1, t.path, t.path.count(), chains, 3), 0);
  // The elements are taken in the order 2, 3, 4, 0, 1. Element 4 is the marker and gives no point,
  // so the chain runs (1, 1), (0, 1), (0, 0), (1, 0), (1, 1).
  ASSERT_EQ(chains[0].count, 5);
  EXPECT_EQ(V(chains[0].points[0].x), 1);
  EXPECT_EQ(V(chains[0].points[0].y), 1);
  EXPECT_EQ(V(chains[0].points[4].x), 1);
  EXPECT_EQ(V(chains[0].points[4].y), 1);
  std::vector<double> offsets{1, 2, 3};
  ReverseChains(offsets, 1, chains);
  EXPECT_EQ(offsets, (std::vector<double>{3, 2, 1}));
  // A closed chain has the same first point in either direction, so only the second point tells:
  // it was (0, 1) and is now (1, 0).
  EXPECT_EQ(V(chains[0].points[0].x), 1);
  EXPECT_EQ(V(chains[0].points[1].x), 1);
  EXPECT_EQ(V(chains[0].points[1].y), 0) << "the points run the other way";
  std::free(chains[0].points);
}

TEST(PointLists, AddPointSkipsARepeatInXYWhateverItsZ) {
  TaggedPointList l;
  EXPECT_TRUE(l.AddPoint({1, 2, 3}, 7, true));
  // The repeat test has a tolerance: an offset of 5e-11 in X counts as the same point, while 2e-10
  // in Y, two lines below, makes a new one. Passing false as the last argument adds the point
  // regardless.
  EXPECT_FALSE(l.AddPoint({1 + 5e-11, 2, 9}, 8, true)) << "differs only in Z";
  EXPECT_TRUE(l.AddPoint({1 + 5e-11, 2, 9}, 8, false));
  EXPECT_TRUE(l.AddPoint({1, 2 + 2e-10, 3}, 9, true));
  ASSERT_EQ(l.count, 3);
  EXPECT_EQ(V(l[1].tag), 8);
  EXPECT_EQ(V(l.last().tag), 9);
  const ChainPoint two[2] = {{5, 5, 5, 1}, {6, 6, 6, 2}};
  // Append and AppendOne return the index of the first slot they added, which is the count before
  // the call: 3, then 5 after two more points.
  EXPECT_EQ(l.Append(2, two), 3);
  EXPECT_EQ(l.AppendOne(), 5);
  EXPECT_TRUE(l.InsertAt(0, 1, two + 1));
  EXPECT_EQ(V(l[0].tag), 2);
  EXPECT_EQ(l.count, 7);
  EXPECT_EQ(V(l.last().x), 0) << "an appended slot is empty";
}

TEST(PointLists, ValueArraysSortReverseAndAssignInOrder) {
  ValueArray v;
  const double in[6] = {3, -1, 7, 7, 0.5, 2};
  TArrayAppend(v, 6, in);
  v.SortAscending();
  EXPECT_EQ(std::vector<double>(v.data, v.data + 6), (std::vector<double>{-1, 0.5, 2, 3, 7, 7}));
  v.SortDescending();
  EXPECT_EQ(std::vector<double>(v.data, v.data + 6), (std::vector<double>{7, 7, 3, 2, 0.5, -1}));
  v.Reverse();
  EXPECT_EQ(v[0], -1);
  ValueArray falling, rising;
  // Each source runs opposite to the order asked for, since v is rising here and falling is
  // falling, so a plain copy would fail both checks.
  falling.AssignOrdered(v, true);
  rising.AssignOrdered(falling, false);
  EXPECT_EQ(std::vector<double>(falling.data, falling.data + 6), (std::vector<double>{7, 7, 3, 2, 0.5, -1}));
  EXPECT_EQ(std::vector<double>(rising.data, rising.data + 6), (std::vector<double>{-1, 0.5, 2, 3, 7, 7}));
  ValueArray one;
  // A single value is the smallest array that sorting and reversing must leave as it is.
  TArrayAppend(one, 1, in);
  one.SortAscending();
  one.Reverse();
  EXPECT_EQ(one[0], 3);
}

TEST(PointLists, TheArrayTemplateGrowsCopiesAndIterates) {
  struct Case {
    int32_t from, growth, to;
    bool exact;
    int32_t capacity;
  } cases[] = {{5, 16, 40, false, 64}, {5, 16, 16, false, 16}, {5, 16, 17, false, 32},
               {5, 4, 5, false, 8},    {5, 16, 40, true, 40},  {5, 16, 0, false, 16}};
  for (const Case& c : cases) {
    ValueArray a(c.growth);
    ASSERT_TRUE(TArrayResize(a, c.from, false));
    ASSERT_TRUE(TArrayResize(a, c.to, c.exact));
    EXPECT_EQ(a.capacity, c.capacity) << c.from << " -> " << c.to << (c.exact ? " exact" : "");
    EXPECT_EQ(a.count, c.to);
  }
  ValueArray a;
  TArrayResize(a, 5, false);
  TArrayResize(a, 0, true);
  EXPECT_EQ(a.data, nullptr) << "exact 0 frees the array";
  EXPECT_EQ(a.capacity, 0);
  // Reserving works from an array without storage and raises only the capacity; the count stays 0.
  TArrayReserve(a, 20);
  EXPECT_EQ(a.capacity, 32);
  EXPECT_TRUE(a.empty());
  // Chains of points copy deeply.
  PassChainList chains;
  TArrayResize(chains, 2, false);
  chains[1].AddPoint({1, 1, 1}, 4, false);
  PassChainList copy = chains;
  // The added point must show in the copy alone; if the two lists shared storage, the count of
  // chains[1] would change too.
  copy[1].AddPoint({2, 2, 2}, 5, false);
  EXPECT_EQ(chains[1].count, 1);
  EXPECT_EQ(copy[1].count, 2);
  EXPECT_EQ(copy.capacity, chains.capacity);
  chains = copy;
  EXPECT_EQ(V(chains[1].last().tag), 5);
  int visited = 0;
  for (TArrayIterator<TaggedPointList> it(chains); !it.done(); it.advance()) visited += it.current()->count;
  // The first chain is empty and the second has two points after the assignment, so the sum is 2.
  EXPECT_EQ(visited, 2);
}

TEST(PointLists, LevelsAndCrossingListsStartEmpty) {
  ZLevelList levels;
  const ZLevel two[2] = {{3, 1, 0}, {1.5, 0, 1}};
  TArrayAppend(levels, 2, two);
  // A null source inserts a zeroed element, which appears as the middle 0 in the values below.
  TArrayInsert(levels, 1, 1, nullptr);
  EXPECT_EQ(levels[1].z, 0);
  EXPECT_EQ(levels[1].flat, 0);
  // The 9 is there to show that ToZValues replaces the vector's contents and does not append to
  // them.
  std::vector<double> zs{9};
  levels.ToZValues(zs);
  EXPECT_EQ(zs, (std::vector<double>{3, 0, 1.5}));
  LevelCrossingsList batch;
  TArrayResize(batch, 3, false);
  EXPECT_EQ(batch[2].crossings.count, 0);
  EXPECT_EQ(batch[2].crossings.growth, 16);
  batch[1].Init(5, 7);
  EXPECT_EQ(batch[1].start1.count, 5);
  EXPECT_EQ(batch[1].count2.count, 7);
  EXPECT_EQ(batch[1].count2[6], 0);
  // The 12 is 5 + 7, the two sizes given to Init, so at least 148 crossings are reserved while the
  // list itself stays empty.
  EXPECT_GE(batch[1].crossings.capacity, 4 * 12 + 100);
  EXPECT_EQ(batch[1].crossings.count, 0);
  const Crossing c{1, 2, 3, 0};
  TArrayAppend(batch[1].crossings, 1, &c);
  LevelCrossingsList copy = batch;
  copy[1].crossings[0].mark = 2;
  EXPECT_EQ(batch[1].crossings[0].mark, 0) << "copies are deep";
}

TEST(PointLists, ScanGridsAndOneBoxLists) {
  ScanGrid g(4, 32);
  EXPECT_EQ(g.u, 4);
  EXPECT_EQ(g.v, 32);
  EXPECT_TRUE(g.us.empty());
  EXPECT_EQ(g.us.growth, 4);
  EXPECT_EQ(g.vs.growth, 32);
  // The box goes in with Z from -4 to 5 and comes out flat at Z = 0; only its X and Y extents are
  // kept.
  const BoxList l = BoxListOf(CBox3d{{2, 3, 5}, {1, 1, -4}});
  ASSERT_EQ(l.count(), 1);
  EXPECT_EQ(l.boxes[0].max.x, 2);
  EXPECT_EQ(l.boxes[0].min.y, 1);
  EXPECT_EQ(l.boxes[0].max.z, 0);
  EXPECT_EQ(l.boxes[0].min.z, 0);
}

class LinkScans : public readtest::PathDocFixture {};

TEST_F(LinkScans, ScansStopAtTheLinkMarkers) {
  TempPathFixture t;
  // 0 marker 28, 1 line, 2 connect start, 3 line, 4 connect end, 5 marker 29, 6 retract start,
  // 7 retract end, 8 line
  t.path.append(Marker(28));
  t.path.append(Line({0, 0, 0}, {1, 0, 0}));
  t.path.append(Marker(35));
  t.path.append(Line({1, 0, 0}, {1, 1, 0}));
  t.path.append(Marker(36));
  t.path.append(Marker(29));
  t.path.append(Marker(48));
  t.path.append(Marker(49));
  t.path.append(Line({1, 1, 0}, {2, 1, 0}));
  CPathReader r(&t.path);
  r.reset();
  TempPathFixture out;
  CopyUntilLinkStart(r, out.path);
  // The two copied elements are marker 28 and the first line, so a marker that starts no link is
  // copied like motion.
  EXPECT_EQ(out.path.count(), 2);
  EXPECT_EQ(r.index(), 2) << "the reader stays on the marker";
  // The search leaves the reader on the end marker it found. The next() that follows steps to
  // element 5, and the scan passes over marker 29 there to reach the retract start at 6.
  EXPECT_EQ(FindLinkEnd(r), 4);
  r.next();
  EXPECT_EQ(FindMotionOrLinkStart(r), 6);
  EXPECT_EQ(FindLinkEnd(r), 7);
  r.next();
  // Here the scan stops on a line, not a marker, and the reader is already on it, so the current
  // element is tested before any step.
  EXPECT_EQ(FindMotionOrLinkStart(r), 8);
  EXPECT_EQ(FindLinkEnd(r), -1) << "no end marker before the end";
  // A path that starts with a retract copies nothing.
  TempPathFixture t2, out2;
  t2.path.append(Marker(48));
  t2.path.append(Line({0, 0, 0}, {1, 0, 0}));
  CPathReader r2(&t2.path);
  r2.reset();
  CopyUntilLinkStart(r2, out2.path);
  EXPECT_EQ(out2.path.count(), 0);
  // ForEach sees every element.
  CPathReader r3(&t.path);
  r3.reset();
  int n = 0;
  // The callback captures nothing, so the counter travels through the untyped user pointer. The
  // count of 9 includes the markers.
  ForEachFeature(r3, [](const CFeature&, void* u) { ++*static_cast<int*>(u); }, &n);
  EXPECT_EQ(n, 9);
}

}  // namespace
