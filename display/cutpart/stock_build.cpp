#include "display/cutpart/stock_build.h"

#include <algorithm>

#include "display/cutpart/depth_images.h"
#include "display/cutpart/raster_memory.h"
#include "pathdata/spans/span_rgn.h"
#include "platform/memory.h"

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
  if (right > 32767 || bottom > 32767) return nullptr;
  r->right = int16_t(right);
  r->bottom = int16_t(bottom);
  StockSlotState& s = StockSlot(slot);
  s.tileSize = {int16_t(down.size), int16_t(across.size)};
  s.imageOrigin = {r->top, r->left};
  s.tileArea = down.size * across.size;
  SpanRgn* rgn = nullptr;
  NewSpanRgn(&rgn);
  if (!rgn || !InitSpanRgn(r->top, int16_t(r->bottom - 1), rgn)) {
    FreeSpanRgns(&rgn);
    return nullptr;
  }
  CPRImage* image = NewImageArray(1, nullptr);
  Handle tiles = NewHandleClear(Size(sizeof(CPRTile)) * across.count * down.count);
  if (!image || !tiles) {
    if (tiles) DisposeHandle(tiles);
    DisposeImages(&image);
    FreeSpanRgns(&rgn);
    return nullptr;
  }
  image->kind = kImageStock;
  image->bounds = *r;
  image->tileCount = across.count * down.count;
  image->tiles = tiles;
  *region = rgn;
  return image;
}

void SetStockSpanRgn(int32_t slot, SpanRgn* region) {
  if (slot >= 0 && slot < kStockSlots) StockSlot(slot).spans = region;
}
SpanRgn* GetStockSpanRgn(int32_t slot) {
  return (slot >= 0 && slot < kStockSlots) ? StockSlot(slot).spans : nullptr;
}
void SetToolSpanRgn(int32_t slot, SpanRgn* regions) {
  if (slot >= 0 && slot < kToolSlots) ToolSlot(slot).spans = regions;
}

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
        if (top(m + 1) < bottom(m) - 1) {
          ++m;
          continue;
        }
        bottom(m) = std::min(bottom(m), bottom(m + 1));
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
        int16_t best = kEmptyDepth;
        for (int32_t c = 0; top && c < cols; ++c) best = std::max(best, top[r * cols + c]);
        limits[r] = best;
      } else {
        int16_t best = 32767;
        for (int32_t c = 0; bottom && c < cols; ++c) {
          const int16_t v = bottom[r * cols + c];
          if (v != kEmptyDepth) best = std::min(best, v);
        }
        limits[r] = best;
      }
    }
  }
}
