/*
 * Turns the crossings a scan table holds for a facet into depths and colours of an image's pixels.
 * The stock and tool fills share one row walk, which takes crossing pairs, clips them, widens the
 * span region and hands interpolated values to a pixel callback; the shape fill has its own loop
 * because it also draws outlines. Reading consumes the table, since a pair is marked free as it is
 * taken. Stock pixels hold sorted lists that grow by layers, while tool and shape pixels are
 * overwritten in layer 0, which must exist beforehand.
 */
#include "display/cutpart/span_fills.h"

#include <algorithm>

#include "display/cutpart/depth_images.h"
#include "display/cutpart/scan_table.h"
#include "pathdata/spans/span_rgn.h"

namespace {

int16_t Saturate(int32_t d) {
  return int16_t(std::clamp(d, -kStoredDepthLimit, kStoredDepthLimit));
}

// A row has a single half-open span, so separate pieces are joined: 10..20 and then 40..50 leave
// 10..50, gap included. A null region or a row outside it is ignored.
void WidenRegion(SpanRgn* region, int32_t screenRow, int32_t s, int32_t e) {
  if (!region || !region->spans || screenRow < region->first_row || screenRow > region->last_row)
    return;
  Span& span = reinterpret_cast<Span*>(*region->spans)[screenRow - region->first_row];
  span.lo = int16_t(std::min<int32_t>(span.lo, s));
  span.hi = int16_t(std::max<int32_t>(span.hi, e));
}

// A usable pair of a row: both crossings present. Every pair looked at is consumed.
bool TakePair(ScanCrossing& a, ScanCrossing& b, ScanCrossing* out0, ScanCrossing* out1) {
  const bool ok = !a.free && !b.free;
  *out0 = a;
  *out1 = b;
  a.free = b.free = 1;
  return ok;
}

// Pixel ends of a crossing pair, half-open: xs and xe as they fall, s and e after clipping. The
// unclipped xe is kept because the last-pixel rule of SpanValueAt belongs to the pair's true end,
// not to a clip edge.
struct SpanRange {
  int32_t xs;
  int32_t xe;
  int32_t s;
  int32_t e;
};

bool SetUpSpan(const ScanCrossing& c0, const ScanCrossing& c1, int32_t clipLeft,
               int32_t clipRight, SpanRange* r) {
  r->xs = FixedToPixel(c0.x);
  r->xe = FixedToPixel(c1.x);
  if (r->xs == r->xe) return false;
  r->s = std::max(r->xs, clipLeft);
  r->e = std::min(r->xe, clipRight);
  // A reversed pair fails here too, so the left crossing must come first.
  return r->e - r->s > 0;
}

// Inserts D (and C) into one list of a pixel so that it stays in descending order.
void InsertDepth(CPRImage& image, int32_t tileIndex, int32_t pixel, int16_t d, uint16_t c,
                 bool topFace, int32_t slot) {
  // Tile and handle are looked up at each access, because AddImageLayer below changes the tile's
  // layers and a pointer kept across it could go stale.
  auto list = [&]() {
    const CPRTile* t = ImageTile(image, tileIndex);
    return topFace ? t->topDepths : t->bottomDepths;
  };
  auto colours = [&]() { return topFace ? ImageTile(image, tileIndex)->topColors : nullptr; };
  auto depthAt = [&](int32_t k) -> int16_t& { return LayerDepths(list(), k)[pixel]; };
  auto colourAt = [&](int32_t k) -> uint16_t* {
    Handle cl = colours();
    return cl ? &LayerColors(cl, k)[pixel] : nullptr;
  };
  auto put = [&](int32_t k, int16_t depth, uint16_t colour) {
    depthAt(k) = depth;
    if (uint16_t* p = colourAt(k)) *p = colour;
  };
  auto move = [&](int32_t from, int32_t to) {
    depthAt(to) = depthAt(from);
    uint16_t* a = colourAt(from);
    uint16_t* b = colourAt(to);
    if (a && b) *b = *a;
  };
  if (depthAt(0) == kEmptyDepth) {
    put(0, d, c);
    return;
  }
  int32_t layers = ImageTile(image, tileIndex)->layerCount;
  // j becomes the number of layers this list uses at the pixel; the top and bottom lists are
  // counted separately and may differ in length while facets are still being filled.
  int32_t j = 1;
  while (j < layers && depthAt(j) != kEmptyDepth) ++j;
  if (j == layers) {
    AddImageLayer(image, tileIndex, kEmptyDepth, 0, slot);
    layers = ImageTile(image, tileIndex)->layerCount;
  }
  // A new highest depth shifts the list from its far end, so that no entry is overwritten before
  // it is copied: 50, 20 with 70 becomes 70, 50, 20.
  if (d > depthAt(0)) {
    for (int32_t k = j - 1; k >= 0; --k) move(k, k + 1);
    put(0, d, c);
    return;
  }
  // Otherwise entries behind layer 0 that are not above d move back one place: 30 into 50, 20
  // moves 20 to layer 2 and lands in layer 1. A depth equal to layer 0 goes behind it, so the
  // facet filled first keeps the front colour.
  int32_t k = j - 1;
  while (k >= 1 && d >= depthAt(k)) {
    move(k, k + 1);
    --k;
  }
  put(k + 1, d, c);
}

template <class PixelFn>
void WalkRows(CPRScanTable& table, int32_t pairs, int32_t clipLeft, int32_t clipRight,
              PixelFn&& pixel, SpanRgn* region, int32_t screenTop) {
  ScanRow* rows = ScanRows(table);
  if (!rows) return;
  bool met = false;
  const int32_t from = std::max<int32_t>(table.minRow, 0);
  const int32_t to = std::min<int32_t>(table.maxRow, table.height);
  for (int32_t row = from; row < to; ++row) {
    ScanRow& r = rows[row];
    const bool firstMissing = r.slot[0].free || r.slot[1].free;
    // Empty rows before the facet are passed over, but after a usable row the first gap ends the
    // walk: the facet's rows are taken to be contiguous.
    if (firstMissing && met) break;
    for (int32_t p = 0; p < pairs; ++p) {
      ScanCrossing c0;
      ScanCrossing c1;
      if (!TakePair(r.slot[2 * p], r.slot[2 * p + 1], &c0, &c1)) continue;
      met = true;
      SpanRange sr;
      if (!SetUpSpan(c0, c1, clipLeft, clipRight, &sr)) continue;
      WidenRegion(region, screenTop + row, sr.s, sr.e);
      for (int32_t x = sr.s; x < sr.e; ++x) {
        const bool last = x == sr.xe - 1;
        const int32_t d = SpanValueAt(c0.x, c0.depth, c1.x, c1.depth, x, last);
        const int32_t c = SpanValueAt(c0.x, c0.colour, c1.x, c1.colour, x, last);
        pixel(row, x, d, c);
      }
    }
  }
}

}  // namespace

