/*
 * Checks regions stored as a band of rows with one column span per row, the spans sitting in a
 * handle of 4-byte records. Make builds regions from a row map, the operations change them or
 * write new ones through an output pointer, and SpanAt or Covered reads the result back row by
 * row. Fixed cases pin the band limits, trimming, clipping and null inputs. The last test compares
 * the operations with pixel predicates on random regions.
 */
#include "pathdata/spans/span_rgn.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <random>
#include <utility>

#include "platform/memory.h"
#include "platform/quickdraw.h"

namespace {

using Rows = std::map<int, std::pair<int, int>>;  // row -> [lo, hi)

// A single region record with the given spans; rows between listed ones are empty.
SpanRgn* Make(int first, int last, const Rows& rows) {
  SpanRgn* r = nullptr;
  NewSpanRgn(&r);
  EXPECT_TRUE(InitSpanRgn(int16_t(first), int16_t(last), r));
  Span* s = reinterpret_cast<Span*>(*r->spans);
  // Spans are indexed from first: with first = 10, row 12 goes to s[2]. The index is not range
  // checked, so the keys must lie in [first, last].
  for (const auto& [row, span] : rows) s[row - first] = {int16_t(span.first), int16_t(span.second)};
  return r;
}

// The span {2, 6} covers columns 2 to 5. A null region covers nothing, so an operation that yields
// null can be compared like any other result.
bool Covered(const SpanRgn* r, int row, int col) {
  if (!r) return false;
  const Span s = SpanAt(*r, row);
  return s.lo <= col && col < s.hi;
}

// Frees its region at the end of the scope. Do not copy one: both destructors would free the same
// region.
struct Owned {
  SpanRgn* p = nullptr;
  ~Owned() { FreeSpanRgns(&p); }
};

}  // namespace

TEST(SpanRgn, InitLimitsTheBand) {
  SpanRgn r;
  ASSERT_TRUE(InitSpanRgn(0, 32766, &r));
  EXPECT_EQ(GetHandleSize(r.spans), 32767 * 4);
  // An untouched row holds the extremes the wrong way round, so it is empty and a min/max hull
  // with a real span returns that span unchanged.
  const Span s = SpanAt(r, 100);
  EXPECT_EQ(s.lo, 32767);
  EXPECT_EQ(s.hi, -32768);
  DisposeHandle(r.spans);
  SpanRgn bad;
  // Rows 0 to 32767 make 32768 spans, one more than the largest band accepted above.
  EXPECT_FALSE(InitSpanRgn(0, 32767, &bad));
  EXPECT_FALSE(InitSpanRgn(5, 3, &bad));  // last below first wraps to a huge difference
  EXPECT_EQ(bad.spans, nullptr);
  EXPECT_EQ(bad.first_row, 1);
  EXPECT_EQ(bad.last_row, 0);
  // The limit is on the difference, not the row numbers: 16766 - (-16000) = 32766 just fits.
  ASSERT_TRUE(InitSpanRgn(-16000, 16766, &r));
  DisposeHandle(r.spans);
}

TEST(SpanRgn, TrimDropsEmptyEndRowsAndFreesAnEmptyRegion) {
  Owned r{Make(10, 20, {{12, {1, 4}}, {15, {2, 3}}})};
  ASSERT_TRUE(TrimSpanRgn(r.p));
  EXPECT_EQ(r.p->first_row, 12);
  EXPECT_EQ(r.p->last_row, 15);
  // Rows 12 to 15 remain, four spans of 4 bytes. Empty rows 13 and 14 stay, since only end rows
  // are dropped.
  EXPECT_EQ(GetHandleSize(r.p->spans), 4 * 4);
  EXPECT_EQ(SpanAt(*r.p, 15).hi, 3);
  EXPECT_TRUE(TrimSpanRgn(r.p));  // nothing to drop
  EXPECT_EQ(r.p->first_row, 12);

  Owned e{Make(0, 5, {{2, {4, 4}}})};  // lo == hi is empty too
  EXPECT_FALSE(TrimSpanRgn(e.p));
  EXPECT_EQ(e.p->spans, nullptr);
}

