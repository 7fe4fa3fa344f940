/*
 * Builds the depth image of a slot's stock: finds the screen rectangle of its shapes and extra
 * solids, lays a tile grid over it, rasterises into it, merges touching intervals, fills gaps and
 * computes a depth limit per tile row. The slot state carries the tile geometry from the grid to
 * the later steps, so the grid must come first. Image and region belong to the build until both
 * are handed to the slot at its end. The row-limit methods also serve tool and swept images, with
 * the opposite sense: lowest bottom instead of highest top.
 */
#include "display/cutpart/stock_build.h"

#include <vector>

#include "display/cutpart/solid_stock.h"

#include <algorithm>
#include <cstring>

#include "display/cutpart/depth_images.h"
#include "display/cutpart/facet_raster.h"
#include "display/cutpart/raster_memory.h"
#include "display/cutpart/render_colors.h"
#include "display/cutpart/shape_records.h"
#include "pathdata/spans/span_rgn.h"
#include "platform/memory.h"

// The size is rounded up, so count * size covers the extent, which must be at least 1. Extent 95
// gives 5 tiles of 19, an exact fit; extent 101 gives 5 tiles of 21, which is 105 pixels.
TileRun StockTileRun(int32_t extent, int32_t maxCount) {
  int32_t count = (extent + 10) / 20;
  if (count <= 0) count = 1;
  if (maxCount > 0) count = std::min(count, maxCount);
  return {count, (extent - 1) / count + 1};
}

CPRImage* LayStockGrid(int32_t slot, Rect* r, int32_t maxTiles, SpanRgn** region) {
  *region = nullptr;
  if (slot < 0 || slot >= kStockSlots || r->top >= r->bottom || r->left >= r->right)
    return nullptr;
  const TileRun across = StockTileRun(int32_t(r->right) - r->left, maxTiles);
  const TileRun down = StockTileRun(int32_t(r->bottom) - r->top, maxTiles);
  const int32_t right = r->left + across.size * across.count;
  const int32_t bottom = r->top + down.size * down.count;
  // Rounding up to whole tiles can push an edge past what a 16-bit Rect side holds: left 32700 and
  // right 32767 become 3 tiles of 23 and end at 32769. This is refused before the slot is changed.
  if (right > 32767 || bottom > 32767) return nullptr;
  r->right = int16_t(right);
  r->bottom = int16_t(bottom);
  StockSlotState& s = StockSlot(slot);
  s.tileSize = {int16_t(down.size), int16_t(across.size)};
  s.imageOrigin = {r->top, r->left};
  s.tileArea = down.size * across.size;
  SpanRgn* rgn = nullptr;
  CPRImage* image = nullptr;
  Handle tiles = nullptr;
  // A shortage the render's recovery answers leaves by exception: nothing made here may stay.
  try {
    NewSpanRgn(&rgn);
    if (!rgn || !InitSpanRgn(r->top, int16_t(r->bottom - 1), rgn)) {
      FreeSpanRgns(&rgn);
      return nullptr;
    }
    image = NewImageArray(1, nullptr);
    tiles = NewHandleClear(Size(sizeof(CPRTile)) * across.count * down.count);
  } catch (...) {
    if (tiles) DisposeHandle(tiles);
    DisposeImages(&image);
    FreeSpanRgns(&rgn);
    throw;
  }
  if (!image || !tiles) {
    if (tiles) DisposeHandle(tiles);
    DisposeImages(&image);
    FreeSpanRgns(&rgn);
    return nullptr;
  }
  image->kind = kImageStock;
  image->bounds = *r;
  image->tileCount = across.count * down.count;
  // Until this assignment the image does not know the tiles, which is why the failure paths above
  // dispose of the handle separately.
  image->tiles = tiles;
  *region = rgn;
  return image;
}

void BuildStockImageFromShapes(int32_t slot, ShapeRecord* shapes, const int32_t* extraSolids,
                               int32_t extraCount) {
  StockSlotState& st = StockSlot(slot);
  st.shapes = reinterpret_cast<Ptr>(shapes);
  struct Release {
    StockSlotState& st;
    // Runs on a normal return and during unwinding alike, and takes the list from the slot, not
    // from the parameter.
    ~Release() {
      ShapeRecord* s = reinterpret_cast<ShapeRecord*>(st.shapes);
      ReleaseShapeList(&s);
      st.shapes = nullptr;
    }
  } release{st};
  BuildStockImage(slot, extraSolids, extraCount);
}

