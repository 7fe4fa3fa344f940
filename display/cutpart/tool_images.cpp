/*
 * Rasterises a tool slot's mesh into one depth and colour image and one span region per mesh part,
 * either whole (BuildToolImages) or cut to the port at a given position (BuildClippedToolImages).
 * Both finish new arrays before they replace the slot's old ones, and throw RenderRecovery when
 * memory runs out or a whole image would be too large. TrimToolSpans and RecolourToolImages then
 * work on finished images, pairing image and region by part index.
 */
#include "display/cutpart/tool_images.h"

#include <algorithm>
#include <cstring>

#include "display/cutpart/depth_images.h"
#include "display/cutpart/facet_raster.h"
#include "display/cutpart/raster_memory.h"
#include "display/cutpart/render_colors.h"
#include "display/cutpart/shape_records.h"
#include "display/cutpart/stock_build.h"
#include "display/view/view_matrices.h"
#include "pathdata/spans/span_rgn.h"
#include "platform/memory.h"

namespace {

// The record's box holds its maxima at 0 and 1 and its minima at 3 and 4, while ScreenBox wants
// the minima first.
ScreenBox BoxOf(const ShapeRecord& s) {
  double b[6];
  std::memcpy(b, s.box, sizeof b);
  return {b[3], b[4], b[0], b[1]};
}

Rect PortRect() {
  RenderPixels px;
  if (ReadRenderPixels(RenderPort(), &px)) return px.bounds;
  return Rect{0, 0, 0, 0};
}

// One tool image over rect with its region, rasterised from one record.
void BuildOne(const ShapeRecord& shape, const Rect& rect, bool unclipped, int32_t stockSlot,
              CPRImage& image, SpanRgn& region) {
  // The rectangle's bottom is exclusive and the region's last row inclusive, hence the - 1. When
  // no region can be made, the image stays without tiles.
  if (!InitSpanRgn(rect.top, int16_t(rect.bottom - 1), &region)) return;
  image.kind = (shape.flags & 1) ? kImageHolder : kImageTool;
  image.bounds = rect;
  image.tiles = NewHandleClear(sizeof(CPRTile));
  if (!image.tiles) throw RenderRecovery(1);
  image.tileCount = 1;
  AddImageLayer(image, 0, kEmptyDepth, 0, stockSlot);
  RasterizeFacets(&shape, 1, image, &region, unclipped, stockSlot);
  TrimSpanRgn(&region);
  ComputeRowLimits(image, stockSlot);
}

int16_t Clamp16(int32_t v) { return int16_t(std::clamp(v, -32768, 32767)); }

}  // namespace

bool ToolImageTooLarge(const ShapeRecord* shapes) {
  const int32_t n = ShapeListCount(shapes);
  ScreenBox u{3.4e38, 3.4e38, -3.4e38, -3.4e38};
  for (int32_t i = 0; i < n; ++i) {
    const ScreenBox b = BoxOf(shapes[i]);
    u.minX = std::min(u.minX, b.minX);
    u.minY = std::min(u.minY, b.minY);
    u.maxX = std::max(u.maxX, b.maxX);
    u.maxY = std::max(u.maxY, b.maxY);
  }
  Rect r;
  if (!ShapeScreenRect(u, &r)) return true;
  const Rect port = PortRect();
  const int64_t portArea = int64_t(RectArea(port));
  const int64_t area = (int64_t(r.right) - r.left) * (int64_t(r.bottom) - r.top);
  // The limit is twice the port area, in 64 bits because two 16-bit extents can multiply past 32.
  // A port of 1000 x 800 still takes an image of 1600 x 1000 and refuses 1601 x 1000.
  return 2 * portArea < area;
}

