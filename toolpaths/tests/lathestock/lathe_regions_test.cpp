/*
 * Round-trips lathe regions through stored paths and checks the helpers that reshape and combine
 * them. The storing tests write a region with StoreRegion, or raw elements and table bytes with
 * WriteStored, then read back either the raw block or a rebuilt region through LoadRegion. The
 * stored table is pinned byte by byte, so a change of its layout shows up here even when store and
 * load still agree with each other. The remaining tests work on small rectangles and polygons
 * whose areas can be worked out by hand. One test replaces a process-wide engine hook and has to
 * put it back before it ends.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "document/operations.h"
#include "pathdata/regions/path_region_pending.h"
#include "pathdata/regions/region_booleans.h"
#include "pathdata/regions/path_region_table.h"
#include "pathdata/store/path_tables.h"
#include "toolpaths/lathestock/lathe_regions.h"
#include "toolpaths/tests/lathestock/lathe_test_support.h"

namespace {

using lathetest::AddPoly;
using lathetest::AddRect;
using lathetest::L;
using lathetest::LatheRgnTest;
using lathetest::Orientation;
using lathetest::ShapeArea;

int32_t I32(const uint8_t* p) {
  int32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
// Copies the bytes instead of casting the pointer, because a double in the table need not be
// aligned: the first record's box starts at 72 + 20 = 92, which is not a multiple of 8.
double F64(const uint8_t* p) {
  double v;
  std::memcpy(&v, p, 8);
  return v;
}

// Reads the region block as raw bytes, without the decoder that LoadRegion relies on. The bytes
// are copied while the path is still open; a missing or empty block gives an empty vector.
std::vector<uint8_t> StoredTable(int16_t kind, int16_t index) {
  CPath p;
  EXPECT_TRUE(p.open_ex(kind, index, false, 0, 0));
  Handle h = p.block(kPathRegionBlockId);
  const int32_t n = p.block_size(kPathRegionBlockId);
  std::vector<uint8_t> out;
  if (h && *h && n > 0) out.assign(reinterpret_cast<uint8_t*>(*h), reinterpret_cast<uint8_t*>(*h) + n);
  p.close();
  return out;
}

// Writes a stored path (kind, index) from the elements, with an optional raw table.
void WriteStored(int16_t kind, int16_t index, const std::vector<CFeature>& elements,
                 const std::vector<uint8_t>* table) {
  // With a null table the path gets no region block at all, which is the case where LoadRegion has
  // to find the loops by itself.
  CPath p;
  ASSERT_TRUE(p.open_ex(kind, index, false, 1, 0));
  for (const CFeature& f : elements) p.append(f);
  if (table) p.set_block(kPathRegionBlockId, table->data(), int32_t(table->size()));
  ASSERT_TRUE(p.close());
}

// Four lines counter-clockwise from the lower left corner, the last one ending exactly where the
// first starts, so that a loop search sees the rectangle close.
std::vector<CFeature> Rect(double x0, double y0, double x1, double y1) {
  const TPt3d a{x0, y0, 0}, b{x1, y0, 0}, c{x1, y1, 0}, d{x0, y1, 0};
  return {L(a, b), L(b, c), L(c, d), L(d, a)};
}

TEST_F(LatheRgnTest, StoredTableHoldsHeaderAndOneRecordPerShape) {
  CPathRgn r(1, 2.5);
  AddRect(r, 0, 0, 1, 1);
  AddRect(r, 3, 0, 4, 1);
  AddRect(r, 6, 0, 7, 1);
  ASSERT_TRUE(StoreRegion(r, 5, 7, 1));
  const std::vector<uint8_t> t = StoredTable(5, 7);
  // A 72-byte header and 68 bytes for each shape: 72 + 3 * 68 = 276.
  ASSERT_EQ(t.size(), 276u);
  EXPECT_EQ(F64(t.data()), 2.5);
  EXPECT_EQ(I32(t.data() + 8), 1);
  EXPECT_EQ(I32(t.data() + 12), 0);
  EXPECT_EQ(t[16], 0);
  EXPECT_EQ(t[17], 0);
  // The shape count is a 16-bit value with its low byte first, put together by hand from bytes 18
  // and 19.
  EXPECT_EQ(int16_t(t[18] | (t[19] << 8)), 3);
  EXPECT_EQ(I32(t.data() + 20), 0);
  for (int k = 0; k < 3; ++k) {
    // The bounds are written wide open, three low values and then three high ones, and not
    // measured from the shapes. The records below do the same.
    EXPECT_EQ(F64(t.data() + 24 + 8 * k), -3.4e38);
    EXPECT_EQ(F64(t.data() + 48 + 8 * k), 3.4e38);
  }
  for (int s = 0; s < 3; ++s) {
    const uint8_t* rec = t.data() + 72 + 68 * s;
    EXPECT_EQ(I32(rec), 1);
    EXPECT_EQ(I32(rec + 4), 1);
    EXPECT_EQ(I32(rec + 8), 0);
    // First and last element are both inclusive: with four lines to a rectangle, shape 2 holds
    // elements 8 to 11.
    EXPECT_EQ(I32(rec + 12), 4 * s);
    EXPECT_EQ(I32(rec + 16), 4 * s + 3);
    EXPECT_EQ(F64(rec + 20), -3.4e38);
    EXPECT_EQ(F64(rec + 44), 3.4e38);
  }

  // Starts with direction 0 and height 0, so the values checked below can only have been set by
  // the load.
  CPathRgn back(0, 0);
  ASSERT_TRUE(LoadRegion(back, 5, 7, 1, nullptr));
  EXPECT_EQ(back.direction(), 1);
  EXPECT_EQ(back.z(), 2.5);
  ASSERT_EQ(back.shape_count(), 3);
  for (int s = 0; s < 3; ++s) {
    EXPECT_TRUE(back.shapes()[size_t(s)].closed);
    EXPECT_TRUE(back.shapes()[size_t(s)].outer);
    EXPECT_NEAR(ShapeArea(back, s), 1.0, 1e-12);
  }
  // Loaded elements carry the lathe region stamp.
  CFeature f;
  ASSERT_TRUE(back.path()->get(0, f));
  EXPECT_EQ(f.nibble(0), 1);
}

// A second store under the same key must replace the table, not add to it, and every byte must be
// determined by the region, unused fields included.
TEST_F(LatheRgnTest, StoringTheSameRegionTwiceGivesTheSameTable) {
  CPathRgn r(1, 0);
  AddRect(r, 0, 0, 2, 1);
  ASSERT_TRUE(StoreRegion(r, 5, 1, 1));
  const std::vector<uint8_t> first = StoredTable(5, 1);
  ASSERT_TRUE(StoreRegion(r, 5, 1, 1));
  EXPECT_EQ(StoredTable(5, 1), first);
}

// The last argument of StoreRegion is the direction to write in, and the one LoadRegion takes is
// the direction wanted back. A clockwise region stored with 1 therefore lies counter-clockwise on
// the path, and loading it with 0 turns it again. ShapeArea is signed, so the 2 x 1 rectangle
// comes back as -2.
TEST_F(LatheRgnTest, DirectionIsTurnedOnStoreAndBackOnLoad) {
  CPathRgn r(0, 0);
  AddRect(r, 0, 0, 2, 1, /*cw=*/true);
  ASSERT_EQ(Orientation(r, 0), 0);
  ASSERT_TRUE(StoreRegion(r, 4, 3, 1));
  {
    const std::vector<uint8_t> t = StoredTable(4, 3);
    ASSERT_GE(t.size(), 72u);
    EXPECT_EQ(I32(t.data() + 8), 1);
    CPathRgn raw(1, 0);
    ASSERT_TRUE(LoadRegion(raw, 4, 3, 1, nullptr));
    EXPECT_EQ(Orientation(raw, 0), 1);  // written counter-clockwise
  }
  CPathRgn back(1, 0);
  ASSERT_TRUE(LoadRegion(back, 4, 3, 0, nullptr));
  EXPECT_EQ(back.direction(), 0);
  ASSERT_EQ(back.shape_count(), 1);
  EXPECT_EQ(Orientation(back, 0), 0);
  EXPECT_NEAR(ShapeArea(back, 0), -2.0, 1e-12);
}