void BuildStockImage(int32_t slot, const int32_t* extraSolids, int32_t extraCount) {
  if (slot < 0 || slot >= kStockSlots) return;
  StockSlotState& s = StockSlot(slot);
  RenderPixels px;
  const Rect port = ReadRenderPixels(RenderPort(), &px) ? px.bounds : Rect{0, 0, 0, 0};
  Rect r = port;
  bool inside = true;
  const auto* shapes = reinterpret_cast<const ShapeRecord*>(s.shapes);
  const int32_t n = ShapeListCount(shapes);
  double e = 3.4e38, d = -3.4e38, f = 3.4e38, c = -3.4e38;  // min x, max x, min y, max y
  for (int32_t i = 0; i < n; ++i) {
    double box[6];
    std::memcpy(box, shapes[i].box, sizeof box);
    // Entries 0 and 1 of a box are its largest x and y, entries 3 and 4 its smallest. With no
    // shapes the extremes stay inverted and r comes out empty.
    d = std::max(d, box[0]);
    c = std::max(c, box[1]);
    e = std::min(e, box[3]);
    f = std::min(f, box[4]);
  }
  auto side = [](double v) { return int16_t(std::clamp(v, -32767.0, 32767.0)); };
  // A side moves in from the port only where the shapes stay clear of it; otherwise the port's
  // side stands and inside turns false, which tells the rasteriser to clip. Right and bottom are
  // exclusive, hence the + 1: a largest x of 120.4 gives 121.
  if (e <= r.left) inside = false; else r.left = side(e);
  if (d + 1 >= r.right) inside = false; else r.right = side(d + 1);
  if (f <= r.top) inside = false; else r.top = side(f);
  if (c + 1 >= r.bottom) inside = false; else r.bottom = side(c + 1);
  // The extra solids widen the rectangle by their own screen rectangle within the port.
  std::vector<int32_t> solids;
  bool solidsInside = true;
  if (extraSolids && extraCount > 0) {
    solids.assign(extraSolids, extraSolids + extraCount);
    Rect sr;
    if (SolidsScreenRect(solids, port, &sr, &solidsInside)) {
      // Without shapes r is the inverted rectangle from above, so it is replaced, not united.
      if (n == 0) r = sr;
      else UnionRect(&r, &sr, &r);
    } else {
      solids.clear();
    }
  }
  // The old stock is released before the early return, so an empty rectangle leaves the slot
  // without a stock rather than with an outdated one.
  DisposeStockImage(slot);
  FreeSpanRgns(&s.spans);
  if ((n == 0 && solids.empty()) || r.top >= r.bottom || r.left >= r.right) return;
  SpanRgn* region = nullptr;
  CPRImage* image = LayStockGrid(slot, &r, 181, &region);
  if (!image) return;
  // Holds references, not copies: setting image and region to null at the end of the build disarms
  // it once the slot has taken them over.
  struct Owner {
    CPRImage*& image;
    SpanRgn*& region;
    ~Owner() {
      DisposeImages(&image);
      FreeSpanRgns(&region);
    }
  } owner{image, region};  // released when a recovery jump leaves the build
  if (n > 0) RasterizeFacets(shapes, n, *image, region, inside, slot);
  for (int32_t solid : solids) RasterizeSolidBody(solid, *image, region, solidsInside, slot);
  // Merging needs the intervals of every shape and solid in place, and the row limits read layer
  // 0, so they come after merging and gap filling. A lone shape with no solids skips the merge.
  if (n > 1 || !solids.empty()) MergeTouchingLayers(*image, slot);
  FillImageGaps(*image, (int32_t(r.right) - r.left) / s.tileSize.h, slot);
  if (!OffsetClipSpanRgn(region, 0, 0, port)) FreeSpanRgns(&region);
  ComputeRowLimits(*image, slot);
  SetStockImage(slot, image);
  s.spans = region;
  image = nullptr;
  region = nullptr;
}

// Replaces the slot's pointer without freeing the region it held; that is left to the caller. A
// slot out of range is ignored.
void SetStockSpanRgn(int32_t slot, SpanRgn* region) {
  if (slot >= 0 && slot < kStockSlots) StockSlot(slot).spans = region;
}
SpanRgn* GetStockSpanRgn(int32_t slot) {
  return (slot >= 0 && slot < kStockSlots) ? StockSlot(slot).spans : nullptr;
}
void SetToolSpanRgn(int32_t slot, SpanRgn* regions) {
  if (slot >= 0 && slot < kToolSlots) ToolSlot(slot).spans = regions;
}

