/*
 * Subtracts tool images from a slot's stock image and repaints the pixels whose visible surface
 * changed. For each tool image its span region is intersected with the stock's, and the rows of
 * the result are walked pixel by pixel, with cheap depth tests first and the actual cut last. Row
 * limits, highest stock top against lowest tool bottom, let a whole tile row be passed over with
 * one comparison, so they are brought up to date after each row that lowered a top. Stock image,
 * region and tile geometry come from the slot and must be set up before.
 */
#include "display/cutpart/stock_cutting.h"

#include <algorithm>
#include <vector>

#include "display/cutpart/cut_cursor.h"
#include "display/cutpart/depth_images.h"
#include "display/cutpart/raster_memory.h"
#include "display/cutpart/render_colors.h"
#include "display/cutpart/stock_layers.h"
#include "display/geowindow/geo_ports.h"
#include "pathdata/spans/span_rgn.h"
#include "platform/resources.h"
#include "platform/toolbox_util.h"
#include "platform/windows.h"

namespace {

// ok stays false when there is no port or its pixels cannot be read; cutting then goes on and
// WritePicture does nothing.
struct RenderPicture {
  RenderPixels px;
  bool ok = false;
};

void WritePicture(const CPRPixelWriter& ctx, const RenderPicture& pic, int32_t v, int32_t h,
                  int32_t colour) {
  if (!pic.ok) return;
  const Rect& b = pic.px.bounds;
  if (v < b.top || v >= b.bottom || h < b.left || h >= b.right) return;
  uint8_t* row = pic.px.base + size_t(v - b.top) * size_t(pic.px.stride);
  ctx.writer(ctx, colour, h - b.left, row, pic.px.stride, b.top, pic.px.base, h - b.left);
}

}  // namespace

using cutpart_detail::CutPixel;
using cutpart_detail::Layers;

namespace {
// Counts calls of CutPixel, including those that leave the visible surface as it was.
int64_t gPixelCuts = 0;
}  // namespace

int64_t StockPixelCutCount() { return gPixelCuts; }
void ResetStockPixelCutCount() { gPixelCuts = 0; }
void AddStockPixelCuts(int64_t n) { gPixelCuts += n; }

