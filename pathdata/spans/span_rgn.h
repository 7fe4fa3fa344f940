#pragma once
// Span regions of the cut-part software renderer: over a band of rows, one horizontal span of
// pixels per row. The spans live in a handle, the region records in arrays allocated as one
// pointer block (the record count is the block's size over the record's).
#include <cstdint>

#include "platform/types.h"

struct Rect;

// Columns lo <= x < hi; empty when lo >= hi.
struct Span {
  int16_t lo = 32767;
  int16_t hi = -32768;
};

struct SpanRgn {
  int16_t first_row = 1;
  int16_t last_row = 0;    // below first_row: empty
  Handle spans = nullptr;  // last_row - first_row + 1 spans in row order, or null
};

// Spans for rows first to last, all empty. False (the region untouched) when last - first, as
// an unsigned 16-bit difference, exceeds 32766, or when memory runs out.
bool InitSpanRgn(int16_t first, int16_t last, SpanRgn* rgn);
// Drops empty rows at both ends. False, with the handle freed and null, when every row is
// empty (or the region has no spans).
bool TrimSpanRgn(SpanRgn* rgn);
// New single records (*result), or null when the result is empty or an input is null.
void IntersectSpanRgns(const SpanRgn* a, const SpanRgn* b, SpanRgn** result);
// Rows of both; a row in both takes the span that covers both. Not trimmed.
void UnionSpanRgns(const SpanRgn* a, const SpanRgn* b, SpanRgn** result);
// a with b's spans taken off where they cover a head or a tail of a's span; a span of b strictly
// inside leaves a's span whole (a span has no hole).
void SubtractSpanRgn(const SpanRgn* a, const SpanRgn* b, SpanRgn** result);
// Moves the region by dv rows and dh columns, then clips it to clip (rows top <= r < bottom,
// columns clamped to [left, right]) and trims it. False when the region or its spans are
// missing or nothing is left.
bool OffsetClipSpanRgn(SpanRgn* rgn, int16_t dh, int16_t dv, const Rect& clip);

void NewSpanRgn(SpanRgn** result);
void NewSpanRgns(int32_t count, SpanRgn** result);
// A new array of the first count records (0: all) with their span handles duplicated.
void CopySpanRgns(const SpanRgn* array, SpanRgn** result, int32_t count);
// Frees every span handle, then the array; *array becomes null.
void FreeSpanRgns(SpanRgn** array);
int32_t SpanRgnCount(const SpanRgn* array);  // 0 for null

// The span of row r, or an empty span outside the band or without spans.
Span SpanAt(const SpanRgn& rgn, int32_t row);