// Storing an empty region counts as success, yet it removes what the key held before. A later load
// then reports false, so callers can't tell an emptied region from one that was never stored.
TEST_F(LatheRgnTest, EmptyRegionDeletesTheOldPathAndStoresNothing) {
  CPathRgn r(1, 0);
  AddRect(r, 0, 0, 1, 1);
  ASSERT_TRUE(StoreRegion(r, 5, 4, 1));
  ASSERT_TRUE(StoredPathExists(5, 4));
  CPathRgn empty(1, 0);
  EXPECT_TRUE(StoreRegion(empty, 5, 4, 1));
  EXPECT_FALSE(StoredPathExists(5, 4));
  CPathRgn back(1, 0);
  EXPECT_FALSE(LoadRegion(back, 5, 4, 1, nullptr));
  EXPECT_EQ(back.shape_count(), 0);
}

// Slot 10922 maps to 32767, the largest int16_t, so the next slot has no valid index. The index is
// held in an int32_t here so that an overflow reaches StoreRegion unwrapped and is refused there.
TEST_F(LatheRgnTest, StockKeyOfASlotMustFitAStoredIndex) {
  struct Case {
    int16_t slot;
    bool stored;
  } cases[] = {{0, true}, {10922, true}, {10923, false}, {-1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.slot);
    const int32_t index = OpSlotPathIndex(5, c.slot);
    if (c.slot == 10922) EXPECT_EQ(index, 32767);
    CPathRgn r(1, 0);
    AddRect(r, 0, 0, 1, 1);
    EXPECT_EQ(StoreRegion(r, 5, index, 1), c.stored);
    CPathRgn back(1, 0);
    EXPECT_EQ(LoadRegion(back, 5, index, 1, nullptr), c.stored);
    EXPECT_EQ(back.shape_count(), c.stored ? 1 : 0);
  }
  // A refused key opens no temporary path in the stock's place.
  std::vector<int16_t> indices;
  ListStoredPathIndices(5, indices);
  for (int16_t i : indices) EXPECT_GE(i, 0);
}