// Interpolates linearly and samples at the pixel centre: from 0 at x 0 to 8 at x 4, pixel 1 is
// sampled at 1.5 and gives 3.
int32_t SpanValueAt(int32_t x0, int32_t v0, int32_t x1, int32_t v1, int32_t pixel, bool last) {
  if (v0 == v1) return FixedToPixel(v0);
  const int64_t w = int64_t(x1) - x0;
  const int64_t centre = int64_t(pixel) * kFixedOne + kFixedOne / 2;
  // Exact interpolation at the pixel centre, in 64 bits so that no width overflows.
  int64_t v = v0;
  if (w != 0) v += (int64_t(v1) - v0) * (centre - x0) / w;
  int64_t whole = (v + 2048) >> 12;
  if (last) {
    const int64_t end = (int64_t(v1) + 2048) >> 12;
    // Keeps an extrapolated last pixel from passing the end value: 0 to 10 over a width of 1.2
    // would give 13 at pixel 1 (centre 1.5), and 10 is returned.
    whole = v1 > v0 ? std::min(whole, end) : std::max(whole, end);
  }
  return int32_t(std::clamp<int64_t>(whole, INT32_MIN, INT32_MAX));
}

void FillToolSpans(CPRImage& image, CPRScanTable& table, int32_t clipLeft, int32_t clipRight,
                   int32_t width, bool topFace, SpanRgn* region) {
  CPRTile* tile = ImageTile(image, 0);
  if (!tile || tile->layerCount == 0) return;
  // Layer 0 is written directly, so where facets overlap the later one stands. The pointers hold
  // through the walk because nothing in it allocates.
  int16_t* depths = LayerDepths(topFace ? tile->topDepths : tile->bottomDepths, 0);
  Handle cl = topFace ? tile->topColors : tile->bottomColors;
  uint16_t* colours = cl ? LayerColors(cl, 0) : nullptr;
  const int32_t left = image.bounds.left;
  const int32_t rows = int32_t(image.bounds.bottom) - image.bounds.top;
  WalkRows(
      table, 1, std::max<int32_t>(clipLeft, left), std::min<int32_t>(clipRight, left + width),
      [&](int32_t row, int32_t x, int32_t d, int32_t c) {
        if (row >= rows) return;
        const int32_t i = row * width + x - left;
        depths[i] = Saturate(d);
        if (colours) colours[i] = uint16_t(std::clamp(c, 0, 65535));
      },
      region, image.bounds.top);
}

