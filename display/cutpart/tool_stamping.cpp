/*
 * Stamps a tool's depth images into a stock's depth image and into the pictures that show them.
 * StampTool rounds the position to a pixel, makes clipped tool images if the slot has none, and
 * splits each shape's spans into the part over the stock and the rest. RunFamily handles the first
 * part pixel by pixel, with flags that choose between cutting, ghosting and plain drawing, and
 * DrawToolSpan draws the bare tool in the rest. Both share the screen depth buffer and the same
 * checkerboard, so the picture joins at the stock's edge. Larger depths are nearer the viewer.
 */
#include "display/cutpart/tool_stamping.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "display/cutpart/cut_cursor.h"
#include "display/cutpart/depth_images.h"
#include "display/cutpart/raster_memory.h"
#include "display/cutpart/render_colors.h"
#include "display/cutpart/stock_layers.h"
#include "display/cutpart/tool_images.h"
#include "display/geowindow/geo_ports.h"
#include "pathdata/spans/span_rgn.h"
#include "platform/resources.h"
#include "platform/toolbox_util.h"
#include "platform/windows.h"

using cutpart_detail::CutPixel;
using cutpart_detail::Layers;
using cutpart_detail::RowMaximum;

namespace {

int32_t gRenderPhase = 0;

// What one member of the family does.
struct Family {
  bool cut;        // the stock image changes
  bool ghost;      // the tool's top is shown, depth-tested, checkerboard unless draw all
  bool remap;      // cut surfaces in ramp 2
  bool reject;     // tile rows the tool cannot reach are skipped by their row limits
  bool topOnly;    // only the tool's top
};

void Put(const CPRPixelWriter& ctx, uint8_t* picture, int32_t index, int32_t v, int32_t h,
         int32_t colour) {
  if (!picture) return;
  // The index counts pixels, so it is scaled to bytes here.
  uint8_t* p = picture + int64_t(index) * ctx.BytesPerPixel();
  ctx.writer(ctx, colour, 0, p, 1, v, p, h);
}

// Rectangles are half-open: a first pixel at row 3, column 7 gives top 3, left 7, bottom 4, right
// 8. Without a rectangle the flag stays false, which also makes RunFamily return false.
void Grow(Rect* dirty, bool& set, int32_t v, int32_t h) {
  if (!dirty) return;
  if (!set) {
    *dirty = {int16_t(v), int16_t(h), int16_t(v + 1), int16_t(h + 1)};
    set = true;
    return;
  }
  dirty->top = int16_t(std::min<int32_t>(dirty->top, v));
  dirty->left = int16_t(std::min<int32_t>(dirty->left, h));
  dirty->bottom = int16_t(std::max<int32_t>(dirty->bottom, v + 1));
  dirty->right = int16_t(std::max<int32_t>(dirty->right, h + 1));
}

// Depth test against the screen depth buffer (none: every pixel passes), storing T on a pass.
// A stamp takes the buffer once for all its pixels.
struct DepthTest {
  int32_t* depth = ScreenDepth();
  int32_t n = depth ? int32_t(ScreenDepthStride()) * ScreenDepthRows() : 0;
  bool operator()(int32_t index, int32_t t) const {
    // An index outside the buffer passes and stores nothing. Equal depths pass too, so a surface
    // drawn again at the same depth still shows.
    if (!depth || index < 0 || index >= n) return true;
    if (t < depth[index]) return false;
    depth[index] = t;
    return true;
  }
};

// Fetches the buffer anew for each call. Inside RunFamily a local object of the same name hides
// this function, so there the buffer is fetched once.
bool DepthPass(int32_t index, int32_t t) { return DepthTest{}(index, t); }

int32_t Remapped(const CPRImage& tool, int32_t colour, bool remap) {
  if (!remap) return colour;
  // Shifts a colour from the tool's own ramp to the same step of ramp 2. If the own ramp starts at
  // 40 with 8 colours and ramp 2 starts at 100, 43 becomes 103, while 48 is outside and stays.
  const RampDescriptor& own = RenderRamp(tool.colorIndex2);
  if (colour >= own.first && colour <= own.first + own.count - 1)
    return colour + RenderRamp(2).first - own.first;
  return colour;
}

// The colour seen where the tool reaches into the stock without cutting it.
int32_t Penetration(Layers& L, int16_t b, int32_t cut) {
  // With layer 0 from 50 down to 40 and layer 1 from 30 down to 10, a tool bottom at 45 or 20 lies
  // inside material and gives the cut colour. At 35 it is in the gap, so the top of layer 1 is
  // seen; at 5 it is below everything, which gives colour 0.
  if (L.bottom(0) < b) return cut;
  if (L.count() == 1) return 0;
  int32_t highest = -1;
  for (int32_t k = 1; k < L.count(); ++k) {
    const int16_t uk = L.top(k);
    if (uk == kEmptyDepth) continue;
    if (L.bottom(k) < b && b < uk) return cut;
    if (uk <= b && (highest < 0 || uk > L.top(highest))) highest = k;
  }
  if (highest < 0) return 0;
  const uint16_t* c = L.colour(highest);
  return c ? *c : 0;
}

// Walks the region row by row and applies one member of the family to each pixel the tool covers.
// The result tells whether the dirty rectangle was set, not whether the stock changed: a cut
// hidden below the visible surface changes layers and still returns false.
bool RunFamily(const ToolSpanArgs& a, const Family& f) {
  if (!a.region || !a.region->spans || !a.tool || !a.stock) return false;
  // A cut has to reach the stock even with no picture to draw in; the other members have nothing
  // to do without the composite.
  if (!f.cut && !a.compositePicture) return false;
  RefreshRenderColors();
  const CPRPixelWriter& ctx = CutPartPixelWriter();
  const CPRTile* tt = ImageTile(*a.tool, 0);
  if (!tt || tt->layerCount == 0) return false;
  const StockSlotState& s = StockSlot(a.slot);
  const int32_t rows = s.tileSize.v;
  const int32_t cols = s.tileSize.h;
  if (rows <= 0 || cols <= 0) return false;
  CPRImage& stock = *a.stock;
  const Rect& sb = stock.bounds;
  const int32_t perRow = (int32_t(sb.right) - sb.left) / cols;
  const DepthTest DepthPass;
  bool set = false;
  int64_t cuts = 0;
  // The tool image's one layer: a stamp changes the stock only, so these stay put.
  const int16_t* ttop = LayerDepths(tt->topDepths, 0);
  const int16_t* tbottom = LayerDepths(tt->bottomDepths, 0);
  const uint16_t* ttopc = tt->topColors ? LayerColors(tt->topColors, 0) : nullptr;
  const uint16_t* tbotc = tt->bottomColors ? LayerColors(tt->bottomColors, 0) : nullptr;
  for (int32_t v = a.region->first_row; v <= a.region->last_row; ++v) {
    const Span span = SpanAt(*a.region, v);
    if (span.lo >= span.hi || v < sb.top || v >= sb.bottom) continue;
    SpinCutCursor();
    const int32_t dv = v - a.region->first_row;
    // Both indices stand for column 0 of the row, so adding h gives the pixel. They may be
    // negative on their own.
    const int32_t screenRow = a.screenIndex + dv * a.stride;
    const int32_t toolRow = a.toolIndex + dv * a.toolWidth;
    const int32_t tileRow = (v - sb.top) / rows;
    const int32_t rowInTile = (v - sb.top) % rows;
    // Tiles whose row limit may have dropped in this row.
    std::vector<int32_t> touched;
    const int32_t lo = std::max<int32_t>(span.lo, sb.left);
    const int32_t hi = std::min<int32_t>(span.hi, sb.right);
    // What a pixel needs of its stock tile is read once for each tile the row enters; a cut
    // may add layers to the tile, so after one the tile is read again.
    int32_t cachedTile = -1;
    CPRTile* st = nullptr;
    const int16_t* stockTop0 = nullptr;
    // The pixel's tile column and its column in the tile, stepped along the row.
    int32_t tileCol = (lo - sb.left) / cols;
    int32_t col = (lo - sb.left) % cols;
    for (int32_t h = lo; h < hi; ++h, col = col + 1 == cols ? (++tileCol, 0) : col + 1) {
      const int32_t tile = tileRow * perRow + tileCol;
      if (tile >= stock.tileCount) break;
      const int32_t ti = toolRow + h;
      const int16_t rawTop = ttop[ti];
      if (rawTop == kEmptyDepth) continue;
      if (tile != cachedTile) {
        cachedTile = tile;
        st = ImageTile(stock, tile);
        stockTop0 = nullptr;
        if (f.reject && tt->rowLimits && st->rowLimits && st->layerCount > 0) {
          // The tool layer's row of this pixel (its index counts whole tool rows).
          const int32_t ir = std::clamp(ti / std::max(a.toolWidth, 1), 0,
                                        int32_t(a.tool->bounds.bottom) - a.tool->bounds.top - 1);
          const int32_t rowLimit = reinterpret_cast<const int16_t*>(*tt->rowLimits)[ir] + a.depthOffset;
          const int16_t slimit = reinterpret_cast<const int16_t*>(*st->rowLimits)[rowInTile];
          // With a tool limit of 120 and an offset of -20, a stock row whose highest surface is
          // 100 is skipped, while one at 101 is looked at pixel by pixel. Equality means touching,
          // which cuts nothing.
          if (rowLimit >= slimit) {
            // On to the tile's last column: the step moves to the next tile.
            h += cols - 1 - col;
            col = cols - 1;
            continue;
          }
        }
        // Read after the row limit: a tile row the tool cannot reach needs no layers.
        if (st->layerCount > 0) stockTop0 = cutpart_detail::TileLayer(st->topDepths, 0);
      }
      if (f.cut && !f.ghost && stockTop0) {
        // A plain cut changes nothing where the tool's bottom stays at or above the visible
        // surface: the rest of the row's run through this tile is passed over up to the first
        // pixel it cuts.
        const int32_t run = std::min(hi - h, cols - col);
        const int16_t* s0 = stockTop0 + rowInTile * cols + col;
        const int16_t* rt = ttop + ti;
        const int16_t* rb = tbottom + ti;
        int32_t j = 0;
        for (; j < run; ++j) {
          if (rt[j] == kEmptyDepth || s0[j] == kEmptyDepth) continue;
          if (std::clamp(rb[j] + a.depthOffset, -32767, 32767) < s0[j]) break;
        }
        if (j == run) {
          // One less than the run, because the loop's own step adds the last column and moves to
          // the next tile when needed.
          h += run - 1;
          col += run - 1;
          continue;
        }
        h += j;
        col += j;
      }
      // The skip above may have moved h, so the tool index is worked out again instead of reusing
      // ti.
      const int32_t ti2 = toolRow + h;
      // Clamping keeps the later casts to int16_t from wrapping for a tool far above or below the
      // stock.
      const int32_t t = std::clamp(ttop[ti2] + a.depthOffset, -32767, 32767);
      const int32_t b = std::clamp(tbottom[ti2] + a.depthOffset, -32767, 32767);
      const int32_t si = screenRow + h;
      // Row 10 draws the tool at odd columns and leaves the even ones to show the stock, unless
      // everything is drawn.
      const bool phase = a.drawAll || ((v + h) & 1);
      // A cut leaves a pixel's stock alone where the tool's bottom does not reach below the
      // visible surface; most pixels of a stamp just beside the last one are such. A plain cut
      // is then done with the pixel, a ghost shows the tool's top there as over bare stock.
      if (f.cut && stockTop0) {
        const int16_t S0 = stockTop0[rowInTile * cols + col];
        if (S0 == kEmptyDepth || b >= S0) {
          if (f.ghost && phase && DepthPass(si, t)) {
            Put(ctx, a.compositePicture, si, v, h, ttopc ? ttopc[ti2] : 0);
            Grow(a.dirty, set, v, h);
          }
          continue;
        }
      }
      const int32_t toolTopColour = ttopc ? ttopc[ti2] : 0;
      const int32_t cutColour = Remapped(*a.tool, tbotc ? tbotc[ti2] : 0, f.remap);
      if (st->layerCount == 0) {
        // No material in this tile: the tool stands above nothing.
        if ((f.ghost || f.topOnly) && phase && DepthPass(si, t)) {
          Put(ctx, a.compositePicture, si, v, h, toolTopColour);
          Grow(a.dirty, set, v, h);
        }
        continue;
      }
      Layers L{stock, tile, rowInTile * cols + col, a.slot};
      const int16_t S = L.top(0);
      if (f.topOnly) {
        // The tool's top shows where it is level with or above the stock's surface; below it the
        // stock hides the tool.
        if (t >= S && phase && DepthPass(si, t)) {
          Put(ctx, a.compositePicture, si, v, h, toolTopColour);
          Grow(a.dirty, set, v, h);
        }
        continue;
      }
      if (!f.cut) {
        // A tool whose top is under the visible surface is buried here and shows nothing.
        if (t < S) continue;
        if (f.ghost) {
          // Checkerboard pixels show the tool's top, and the pixels between them show what the
          // stock would look like behind it. The rectangle grows for both, even where the depth
          // test kept the old pixel.
          if (phase) {
            if (DepthPass(si, t)) Put(ctx, a.compositePicture, si, v, h, toolTopColour);
          } else if (b < S) {
            Put(ctx, a.compositePicture, si, v, h, Penetration(L, int16_t(b), cutColour));
          }
          Grow(a.dirty, set, v, h);
        } else if (b < S) {
          Put(ctx, a.compositePicture, si, v, h, Penetration(L, int16_t(b), cutColour));
          Grow(a.dirty, set, v, h);
        }
        continue;
      }
      if (S != kEmptyDepth && b < S) {
        // Read before CutPixel so it can be compared with the surface height from before the cut.
        // Without limits, 32767 stands in.
        const int32_t limit =
            st->rowLimits ? reinterpret_cast<const int16_t*>(*st->rowLimits)[rowInTile] : 32767;
        const bool visible = CutPixel(L, int16_t(t), int16_t(b), uint16_t(cutColour));
        ++cuts;
        cachedTile = -1;
        // The cut left the visible surface as it was, so neither picture changes and the row limit
        // still holds.
        if (!visible) continue;
        const uint16_t* c0 = L.colour(0);
        // A pixel cut right through has no top layer left and shows colour 0.
        const int32_t shown = L.top(0) == kEmptyDepth || !c0 ? 0 : *c0;
        Put(ctx, a.stockPicture, si, v, h, shown);
        if (f.ghost && phase) {
          if (DepthPass(si, t)) Put(ctx, a.compositePicture, si, v, h, toolTopColour);
        } else {
          // Written without a depth test, so the composite follows the stock picture wherever the
          // tool itself is not drawn.
          Put(ctx, a.compositePicture, si, v, h, shown);
        }
        Grow(a.dirty, set, v, h);
        // The row's maximum can drop only if a pixel at that maximum was cut: with a limit of 500,
        // cutting a pixel of height 480 changes nothing. Columns run left to right, so comparing
        // with the last entry is enough to list each tile once.
        if (S == limit && (touched.empty() || touched.back() != tile)) touched.push_back(tile);
      } else if (f.ghost && phase && DepthPass(si, t)) {
        Put(ctx, a.compositePicture, si, v, h, toolTopColour);
        Grow(a.dirty, set, v, h);
      }
    }
    // Scanning after the row is done costs one scan per tile instead of one per cut pixel. Until
    // then the old limit is at worst too high, which makes the row test skip less but never too
    // much.
    for (int32_t tile : touched) {
      CPRTile* st = ImageTile(stock, tile);
      if (st->rowLimits)
        reinterpret_cast<int16_t*>(*st->rowLimits)[rowInTile] = RowMaximum(*st, rowInTile, cols);
    }
  }
  AddStockPixelCuts(cuts);
  return set;
}

}  // namespace