// Without a table a shape ends where its elements return to its start point. In the second case
// the first four lines close at (0, 0), and the two left over form a shape of their own, marked
// closed although it ends at (6, 1).
TEST_F(LatheRgnTest, PathWithoutTableSplitsIntoClosedLoops) {
  struct Case {
    const char* name;
    std::vector<CFeature> elements;
    std::vector<int32_t> sizes;  // elements per shape
    int32_t direction;
    int16_t kind;
  };
  std::vector<CFeature> three = Rect(0, 0, 1, 1);
  for (const CFeature& f : Rect(2, 0, 3, 1)) three.push_back(f);
  for (const CFeature& f : Rect(4, 0, 5, 2)) three.push_back(f);
  std::vector<CFeature> open = Rect(0, 0, 1, 1);
  open.push_back(L({5, 0, 0}, {6, 0, 0}));
  open.push_back(L({6, 0, 0}, {6, 1, 0}));
  const Case cases[] = {
      {"three loops", three, {4, 4, 4}, 1, 5},
      {"a loop that never returns", open, {4, 2}, 1, 5},
      {"kind 4 runs clockwise", Rect(0, 0, 1, 1), {4}, 0, 4},
  };
  // Every case gets its own index, so none reads the path that an earlier one stored.
  int16_t index = 20;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteStored(c.kind, index, c.elements, nullptr);
    CPathRgn r(c.direction, 0);
    ASSERT_TRUE(LoadRegion(r, c.kind, index, c.direction, nullptr));
    ASSERT_EQ(r.shape_count(), int32_t(c.sizes.size()));
    for (size_t s = 0; s < c.sizes.size(); ++s) {
      EXPECT_TRUE(r.shapes()[s].closed);
      EXPECT_TRUE(r.shapes()[s].outer);
      EXPECT_EQ(r.shapes()[s].last - r.shapes()[s].first + 1, c.sizes[s]);
    }
    ++index;
  }
}