void FillStockSpans(CPRImage& image, CPRScanTable& table, int32_t clipLeft, int32_t clipRight,
                    int32_t tilesPerRow, bool topFace, SpanRgn* region, int32_t slot) {
  const StockSlotState& s = StockSlot(slot);
  const int32_t rowsPerTile = s.tileSize.v;
  const int32_t cols = s.tileSize.h;
  if (rowsPerTile <= 0 || cols <= 0 || !image.tiles) return;
  const int32_t left = image.bounds.left;
  const int32_t height = int32_t(image.bounds.bottom) - image.bounds.top;
  WalkRows(
      table, 2, std::max<int32_t>(clipLeft, left),
      std::min<int32_t>(clipRight, left + tilesPerRow * cols),
      [&](int32_t row, int32_t x, int32_t d, int32_t c) {
        if (row >= height) return;
        // With tiles of 20 by 20, 5 tiles a row and left 100, row 45 and x 163 fall in tile 2 * 5
        // + 3 = 13, at pixel 3 + 5 * 20 = 103.
        const int32_t tile = (row / rowsPerTile) * tilesPerRow + (x - left) / cols;
        if (tile >= image.tileCount) return;
        const int32_t pixel = (x - left) % cols + (row % rowsPerTile) * cols;
        // A tile gets its first layer with the first pixel that falls in it, so tiles no facet
        // touches stay without layers.
        if (ImageTile(image, tile)->layerCount == 0)
          AddImageLayer(image, tile, kEmptyDepth, 0, slot);
        InsertDepth(image, tile, pixel, Saturate(d), uint16_t(std::clamp(c, 0, 65535)), topFace,
                    slot);
      },
      region, image.bounds.top);
}