TEST(SpanRgn, OffsetAndClip) {
  Owned r{Make(0, 3, {{0, {2, 6}}, {1, {4, 9}}, {2, {0, 2}}})};
  // Rect lists top, left, bottom, right, so this keeps rows 0 to 9 and columns 0 to 7.
  const Rect clip{0, 0, 10, 8};
  ASSERT_TRUE(OffsetClipSpanRgn(r.p, 5, 0, clip));
  // Row 0 moves from {2, 6} to {7, 11} and is cut to {7, 8}. Row 1 moves to {9, 14}, where both
  // ends clamp to 8.
  EXPECT_EQ(SpanAt(*r.p, 0).lo, 7);
  EXPECT_EQ(SpanAt(*r.p, 0).hi, 8);
  EXPECT_EQ(SpanAt(*r.p, 1).lo, 8);  // empty at the right edge
  EXPECT_EQ(SpanAt(*r.p, 1).hi, 8);
  EXPECT_EQ(SpanAt(*r.p, 2).lo, 5);
  EXPECT_EQ(SpanAt(*r.p, 2).hi, 7);
  EXPECT_EQ(r.p->first_row, 0);
  EXPECT_EQ(r.p->last_row, 2);  // the empty last row was trimmed

  Owned gone{Make(0, 2, {{1, {0, 3}}})};
  EXPECT_FALSE(OffsetClipSpanRgn(gone.p, 0, 20, clip));  // moved below the clip
  EXPECT_EQ(gone.p->spans, nullptr);
  EXPECT_FALSE(OffsetClipSpanRgn(gone.p, 0, 0, clip));  // no spans left
  EXPECT_FALSE(OffsetClipSpanRgn(nullptr, 0, 0, clip));

  // Far outside the 16-bit rows and back again.
  Owned far{Make(32000, 32002, {{32001, {1, 2}}})};
  // Rows 32000 to 32002 land on 0 to 2, and the empty outer two are trimmed.
  ASSERT_TRUE(OffsetClipSpanRgn(far.p, 0, -32000, clip));
  EXPECT_EQ(far.p->first_row, 1);
  EXPECT_EQ(far.p->last_row, 1);
}

TEST(SpanRgn, SubtractKeepsSpanWithInnerHoleWhole) {
  Owned a{Make(0, 2, {{0, {0, 10}}, {1, {0, 10}}, {2, {0, 10}}})};
  Owned b{Make(0, 2, {{0, {3, 5}}, {1, {6, 12}}, {2, {-1, 4}}})};
  Owned d;
  // A row holds one span, so cutting {3, 5} out of {0, 10} cannot leave two pieces and the row
  // stays whole. In row 1 {6, 12} cuts the right end, in row 2 {-1, 4} the left.
  SubtractSpanRgn(a.p, b.p, &d.p);
  ASSERT_NE(d.p, nullptr);
  EXPECT_EQ(SpanAt(*d.p, 0).lo, 0);
  EXPECT_EQ(SpanAt(*d.p, 0).hi, 10);
  EXPECT_EQ(SpanAt(*d.p, 1).hi, 6);
  EXPECT_EQ(SpanAt(*d.p, 2).lo, 4);
  Owned none;
  SubtractSpanRgn(a.p, a.p, &none.p);
  EXPECT_EQ(none.p, nullptr);
  SubtractSpanRgn(nullptr, a.p, &none.p);
  EXPECT_EQ(none.p, nullptr);
  SubtractSpanRgn(a.p, nullptr, &none.p);
  ASSERT_NE(none.p, nullptr);
  // With a shared handle, the two Owned destructors would dispose of it twice.
  EXPECT_NE(none.p->spans, a.p->spans);  // a copy
}

TEST(SpanRgn, UnionWithGapAndNullInputs) {
  Owned a{Make(0, 1, {{0, {1, 3}}, {1, {1, 3}}})};
  Owned b{Make(4, 5, {{4, {2, 6}}, {5, {2, 6}}})};
  Owned u;
  UnionSpanRgns(a.p, b.p, &u.p);
  ASSERT_NE(u.p, nullptr);
  EXPECT_EQ(u.p->first_row, 0);
  EXPECT_EQ(u.p->last_row, 5);
  for (int row : {2, 3}) {
    // The result is one continuous band from 0 to 5, so the gap rows exist in it and must read as
    // empty.
    const Span s = SpanAt(*u.p, row);
    EXPECT_GE(s.lo, s.hi) << row;
  }
  Owned c;
  UnionSpanRgns(nullptr, b.p, &c.p);
  ASSERT_NE(c.p, nullptr);
  EXPECT_EQ(c.p->first_row, 4);
  Owned n;
  UnionSpanRgns(nullptr, nullptr, &n.p);
  EXPECT_EQ(n.p, nullptr);
  IntersectSpanRgns(a.p, nullptr, &n.p);
  EXPECT_EQ(n.p, nullptr);
  IntersectSpanRgns(a.p, b.p, &n.p);  // no shared rows
  EXPECT_EQ(n.p, nullptr);
}