void BuildToolImages(int32_t toolSlot, int32_t stockSlot) {
  if (toolSlot < 0 || toolSlot >= kToolSlots) return;
  const ShapeRecord* shapes = reinterpret_cast<const ShapeRecord*>(ToolSlot(toolSlot).shapes);
  if (ToolImageTooLarge(shapes)) {
    // The old images go before the throw, so the slot does not keep images of an earlier mesh.
    DisposeToolImage(toolSlot);
    DisposeToolSpans(toolSlot);
    throw RenderRecovery(1);
  }
  const int32_t n = ShapeListCount(shapes);
  CPRImage* images = NewImageArray(n, nullptr);
  SpanRgn* regions = nullptr;
  NewSpanRgns(n, &regions);
  if (!images || !regions) {
    DisposeImages(&images);
    FreeSpanRgns(&regions);
    throw RenderRecovery(1);
  }
  try {
    for (int32_t i = 0; i < n; ++i) {
      Rect rect;
      // A part without a screen rectangle is passed over but keeps its place in both arrays, so
      // the indices stay those of the mesh parts.
      if (!ShapeScreenRect(BoxOf(shapes[i]), &rect)) continue;
      BuildOne(shapes[i], rect, true, stockSlot, images[i], regions[i]);
    }
  } catch (...) {
    DisposeImages(&images);
    FreeSpanRgns(&regions);
    throw;
  }
  DisposeToolImage(toolSlot);
  DisposeToolSpans(toolSlot);
  SetToolImage(toolSlot, images);
  SetToolSpanRgn(toolSlot, regions);
}

void BuildClippedToolImages(int32_t toolSlot, int32_t stockSlot, int32_t x, int32_t y,
                            bool* allInside) {
  if (allInside) *allInside = true;
  if (toolSlot < 0 || toolSlot >= kToolSlots) return;
  const ShapeRecord* shapes = reinterpret_cast<const ShapeRecord*>(ToolSlot(toolSlot).shapes);
  const Rect port = PortRect();
  // The port is shifted into the tool image's own coordinates instead of moving the tool: with x =
  // 300 a port from 0 to 800 becomes -300 to 500.
  const Rect moved{Clamp16(port.top - y), Clamp16(port.left - x), Clamp16(port.bottom - y),
                   Clamp16(port.right - x)};
  const int32_t n = ShapeListCount(shapes);
  CPRImage* images = NewImageArray(n, nullptr);
  SpanRgn* regions = nullptr;
  NewSpanRgns(n, &regions);
  if (!images || !regions) {
    DisposeImages(&images);
    FreeSpanRgns(&regions);
    throw RenderRecovery(2);
  }
  try {
    for (int32_t i = 0; i < n; ++i) {
      const ScreenBox b = BoxOf(shapes[i]);
      // Clamped before the conversion, as a double beyond the int range has no defined result; the
      // sides then fit 16 bits.
      auto side = [](double v) { return int32_t(std::clamp(v, -32767.0, 32767.0)); };
      const Rect box{int16_t(side(b.minY)), int16_t(side(b.minX)), int16_t(side(b.maxY + 1)),
                     int16_t(side(b.maxX + 1))};
      Rect rect;
      const bool meets = SectRect(&box, &moved, &rect);
      const bool inside = box.top >= moved.top && box.left >= moved.left &&
                          box.bottom <= moved.bottom && box.right <= moved.right;
      // A part wholly off the port also clears the flag; true means that the port cut no part.
      if (!inside && allInside) *allInside = false;
      if (!meets) continue;
      BuildOne(shapes[i], rect, inside, stockSlot, images[i], regions[i]);
    }
  } catch (...) {
    DisposeImages(&images);
    FreeSpanRgns(&regions);
    throw;
  }
  DisposeToolImage(toolSlot);
  DisposeToolSpans(toolSlot);
  SetToolImage(toolSlot, images);
  SetToolSpanRgn(toolSlot, regions);
}