// The flags stand in the order cut, ghost, remap, reject, topOnly. Ghost and reject must not be
// combined: a ghost has to draw the tool's top over stock it does not cut, and the row test would
// skip those pixels.
bool CutStockGhostHighlight(const ToolSpanArgs& a) { return RunFamily(a, {true, true, true, false, false}); }
bool CutStockGhost(const ToolSpanArgs& a) { return RunFamily(a, {true, true, false, false, false}); }
bool CutStockHighlight(const ToolSpanArgs& a) { return RunFamily(a, {true, false, true, true, false}); }
bool CutStock(const ToolSpanArgs& a) { return RunFamily(a, {true, false, false, true, false}); }
bool GhostToolHighlight(const ToolSpanArgs& a) { return RunFamily(a, {false, true, true, false, false}); }
bool GhostTool(const ToolSpanArgs& a) { return RunFamily(a, {false, true, false, false, false}); }
bool ShowCutHighlight(const ToolSpanArgs& a) { return RunFamily(a, {false, false, true, true, false}); }
bool ShowCut(const ToolSpanArgs& a) { return RunFamily(a, {false, false, false, true, false}); }
bool DrawToolTop(const ToolSpanArgs& a) { return RunFamily(a, {false, false, false, false, true}); }

void DrawToolSpan(int32_t row, int32_t from, int32_t to, int32_t toolIndex, int32_t screenIndex,
                  const int16_t* topDepths, const uint16_t* topColours, uint8_t* composite,
                  int32_t depthOffset, bool drawAll, bool* dirtySet, Rect* dirty) {
  if (!composite || !topDepths || from >= to) return;
  const CPRPixelWriter& ctx = CutPartPixelWriter();
  int32_t c = from;
  // Starts on a column where row plus column is odd, the parity RunFamily uses: for row 10 and
  // columns 4 to 10 it visits 5, 7 and 9.
  if (!drawAll && ((row + c) & 1) == 0) ++c;
  const int32_t step = drawAll ? 1 : 2;
  // The dirty rectangle starts at the first column visited, which the checkerboard may move.
  const int32_t first = c;
  if (first >= to) return;
  for (; c < to; c += step) {
    const int16_t raw = topDepths[toolIndex + c];
    if (raw == kEmptyDepth) continue;
    const int32_t t = raw + depthOffset;
    if (DepthPass(screenIndex + c, t))
      Put(ctx, composite, screenIndex + c, row, c, topColours ? topColours[toolIndex + c] : 0);
  }
  bool set = *dirtySet;
  // Marks the whole stretch, including pixels that were empty or failed the depth test.
  Grow(dirty, set, row, first);
  Grow(dirty, set, row, to - 1);
  *dirtySet = set;
}