// Relies on both lists of a pixel being in descending order and on top k and bottom k forming one
// interval. Overlapping solids 50..30 and 40..10 become 50..10.
void MergeTouchingLayers(CPRImage& image, int32_t slot) {
  const int32_t size = ImageLayerSize(image, slot);
  bool merged = false;
  for (int32_t t = 0; t < image.tileCount; ++t) {
    CPRTile* tile = ImageTile(image, t);
    if (tile->layerCount == 0) continue;
    const int32_t layers = tile->layerCount;
    for (int32_t p = 0; p < size; ++p) {
      auto top = [&](int32_t k) -> int16_t& { return LayerDepths(tile->topDepths, k)[p]; };
      auto bottom = [&](int32_t k) -> int16_t& { return LayerDepths(tile->bottomDepths, k)[p]; };
      auto colour = [&](int32_t k) -> uint16_t* {
        return tile->topColors ? &LayerColors(tile->topColors, k)[p] : nullptr;
      };
      int32_t k = 0;
      while (k < layers && top(k) != kEmptyDepth) ++k;
      int32_t m = 0;
      while (m + 1 < k) {
        // Intervals stay apart only if at least one whole depth lies between them: under a bottom
        // of 10, a top of 8 is separate and a top of 9 is merged.
        if (top(m + 1) < bottom(m) - 1) {
          ++m;
          continue;
        }
        bottom(m) = std::min(bottom(m), bottom(m + 1));
        // Closes the gap left by layer m + 1. Layer m keeps its own top and colour, and m does not
        // advance, so the grown interval is tested against the next one.
        for (int32_t i = m + 1; i + 1 < k; ++i) {
          top(i) = top(i + 1);
          bottom(i) = bottom(i + 1);
          if (uint16_t* c = colour(i)) *c = *colour(i + 1);
        }
        top(k - 1) = bottom(k - 1) = kEmptyDepth;
        if (uint16_t* c = colour(k - 1)) *c = 0;
        --k;
        merged = true;
      }
    }
  }
  if (merged) PruneImageLayers(image, slot);
}

int16_t RowDepthMaximum(const int16_t* row, int32_t count) {
  constexpr int32_t kLanes = 16;
  int16_t lanes[kLanes];
  std::fill(lanes, lanes + kLanes, kEmptyDepth);
  int32_t c = 0;
  for (; c + kLanes <= count; c += kLanes)
    for (int32_t l = 0; l < kLanes; ++l) lanes[l] = std::max(lanes[l], row[c + l]);
  // The remainder goes into the first lanes: of 23 depths, 16 form one block and 7 land in lanes 0
  // to 6.
  for (int32_t l = 0; c + l < count; ++l) lanes[l] = std::max(lanes[l], row[c + l]);
  int16_t best = kEmptyDepth;
  for (int32_t l = 0; l < kLanes; ++l) best = std::max(best, lanes[l]);
  return best;
}

void ComputeRowLimits(CPRImage& image, int32_t slot) {
  const bool stock = image.kind == kImageStock;
  const int32_t rows = ImageTileRows(image, slot);
  const int32_t cols = stock ? StockSlot(slot).tileSize.h
                             : int32_t(image.bounds.right) - image.bounds.left;
  for (int32_t t = 0; t < image.tileCount; ++t) {
    CPRTile* tile = ImageTile(image, t);
    if (!tile->rowLimits) continue;
    auto* limits = reinterpret_cast<int16_t*>(*tile->rowLimits);
    const int16_t* top = LayerDepths(tile->topDepths, 0);
    const int16_t* bottom = LayerDepths(tile->bottomDepths, 0);
    for (int32_t r = 0; r < rows; ++r) {
      if (stock) {
        // Layer 0 is enough, as it holds the highest top of its pixel.
        limits[r] = top ? RowDepthMaximum(top + r * cols, cols) : kEmptyDepth;
      } else {
        // Empty pixels count as the highest depth, so that the loop has no branch.
        int16_t best = 32767;
        if (bottom) {
          const int16_t* row = bottom + r * cols;
          for (int32_t c = 0; c < cols; ++c) {
            const int16_t v = row[c];
            best = std::min(best, v == kEmptyDepth ? int16_t(32767) : v);
          }
        }
        limits[r] = best;
      }
    }
  }
}

void ComputeRowLimitsInRegion(CPRImage& image, const SpanRgn& region, int32_t slot) {
  if (image.kind == kImageStock || image.tileCount != 1) {
    ComputeRowLimits(image, slot);
    return;
  }
  CPRTile* tile = ImageTile(image, 0);
  if (!tile || !tile->rowLimits) return;
  auto* limits = reinterpret_cast<int16_t*>(*tile->rowLimits);
  const int16_t* bottom = LayerDepths(tile->bottomDepths, 0);
  const int32_t cols = int32_t(image.bounds.right) - image.bounds.left;
  const int32_t rows = int32_t(image.bounds.bottom) - image.bounds.top;
  for (int32_t r = 0; r < rows; ++r) {
    // A row with no pixels in the region keeps 32767, so the cutting loop skips it against any
    // tile.
    int16_t best = 32767;
    const Span span = SpanAt(region, image.bounds.top + r);
    const int32_t lo = std::max<int32_t>(span.lo, image.bounds.left);
    const int32_t hi = std::min<int32_t>(span.hi, image.bounds.right);
    if (bottom && lo < hi) {
      const int16_t* row = bottom + r * cols - image.bounds.left;
      for (int32_t c = lo; c < hi; ++c) {
        const int16_t v = row[c];
        best = std::min(best, v == kEmptyDepth ? int16_t(32767) : v);
      }
    }
    limits[r] = best;
  }
}