TEST_F(LatheRgnTest, DamagedTableLoadsTheRecordsThatFit) {
  // Three records stated; the second reaches past the path and the third is cut off.
  RgnTableRecord rec{0.0, 1, {{1, 1, 0, 3}, {1, 1, 4, 40}, {1, 1, 4, 7}}};
  // The full table would be 276 bytes; cutting it to 72 + 2 * 68 + 10 = 218 leaves 10 bytes of the
  // third record while the header still states three. The path has elements 0 to 7, so the second
  // record's 4 to 40 doesn't fit either, and only the first one loads.
  std::vector<uint8_t> table = EncodeRegionTable(std::vector<RgnTableRecord>{rec});
  table.resize(72 + 2 * 68 + 10);
  std::vector<CFeature> el = Rect(0, 0, 1, 1);
  for (const CFeature& f : Rect(2, 0, 3, 1)) el.push_back(f);
  WriteStored(5, 30, el, &table);
  CPathRgn r(1, 0);
  ASSERT_TRUE(LoadRegion(r, 5, 30, 1, nullptr));
  ASSERT_EQ(r.shape_count(), 1);
  EXPECT_NEAR(ShapeArea(r, 0), 1.0, 1e-12);

  // A block too short for a header: the path is read as loops.
  std::vector<uint8_t> stub(10, 0xff);
  WriteStored(5, 31, el, &stub);
  CPathRgn q(1, 0);
  ASSERT_TRUE(LoadRegion(q, 5, 31, 1, nullptr));
  EXPECT_EQ(q.shape_count(), 2);
}

// LoadOpCutRgn(2, ...) finds what was stored as kind 4, index 2: for cut regions the slot is the
// index itself, unlike the stock's keys. The target's old height of 5 is replaced by the stored 0.
TEST_F(LatheRgnTest, LoadAppliesTheMatrix) {
  CPathRgn r(1, 0);
  AddRect(r, 0, 0, 1, 1);
  ASSERT_TRUE(StoreRegion(r, 4, 2, 0));
  trMatrix m;
  TranslationMatrix(m, {10, 0, 0});
  CPathRgn back(0, 5);
  ASSERT_TRUE(LoadOpCutRgn(2, &m, back));
  EXPECT_EQ(back.z(), 0);
  const CBox3d b = back.bbox();
  EXPECT_NEAR(b.min.x, 10, 1e-12);
  EXPECT_NEAR(b.max.x, 11, 1e-12);
  EXPECT_FALSE(LoadOpCutRgn(9, nullptr, back));
}

// A region reaching only 0.00005 below the axis passes through unclipped, and one reaching only
// 0.00005 above it gives nothing. In the second block the target is filled beforehand to show that
// old shapes are cleared. In the third, 2 x 3 = 6 of the area of 8 is left.
TEST_F(LatheRgnTest, FoldKeepsTheUpperHalf) {
  {
    CPathRgn r(1, 0);
    AddRect(r, 0, -0.00005, 2, 1);
    CPathRgn out;
    FoldRgnToPositiveY(1, r, out);
    ASSERT_EQ(out.shape_count(), 1);
    EXPECT_NEAR(out.bbox().min.y, -0.00005, 1e-12);
  }
  {
    CPathRgn r(1, 0);
    AddRect(r, 0, -3, 2, 0.00005);
    CPathRgn out;
    AddRect(out, 5, 5, 6, 6);
    FoldRgnToPositiveY(1, r, out);
    EXPECT_EQ(out.shape_count(), 0);
  }
  {
    CPathRgn r(1, 0);
    AddRect(r, 0, -1, 2, 3);
    CPathRgn out;
    FoldRgnToPositiveY(1, r, out);
    ASSERT_EQ(out.shape_count(), 1);
    EXPECT_NEAR(out.bbox().min.y, 0, 1e-9);
    EXPECT_NEAR(out.bbox().max.y, 3, 1e-9);
    EXPECT_NEAR(ShapeArea(out, 0), 6, 1e-9);
  }
}