// Repaints the clean port from the top colours of the stock. Returns 0 when there is no stock
// image or no readable port.
int32_t BlitStockImage(int32_t slot) {
  CPRImage* stock = GetStockImage(slot);
  CGrafPtr w = RenderCleanPort();
  RenderPixels px;
  if (!stock || !w || !ReadRenderPixels(w, &px)) return 0;
  RefreshRenderColors();
  const CPRPixelWriter& ctx = CutPartPixelWriter();
  const StockSlotState& s = StockSlot(slot);
  const Rect& b = stock->bounds;
  const int32_t cols = s.tileSize.h;
  const int32_t rows = s.tileSize.v;
  if (cols <= 0 || rows <= 0) return 1;
  const int32_t perRow = (int32_t(b.right) - b.left) / cols;
  for (int32_t v = std::max<int32_t>(b.top, px.bounds.top);
       v < std::min<int32_t>(b.bottom, px.bounds.bottom); ++v) {
    for (int32_t h = std::max<int32_t>(b.left, px.bounds.left);
         h < std::min<int32_t>(b.right, px.bounds.right); ++h) {
      const int32_t tile = ((v - b.top) / rows) * perRow + (h - b.left) / cols;
      const CPRTile* t = ImageTile(*stock, tile);
      // Tiles without layers or colours leave the port's pixels as they are.
      if (!t || t->layerCount == 0 || !t->topColors) continue;
      const int32_t p = ((v - b.top) % rows) * cols + (h - b.left) % cols;
      // The stride is in bytes and is divided down to pixels, because Put scales the index itself.
      const int32_t index = (v - px.bounds.top) * (px.stride / ctx.BytesPerPixel()) +
                            (h - px.bounds.left);
      Put(ctx, px.base, index, v, h, LayerColors(t->topColors, 0)[p]);
    }
  }
  return 1;
}

