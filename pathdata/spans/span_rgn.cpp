/*
 * Does set arithmetic on regions that hold one pixel span per row. Reads pass through Rows and
 * SpanAt, which turn a missing or undersized handle into no rows or an empty span, so the
 * operations need few checks of their own. Results are new records that the caller releases with
 * FreeSpanRgns; intersection and subtraction trim theirs, union does not. Raw span pointers are
 * fetched after the allocation they depend on, since a handle's block may move when memory is
 * allocated.
 */
#include "pathdata/spans/span_rgn.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/memory.h"
#include "platform/quickdraw.h"

namespace {

// Rows of a region whose handle holds them all; 0 for an empty band, no handle or a handle too
// small for its band (never read past the block).
int32_t Rows(const SpanRgn& r) {
  if (!r.spans || !*r.spans || r.last_row < r.first_row) return 0;
  const int32_t n = int32_t(r.last_row) - r.first_row + 1;
  return GetHandleSize(r.spans) >= Size(n * int32_t(sizeof(Span))) ? n : 0;
}

Span* Spans(const SpanRgn& r) { return reinterpret_cast<Span*>(*r.spans); }

bool Empty(const Span& s) { return s.lo >= s.hi; }

void FreeSpans(SpanRgn& r) {
  if (r.spans) DisposeHandle(r.spans);
  r.spans = nullptr;
}

SpanRgn* NewRecords(int32_t count) {
  if (count < 0) return nullptr;
  Ptr p = NewPtr(Size(count * int32_t(sizeof(SpanRgn))));
  if (!p) return nullptr;
  auto* recs = reinterpret_cast<SpanRgn*>(p);
  // NewPtr leaves the bytes unset, so each record is constructed in place. The block must hold
  // exactly count records, because SpanRgnCount derives the count from its size.
  for (int32_t i = 0; i < count; ++i) new (&recs[i]) SpanRgn();
  return recs;
}

// Trims with the band given in 32-bit rows: offsetting may move a band outside the 16-bit
// range before the clip brings it back.
bool TrimRows(SpanRgn& r, int32_t first) {
  const int32_t n = Rows(r);
  if (n == 0) {
    FreeSpans(r);
    return false;
  }
  Span* s = Spans(r);
  int32_t i = 0;
  while (i < n && Empty(s[i])) ++i;
  if (i == n) {
    FreeSpans(r);
    return false;
  }
  // Needs no lower bound: row i is known to be non-empty and stops the loop.
  int32_t j = n - 1;
  while (Empty(s[j])) --j;
  // Narrowing waits until the empty rows are gone. A band moved to start at row -5 and clipped at
  // 0 has i = 5 if row 0 is filled, and first_row becomes 0.
  r.first_row = int16_t(first + i);
  r.last_row = int16_t(first + j);
  if (i == 0 && j == n - 1) return true;
  // The kept spans move to the front before the handle shrinks, or the cut would take the last of
  // them. BlockMove copes with the overlap.
  BlockMove(s + i, s, Size((j - i + 1) * int32_t(sizeof(Span))));
  SetHandleSize(r.spans, Size((j - i + 1) * int32_t(sizeof(Span))));
  return true;
}

void FreeOne(SpanRgn** r) { FreeSpanRgns(r); }

// src must be the start of a block from NewRecords, since the copy reads the record count from the
// pointer's block size. This binds the operands of union and subtraction too.
SpanRgn* CopyOne(const SpanRgn* src) {
  if (!src) return nullptr;
  SpanRgn* out = nullptr;
  CopySpanRgns(src, &out, 1);
  return out;
}

}  // namespace

bool InitSpanRgn(int16_t first, int16_t last, SpanRgn* rgn) {
  if (!rgn) return false;
  // The difference wraps: rows 5 to 4 give 65535 and are refused, rows -10 to 10 give 20 and make
  // 21 spans.
  const uint16_t diff = uint16_t(uint16_t(last) - uint16_t(first));
  if (diff > 32766) return false;
  const int32_t n = int32_t(diff) + 1;
  Handle h = NewHandle(Size(n * int32_t(sizeof(Span))));
  if (!h) return false;
  Span* s = reinterpret_cast<Span*>(*h);
  for (int32_t i = 0; i < n; ++i) s[i] = Span{};
  rgn->first_row = first;
  rgn->last_row = last;
  rgn->spans = h;
  return true;
}

bool TrimSpanRgn(SpanRgn* rgn) { return rgn && TrimRows(*rgn, rgn->first_row); }

Span SpanAt(const SpanRgn& rgn, int32_t row) {
  if (row < rgn.first_row || row > rgn.last_row || Rows(rgn) == 0) return Span{};
  return Spans(rgn)[row - rgn.first_row];
}

void IntersectSpanRgns(const SpanRgn* a, const SpanRgn* b, SpanRgn** result) {
  *result = nullptr;
  if (!a || !b || !Rows(*a) || !Rows(*b)) return;
  const int16_t first = std::max(a->first_row, b->first_row);
  const int16_t last = std::min(a->last_row, b->last_row);
  NewSpanRgn(result);
  if (!*result) return;
  // Disjoint bands are tested here because the wrapped difference can look valid: 20000 to -20000
  // wraps to 25536.
  if (last < first || !InitSpanRgn(first, last, *result)) {
    FreeOne(result);
    return;
  }
  Span* s = Spans(**result);
  // The 32-bit counter lets the loop end when last is 32767.
  for (int32_t r = first; r <= last; ++r) {
    const Span p = SpanAt(*a, r), q = SpanAt(*b, r);
    // Spans that do not meet come out inverted, hence empty: {2,4} and {8,10} give {8,4}.
    s[r - first] = {std::max(p.lo, q.lo), std::min(p.hi, q.hi)};
  }
  if (!TrimSpanRgn(*result)) FreeOne(result);
}