// Returns whether a visible pixel changed, which is narrower than whether the stock was cut. rect
// is written only in that case and is then the union over the images.
bool CutStockWithImages(CPRImage* images, SpanRgn* regions, int32_t slot, Rect* rect) {
  CPRImage* stock = GetStockImage(slot);
  SpanRgn* stockRegion = StockSlot(slot).spans;
  if (!images || !regions || !stock || !stockRegion) return false;
  RefreshRenderColors();
  const CPRPixelWriter& ctx = CutPartPixelWriter();
  RenderPicture screen;
  RenderPicture composite;
  if (CGrafPtr clean = RenderCleanPort()) screen.ok = ReadRenderPixels(clean, &screen.px);
  if (CGrafPtr tools = RenderToolsPort()) composite.ok = ReadRenderPixels(tools, &composite.px);
  const StockSlotState& s = StockSlot(slot);
  const int32_t rows = s.tileSize.v;
  const int32_t cols = s.tileSize.h;
  if (rows <= 0 || cols <= 0) return false;
  const Rect& sb = stock->bounds;
  // Exact, because LayStockGrid widened the bounds to whole tiles.
  const int32_t perRow = (int32_t(sb.right) - sb.left) / cols;
  bool changed = false;
  int64_t cuts = 0;
  const int32_t n = std::min(ImageCount(images), SpanRgnCount(regions));
  for (int32_t i = 0; i < n; ++i) {
    CPRImage& img = images[i];
    const CPRTile* itile = ImageTile(img, 0);
    if (!itile || itile->layerCount == 0) continue;
    SpanRgn* r2 = nullptr;
    IntersectSpanRgns(&regions[i], stockRegion, &r2);
    if (!r2) continue;
    const int32_t iw = int32_t(img.bounds.right) - img.bounds.left;
    bool imageChanged = false;
    // Starts inverted, so that the first changed pixel sets all four sides.
    Rect imageRect{32767, 32767, -32768, -32768};
    for (int32_t v = r2->first_row; v <= r2->last_row; ++v) {
      const Span span = SpanAt(*r2, v);
      if (span.lo >= span.hi) continue;
      if (v < sb.top || v >= sb.bottom || v < img.bounds.top || v >= img.bounds.bottom) continue;
      SpinCutCursor();
      const int32_t irow = v - img.bounds.top;
      const int16_t* itop = LayerDepths(itile->topDepths, 0);
      const int16_t* ibottom = LayerDepths(itile->bottomDepths, 0);
      const uint16_t* icol = itile->bottomColors ? LayerColors(itile->bottomColors, 0) : nullptr;
      // A tool without row limits gets the lowest value, so its rows are not skipped on that
      // ground.
      const int16_t ilimit = itile->rowLimits
                                 ? reinterpret_cast<const int16_t*>(*itile->rowLimits)[irow]
                                 : int16_t(-32768);
      const int32_t tileRow = (v - sb.top) / rows;
      const int32_t rowInTile = (v - sb.top) % rows;
      // Tiles whose limit in this row may have dropped. They are collected and handled after the
      // row, so the limits compared against below stay unchanged while it is cut.
      std::vector<int32_t> touched;
      const int32_t lo = std::max<int32_t>({span.lo, sb.left, img.bounds.left});
      const int32_t hi = std::min<int32_t>({span.hi, sb.right, img.bounds.right});
      // The stock tile a pixel falls in is read once for each tile the row enters, and again
      // after a cut, which may add layers to it.
      int32_t cachedTile = -1;
      CPRTile* st = nullptr;
      int16_t slimit = 32767;
      const int16_t* top0 = nullptr;
      for (int32_t h = lo; h < hi; ++h) {
        const int32_t tile = tileRow * perRow + (h - sb.left) / cols;
        if (tile >= stock->tileCount) break;
        if (tile != cachedTile) {
          cachedTile = tile;
          st = ImageTile(*stock, tile);
          if (st->layerCount == 0) {
            // Jumps to the tile's last column, and the loop's ++h then enters the next tile: with
            // left 100 and 20 columns, h 125 becomes 139 and goes on at 140.
            h = sb.left + ((h - sb.left) / cols + 1) * cols - 1;
            continue;
          }
          slimit = st->rowLimits ? reinterpret_cast<const int16_t*>(*st->rowLimits)[rowInTile] : 32767;
          if (ilimit >= slimit) {
            // The tool's lowest point in this row stays above the tile row's highest top.
            h = sb.left + ((h - sb.left) / cols + 1) * cols - 1;
            continue;
          }
          top0 = cutpart_detail::TileLayer(st->topDepths, 0);
        }
        const int32_t ip = irow * iw + (h - img.bounds.left);
        const int16_t t = itop[ip];
        const int16_t b = ibottom[ip];
        if (t == kEmptyDepth || b == kEmptyDepth) continue;
        const int32_t pixel = rowInTile * cols + (h - sb.left) % cols;
        // Where the image's bottom does not reach below the visible surface nothing changes.
        if (top0 && (top0[pixel] == kEmptyDepth || b >= top0[pixel])) continue;
        Layers L{*stock, tile, pixel, slot};
        // The top has to be read before the cut, as it tells further down whether this pixel held
        // the row's limit.
        const int16_t before = L.top(0);
        const bool visible = CutPixel(L, t, b, icol ? icol[ip] : 0);
        ++cuts;
        cachedTile = -1;
        if (!visible) continue;
        const uint16_t* c0 = L.colour(0);
        // A pixel cut right through, or a stock without colours, is painted with 0.
        const int32_t shown = L.top(0) == kEmptyDepth || !c0 ? 0 : *c0;
        WritePicture(ctx, screen, v, h, shown);
        WritePicture(ctx, composite, v, h, shown);
        imageChanged = true;
        imageRect.top = int16_t(std::min<int32_t>(imageRect.top, v));
        imageRect.bottom = int16_t(std::max<int32_t>(imageRect.bottom, v + 1));
        imageRect.left = int16_t(std::min<int32_t>(imageRect.left, h));
        imageRect.right = int16_t(std::max<int32_t>(imageRect.right, h + 1));
        // Only a pixel at the limit can lower it: with limit 200, cutting a top of 180 changes
        // nothing. As h runs left to right, comparing with the last entry is enough to avoid
        // duplicates.
        if (st->rowLimits && before == slimit &&
            (touched.empty() || touched.back() != tile))
          touched.push_back(tile);
      }
      // Tile rows whose highest top was cut get their limit again.
      for (int32_t tile : touched) {
        CPRTile* st = ImageTile(*stock, tile);
        reinterpret_cast<int16_t*>(*st->rowLimits)[rowInTile] = cutpart_detail::RowMaximum(*st, rowInTile, cols);
      }
    }
    FreeSpanRgns(&r2);
    if (imageChanged) {
      if (!changed) {
        *rect = imageRect;
      } else {
        UnionRect(rect, &imageRect, rect);
      }
      changed = true;
    }
  }
  AddStockPixelCuts(cuts);
  return changed;
}