TEST_F(LatheRgnTest, KeepBestShapeByMode) {
  // Shape 0: wide and low; 1: tall, reaching furthest in +x; 2: reaching furthest in -x.
  auto make = [](CPathRgn& r) {
    AddRect(r, 0, 0, 10, 1);
    AddRect(r, 11, 0, 12, 5);
    AddRect(r, -4, 0, -3, 1);
  };
  struct Case {
    int32_t mode;
    double minX;  // of the shape kept
  } cases[] = {{0, 0}, {1, 11}, {2, -4}, {7, -4}};
  // Mode 7 picks the same shape as mode 2, so a mode outside 0 to 2 is no error.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    CPathRgn r(1, 0);
    make(r);
    KeepBestRgnShape(r, c.mode);
    ASSERT_EQ(r.shape_count(), 1);
    EXPECT_NEAR(r.bbox().min.x, c.minX, 1e-12);
  }
  // Equal scores keep the earlier shape; islands are not outer shapes and never win.
  CPathRgn tie(1, 0);
  // The first two both reach x = 5, so the earlier one stays, recognised by its lower edge at y =
  // 0. The island reaches x = 9 and would win if islands were scored.
  AddRect(tie, 0, 0, 5, 1);
  AddRect(tie, 2, 2, 5, 3);
  AddRect(tie, 1, 0.2, 9, 0.8, true, /*outer=*/false);
  KeepBestRgnShape(tie, 1);
  ASSERT_EQ(tie.shape_count(), 1);
  EXPECT_NEAR(tie.bbox().min.y, 0, 1e-12);
}

TEST_F(LatheRgnTest, IslandsAreDroppedOnlyWhenThereAreAny) {
  CPathRgn r(1, 3);
  AddRect(r, 0, 0, 10, 10);
  AddRect(r, 2, 2, 4, 4, true, false);
  AddRect(r, 20, 0, 21, 1);
  EXPECT_TRUE(RgnHasIslands(r));
  CPathRgn keep = r;
  DropRgnIslands(keep);
  EXPECT_EQ(keep.shape_count(), 2);
  EXPECT_EQ(keep.z(), 3);
  EXPECT_FALSE(RgnHasIslands(keep));
  CPathRgn ifAny = r;
  // Unlike DropRgnIslands, this call leaves the height at 0 once it has removed an island, so a
  // caller that needs the height must keep it separately.
  DropRgnIslandsIfAny(ifAny);
  EXPECT_EQ(ifAny.shape_count(), 2);
  EXPECT_EQ(ifAny.z(), 0);
  DropRgnIslandsIfAny(keep);  // none: untouched
  EXPECT_EQ(keep.z(), 3);
}

TEST_F(LatheRgnTest, ShapesRestartAtTheirHighestPoint) {
  CPathRgn r(1, 0);
  AddPoly(r, {{0, 0, 0}, {4, 0, 0}, {4, 2, 0}, {2, 5, 0}, {0, 2, 0}});
  ReseatRgnShapesAtTop(r);
  ASSERT_EQ(r.shape_count(), 1);
  CFeature f;
  ASSERT_TRUE(r.path()->get(r.shapes()[0].first, f));
  readtest::ExpectPt(f.start(), {2, 5, 0});
  // The 4 x 2 base gives 8 and the triangle above it 4 * 3 / 2 = 6. The unchanged area and the
  // five elements show that the loop was only rotated to a new start.
  EXPECT_NEAR(ShapeArea(r, 0), 8 + 6, 1e-9);
  EXPECT_EQ(r.shapes()[0].last - r.shapes()[0].first, 4);
}

