/*
 * Checks the conversions of a tool profile, a list of vertices with radius x and height z running
 * from the top down to the tip. The reader presents such a profile as a planar loop closed by the
 * tool axis, with z shown as Y, without storing the extra lines. Other tests write cells into
 * paths, polygons and geometry lines, cut a piece out of a profile with SubPline, and find the
 * vertices where a profile turns toward or away from a direction. Most are driven by small tables
 * whose expected values were worked out from the vertices.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "geometry/entity_access.h"
#include "pathdata/convex/convex_split.h"
#include "pathdata/elements/feature.h"
#include "pathdata/store/path_reader.h"
#include "pathdata/store/path_writer.h"
#include "pathdata/store/stored_path.h"
#include "pathdata/tests/shape_test_support.h"
#include "tools/kinds/lathe_kinds.h"
#include "tools/kinds/milling_cutters.h"
#include "tools/profiles/pline_ops.h"
#include "tools/tests/tool_test_support.h"

namespace tooltest {
namespace {

// Holds no z because ReadAll has already checked that it is 0 at both ends.
struct Seg {
  double x0, y0, x1, y1;
};

// Rewinds first, so the reader's earlier position doesn't matter, and leaves it at the end. Taking
// the base reader keeps the helper independent of the profile reader.
std::vector<Seg> ReadAll(CLoopReader& r) {
  std::vector<Seg> out;
  CFeature f;
  for (r.reset(); !r.at_end(); r.next()) {
    r.current(f);
    EXPECT_EQ(int32_t(f.type), int32_t(kFeatLine));
    EXPECT_EQ(f.start().z, 0);
    EXPECT_EQ(f.end().z, 0);
    out.push_back({f.start().x, f.start().y, f.end().x, f.end().y});
  }
  return out;
}

// Pairs are radius and height and have to be given in profile order, from the top down.
CellRef Profile(const std::vector<std::pair<double, double>>& xz) {
  auto c = std::make_shared<ProfileCell>();
  for (auto [x, z] : xz) c->Push(x, z);
  return c;
}

// A profile of n vertices reads as n + 1 lines: a top cap out from the axis, n - 1 sides and a
// bottom cap back to the axis. The single vertex (2, 5) therefore gives the line out to x 2 and
// the same line back. The return along the axis is implied and is not an element.
TEST(PlineReader, AProfileReadsAsTheLoopClosedByTheAxis) {
  struct Case {
    const char* name;
    std::vector<std::pair<double, double>> xz;
    std::vector<Seg> want;
  };
  const std::vector<Case> cases = {
      {"one vertex", {{2, 5}}, {{0, 5, 2, 5}, {2, 5, 0, 5}}},
      {"three vertices",
       {{1, 4}, {1, 1}, {0.5, 0}},
       {{0, 4, 1, 4}, {1, 4, 1, 1}, {1, 1, 0.5, 0}, {0.5, 0, 0, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CellRef cell = Profile(c.xz);
    CPlineReader r(*cell);
    EXPECT_TRUE(r.random());
    EXPECT_EQ(r.first(), 0);
    // Indices run from 0 for the top cap to the vertex count for the bottom cap, one more element
    // than there are vertices.
    EXPECT_EQ(r.last(), int32_t(c.xz.size()));
    const std::vector<Seg> got = ReadAll(r);
    ASSERT_EQ(got.size(), c.want.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_DOUBLE_EQ(got[i].x0, c.want[i].x0) << i;
      EXPECT_DOUBLE_EQ(got[i].y0, c.want[i].y0) << i;
      EXPECT_DOUBLE_EQ(got[i].x1, c.want[i].x1) << i;
      EXPECT_DOUBLE_EQ(got[i].y1, c.want[i].y1) << i;
    }
    // The loop test sees the closed outline: the profile runs down the right of the axis and
    // comes back along it, clockwise in the reader's plane.
    int dir = -1;
    // A single vertex goes out and back over the same line and encloses no area, so it has no
    // direction to test.
    if (c.xz.size() > 1) {
      ASSERT_TRUE(r.find_direction(dir));
      EXPECT_EQ(dir, 0);
    }
  }
}

TEST(PlineReader, SeekPrevNextAndCloneKeepTheirPlace) {
  CellRef cell = Profile({{1, 4}, {1, 1}, {0.5, 0}});
  // Three vertices, which is also the index of the bottom cap.
  const int32_t n = 3;
  CPlineReader r(*cell);
  CFeature f;
  ASSERT_TRUE(r.seek(n));
  r.current(f);
  EXPECT_DOUBLE_EQ(f.start().x, 0.5);  // the bottom cap
  EXPECT_DOUBLE_EQ(f.end().x, 0);
  // A seek outside 0 to n fails and leaves the position where it was, both above and below the
  // range.
  EXPECT_FALSE(r.seek(n + 1));
  EXPECT_EQ(r.index(), n);
  EXPECT_FALSE(r.seek(-1));
  EXPECT_EQ(r.index(), n);
  // Stepping past the last element sets the end state and wraps the index to 0, so the index alone
  // cannot tell the end from the start; at_end can.
  r.next();
  EXPECT_TRUE(r.at_end());
  EXPECT_EQ(r.index(), 0);
  r.reset();
  EXPECT_FALSE(r.at_end());
  // Stepping back from the first element wraps to the bottom cap.
  r.prev();
  EXPECT_EQ(r.index(), n);
  r.seek(2);
  std::unique_ptr<CLoopReader> copy(r.clone());
  // The clone starts at the original's position, here the side from (1, 1) to (0.5, 0).
  EXPECT_EQ(copy->index(), 2);
  copy->current(f);
  EXPECT_DOUBLE_EQ(f.start().y, 1);
  EXPECT_DOUBLE_EQ(f.end().y, 0);
  CBox3d box;
  // The box includes the caps, so it reaches x 0 although the smallest vertex radius is 0.5.
  ASSERT_TRUE(r.bbox(box));
  EXPECT_DOUBLE_EQ(box.max.y, 4);
  EXPECT_DOUBLE_EQ(box.min.x, 0);
  EXPECT_DOUBLE_EQ(box.max.x, 1);
  // Without vertices the reader is at end from the start and writes nothing.
  ProfileCell empty;
  CPlineReader e(empty);
  EXPECT_TRUE(e.at_end());
  CFeature untouched = MakeLineFeature({7, 8, 9}, {1, 2, 3});
  e.current(untouched);
  EXPECT_EQ(untouched.start().x, 7);
  EXPECT_EQ(untouched.end().z, 3);
}

class PlinePaths : public ToolPartTest {};

TEST_F(PlinePaths, OutlinesWriteOneLinePerSegmentWithTheirMoveClass) {
  struct Case {
    const char* name;
    std::vector<std::pair<double, double>> xy;
    bool closed;
    // One tag for each vertex. Tag -2 gives its line move class 1, while -1 and 5 give class 0. An
    // open run of three vertices has two lines, so its last tag, -7, starts none.
    std::vector<int32_t> tags;
    std::vector<Seg> want;
    std::vector<int> moveClass;
  };
  const std::vector<Case> cases = {
      {"closed two vertices", {{0, 0}, {3, 1}}, true, {-1, -1}, {{0, 0, 3, 1}, {3, 1, 0, 0}}, {0, 0}},
      {"open, a non-cutting run",
       {{0, 0}, {1, 0}, {1, 2}},
       false,
       {-2, 5, -7},
       {{0, 0, 1, 0}, {1, 0, 1, 2}},
       {1, 0}},
      {"one vertex", {{4, 4}}, true, {-1}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProfileCell cell;
    for (size_t i = 0; i < c.xy.size(); ++i) {
      CellVertex v;
      v.x = c.xy[i].first;
      v.y = c.xy[i].second;
      // A height other than 0 shows that the lines keep the vertices' z.
      v.z = 2;
      v.tag = c.tags[i];
      cell.points.push_back(v);
    }
    // Closing adds the line from the last vertex back to the first, but a single vertex still
    // writes nothing.
    cell.closed = c.closed;
    CPath path;
    ASSERT_TRUE(path.open(2, -1));
    PlineToPath(cell, path);
    ASSERT_EQ(path.count(), int32_t(c.want.size()));
    for (int32_t i = 0; i < path.count(); ++i) {
      CFeature f;
      ASSERT_TRUE(path.get(i, f));
      EXPECT_EQ(int32_t(f.type), int32_t(kFeatLine));
      EXPECT_DOUBLE_EQ(f.start().x, c.want[size_t(i)].x0);
      EXPECT_DOUBLE_EQ(f.start().y, c.want[size_t(i)].y0);
      EXPECT_DOUBLE_EQ(f.end().x, c.want[size_t(i)].x1);
      EXPECT_DOUBLE_EQ(f.end().y, c.want[size_t(i)].y1);
      EXPECT_DOUBLE_EQ(f.end().z, 2);
      EXPECT_EQ(f.nibble(0), c.moveClass[size_t(i)]) << i;
    }
    path.close();
  }
}

// The feature passed in is both input and output: a new line starts at its end, and it then holds
// that new line. The starting feature itself is not written, so two calls give two elements and
// the first begins at (1, 0).
TEST_F(PlinePaths, AppendLineToRunsOnFromTheFeaturesEnd) {
  CPath path;
  ASSERT_TRUE(path.open(2, -1));
  {
    // The buffer has a block of its own so that it is destroyed before the path is counted.
    PathBuffer buffer(&path, PathBufParams(1, 1, 1, 1e-6, 1e-6));
    CFeature f = MakeLineFeature({0, 0, 0}, {1, 0, 0});
    AppendLineTo({1, 2, 0}, f, buffer);
    AppendLineTo({5, 2, 0}, f, buffer);
  }
  ASSERT_EQ(path.count(), 2);
  CFeature a, b;
  ASSERT_TRUE(path.get(0, a));
  ASSERT_TRUE(path.get(1, b));
  EXPECT_EQ(a.start().x, 1);
  EXPECT_EQ(a.start().y, 0);
  EXPECT_EQ(a.end().y, 2);
  EXPECT_EQ(b.start().x, 1);
  EXPECT_EQ(b.end().x, 5);
  path.close();
}

TEST(PlineLoops, ALoopRoundTripKeepsPositionsTagsAndCreaseNormals) {
  ProfileCell cell;
  cell.flags = kCellKeepWhole;
  for (int i = 0; i < 3; ++i) {
    CellVertex v;
    v.x = i;
    v.y = 2 * i;
    v.z = 1;
    v.tag = 20 + i;
    v.normalCount = i;  // none, one, a crease
    v.normal[0] = {1, 0, 0};
    v.normal[1] = {0, 1, 0};
    // The vertex with no normals also gets a zero vector, so its data agrees with its count.
    if (i == 0) v.normal[0] = {0, 0, 0};
    cell.points.push_back(v);
  }
  Polygon loop;
  PlineToLoop(cell, loop);
  ASSERT_EQ(loop.size(), 3u);
  // The second argument supplies what a polygon doesn't carry, here the flags. The shank and tip
  // indices are not taken over and come back as -1.
  CellRef back = PlineFromLoop(loop, &cell);
  ASSERT_EQ(back->points.size(), 3u);
  EXPECT_EQ(back->closed, 1);
  EXPECT_EQ(back->single, 1);
  EXPECT_EQ(back->shankEnd, -1);
  EXPECT_EQ(back->tipStart, -1);
  EXPECT_EQ(back->flags, kCellKeepWhole);
  for (size_t i = 0; i < 3; ++i) {
    const CellVertex& v = back->points[i];
    EXPECT_EQ(v.x, cell.points[i].x);
    EXPECT_EQ(v.y, cell.points[i].y);
    EXPECT_EQ(v.tag, cell.points[i].tag);
    EXPECT_EQ(v.normalCount, cell.points[i].normalCount) << i;
  }
  EXPECT_EQ(back->points[2].normal[1].y, 1);
  // This vertex was given a second normal with y 1, but its count of 1 says it is no crease, so
  // that normal is dropped on the way.
  EXPECT_EQ(back->points[1].normal[1].y, 0);  // the second normal only for a crease
}

// Size is a diameter, so 0.5 becomes radius 0.25. A tool of another kind and a number without a
// tool still return a cell with two vertices, all zero, so callers get a cell rather than null.
TEST_F(PlinePaths, AUtilityToolIsACylinderOfHalfItsSizeAndOthersAreEmpty) {
  RegisterToolKinds();
  auto* u = Place<QVTools::QV_UtilLT>(8);
  u->SetSize(0.5);
  u->SetLen(3);
  Place<QVTools::QV_FinishEndMill>(9);
  struct Case {
    int32_t tool;
    double radius, len;
  };
  for (const Case& c : {Case{8, 0.25, 3}, Case{9, 0, 0}, Case{77, 0, 0}}) {
    SCOPED_TRACE(c.tool);
    CellRef p = MakeUtilToolPline(c.tool);
    ASSERT_TRUE(p);
    ASSERT_EQ(p->points.size(), 2u);
    EXPECT_DOUBLE_EQ(p->points[0].x, c.radius);
    EXPECT_DOUBLE_EQ(p->points[0].z, c.len);
    EXPECT_DOUBLE_EQ(p->points[1].x, c.radius);
    EXPECT_DOUBLE_EQ(p->points[1].z, 0);
    EXPECT_EQ(p->shankEnd, 0);
    EXPECT_EQ(p->tipStart, 0);
  }
}

TEST(SubPline, InnerEndsGetCapsAndReachHalfAPixelFurther) {
  // A profile of five vertices down a 3-4-5 slope then straight down; tip start at 3.
  auto cell = std::make_shared<ProfileCell>();
  const std::vector<std::pair<double, double>> xz = {{1, 10}, {1, 8}, {4, 4}, {4, 1}, {0, 0}};
  for (auto [x, z] : xz) {
    cell->Push(x, z);
    // One normal per vertex, so a count of 2 later on can only come from an added cap.
    cell->AddNormal({1, 0, 0});
  }
  cell->shankEnd = 1;
  cell->tipStart = 3;
  const double pixel = 0.2;  // half a pixel is 0.1
  struct Case {
    // Both ends are inclusive indices into the source profile.
    int32_t first, last;
    // The expected indices are counted from the start of the piece, and are -1 when the mark lies
    // outside it. The tip start 3 becomes 3 - 2 = 1 in the piece 2..3 and 0 in the piece 3..4.
    int32_t shank, tip;
    double x0, z0, xl, zl;
    bool upCap, downCap;
  };
  const std::vector<Case> cases = {
      // The top piece is not extended at its top; its end goes 0.1 on along 8 -> 4 (3-4-5).
      {0, 2, 1, -1, 1, 10, 4 + 0.06, 4 - 0.08, false, true},
      // A middle piece: its start backs up away from its second vertex.
      {2, 3, -1, 1, 4, 4 + 0.1, 4, 1 - 0.1, true, true},
      // The tip piece ends at the tip unchanged.
      {3, 4, -1, 0, 4 + 0.4 / std::sqrt(17.0), 1 + 0.1 / std::sqrt(17.0), 0, 0, true, false},
      // A piece of one vertex gets both caps but is not moved.
      {2, 2, -1, -1, 4, 4, 4, 4, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.first << ".." << c.last);
    CellRef p = SubPline(*cell, c.first, c.last, pixel);
    ASSERT_TRUE(p);
    ASSERT_EQ(p->points.size(), size_t(c.last - c.first + 1));
    EXPECT_EQ(p->closed, 0);
    EXPECT_EQ(p->single, 1);
    EXPECT_EQ(p->shankEnd, c.shank);
    EXPECT_EQ(p->tipStart, c.tip);
    EXPECT_NEAR(p->points.front().x, c.x0, 1e-12);
    EXPECT_NEAR(p->points.front().z, c.z0, 1e-12);
    EXPECT_NEAR(p->points.back().x, c.xl, 1e-12);
    EXPECT_NEAR(p->points.back().z, c.zl, 1e-12);
    const CellVertex& f = p->points.front();
    const CellVertex& l = p->points.back();
    if (c.upCap) {
      EXPECT_EQ(f.normalCount, 2);
      EXPECT_EQ(f.normal[0].z, 1);
      // With one vertex the down cap takes the second slot, so the original normal has no place
      // left to be checked in.
      if (p->points.size() > 1) {
        EXPECT_EQ(f.normal[1].x, 1);  // the leaving normal stays
      }
    } else {
      EXPECT_EQ(f.normalCount, 1);
    }
    if (c.downCap) {
      EXPECT_EQ(l.normalCount, 2);
      EXPECT_EQ(l.normal[1].z, -1);
    }
    // The source is not changed.
    EXPECT_EQ(cell->points[size_t(c.first)].x, xz[size_t(c.first)].first);
  }
  // The five vertices end at index 4, so a last index of 5 is refused, and so is a range that ends
  // before it starts. Both return an empty reference.
  EXPECT_FALSE(SubPline(*cell, 3, 5, pixel));
  EXPECT_FALSE(SubPline(*cell, 3, 2, pixel));
}

class PlineGeometry : public shapetest::ShapeGeoTest {};

// Slots count from 1, and deleted ones stay within the slot count, so they have to be filtered out
// here.
int32_t LiveLines(int16_t wg) {
  int32_t n = 0;
  for (int32_t s = 1; s <= GetGeoSlotCount(kGeoLine); ++s)
    n += IsGeoNotDeleted(wg, MakeGeoRef(s, kGeoLine));
  return n;
}

TEST_F(PlineGeometry, EachLoopBecomesAClosedChainOfLines) {
  Polygon square, triangle;
  for (auto [x, y] : std::vector<std::pair<double, double>>{{0, 0}, {2, 0}, {2, 2}, {0, 2}}) {
    PolyVertex v;
    v.x = x;
    v.y = y;
    square.push_back(v);
  }
  for (auto [x, y] : std::vector<std::pair<double, double>>{{5, 0}, {7, 0}, {6, 1}}) {
    PolyVertex v;
    v.x = x;
    v.y = y;
    triangle.push_back(v);
  }
  // The difference is what counts, so lines already in the part don't disturb the result: 4 for
  // the square, 3 for the triangle and none for the empty loop.
  const int32_t before = LiveLines(wg_);
  LoopsToGeometry({square, triangle, Polygon{}});
  EXPECT_EQ(LiveLines(wg_) - before, 7);
}

}  // namespace
}  // namespace tooltest

namespace tooltest {
namespace {

// Downward, the waist's first side narrows and faces the direction, its second side widens and
// faces away, and the bottom cap faces again. The turns to facing are therefore at 0 and 2 and the
// turn to away is at 1. A listed index is the vertex where the segment with the new facing starts.
TEST(FacingFlips, FlipsAreFoundByKindAlongTheClosedProfile) {
  // A cylinder (0.5, 2) down to (0.5, 0), and a waisted profile: in to (0.2, 1), out to (0.5, 0).
  const CellRef cylinder = MakeCylinderCell(0.5, 2, 0);
  const CellRef waist = Profile({{0.5, 2}, {0.2, 1}, {0.5, 0}});
  struct Case {
    const char* name;
    CellRef cell;
    double px, pz;
    // Chooses which turns are listed: true for those to facing, false for those to away.
    bool facing;
    std::vector<int32_t> want;
  };
  const std::vector<Case> cases = {
      // Across the axis: the side faces, the caps (value 0) keep the side's facing.
      {"cylinder, radial, to facing", cylinder, 1, 0, true, {0}},
      {"cylinder, radial, to away", cylinder, 1, 0, false, {}},
      // Along the axis downward: only the bottom cap faces.
      {"cylinder, down the axis", cylinder, 0, -1, true, {1}},
      {"waist, down the axis, to away", waist, 0, -1, false, {1}},
      {"waist, down the axis, to facing", waist, 0, -1, true, {0, 2}},
      {"too short a vector", cylinder, 1e-16, 0, true, {}},
      {"no vertices", std::make_shared<ProfileCell>(), 1, 0, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<int32_t> list;
    FindFacingFlips(*c.cell, c.px, c.pz, c.facing, false, list);
    EXPECT_EQ(list, c.want);
  }
  // Unsorted, a listed index is not added again; sorted, it goes into its place once.
  std::vector<int32_t> unsorted{5, 1};
  FindFacingFlips(*cylinder, 0, -1, true, false, unsorted);
  EXPECT_EQ(unsorted, (std::vector<int32_t>{5, 1}));
  std::vector<int32_t> sorted{0, 5};
  FindFacingFlips(*cylinder, 0, -1, true, true, sorted);
  EXPECT_EQ(sorted, (std::vector<int32_t>{0, 1, 5}));
  FindFacingFlips(*cylinder, 0, -1, true, true, sorted);
  EXPECT_EQ(sorted, (std::vector<int32_t>{0, 1, 5}));
}

}  // namespace
}  // namespace tooltest