void UnionSpanRgns(const SpanRgn* a, const SpanRgn* b, SpanRgn** result) {
  *result = nullptr;
  const bool hasA = a && Rows(*a), hasB = b && Rows(*b);
  if (!hasA) {
    if (hasB) *result = CopyOne(b);
    return;
  }
  if (!hasB) {
    *result = CopyOne(a);
    return;
  }
  const int16_t first = std::min(a->first_row, b->first_row);
  const int16_t last = std::max(a->last_row, b->last_row);
  NewSpanRgn(result);
  if (!*result) return;
  if (!InitSpanRgn(first, last, *result)) {
    FreeOne(result);
    return;
  }
  Span* s = Spans(**result);
  // Rows between two separate bands keep the empty span from InitSpanRgn: bands 1 to 3 and 7 to 9
  // leave 4 to 6 empty.
  for (int32_t r = first; r <= last; ++r) {
    const bool inA = r >= a->first_row && r <= a->last_row;
    const bool inB = r >= b->first_row && r <= b->last_row;
    const Span p = SpanAt(*a, r), q = SpanAt(*b, r);
    // Gaps are filled: {2,4} and {8,10} become {2,10}. The default empty span is neutral to min
    // and max, so a row holding it keeps the other operand's span.
    if (inA && inB)
      s[r - first] = {std::min(p.lo, q.lo), std::max(p.hi, q.hi)};
    else if (inA)
      s[r - first] = p;
    else if (inB)
      s[r - first] = q;
  }
}

void SubtractSpanRgn(const SpanRgn* a, const SpanRgn* b, SpanRgn** result) {
  *result = CopyOne(a);
  if (!*result || !b || !Rows(*b)) return;
  SpanRgn& out = **result;
  if (!Rows(out)) return;
  Span* s = Spans(out);
  const int32_t first = std::max(out.first_row, b->first_row);
  const int32_t last = std::min(out.last_row, b->last_row);
  for (int32_t row = first; row <= last; ++row) {
    Span& q = s[row - out.first_row];
    const Span r = SpanAt(*b, row);
    // With q = {2,10}: r = {6,12} leaves {2,6}, r = {0,5} leaves {5,10}, and r = {0,12} leaves
    // {12,10}, which is empty. A default empty r meets neither condition.
    if (q.lo < r.lo && r.lo < q.hi && r.hi >= q.hi)
      q.hi = r.lo;  // b covers the tail
    else if (r.lo <= q.lo && q.lo < r.hi)
      q.lo = r.hi;  // b covers the head; q may become empty
  }
  if (!TrimSpanRgn(&out)) FreeOne(result);
}

bool OffsetClipSpanRgn(SpanRgn* rgn, int16_t dh, int16_t dv, const Rect& clip) {
  if (!rgn || !Rows(*rgn)) return false;
  const int32_t n = Rows(*rgn);
  const int32_t first = int32_t(rgn->first_row) + dv;
  Span* s = Spans(*rgn);
  for (int32_t i = 0; i < n; ++i) {
    const int32_t row = first + i;
    Span& q = s[i];
    if (row < clip.top || row >= clip.bottom) {
      q = Span{};
      continue;
    }
    if (Empty(q)) continue;
    // A span moved wholly outside collapses onto one edge: {10,20} moved by 100 and clamped to
    // 0..105 becomes {105,105}, which counts as empty.
    q.lo = int16_t(std::clamp<int32_t>(int32_t(q.lo) + dh, clip.left, clip.right));
    q.hi = int16_t(std::clamp<int32_t>(int32_t(q.hi) + dh, clip.left, clip.right));
  }
  return TrimRows(*rgn, first);
}

void NewSpanRgn(SpanRgn** result) { *result = NewRecords(1); }

void NewSpanRgns(int32_t count, SpanRgn** result) { *result = NewRecords(count); }

int32_t SpanRgnCount(const SpanRgn* array) {
  if (!array) return 0;
  return GetPtrSize(reinterpret_cast<Ptr>(const_cast<SpanRgn*>(array))) /
         int32_t(sizeof(SpanRgn));
}

void CopySpanRgns(const SpanRgn* array, SpanRgn** result, int32_t count) {
  *result = nullptr;
  if (!array) return;
  const int32_t have = SpanRgnCount(array);
  const int32_t n = count <= 0 ? have : std::min(count, have);
  SpanRgn* out = NewRecords(n);
  if (!out) return;
  for (int32_t i = 0; i < n; ++i) {
    out[i].first_row = array[i].first_row;
    out[i].last_row = array[i].last_row;
    if (array[i].spans) {
      Handle h = array[i].spans;
      // HandToHand replaces h with the duplicate. If that fails the copy keeps its band but has
      // null spans, so Rows reports 0 for it.
      if (HandToHand(&h) == 0) out[i].spans = h;
    }
  }
  *result = out;
}

void FreeSpanRgns(SpanRgn** array) {
  if (!array || !*array) return;
  const int32_t n = SpanRgnCount(*array);
  for (int32_t i = 0; i < n; ++i) FreeSpans((*array)[i]);
  DisposePtr(reinterpret_cast<Ptr>(*array));
  *array = nullptr;
}