TEST_F(LatheRgnTest, SpikesAreRemoved) {
  CPathRgn r(1, 0);
  // A 10 x 10 square with a zero-width spike out to x = 15 on its right side.
  AddPoly(r, {{0, 0, 0}, {10, 0, 0}, {10, 5, 0}, {15, 5, 0}, {10, 5, 0}, {10, 10, 0}, {0, 10, 0}});
  // The spike has no area, so the area would be 100 with or without it; only the box shows whether
  // it is gone.
  ASSERT_NEAR(r.bbox().max.x, 15, 1e-12);
  RemoveRgnSpikes(r);
  ASSERT_EQ(r.shape_count(), 1);
  EXPECT_NEAR(r.bbox().max.x, 10, 1e-9);
  EXPECT_NEAR(ShapeArea(r, 0), 100, 1e-9);
  EXPECT_TRUE(r.shapes()[0].closed);

  CPathRgn plain(1, 0);
  AddPoly(plain, {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}});
  const std::vector<CFeature> before = readtest::PathElements(*plain.path());
  RemoveRgnSpikes(plain);
  const std::vector<CFeature> after = readtest::PathElements(*plain.path());
  ASSERT_EQ(after.size(), before.size());
  for (size_t k = 0; k < before.size(); ++k) {
    readtest::ExpectPt(after[k].start(), before[k].start());
    readtest::ExpectPt(after[k].end(), before[k].end());
  }
}

TEST_F(LatheRgnTest, PointJoinStretchesALineOrAddsOne) {
  CPath p;
  ASSERT_TRUE(p.open(2, -1));
  p.append(L({0, 0, 0}, {1, 0, 0}));
  AppendPointJoin(p, {1, 0, 0});
  EXPECT_EQ(p.count(), 1);
  // The last line's end is moved even though the new point lies off its direction: (0, 0) to (1,
  // 0) becomes (0, 0) to (2, 1), and the count stays 1.
  AppendPointJoin(p, {2, 1, 0});
  ASSERT_EQ(p.count(), 1);
  CFeature f;
  p.get(0, f);
  readtest::ExpectPt(f.end(), {2, 1, 0});
  // The arc ends at angle 0, at (3, 0). An arc can't be stretched to a point, so the join adds a
  // line from there.
  p.append(readtest::Arc({2, 0, 0}, 1, 90, 0, 0));
  AppendPointJoin(p, {5, 5, 0});
  ASSERT_EQ(p.count(), 3);
  p.get(2, f);
  EXPECT_EQ(int32_t(f.type), int32_t(kFeatLine));
  readtest::ExpectPt(f.start(), {3, 0, 0});
  readtest::ExpectPt(f.end(), {5, 5, 0});
  p.close();
}

TEST_F(LatheRgnTest, MergedLoopsBecomeOneOuterShape) {
  CPathRgn r(1, 0);
  AddRect(r, 0, 0, 4, 4);
  MergeRgnLoops(r);
  ASSERT_EQ(r.shape_count(), 1);
  EXPECT_TRUE(r.shapes()[0].closed);
  EXPECT_TRUE(r.shapes()[0].outer);
  EXPECT_NEAR(ShapeArea(r, 0), 16, 1e-9);
  CPathRgn empty(1, 0);
  MergeRgnLoops(empty);
  EXPECT_EQ(empty.shape_count(), 0);
}

// A group is an outer shape with its islands, asked for by the outer shape's index; an index past
// the end empties the target. The group borrows the path, so the source region must outlive it.
TEST_F(LatheRgnTest, ExtractGroupSharesThePath) {
  CPathRgn r(1, 2);
  AddRect(r, 0, 0, 10, 10);
  AddRect(r, 2, 2, 4, 4, true, false);
  AddRect(r, 20, 0, 21, 1);
  CPathRgn g;
  r.extract_group(0, g);
  EXPECT_EQ(g.shape_count(), 2);
  EXPECT_FALSE(g.owns_path());
  EXPECT_EQ(g.path(), r.path());
  EXPECT_EQ(g.z(), 2);
  r.extract_group(2, g);
  EXPECT_EQ(g.shape_count(), 1);
  r.extract_group(3, g);
  EXPECT_EQ(g.shape_count(), 0);
}