void FillShapeSpans(CPRImage& image, CPRScanTable& table, int32_t clipLeft, int32_t clipRight,
                    int32_t rowStride, bool side, SpanRgn* region, uint16_t outlineColour,
                    bool noOutline) {
  CPRTile* tile = ImageTile(image, 0);
  ScanRow* rows = ScanRows(table);
  if (!tile || tile->layerCount == 0 || !rows || rowStride <= 0) return;
  int16_t* depths = LayerDepths(side ? tile->topDepths : tile->bottomDepths, 0);
  Handle cl = side ? (image.kind == kImageSwept ? nullptr : tile->topColors) : tile->bottomColors;
  uint16_t* colours = cl ? LayerColors(cl, 0) : nullptr;
  const bool outline = IsOutlinedFacet() && !noOutline;
  HorizontalEdgeRecord& edges = GetHorizontalEdges();
  auto edgeOn = [&](int32_t row, HorizontalEdge* out) {
    for (int32_t i = 0; i < std::min<int32_t>(edges.count, 2); ++i)
      if (edges.entry[i].row == row) {
        *out = edges.entry[i];
        return true;
      }
    return false;
  };
  const int32_t left = image.bounds.left;
  const int32_t height = int32_t(image.bounds.bottom) - image.bounds.top;
  const int32_t lo = std::max<int32_t>(clipLeft, left);
  const int32_t hi = std::min<int32_t>(clipRight, left + rowStride);
  bool started = false;
  int32_t prev0 = 0;
  int32_t prev1 = 0;
  // The last row's first pair, with the previous span it was drawn against.
  int32_t lastRow = -1;
  ScanCrossing last0{};
  ScanCrossing last1{};
  int32_t lastPrev0 = 0;
  int32_t lastPrev1 = 0;
  auto draw = [&](int32_t row, const ScanCrossing& c0, const ScanCrossing& c1, bool firstPair,
                  bool firstRow) {
    SpanRange sr;
    if (!SetUpSpan(c0, c1, lo, hi, &sr)) return;
    WidenRegion(region, image.bounds.top + row, sr.s, sr.e);
    if (row >= height) return;
    // Shifted by left, so that the screen x indexes the row directly.
    int16_t* d = depths + row * rowStride - left;
    uint16_t* c = colours ? colours + row * rowStride - left : nullptr;
    for (int32_t x = sr.s; x < sr.e; ++x) {
      const bool end = x == sr.xe - 1;
      d[x] = Saturate(SpanValueAt(c0.x, c0.depth, c1.x, c1.depth, x, end));
      if (c)
        c[x] = outline ? outlineColour
                       : uint16_t(std::clamp(SpanValueAt(c0.x, c0.colour, c1.x, c1.colour, x, end),
                                             0, 65535));
    }
    if (!outline || !firstPair || !c) return;
    const int32_t x0 = sr.s;
    const int32_t x1 = sr.e;
    // The first row has no predecessor and is compared with itself, which makes both edge runs one
    // pixel long.
    if (firstRow) {
      prev0 = x0;
      prev1 = x1;
    }
    // An edge run is as long as the edge's sideways step since the previous row, so that the line
    // has no gaps. After 14..30, a row 10..30 has lr 4 and draws its left edge over 10..14, back
    // to the column where the row above began.
    int32_t lr = std::abs(x0 - prev0);
    int32_t rr = std::abs(x1 - prev1);
    const int32_t t = x1 - x0 - 1;
    // Runs that would meet share the width instead. For span 10..16, t is 5; steps 4 and 3 give g
    // 1 and become 3 and 1, so the left run covers 10..13 and the right one 14..15.
    if (lr + rr >= t) {
      const int32_t g = (lr + rr - t + 1) >> 1;
      lr -= g;
      rr -= g + t % 2;
      // A run cut below zero hands its deficit to the other: steps 0 and 9 with t 5 become -2 and
      // 6, then 0 and 4.
      if (lr < 0) {
        rr = std::max(0, lr + rr);
        lr = 0;
      } else if (rr < 0) {
        lr = std::max(0, lr + rr);
        rr = 0;
      }
    }
    const uint16_t leftColour = uint16_t(std::clamp(FixedToPixel(c0.colour), 0, 65535));
    const uint16_t rightColour = uint16_t(std::clamp(FixedToPixel(c1.colour), 0, 65535));
    for (int32_t x = x0; x <= std::min(x0 + lr, x1 - 1); ++x) c[x] = leftColour;
    for (int32_t x = x1 - 1; x >= std::max(x1 - 1 - rr, x0); --x) c[x] = rightColour;
    prev0 = x0;
    prev1 = x1;
  };
  const int32_t from = std::max<int32_t>(table.minRow, 0);
  const int32_t to = std::min<int32_t>(table.maxRow, table.height);
  // Runs one step beyond the last row, so that a bottom edge recorded at row to is still found;
  // rows[to] itself is not read.
  for (int32_t row = from; row <= to; ++row) {
    if (row == to || rows[row].slot[0].free || rows[row].slot[1].free) {
      // Past the facet's last row: a horizontal bottom edge redraws that row in its colours.
      HorizontalEdge e;
      if (started && lastRow == row - 1 && edgeOn(row, &e)) {
        last0.colour = int32_t(e.leftColour) * kFixedOne;
        last1.colour = int32_t(e.rightColour) * kFixedOne;
        edges.count = 0;
        // The first drawing set prev0 and prev1 to this same row. Restoring the saved span gives
        // the redraw the run lengths it had before.
        prev0 = lastPrev0;
        prev1 = lastPrev1;
        draw(lastRow, last0, last1, true, false);
      }
      if (row == to) break;
    }
    ScanRow& r = rows[row];
    for (int32_t p = 0; p < 2; ++p) {
      ScanCrossing c0;
      ScanCrossing c1;
      if (!TakePair(r.slot[2 * p], r.slot[2 * p + 1], &c0, &c1)) {
        if (p == 0) r.slot[2].free = r.slot[3].free = 1;
        break;
      }
      const bool firstRow = !started;
      if (p == 0) {
        HorizontalEdge e;
        if (firstRow && outline && edgeOn(row, &e)) {
          c0.colour = int32_t(e.leftColour) * kFixedOne;
          c1.colour = int32_t(e.rightColour) * kFixedOne;
        }
        started = true;
        lastRow = row;
        last0 = c0;
        last1 = c1;
        lastPrev0 = firstRow ? 0 : prev0;
        lastPrev1 = firstRow ? 0 : prev1;
        // A first row is its own predecessor. If it is also the last, the redraw passes firstRow
        // as false and relies on these values for its one-pixel runs.
        if (firstRow) {
          const int32_t s = std::max(FixedToPixel(c0.x), lo);
          const int32_t e2 = std::min(FixedToPixel(c1.x), hi);
          lastPrev0 = s;
          lastPrev1 = e2;
        }
      }
      draw(row, c0, c1, p == 0, firstRow && p == 0);
    }
  }
}