void TrimToolSpans(SpanRgn* regions, CPRImage* images, int32_t stockSlot, bool useThreshold) {
  const int32_t n = std::min(SpanRgnCount(regions), ImageCount(images));
  const double scale = ViewScale();
  // Half a pixel of thickness in depth units: with depthScale 100 and a view scale of 4 the limit
  // is 12.5, so at the span ends a depth difference of 12 is trimmed and 13 stays. Without the
  // threshold, a filled pixel whose top is not below its bottom counts as solid.
  const double b = useThreshold && scale != 0 ? StockSlot(stockSlot).depthScale / (2 * scale) : 0;
  for (int32_t i = 0; i < n; ++i) {
    SpanRgn& rgn = regions[i];
    const CPRImage& img = images[i];
    const int32_t rows = int32_t(rgn.last_row) - rgn.first_row + 1;
    const CPRTile* tile = ImageTile(img, 0);
    if (rows < 1 || rows > 32767 || !rgn.spans || !tile || tile->layerCount == 0) continue;
    const int16_t* top = LayerDepths(tile->topDepths, 0);
    const int16_t* bottom = LayerDepths(tile->bottomDepths, 0);
    const int32_t width = int32_t(img.bounds.right) - img.bounds.left;
    auto solid = [&](int32_t row, int32_t x) {
      if (row < img.bounds.top || row >= img.bounds.bottom || x < img.bounds.left ||
          x >= img.bounds.right)
        return false;
      const int32_t p = (row - img.bounds.top) * width + (x - img.bounds.left);
      return top[p] != kEmptyDepth && bottom[p] != kEmptyDepth && double(top[p]) - bottom[p] >= b;
    };
    for (int32_t r = 0; r < rows; ++r) {
      Span& s = reinterpret_cast<Span*>(*rgn.spans)[r];
      if (s.lo >= s.hi) continue;
      const int32_t row = rgn.first_row + r;
      int32_t l = s.lo;
      while (l < s.hi && !solid(row, l)) ++l;
      if (l == s.hi) {
        s.lo = s.hi;
        continue;
      }
      // Pixel l is solid, so this scan stops there at the latest and the span keeps at least one
      // pixel. Only the ends move: a span from 10 to 20 with solid pixels 12 and 17 becomes 12 to
      // 18, gap included.
      int32_t e = s.hi - 1;
      while (e > l && !solid(row, e)) --e;
      s.lo = int16_t(l);
      s.hi = int16_t(e + 1);
    }
  }
}

void RecolourToolImages(CPRImage* images, SpanRgn* regions, int32_t c1, int32_t c2) {
  RefreshRenderColors();
  const int32_t n = std::min(SpanRgnCount(regions), ImageCount(images));
  for (int32_t i = 0; i < n; ++i) {
    CPRImage& img = images[i];
    const SpanRgn& rgn = regions[i];
    if (rgn.last_row < rgn.first_row || !rgn.spans) continue;
    if (img.colorIndex == c1 && img.colorIndex2 == c2) continue;
    const RampDescriptor oldTop = RenderRamp(img.colorIndex);
    const RampDescriptor oldBottom = RenderRamp(img.colorIndex2);
    const int32_t h = RenderRamp(c1).first;
    const int32_t t = RenderRamp(c2).first;
    img.colorIndex = c1;
    img.colorIndex2 = c2;
    const CPRTile* tile = ImageTile(img, 0);
    if (!tile) continue;
    const int32_t width = int32_t(img.bounds.right) - img.bounds.left;
    auto shift = [&](Handle list, int32_t f, int32_t g, int32_t to) {
      if (!list || f == to) return;
      for (int32_t k = 0; k < tile->layerCount; ++k) {
        uint16_t* c = LayerColors(list, k);
        if (!c) continue;
        for (int32_t row = rgn.first_row; row <= rgn.last_row; ++row) {
          if (row < img.bounds.top || row >= img.bounds.bottom) continue;
          const Span s = SpanAt(rgn, row);
          for (int32_t x = std::max<int32_t>(s.lo, img.bounds.left);
               x < std::min<int32_t>(s.hi, img.bounds.right); ++x) {
            uint16_t& v = c[(row - img.bounds.top) * width + (x - img.bounds.left)];
            // Keeps the colour's step within its ramp and leaves colours outside the ramp alone:
            // going from first 40, count 16, to first 100, 43 becomes 103 and 60 stays. Each pixel
            // is visited once per layer, so a moved colour is not moved again where the ramps
            // overlap.
            if (v >= f && v <= f + g - 1) v = uint16_t(to + (v - f));
          }
        }
      }
    };
    shift(tile->topColors, oldTop.first, oldTop.count, h);
    shift(tile->bottomColors, oldBottom.first, oldBottom.count, t);
  }
}