TEST_F(LatheRgnTest, SubtractRetryTakesTheDifference) {
  CPathRgn a(1, 0);
  AddRect(a, 0, 0, 10, 4);
  CPathRgn b(1, 0);
  AddRect(b, 6, 2, 12, 6);
  ASSERT_TRUE(RgnSubtractRetry(a, b));
  ASSERT_EQ(a.shape_count(), 1);
  // The rectangles share x 6 to 10 and y 2 to 4, which is 8. The result replaces the first region,
  // and the union below continues from it.
  EXPECT_NEAR(std::fabs(ShapeArea(a, 0)), 40 - 8, 1e-9);
  CPathRgn c(1, 0);
  AddRect(c, 8, 1, 14, 3);
  ASSERT_TRUE(RgnUnionRetry(a, c));
  ASSERT_EQ(a.shape_count(), 1);
  // c adds its 12 less the 2 it shares with the L-shaped stock.
  EXPECT_NEAR(std::fabs(ShapeArea(a, 0)), 42, 1e-9);
}

// A union that fails is tried once more with the second region shrunk; the shrink comes from
// the region offsetter, which a test stands in for here with a fixed smaller rectangle.
TEST_F(LatheRgnTest, FailedUnionIsRetriedWithTheShrunkRegion) {
  // Clears the global hook on every way out, including the early return of a failed ASSERT. The
  // hook refers to locals of this test and must not be called after they are gone.
  struct HookReset {
    ~HookReset() { RegionEngineHooks::Get().offsetRegion = nullptr; }
  } reset;
  double askedDistance = 0;
  bool shrinkWrites = true;
  RegionEngineHooks::Get().offsetRegion = [&](CPathRgn&, CPathRgn& target, double d, int32_t,
                                              bool, CInterrupter*, const CAttStamper*) {
    askedDistance = d;
    if (shrinkWrites) AddRect(target, 11, 6, 14, 7);
  };
  // b's loop leaves the square and never comes back: one crossing, which no union accepts.
  auto makeB = [](CPathRgn& b) {
    b.begin_shape(true, true);
    b.add(L({5, 5, 0}, {15, 5, 0}));
    b.add(L({15, 5, 0}, {15, 15, 0}));
    ASSERT_TRUE(b.end_shape());
  };
  {
    CPathRgn a(1, 0);
    AddRect(a, 0, 0, 10, 10);
    CPathRgn b(1, 0);
    makeB(b);
    RgnBoolStatus st;
    CPathRgn r;
    // Runs the plain union first, into a separate result, to prove that the retry below is really
    // needed.
    RgnUnion(st, a, b, r, RgnBoolOptions{UnionHitFilter, xAccuracy, 0});
    ASSERT_NE(st.error, 0) << "the fixture must make the first union fail";
    ASSERT_TRUE(RgnUnionRetry(a, b));
    EXPECT_NEAR(askedDistance, 2 * xAccuracy, 1e-15);
    ASSERT_EQ(a.shape_count(), 2);
    EXPECT_NEAR(std::fabs(ShapeArea(a, 0)) + std::fabs(ShapeArea(a, 1)), 100 + 3, 1e-9);
  }
  {
    // Now the hook yields an empty region: the retry reports failure and the first region must
    // keep its original shape.
    shrinkWrites = false;
    CPathRgn a(1, 0);
    AddRect(a, 0, 0, 10, 10);
    CPathRgn b(1, 0);
    makeB(b);
    EXPECT_FALSE(RgnUnionRetry(a, b));
    ASSERT_EQ(a.shape_count(), 1);
    EXPECT_NEAR(ShapeArea(a, 0), 100, 1e-12);
  }
}

}  // namespace
