/*
 * Checks region operations against pixel sets worked out by plain loops. Lists of rectangles
 * become regions through the calls under test and pixel sets through nested loops; the same
 * operation runs on both sides and the results must match. Results are read back from the raw
 * bands of the record, so the comparison does not lean on the point test, and the record must also
 * be in its one canonical form. Comparisons hold only for shapes inside a fixed pixel window.
 * Region handles are owned by the tests, which dispose them by hand.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "platform/memory.h"
#include "platform/quickdraw.h"

namespace {

// Pixel sets computed the slow way, to judge the band algebra.
using PixSet = std::set<std::pair<int, int>>;  // (h, v)
// Half-open, so 56 pixels each way. PixelsOf clips to this window but Pixels does not: a rectangle
// reaching outside would make the two sets differ.
constexpr int kLo = -8, kHi = 48;             // every test shape lies well inside this window

// Half-open edges in the order left, top, right, bottom. The Rect initialisers further down run
// top, left, bottom, right instead.
struct R {
  int l, t, r, b;
};

// An inverted or empty rectangle adds nothing because its loops never run, and overlapping
// rectangles collapse in the set.
PixSet Pixels(const std::vector<R>& rects) {
  PixSet s;
  for (const R& q : rects)
    for (int v = q.t; v < q.b; ++v)
      for (int h = q.l; h < q.r; ++h) s.insert({h, v});
  return s;
}

// Read from the record's bands directly (the documented layout), not through the calls under test.
PixSet PixelsOf(RgnHandle rgn) {
  PixSet s;
  const Region* r = *rgn;
  const int16_t* p = reinterpret_cast<const int16_t*>(reinterpret_cast<const char*>(r) + sizeof(Region));
  // The data after the header, counted in 16-bit words. A 10 by 10 square at the origin has five:
  // 0, 10, 1, 0, 10.
  size_t n = size_t(r->rgnSize - int32_t(sizeof(Region))) / 2, i = 0;
  while (i + 3 <= n) {
    // A band is its top, its bottom and a span count, followed by that many left/right pairs.
    int t = p[i], b = p[i + 1], c = p[i + 2];
    i += 3;
    for (int k = 0; k < c && i + 1 < n + 1; ++k, i += 2)
      for (int v = std::max(t, kLo); v < std::min(b, kHi); ++v)
        for (int h = std::max<int>(p[i], kLo); h < std::min<int>(p[i + 1], kHi); ++h) s.insert({h, v});
  }
  return s;
}

// The same through PtInRgn, for the shapes where the point test itself is under test.
PixSet PixelsByPoint(RgnHandle rgn) {
  // Asks about one pixel at a time. Point takes v first, while the pairs in the set are (h, v).
  PixSet s;
  for (int v = kLo; v < kHi; ++v)
    for (int h = kLo; h < kHi; ++h)
      if (PtInRgn(Point{int16_t(v), int16_t(h)}, rgn)) s.insert({h, v});
  return s;
}

// The running result is both operand and destination of each union, so this relies on UnionRgn
// allowing that. The caller owns the returned handle; an empty list returns an empty region.
RgnHandle RgnOf(const std::vector<R>& rects) {
  RgnHandle out = NewRgn();
  RgnHandle one = NewRgn();
  for (const R& q : rects) {
    SetRectRgn(one, int16_t(q.l), int16_t(q.t), int16_t(q.r), int16_t(q.b));
    UnionRgn(out, one, out);
  }
  DisposeRgn(one);
  return out;
}

// Failure messages print the numeric value: 0 is Union, 1 Sect, 2 Diff, 3 Xor.
enum class Op { Union, Sect, Diff, Xor };

PixSet Apply(Op op, const PixSet& a, const PixSet& b) {
  PixSet out;
  for (int v = kLo; v < kHi; ++v)
    for (int h = kLo; h < kHi; ++h) {
      bool ia = a.count({h, v}) != 0, ib = b.count({h, v}) != 0;
      bool in = op == Op::Union ? (ia || ib) : op == Op::Sect ? (ia && ib) : op == Op::Diff ? (ia && !ib) : (ia != ib);
      if (in) out.insert({h, v});
    }
  return out;
}

// The operand order must agree with Apply, because Diff is a minus b on both sides.
void RunOp(Op op, RgnHandle a, RgnHandle b, RgnHandle dst) {
  switch (op) {
    case Op::Union: UnionRgn(a, b, dst); break;
    case Op::Sect: SectRgn(a, b, dst); break;
    case Op::Diff: DiffRgn(a, b, dst); break;
    case Op::Xor: XorRgn(a, b, dst); break;
  }
}

// The record as written, band by band, must be canonical: sorted, non-empty, no equal neighbours.
void ExpectCanonical(RgnHandle rgn) {
  // A failed ASSERT leaves only this helper; the calling test carries on.
  const Region* r = *rgn;
  ASSERT_GE(r->rgnSize, int32_t(sizeof(Region)));
  // The stated size must equal the handle's exactly, so no slack bytes may follow the last band.
  ASSERT_EQ(r->rgnSize, GetHandleSize(reinterpret_cast<Handle>(rgn)));
  const int16_t* p = reinterpret_cast<const int16_t*>(reinterpret_cast<const char*>(r) + sizeof(Region));
  size_t n = size_t(r->rgnSize - int32_t(sizeof(Region))) / 2, i = 0;
  // The starting values lie outside the 16-bit range, so the first band can neither fail the order
  // check nor look adjacent to a previous band.
  int prevBottom = -40000;
  std::vector<int16_t> prevXs;
  int minL = 40000, maxR = -40000, top = 40000, bottom = -40000;
  while (i < n) {
    ASSERT_LE(i + 3, n);
    int t = p[i], b = p[i + 1], c = p[i + 2];
    i += 3;
    ASSERT_GT(c, 0);
    // Checked before the copy below, which would otherwise read past the record on a wrong span
    // count.
    ASSERT_LE(i + size_t(c) * 2, n);
    std::vector<int16_t> xs(p + i, p + i + size_t(c) * 2);
    i += size_t(c) * 2;
    EXPECT_LT(t, b);
    EXPECT_GE(t, prevBottom);
    // One strict increase over the whole list covers both rules: every left is below its right,
    // and a gap separates neighbouring spans. The list 0, 4, 4, 8 fails because it should be 0, 8.
    for (size_t k = 1; k < xs.size(); ++k) EXPECT_LT(xs[k - 1], xs[k]) << "spans overlap or touch";
    // Identical spans are wrong only when the bands touch: rows 0..5 and 5..10 must be one band,
    // while bands with a gap between them may repeat.
    if (t == prevBottom) {
      EXPECT_NE(xs, prevXs) << "mergeable bands left apart";
    }
    prevBottom = b;
    prevXs = xs;
    minL = std::min<int>(minL, xs.front());
    maxR = std::max<int>(maxR, xs.back());
    top = std::min(top, t);
    bottom = std::max(bottom, b);
  }
  // Without bands the extents still hold their starting values, so the box is compared with zero
  // instead.
  if (n == 0) {
    EXPECT_EQ(r->rgnBBox.top, 0);
    EXPECT_EQ(r->rgnBBox.right, 0);
  } else {
    EXPECT_EQ(r->rgnBBox.left, minL);
    EXPECT_EQ(r->rgnBBox.right, maxR);
    EXPECT_EQ(r->rgnBBox.top, top);
    EXPECT_EQ(r->rgnBBox.bottom, bottom);
  }
}

struct AlgebraCase {
  const char* name;
  std::vector<R> a, b;
};

// Chosen for band boundaries. The union of "touching rows" must merge into rows 0..20, that of
// "touching sides" into columns 0..20, and "equal" must vanish under Diff and Xor. The union of
// "comb and bar" needs three bands: three spans, one span, three spans.
const AlgebraCase kCases[] = {
    {"disjoint", {{0, 0, 10, 10}}, {{20, 20, 30, 30}}},
    {"overlapping", {{0, 0, 10, 10}}, {{5, 5, 15, 15}}},
    {"nested", {{0, 0, 30, 30}}, {{10, 10, 20, 20}}},
    {"equal", {{3, 4, 9, 12}}, {{3, 4, 9, 12}}},
    {"touching sides", {{0, 0, 10, 10}}, {{10, 0, 20, 10}}},
    {"touching rows", {{0, 0, 10, 10}}, {{0, 10, 10, 20}}},
    {"cross", {{10, 0, 20, 30}}, {{0, 10, 30, 20}}},
    {"comb and bar", {{0, 0, 4, 30}, {8, 0, 12, 30}, {16, 0, 20, 30}}, {{-2, 12, 25, 16}}},
    {"empty and rect", {}, {{1, 1, 5, 5}}},
    {"inverted rect", {{10, 10, 5, 5}}, {{0, 0, 8, 8}}},
    {"negative coordinates", {{-6, -6, 2, 2}}, {{-3, -8, 0, 40}}},
    {"staircase", {{0, 0, 5, 5}, {5, 5, 10, 10}, {10, 10, 15, 15}}, {{3, 3, 12, 12}}},
};

TEST(RegionAlgebra, TableAgainstPixelSets) {
  for (const AlgebraCase& c : kCases) {
    for (Op op : {Op::Union, Op::Sect, Op::Diff, Op::Xor}) {
      // ExpectCanonical does not know the case it is checking, so the trace adds the name and
      // operation to its messages.
      SCOPED_TRACE(std::string(c.name) + " op " + std::to_string(int(op)));
      RgnHandle a = RgnOf(c.a), b = RgnOf(c.b), dst = NewRgn();
      RunOp(op, a, b, dst);
      EXPECT_EQ(PixelsOf(dst), Apply(op, Pixels(c.a), Pixels(c.b)));
      EXPECT_EQ(PixelsByPoint(dst), PixelsOf(dst));
      ExpectCanonical(dst);
      DisposeRgn(a);
      DisposeRgn(b);
      DisposeRgn(dst);
    }
  }
}

TEST(RegionAlgebra, RandomRectSetsAgainstPixelSets) {
  // The fixed seed makes the iteration number in a failure lead back to the same shapes on a
  // rerun.
  std::mt19937 gen(12345);
  // Corners are drawn independently, so inverted and empty rectangles turn up too; the range stays
  // inside the window.
  std::uniform_int_distribution<int> coord(-4, 40), count(0, 5);
  for (int iter = 0; iter < 60; ++iter) {
    std::vector<R> ra, rb;
    for (int k = count(gen); k > 0; --k) ra.push_back({coord(gen), coord(gen), coord(gen), coord(gen)});
    for (int k = count(gen); k > 0; --k) rb.push_back({coord(gen), coord(gen), coord(gen), coord(gen)});
    RgnHandle a = RgnOf(ra), b = RgnOf(rb);
    // The inputs are checked first, so a later mismatch points to the operation and not to RgnOf.
    ASSERT_EQ(PixelsOf(a), Pixels(ra)) << "iteration " << iter;
    for (Op op : {Op::Union, Op::Sect, Op::Diff, Op::Xor}) {
      RgnHandle dst = NewRgn();
      RunOp(op, a, b, dst);
      ASSERT_EQ(PixelsOf(dst), Apply(op, Pixels(ra), Pixels(rb))) << "iteration " << iter << " op " << int(op);
      ExpectCanonical(dst);
      DisposeRgn(dst);
    }
    // The destination may be one of the operands.
    RgnHandle a2 = RgnOf(ra);
    // Applying Xor with b twice must restore a, here with the destination aliasing the first
    // operand.
    XorRgn(a2, b, a2);
    XorRgn(a2, b, a2);
    EXPECT_TRUE(EqualRgn(a2, a));
    DisposeRgn(a2);
    DisposeRgn(a);
    DisposeRgn(b);
  }
}

TEST(RegionAlgebra, SamePixelsGiveEqualRecords) {
  // Two halves meeting at row 5 must merge into the single band of the whole square.
  RgnHandle two = RgnOf({{0, 0, 10, 5}, {0, 5, 10, 10}});
  RgnHandle one = RgnOf({{0, 0, 10, 10}});
  EXPECT_TRUE(EqualRgn(one, two));
  EXPECT_EQ(RgnBandCount(two), 1);
  EXPECT_EQ((**two).rgnSize, (**one).rgnSize);
  RgnHandle other = RgnOf({{0, 0, 10, 11}});
  EXPECT_FALSE(EqualRgn(one, other));
  DisposeRgn(one);
  DisposeRgn(two);
  DisposeRgn(other);
}

// Inset is erosion (positive) or dilation (negative) by the box, horizontal pass first.
PixSet InsetPixels(const PixSet& s, int dh, int dv) {
  // One axis at a time: erosion keeps a pixel if all 2n+1 neighbours are set, dilation if any is.
  // A span 10..20 becomes 12..18 for d = 2 and 8..22 for d = -2; d = 0 changes nothing.
  auto pass = [](const PixSet& in, int d, bool horizontal) {
    PixSet out;
    int n = d < 0 ? -d : d;
    for (int v = kLo; v < kHi; ++v)
      for (int h = kLo; h < kHi; ++h) {
        bool all = true, any = false;
        for (int k = -n; k <= n; ++k) {
          bool in_ = in.count(horizontal ? std::make_pair(h + k, v) : std::make_pair(h, v + k)) != 0;
          all = all && in_;
          any = any || in_;
        }
        if (d >= 0 ? all : any) out.insert({h, v});
      }
    return out;
  };
  // With one sign positive and the other negative, swapping the passes can change the result.
  return pass(pass(s, dh, true), dv, false);
}

TEST(RegionAlgebra, InsetMatchesBoxErosionAndDilation) {
  std::mt19937 gen(777);
  // Dilation by 3 takes coordinates 4..34 to at most 1..37, still inside the window.
  std::uniform_int_distribution<int> coord(4, 34), count(1, 4), d(-3, 3);
  for (int iter = 0; iter < 40; ++iter) {
    std::vector<R> rs;
    for (int k = count(gen); k > 0; --k) rs.push_back({coord(gen), coord(gen), coord(gen), coord(gen)});
    int dh = d(gen), dv = d(gen);
    RgnHandle rgn = RgnOf(rs);
    InsetRgn(rgn, int16_t(dh), int16_t(dv));
    ASSERT_EQ(PixelsOf(rgn), InsetPixels(Pixels(rs), dh, dv)) << "iteration " << iter << " dh " << dh << " dv " << dv;
    ExpectCanonical(rgn);
    DisposeRgn(rgn);
  }
}

TEST(RegionBasics, PointsRectsAndOffsets) {
  RgnHandle rgn = NewRgn();
  EXPECT_TRUE(EmptyRgn(rgn));
  SetRectRgn(rgn, 10, 20, 30, 40);
  EXPECT_FALSE(EmptyRgn(rgn));
  EXPECT_TRUE(PtInRgn(Point{20, 10}, rgn));
  EXPECT_TRUE(PtInRgn(Point{39, 29}, rgn));
  EXPECT_FALSE(PtInRgn(Point{40, 29}, rgn)) << "bottom edge is exclusive";
  EXPECT_FALSE(PtInRgn(Point{39, 30}, rgn)) << "right edge is exclusive";
  // The first starts at row 40, the exclusive bottom; the second shares only pixel (29, 39).
  Rect touching{40, 10, 50, 30}, crossing{39, 29, 41, 31};
  EXPECT_FALSE(RectInRgn(&touching, rgn));
  EXPECT_TRUE(RectInRgn(&crossing, rgn));
  ZMKOffsetRgn(rgn, -5, 7);
  // Top 20 + 7, left 10 - 5, bottom 40 + 7, right 30 - 5.
  Rect expect{27, 5, 47, 25};
  EXPECT_TRUE(EqualRect(&(**rgn).rgnBBox, &expect));
  SetRectRgn(rgn, 30, 30, 10, 10);  // inverted: empty
  EXPECT_TRUE(EmptyRgn(rgn));
  Rect zero{0, 0, 0, 0};
  EXPECT_TRUE(EqualRect(&(**rgn).rgnBBox, &zero));
  DisposeRgn(rgn);
}

TEST(RegionBasics, OffsetsPinAtTheCoordinateLimits) {
  RgnHandle rgn = NewRgn();
  SetRectRgn(rgn, 32000, 0, 32760, 10);
  OffsetRgn(rgn, 1000, 0);
  // Everything moved past 32767 is cut there: the region keeps nothing (its left edge is pinned too).
  EXPECT_TRUE(EmptyRgn(rgn));
  SetRectRgn(rgn, -32767, -32767, 32767, 32767);
  // The edges would be -32777 and 32777, so both are pinned to the ends of the 16-bit range.
  InsetRgn(rgn, -10, -10);
  EXPECT_EQ((**rgn).rgnBBox.left, -32768);
  EXPECT_EQ((**rgn).rgnBBox.right, 32767);
  ExpectCanonical(rgn);
  DisposeRgn(rgn);
}

TEST(RegionBasics, DamagedRecordReadsAsEmptyOrItsSoundPart) {
  RgnHandle rgn = NewRgn();
  SetRectRgn(rgn, 0, 0, 10, 10);
  (**rgn).rgnSize = 1000;  // claims more than the handle holds
  EXPECT_TRUE(EmptyRgn(rgn));
  RgnHandle copy = NewRgn();
  CopyRgn(rgn, copy);
  EXPECT_TRUE(EmptyRgn(copy));
  // A handle shorter than the record's header: read as empty, and writing it makes a sound record.
  SetHandleSize(reinterpret_cast<Handle>(rgn), 3);
  EXPECT_TRUE(EmptyRgn(rgn));
  EXPECT_FALSE(PtInRgn(Point{1, 1}, rgn));
  // The short handle is operand and destination at once, and must grow back to a full header.
  UnionRgn(rgn, copy, rgn);
  EXPECT_TRUE(EmptyRgn(rgn));
  EXPECT_EQ((**rgn).rgnSize, int32_t(sizeof(Region)));
  DisposeRgn(rgn);
  DisposeRgn(copy);
}

TEST(RegionShapes, OvalIsSymmetricAndInsideItsRect) {
  Rect r{3, 5, 24, 36};  // 21 rows, 31 columns
  RgnHandle rgn = NewRgn();
  OpenOvalRgn(rgn, &r);
  PixSet s = PixelsOf(rgn);
  ASSERT_FALSE(s.empty());
  for (auto [h, v] : s) {
    EXPECT_TRUE(h >= r.left && h < r.right && v >= r.top && v < r.bottom);
    // The mirror column is 40 - h and the mirror row 26 - v, so (20, 13) maps to itself.
    EXPECT_TRUE(s.count({r.left + r.right - 1 - h, v})) << "left-right mirror of " << h << "," << v;
    EXPECT_TRUE(s.count({h, r.top + r.bottom - 1 - v})) << "top-bottom mirror of " << h << "," << v;
  }
  EXPECT_TRUE(s.count({20, 13})) << "centre";
  EXPECT_TRUE(s.count({5, 13})) << "left extreme on the middle row";
  EXPECT_FALSE(s.count({5, 3})) << "corner";
  DisposeRgn(rgn);
}

TEST(RegionShapes, RoundRectCutsOnlyItsCorners) {
  Rect r{0, 0, 20, 30};
  RgnHandle rgn = NewRgn();
  RoundRectRgn(rgn, &r, 10, 8);
  PixSet s = PixelsOf(rgn);
  EXPECT_FALSE(s.count({0, 0}));
  EXPECT_FALSE(s.count({29, 19}));
  EXPECT_TRUE(s.count({15, 0})) << "middle of the top edge";
  EXPECT_TRUE(s.count({0, 10})) << "middle of the left edge";
  // A half turn about the centre takes (h, v) to (29 - h, 19 - v).
  for (auto [h, v] : s) EXPECT_TRUE(s.count({29 - h, 19 - v})) << "point symmetry";
  DisposeRgn(rgn);
}

TEST(RegionShapes, BitMapToRegionTakesTheSetBits) {
  uint8_t bits[2 * 4] = {};  // 4 rows of 16 pixels
  bits[0] = 0x80;            // (0,0)
  bits[2] = 0x03;            // (6,1) (7,1)
  bits[3] = 0x80;            // (8,1)
  bits[6] = 0xFF;            // row 3, 0..7
  bits[7] = 0xFF;            // row 3, 8..15
  // The bounds start at top 10, left 20, so bit (6,1) lands on pixel (26, 11). The run 6..8
  // crosses a byte boundary and must still come out as one span.
  BitMap bm{reinterpret_cast<Ptr>(bits), 2, Rect{10, 20, 14, 36}};
  RgnHandle rgn = NewRgn();
  ASSERT_EQ(BitMapToRegion(rgn, &bm), noErr);
  PixSet expect = {{20, 10}, {26, 11}, {27, 11}, {28, 11}};
  for (int h = 20; h < 36; ++h) expect.insert({h, 13});
  EXPECT_EQ(PixelsOf(rgn), expect);
  ExpectCanonical(rgn);
  DisposeRgn(rgn);
}

}  // namespace