int32_t GetRenderPhase() { return gRenderPhase; }
void SetRenderPhase(int32_t phase) { gRenderPhase = phase; }

// Stamps every shape of tool slot t into stock slot s at a render-space point. *changed is written
// only when something was drawn, and the result says whether it was.
bool StampTool(const TPt3d& p, int32_t kind, bool show, bool mode2, int32_t s, int32_t t,
               Rect* changed) {
  if (s < 0 || s >= kStockSlots || t < 0 || t >= kToolSlots) return false;
  CPRImage* stock = GetStockImage(s);
  SpanRgn* stockRegion = StockSlot(s).spans;
  CGrafPtr off = RenderToolsPort();
  const bool showing = show && off;
  // There must be something to draw, or stock to work on with a kind other than the pure drawing
  // one.
  if (!showing && !(stock && stockRegion && kind != 2)) return false;
  RefreshRenderColors();
  const CPRPixelWriter& ctx = CutPartPixelWriter();
  // Rounds halves upwards: 2.5 becomes 3 and -2.5 becomes -2.
  const int32_t x = int32_t(std::floor(p.x + 0.5));
  const int32_t y = int32_t(std::floor(p.y + 0.5));
  int32_t d = int32_t(std::floor(p.z + 0.5));
  // Tool depths and stock depths are stored from different zero points; d carries one to the
  // other. A height of 12 with a stock offset of 100 and a tool offset of 30 gives 82, so tool
  // depth 35 is compared as 117.
  if (stock) d += int32_t(StockSlot(s).depthOffset - ToolSlot(t).depthOffset);
  const int32_t savedPhase = gRenderPhase;
  bool built = false;
  bool allInside = true;
  // In phase 5 the slot's images are taken as they are and none are built.
  if (gRenderPhase != 5) {
    if (GetToolImage(t)) {
      gRenderPhase = 2;
    } else {
      gRenderPhase = 3;
      BuildClippedToolImages(t, s, x, y, &allInside);
      TrimToolSpans(ToolSlot(t).spans, GetToolImage(t), s, true);
      RecolourToolImages(GetToolImage(t), ToolSlot(t).spans, ToolSlotMode(t), ToolSlotModeAlt(t));
      built = true;
    }
  }
  CPRImage* images = GetToolImage(t);
  SpanRgn* regions = ToolSlot(t).spans;
  // Pictures: the window's port holds the stock picture, the off-screen port the composite.
  RenderPixels screenPx;
  RenderPixels offPx;
  const bool haveScreen = RenderCleanPort() && ReadRenderPixels(RenderCleanPort(), &screenPx);
  const bool haveOff = off && ReadRenderPixels(off, &offPx);
  // One stride and one set of bounds index both pictures, so the two ports must have the same
  // layout.
  const RenderPixels& portPx = haveOff ? offPx : screenPx;
  if (!haveOff && !haveScreen) {
    gRenderPhase = savedPhase;
    return false;
  }
  const int32_t bpp = ctx.BytesPerPixel();
  const int32_t stride = portPx.stride / bpp;
  const Rect portBounds = portPx.bounds;
  bool any = false;
  bool dirtySet = false;
  const int32_t n = std::min(ImageCount(images), SpanRgnCount(regions));
  for (int32_t i = 0; i < n; ++i) {
    CPRImage& img = images[i];
    const CPRTile* tt = ImageTile(img, 0);
    if (!tt || tt->layerCount == 0) continue;
    SpanRgn* moved = nullptr;
    // The slot's region is relative to the tool and serves later stamps, so a copy is moved and
    // clipped.
    CopySpanRgns(&regions[i], &moved, 1);
    if (!moved) continue;
    const Rect clip = showing || !stock ? portBounds : stock->bounds;
    if (!OffsetClipSpanRgn(moved, int16_t(x), int16_t(y), clip)) {
      FreeSpanRgns(&moved);
      continue;
    }
    SpanRgn* r2 = nullptr;
    if (stock && stockRegion) IntersectSpanRgns(moved, stockRegion, &r2);
    const int32_t toolWidth = int32_t(img.bounds.right) - img.bounds.left;
    auto toolIndexAt = [&](int32_t row) {
      // Leaves out the column, which is added per pixel. With image bounds starting at -5, -5,
      // width 10 and a stamp at (100, 50), row 47 gives -75; column 98 then gives 23, which is row
      // 2, column 3 of the image.
      return toolWidth * (row - img.bounds.top - y) - img.bounds.left - x;
    };
    auto screenIndexAt = [&](int32_t row) {
      return stride * (row - portBounds.top) - portBounds.left;
    };
    if (r2 && r2->spans) {
      ToolSpanArgs a;
      a.stockPicture = haveScreen ? screenPx.base : nullptr;
      a.compositePicture = haveOff ? offPx.base : nullptr;
      a.tool = &img;
      a.stock = stock;
      a.region = r2;
      a.drawAll = mode2;
      a.screenIndex = screenIndexAt(r2->first_row);
      a.toolIndex = toolIndexAt(r2->first_row);
      a.stride = stride;
      a.toolWidth = toolWidth;
      a.depthOffset = d;
      a.slot = s;
      Rect r{0, 0, 0, 0};
      a.dirty = &r;
      // A holder that must not cut takes the drawing branch for kinds 0 and 1 as well, so it
      // leaves the stock alone.
      const bool holder = img.kind == kImageHolder && GetHoldersDoNotCut() && kind != 2;
      const bool h = ToolSlot(t).highlight != 0;
      bool did = false;
      if (holder || kind == 2) {
        if (showing) did = DrawToolTop(a);
      } else if (kind == 0) {
        did = showing ? (h ? CutStockGhostHighlight(a) : CutStockGhost(a))
                      : (h ? CutStockHighlight(a) : CutStock(a));
      } else if (kind == 1) {
        did = showing ? (h ? GhostToolHighlight(a) : GhostTool(a))
                      : (h ? ShowCutHighlight(a) : ShowCut(a));
      }
      if (did) {
        // The first result replaces the caller's rectangle, so its starting value never enters the
        // union.
        if (!dirtySet) {
          *changed = r;
          dirtySet = true;
        } else {
          UnionRect(changed, &r, changed);
        }
        any = true;
      }
    }
    if (showing && haveOff) {
      // The parts of the tool outside the stock region show the bare tool.
      const int16_t* top = LayerDepths(tt->topDepths, 0);
      const uint16_t* topc = tt->topColors ? LayerColors(tt->topColors, 0) : nullptr;
      bool spanSet = false;
      Rect r{0, 0, 0, 0};
      for (int32_t row = moved->first_row; row <= moved->last_row; ++row) {
        const Span m = SpanAt(*moved, row);
        if (m.lo >= m.hi) continue;
        SpinCutCursor();
        const Span in = r2 ? SpanAt(*r2, row) : Span{};
        auto draw = [&](int32_t from, int32_t to) {
          DrawToolSpan(row, from, to, toolIndexAt(row), screenIndexAt(row), top, topc,
                       offPx.base, d, mode2, &spanSet, &r);
        };
        if (in.lo >= in.hi) {
          draw(m.lo, m.hi);
        } else {
          // For a tool row of 90 to 110 and stock from 95 to 120, the first call draws 90 to 95.
          // The second asks for 120 to 110, which DrawToolSpan returns from at once.
          draw(m.lo, std::min(m.hi, in.lo));
          draw(std::max(m.lo, in.hi), m.hi);
        }
      }
      if (spanSet) {
        if (!dirtySet) {
          *changed = r;
          dirtySet = true;
        } else {
          UnionRect(changed, &r, changed);
        }
        any = true;
      }
    }
    FreeSpanRgns(&r2);
    FreeSpanRgns(&moved);
  }
  // Images cut off at the port's edge fit this position only. Those built whole stay in the slot
  // for the next stamp.
  if (built && !allInside) {
    DisposeToolImage(t);
    DisposeToolSpans(t);
  }
  gRenderPhase = savedPhase;
  return any;
}