TEST(SpanRgn, ArraysCopyAndFree) {
  SpanRgn* arr = nullptr;
  NewSpanRgns(3, &arr);
  ASSERT_EQ(SpanRgnCount(arr), 3);
  EXPECT_EQ(arr[2].first_row, 1);
  EXPECT_EQ(arr[2].last_row, 0);
  EXPECT_EQ(arr[2].spans, nullptr);
  ASSERT_TRUE(InitSpanRgn(3, 4, &arr[1]));
  // arr[1] starts at row 3, so index 1 is row 4.
  reinterpret_cast<Span*>(*arr[1].spans)[1] = {5, 9};
  SpanRgn* copy = nullptr;
  // A count of 0 copies the whole array; the later call with 2 gives an array of two.
  CopySpanRgns(arr, &copy, 0);
  ASSERT_EQ(SpanRgnCount(copy), 3);
  EXPECT_NE(copy[1].spans, arr[1].spans);
  EXPECT_EQ(SpanAt(copy[1], 4).hi, 9);
  EXPECT_EQ(copy[0].spans, nullptr);
  SpanRgn* two = nullptr;
  CopySpanRgns(arr, &two, 2);
  EXPECT_EQ(SpanRgnCount(two), 2);
  FreeSpanRgns(&arr);
  EXPECT_EQ(arr, nullptr);
  EXPECT_EQ(SpanAt(copy[1], 4).lo, 5);  // the copy outlives the original
  FreeSpanRgns(&copy);
  FreeSpanRgns(&two);
  EXPECT_EQ(SpanRgnCount(nullptr), 0);
  FreeSpanRgns(&arr);  // null stays null
}

// Every operation against per-row pixel sets on random regions.
TEST(SpanRgn, OperationsMatchPixelSetsOnRandomRegions) {
  std::mt19937 rng(1234);
  auto rnd = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  auto region = [&] {
    const int first = rnd(0, 10), last = first + rnd(0, 10);
    Rows rows;
    for (int r = first; r <= last; ++r)
      if (rnd(0, 3) != 0) {
        // About three rows in four get here; the others stay empty and make gaps and empty end
        // rows. Columns stay within -5 to 36, inside the window that check scans.
        const int lo = rnd(-5, 25);
        rows[r] = {lo, lo + rnd(1, 12)};
      }
    return Make(first, last, rows);
  };
  auto check = [](const SpanRgn* got, const std::function<bool(int, int)>& want) {
    for (int row = -2; row < 40; ++row)
      for (int col = -8; col < 40; ++col)
        if (Covered(got, row, col) != want(row, col)) return ::testing::AssertionFailure() << row << ", " << col;
    return ::testing::AssertionSuccess();
  };
  for (int round = 0; round < 300; ++round) {
    SCOPED_TRACE(round);
    Owned a{region()}, b{region()};
    Owned i, u, d;
    IntersectSpanRgns(a.p, b.p, &i.p);
    EXPECT_TRUE(check(i.p, [&](int r, int c) { return Covered(a.p, r, c) && Covered(b.p, r, c); }));
    UnionSpanRgns(a.p, b.p, &u.p);
    // A row of both takes the hull of the two spans.
    EXPECT_TRUE(check(u.p, [&](int r, int c) {
      // Spans {1, 3} and {6, 9} give {1, 9}, gap included. An empty row's reversed extremes leave
      // the other span as it is.
      const Span p = SpanAt(*a.p, r), q = SpanAt(*b.p, r);
      return std::min(p.lo, q.lo) <= c && c < std::max(p.hi, q.hi);
    }));
    SubtractSpanRgn(a.p, b.p, &d.p);
    EXPECT_TRUE(check(d.p, [&](int r, int c) {
      const Span p = SpanAt(*a.p, r), q = SpanAt(*b.p, r);
      // Both comparisons are strict: {3, 5} inside {0, 10} changes nothing, but {0, 5} touches an
      // end and leaves {5, 10}.
      const bool inside = p.lo < p.hi && q.lo < q.hi && p.lo < q.lo && q.hi < p.hi;
      return Covered(a.p, r, c) && (inside || !Covered(b.p, r, c));
    }));
    if (d.p) {  // trimmed: both end rows hold pixels
      EXPECT_LT(SpanAt(*d.p, d.p->first_row).lo, SpanAt(*d.p, d.p->first_row).hi);
      EXPECT_LT(SpanAt(*d.p, d.p->last_row).lo, SpanAt(*d.p, d.p->last_row).hi);
    }
    const int16_t dh = int16_t(rnd(-10, 10)), dv = int16_t(rnd(-6, 6));
    const Rect clip{int16_t(rnd(0, 8)), int16_t(rnd(-3, 8)), int16_t(rnd(8, 20)), int16_t(rnd(8, 30))};
    Owned m;
    // The offset works in place, so it gets a copy and a.p stays unmoved for the predicate below.
    CopySpanRgns(a.p, &m.p, 0);
    const bool left = OffsetClipSpanRgn(m.p, dh, dv, clip);
    // Looks a clipped pixel up at its place before the move, hence the subtraction of dv and dh.
    auto moved = [&](int r, int c) {
      return r >= clip.top && r < clip.bottom && c >= clip.left && c < clip.right &&
             Covered(a.p, r - dv, c - dh);
    };
    EXPECT_TRUE(check(left ? m.p : nullptr, moved));
    bool any = false;
    for (int r = -2; r < 40 && !any; ++r)
      for (int c = -8; c < 40 && !any; ++c) any = moved(r, c);
    // The return value must say whether any pixel survived. The clip lies inside the scanned
    // window, so the scan cannot miss one.
    EXPECT_EQ(left, any);
  }
}
