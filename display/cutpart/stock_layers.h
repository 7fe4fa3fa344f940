#pragma once
// The layers of one stock pixel as the cutting code changes them, and the cut of one pixel by a
// tool interval (shared by the stamping routines and the cutting of placed images).
#include <cstdint>

#include <algorithm>

#include "display/cutpart/depth_images.h"

namespace cutpart_detail {

// Layer k of a tile's layer list, for k below the tile's layer count (every such layer exists).
// The cutting loops read layers per pixel: this skips the checked look-up of LayerDepths.
inline int16_t* TileLayer(Handle list, int32_t k) {
  return reinterpret_cast<int16_t*>(*reinterpret_cast<Handle*>(*list)[k]);
}

struct Layers {
  CPRImage& image;
  int32_t tile;
  int32_t pixel;
  int32_t slot;
  // The tile's record stays where it is when a layer is added (its lists may move).
  CPRTile* record = ImageTile(image, tile);
  int32_t count() const { return record->layerCount; }
  int16_t& top(int32_t k) { return TileLayer(record->topDepths, k)[pixel]; }
  int16_t& bottom(int32_t k) { return TileLayer(record->bottomDepths, k)[pixel]; }
  uint16_t* colour(int32_t k) {
    Handle c = record->topColors;
    return c ? reinterpret_cast<uint16_t*>(&TileLayer(c, k)[pixel]) : nullptr;
  }
  void set(int32_t k, int16_t t, int16_t b, uint16_t c) {
    top(k) = t;
    bottom(k) = b;
    if (uint16_t* p = colour(k)) *p = c;
  }
  void empty(int32_t k) { set(k, kEmptyDepth, kEmptyDepth, 0); }
  int32_t freeLayer() {
    for (int32_t k = 1; k < count(); ++k)
      if (top(k) == kEmptyDepth) return k;
    AddImageLayer(image, tile, kEmptyDepth, 0, slot);
    return count() - 1;
  }
};

// One pixel of the stock under a tool interval (b, t] with cut colour c. True when the visible
// surface changed.
inline bool CutPixel(Layers& L, int16_t t, int16_t b, uint16_t c) {
  const int16_t u = L.top(0);
  if (u == kEmptyDepth || b >= u) return false;
  if (t < u) {
    // Hidden below the visible surface: only the intervals the tool meets change.
    for (int32_t k = 0; k < L.count(); ++k) {
      const int16_t uk = L.top(k);
      const int16_t bk = L.bottom(k);
      if (uk == kEmptyDepth || !(b < uk && bk < t)) continue;
      if (t < uk && bk < b) {
        const uint16_t* keep = L.colour(k);
        const uint16_t topColour = keep ? *keep : 0;
        const int32_t f = L.freeLayer();
        L.set(f, b, bk, c);
        L.set(k, uk, t, topColour);
        break;
      }
      if (t < uk) {
        L.bottom(k) = t;
      } else if (bk < b) {
        L.top(k) = b;
        if (uint16_t* p = L.colour(k)) *p = c;
      } else {
        L.empty(k);
      }
    }
    return false;
  }
  if (L.bottom(0) < b) {
    L.top(0) = b;
    if (uint16_t* p = L.colour(0)) *p = c;
    return true;
  }
  L.empty(0);
  int32_t visible = -1;
  int32_t highest = -1;
  for (int32_t k = 1; k < L.count(); ++k) {
    const int16_t uk = L.top(k);
    const int16_t bk = L.bottom(k);
    if (uk == kEmptyDepth) continue;
    if (b < uk && bk < b) {
      L.top(k) = b;
      if (uint16_t* p = L.colour(k)) *p = c;
      visible = k;
    } else if (b < uk) {
      L.empty(k);  // wholly inside the tool
    } else if (highest < 0 || uk > L.top(highest)) {
      highest = k;
    }
  }
  const int32_t pick = visible >= 0 ? visible : highest;
  if (pick > 0) {
    const uint16_t* pc = L.colour(pick);
    L.set(0, L.top(pick), L.bottom(pick), pc ? *pc : 0);
    L.empty(pick);
  }
  return true;
}

// The highest layer-0 top of a tile row, ignoring empty pixels.
inline int16_t RowMaximum(const CPRTile& tile, int32_t row, int32_t cols) {
  const int16_t* top = LayerDepths(tile.topDepths, 0);
  int16_t best = kEmptyDepth;
  for (int32_t c = 0; top && c < cols; ++c) best = std::max(best, top[row * cols + c]);
  return best;
}

}  // namespace cutpart_detail
