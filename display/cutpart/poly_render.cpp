/*
 * Draws shaded polygons and lines into a port through a 16-bit depth buffer where the larger depth
 * is nearer, and answers picks by running the same edge walk over a region one row high.
 * AllocRasterBuffers comes first, then BeginRenderFrame clears the depths and maps the scene box,
 * then SetupRenderView derives matrix, eye and light for a CS, and drawing follows. Fills and
 * picks expect points already in render space, while the line calls transform their own. The
 * shared state is in gR: a polygon's edges go into a scan table, whose rows are emptied as they
 * are read.
 */
#include "display/cutpart/poly_render.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>

#include "display/cutpart/shape_records.h"
#include "display/cutpart/span_fills.h"
#include "display/view/view_matrices.h"
#include "geometry/plane_geom.h"
#include "platform/memory.h"
#include "platform/toolbox_util.h"

namespace {

// Drawing and picking share this state, including the depth mapping and the view, so beginning a
// pick also changes what a later draw would use.
RasterState gR;

// There is one slot only, so a save has to be restored before the next save.
struct SavedSet {
  bool valid = false;
  Rect rasterRect{0, 0, 0, 0};
  int16_t rasterRows = 0;
  Handle depthBuffer = nullptr;
  CPRScanTable scanTable;
} gSaved;

constexpr double kFacingEps = 5e-5;

int32_t Width(const Rect& r) { return int32_t(r.right) - r.left; }

int16_t Saturate(int32_t d) {
  // Clamped before narrowing, since a plain cast could wrap a very far depth round into a near
  // one.
  return int16_t(std::clamp(d, -kPolyDepthLimit, kPolyDepthLimit));
}

// The depth mapping of a scene box: its diagonal spans 60,000 depth units about its centre,
// in the first work piece's CS. A box below the tolerance keeps the mapping as it was.
void MapSceneBox(const CBox3d& box) {
  if (box.IsEmpty()) return;
  const TPt3d d = box.max - box.min;
  const double diag = d.length();
  if (diag < UnitTolerance()) return;
  // A diagonal of 300 gives a scale of 200, so depths stay within 30,000 either side of the centre
  // and fit 16 bits.
  gR.depthScale = 60000 / diag;
  // This changes the display CS and leaves it changed, so callers save and restore it around the
  // call.
  SetDisplayCS(DefaultDisplayCS(1), false);
  TPt3d c = (box.max + box.min) * 0.5;
  WorldToView3d(&c);
  gR.depthOffset = -c.z;
}

bool AllOutside(int32_t n, const TPt3d* p, const Rect& r) {
  int32_t common = ~0;
  // A bit that survives the AND means that all points lie beyond the same side. A polygon that
  // merely passes a corner of the rectangle is not caught here and goes on to the fill, which
  // clips it.
  for (int32_t i = 0; i < n; ++i) common &= ClipCode(p[i], r);
  return common != 0;
}

// A vertex's shade from its normal: dark (F + 1) when the light and the eye lie on different
// sides of the surface, else by |n.light| over the range.
int32_t ShadeFrom(double s, double u, int16_t first, double range) {
  // With first 256, range 255, s 0.5 and u 0.8, both signs agree and the shade is 256 + 128 = 384.
  if ((s > 0 && u < kFacingEps) || (s <= 0 && u > -kFacingEps)) return first + 1;
  return first + int32_t(std::fabs(s) * range + 0.5);
}

struct Target {
  RenderPixels px;
  int32_t bpp = 4;
};

bool PrepareTarget(CGrafPtr port, bool usePalette, bool stippled, Target& t) {
  if (!ReadRenderPixels(port, &t.px) || !t.px.base) return false;
  // Selected anew for each polygon or line because the writer in gR is shared, and lines ask for a
  // different kind than fills.
  SelectPixelWriter(gR.pixelWriter, port, usePalette, stippled);
  t.bpp = gR.pixelWriter.BytesPerPixel();
  return true;
}

bool MaskAllows(int32_t h, int32_t v) {
  const RenderMask* m = gR.updateMask;
  if (!m || !m->base) return true;
  if (h < m->bounds.left || h >= m->bounds.right || v < m->bounds.top || v >= m->bounds.bottom)
    return false;
  const int32_t x = h - m->bounds.left;
  const uint8_t byte = m->base[(v - m->bounds.top) * m->rowBytes + x / 8];
  // The leftmost pixel is the high bit of its byte: x = 10 reads byte 1, shifted right by 5.
  return (byte >> (7 - (x & 7))) & 1;
}

// Writes one pixel of render space when it lies on the port.
void PutPixel(const Target& t, int32_t h, int32_t v, int32_t value) {
  const Rect& b = t.px.bounds;
  if (h < b.left || h >= b.right || v < b.top || v >= b.bottom) return;
  uint8_t* row = t.px.base + (v - b.top) * t.px.stride;
  gR.pixelWriter.writer(gR.pixelWriter, value, h - b.left, row, t.px.stride, b.top, t.px.base, h);
}

int16_t* DepthAt(int32_t h, int32_t v) {
  if (!gR.depthBuffer) return nullptr;
  const Rect& r = gR.rasterRect;
  if (h < r.left || h >= r.right || v < r.top || v >= r.bottom) return nullptr;
  // Indexed from the raster rectangle, not the clip: with left 10, top 20 and width 100, pixel
  // (15, 22) is entry 205.
  return reinterpret_cast<int16_t*>(*gR.depthBuffer) + (v - r.top) * Width(r) + (h - r.left);
}

void FreeRows(ScanRow& row) {
  for (ScanCrossing& c : row.slot) c = {1, 0, 0, 0};
}

// The rows of the scan table from its lowest to its highest: each pair of crossings a span
// [xs, xe) clipped to the clip rectangle, depth and shade walked per pixel, written where the
// stored depth is strictly lower (and the mask allows).
void FillScanRows(const Target& t) {
  CPRScanTable& table = gR.scanTable;
  ScanRow* rows = ScanRows(table);
  if (!rows || table.minRow > table.maxRow) return;
  const Rect& clip = table.bounds;
  bool metFull = false;
  for (int32_t r = std::max<int32_t>(table.minRow, 0); r < table.maxRow && r < table.height; ++r) {
    ScanRow& row = rows[r];
    const bool full = !row.slot[0].free && !row.slot[1].free;
    if (!full) {
      // A row with a single crossing is emptied too, or that crossing would pair with an edge of
      // the next polygon.
      FreeRows(row);
      if (metFull) break;  // convex: the polygon has ended
      continue;
    }
    metFull = true;
    // Copied out first because FreeRows wipes both slots.
    const ScanCrossing a = row.slot[0], b = row.slot[1];
    FreeRows(row);
    const int32_t xs = FixedToPixel(a.x), xe = FixedToPixel(b.x);
    if (xs == xe) continue;
    const int32_t s = std::max<int32_t>(xs, clip.left), e = std::min<int32_t>(xe, clip.right);
    if (s >= e) continue;
    const int32_t v = r + clip.top;
    for (int32_t h = s; h < e; ++h) {
      // Compared with the span's own end, not the clipped one, so a span cut off on the right has
      // no last pixel here.
      const bool last = h == xe - 1;
      const int32_t depth = Saturate(SpanValueAt(a.x, a.depth, b.x, b.depth, h, last));
      const int32_t shade = SpanValueAt(a.x, a.colour, b.x, b.colour, h, last);
      int16_t* stored = DepthAt(h, v);
      // At equal depth the earlier polygon keeps the pixel. The stored depth changes only where
      // the mask allows drawing.
      if (!stored || *stored >= depth || !MaskAllows(h, v)) continue;
      *stored = int16_t(depth);
      // The depth stays recorded even when this pixel turns out to lie off the port.
      PutPixel(t, h, v, shade);
    }
  }
  ResetScanLimits(table);
}

// A vertex depth kept inside the 20.12 range of the edge walk; the fills saturate what they
// write further to the stored limit.
TPt3d WalkablePoint(TPt3d p) {
  p.z = std::clamp(p.z, -500000.0, 500000.0);
  return p;
}

// Adds the polygon's edges (last to first, then each to the next) and fills.
void FillPolygon(const Target& t, int32_t n, const TPt3d* p, const int32_t* shades, bool preClipped) {
  ResetScanLimits(gR.scanTable);
  for (int32_t j = 0; j < n; ++j) {
    const int32_t i = j == 0 ? n - 1 : j - 1;
    AddScanEdge(gR.scanTable, WalkablePoint(p[i]), WalkablePoint(p[j]), shades[i], shades[j], false,
                preClipped);
  }
  FillScanRows(t);
}

// Face normal of a polygon in render space with z back in pixels, y up; false when degenerate.
bool FaceNormal(int32_t n, const TPt3d* p, TPt3d& out) {
  // Undoes the depth scale so that z is in pixels like x and y: with a view scale of 50 and a
  // depth scale of 200, 400 depth units become 100 pixels. Without it the stretched z would tilt
  // the normal.
  const double zk = gR.depthScale != 0 ? ViewScale() / gR.depthScale : 1;
  auto vec = [&](int32_t i) {
    return TPt3d{p[i].x - p[0].x, -(p[i].y - p[0].y), (p[i].z - p[0].z) * zk};
  };
  const double lin = 0.02 * UnitTolerance();
  // Points that coincide with the first one give no direction, so the first usable edge is
  // searched for.
  int32_t a = 1;
  while (a < n && vec(a).length() <= lin) ++a;
  if (a >= n) return false;
  TPt3d u = vec(a);
  u = u * (1 / u.length());
  const double ang = 0.1 * (3.14159265358979323846 / 180);
  for (int32_t j = a + 1; j < n; ++j) {
    TPt3d v = vec(j);
    const double len = v.length();
    if (len <= lin) continue;
    v = v * (1 / len);
    const TPt3d c = Cross(u, v);
    // For unit vectors the length of the cross product is the sine of their angle, so points
    // within 0.1 degree of a line with the first edge are passed over. The sign of the result
    // follows the winding of the points, which the culling in RenderPolyFill relies on.
    if (c.length() > ang) {
      out = c * (1 / c.length());
      return true;
    }
  }
  return false;
}

// Point and area picks: the current polygon's depth at the region's single pixel.
void PickFill() {
  CPRScanTable& table = gR.pickRegion;
  ScanRow* rows = ScanRows(table);
  if (!rows || table.height < 1) return;
  ScanRow& row = rows[0];
  const ScanCrossing a = row.slot[0], b = row.slot[1];
  const bool full = !a.free && !b.free;
  // Emptied before the test, so an incomplete row cannot leak into the next polygon picked.
  FreeRows(row);
  if (!full) return;
  const int32_t xs = FixedToPixel(a.x), xe = FixedToPixel(b.x);
  const int32_t h = table.bounds.left;
  if (xs == xe || h < std::max<int32_t>(xs, table.bounds.left) ||
      h >= std::min<int32_t>(xe, table.bounds.right))
    return;
  int32_t d = SpanValueAt(a.x, a.depth, b.x, b.depth, h, false);
  const int32_t d0 = FixedToPixel(a.depth), d1 = FixedToPixel(b.depth);
  // Keeps the value between the depths of the two crossings, in case evaluating it at the pixel
  // runs past either end.
  d = std::clamp(d, std::min(d0, d1), std::max(d0, d1));
  // The caller has put the identity of the polygon in gR.current; only the depth is added here.
  PickHit hit = gR.current;
  hit.depth = Saturate(d);
  // Slot 0 holds the nearest hit and slot 1 the next: depths 10, 30 and 20 in that order leave 30
  // and 20. A depth equal to slot 0 competes for slot 1.
  if (hit.depth > gR.hitSlots[0].depth) {
    gR.hitSlots[1] = gR.hitSlots[0];
    gR.hitSlots[0] = hit;
  } else if (hit.depth > gR.hitSlots[1].depth) {
    gR.hitSlots[1] = hit;
  }
}

void PickPolygon(int32_t n, const TPt3d* p, const TPt3d* normals, bool cull) {
  // With two hits wanted, culling is skipped so that a surface turned away from the eye can take a
  // slot too.
  if (cull && gR.hitsWanted < 2 && gR.cullBackFaces && normals) {
    bool any = false;
    for (int32_t i = 0; i < n; ++i) any |= Dot(normals[i], gR.eyeDir) > kFacingEps;
    if (!any) return;
  }
  if (AllOutside(n, p, gR.pickRegion.bounds)) return;
  ScanRow* rows = ScanRows(gR.pickRegion);
  if (!rows) return;
  // Drops crossings left by an earlier polygon before new edges go in.
  FreeRows(rows[0]);
  ResetScanLimits(gR.pickRegion);
  for (int32_t j = 0; j < n; ++j) {
    const int32_t i = j == 0 ? n - 1 : j - 1;
    AddScanEdge(gR.pickRegion, WalkablePoint(p[i]), WalkablePoint(p[j]), 0, 0, false, false);
  }
  PickFill();
}

void SetPickRegion(const Rect& r) {
  FreeScanTable(gR.pickRegion);
  // One row high however tall r is, because PickFill reads row 0 alone.
  Rect one{r.top, r.left, int16_t(r.top + 1), r.right};
  InitScanTable(gR.pickRegion, one);
}

PickHit ClearedHit() { return PickHit{}; }

}  // namespace

RasterState& GetRasterState() { return gR; }

namespace {
// The update mask: a one-bit off-screen port over the raster rectangle, black where an update
// pass may draw.
CGrafPtr gMaskPort = nullptr;
RenderMask gMaskRec;
}  // namespace

// Sized from the raster rectangle, so the buffers must be allocated first. A second call keeps the
// port that is already open.
void OpenRenderMaskPort() {
  if (gMaskPort) return;
  const Rect r = gR.rasterRect;
  if (r.right <= r.left || r.bottom <= r.top) return;
  gMaskPort = NewOffscreenPort(&r, 1);
}

void CloseRenderMaskPort() {
  if (!gMaskPort) return;
  // The current port must never point at freed memory.
  if (GetQDPort() == reinterpret_cast<GrafPtr>(gMaskPort)) SetPort(LMGetWMgrPort());
  DisposeOffscreenPort(gMaskPort);
  gMaskPort = nullptr;
}

// Returns a shared record that the next call overwrites; its base points into the port's own bits
// and is valid until CloseRenderMaskPort.
const RenderMask* PaintUpdateMask(RgnHandle region) {
  if (!gMaskPort || !region) return nullptr;
  GrafPtr saved = GetQDPort();
  SetPort(reinterpret_cast<GrafPtr>(gMaskPort));
  const BitMap* bits = GetPortBitMapForCopyBits(gMaskPort);
  if (!bits || !bits->baseAddr) {
    SetPort(saved);
    return nullptr;
  }
  // Cleared first, or the region of the previous update would stay drawable.
  EraseRect(&bits->bounds);
  PaintRgn(region);
  SetPort(saved);
  gMaskRec.base = reinterpret_cast<const uint8_t*>(bits->baseAddr);
  // The top two bits of a QuickDraw rowBytes are flags and not part of the row length.
  gMaskRec.rowBytes = bits->rowBytes & 0x3FFF;
  gMaskRec.bounds = bits->bounds;
  return &gMaskRec;
}

void FreeRasterBuffers() {
  // The mask port is sized to the raster rectangle, so it goes with the buffers and must be
  // reopened after a new allocation.
  CloseRenderMaskPort();
  if (gR.depthBuffer) DisposeHandle(gR.depthBuffer);
  gR.depthBuffer = nullptr;
  FreeScanTable(gR.scanTable);
  FreeScanTable(gR.pickRegion);
  gR.areaHits.clear();
}

Handle AllocRasterBuffers(const Rect& rect) {
  FreeRasterBuffers();
  gR.rasterRect = rect;
  gR.rasterRows = int16_t(std::max(0, int32_t(rect.bottom) - rect.top));
  const int32_t w = std::max(0, Width(rect));
  // Two bytes per pixel: an 800 by 600 raster takes 960,000 bytes.
  gR.depthBuffer = w > 0 && gR.rasterRows > 0 ? NewHandle(Size(w) * gR.rasterRows * 2) : nullptr;
  // Both buffers or neither: if one fails, the other is released and the caller gets null.
  if (!gR.depthBuffer || !InitScanTable(gR.scanTable, rect)) {
    FreeRasterBuffers();
    return nullptr;
  }
  int16_t* d = reinterpret_cast<int16_t*>(*gR.depthBuffer);
  std::fill(d, d + w * gR.rasterRows, kNoDepth);
  // The handle stays owned by gR and serves the caller only as a sign of success.
  return gR.scanTable.rows;
}

void SaveRasterBuffers() {
  gSaved.valid = true;
  gSaved.rasterRect = gR.rasterRect;
  gSaved.rasterRows = gR.rasterRows;
  gSaved.depthBuffer = gR.depthBuffer;
  gSaved.scanTable = gR.scanTable;
  // Ownership has moved to the saved set; clearing these keeps the next AllocRasterBuffers, which
  // frees first, from disposing of the saved buffers. The pick region and mask port are not saved.
  gR.depthBuffer = nullptr;
  gR.scanTable = CPRScanTable{};
}

void RestoreRasterBuffers() {
  if (!gSaved.valid) return;
  FreeRasterBuffers();
  gR.rasterRect = gSaved.rasterRect;
  gR.rasterRows = gSaved.rasterRows;
  gR.depthBuffer = gSaved.depthBuffer;
  gR.scanTable = gSaved.scanTable;
  // Emptied so that a second restore does nothing and the buffers have a single owner.
  gSaved = SavedSet{};
}

int16_t* RasterDepths() {
  return gR.depthBuffer ? reinterpret_cast<int16_t*>(*gR.depthBuffer) : nullptr;
}

int16_t RasterDepthAt(int32_t h, int32_t v) {
  const int16_t* d = DepthAt(h, v);
  // A pixel outside the raster reads the same as one where nothing has been drawn.
  return d ? *d : kNoDepth;
}

void BeginRenderFrame(const CBox3d& box, const Rect* update, const RenderMask* mask) {
  if (!gR.depthBuffer) return;
  Rect clip = gR.rasterRect;
  gR.updateMask = nullptr;
  if (update) {
    Rect s;
    // An update that misses the raster leaves an empty clip, so nothing gets drawn in this frame.
    if (!SectRect(&gR.rasterRect, update, &s)) s = Rect{0, 0, 0, 0};
    clip = s;
    gR.updateMask = mask;
  }
  if (!InitScanTable(gR.scanTable, clip)) return;
  // Drawn in by half a pixel: a clip from 0 to 100 gives 0.5 to 99.5, so a clipped line end falls
  // in pixels 0 to 99.
  gR.clipBox[0] = clip.left + 0.5;
  gR.clipBox[1] = clip.top + 0.5;
  gR.clipBox[2] = clip.right - 0.5;
  gR.clipBox[3] = clip.bottom - 0.5;
  int16_t* d = RasterDepths();
  // The whole raster is cleared, even when the clip covers only an update rectangle.
  std::fill(d, d + Width(gR.rasterRect) * gR.rasterRows, kNoDepth);
  bool modeller = false;
  const int16_t saved = GetDisplayCS(&modeller);
  MapSceneBox(box);
  SetDisplayCS(saved, modeller);
  // Marks the cached view as stale, since the depth mapping may have changed and SetupRenderView
  // would otherwise keep the old matrix. Only a call with cs 0 and flag true would still match.
  gR.viewCS = 0;
  gR.viewFlag = 1;
}

void SetupRenderView(int16_t cs, bool flag) {
  if (cs == gR.viewCS && uint8_t(flag) == gR.viewFlag) return;
  gR.viewCS = cs;
  gR.viewFlag = flag ? 1 : 0;
  SetDisplayCS(cs, false);
  trMatrix unscaled;
  GetUnscaledViewMatrix(unscaled);
  // The inverse takes view directions into the CS, so vertex normals given in that CS can be
  // compared with eye and light without being transformed one by one.
  InvertMatrix(unscaled);
  // Directions: the rotation only.
  for (int r = 0; r < 3; ++r) unscaled.m[r][3] = 0;
  // The entries were edited by hand, so the matrix is classified again before it is used.
  ClassifyMatrix(unscaled);
  TPt3d eye{0, 0, 1};
  TransformPos(eye, unscaled);
  gR.eyeDir = eye;
  TPt3d light = GetRenderLightDir();
  TransformPos(light, unscaled);
  gR.lightDir = light;
  SetDisplayCS(cs, flag);
  trMatrix m = *CurrentViewMatrix();
  // The offset goes only into the constant column, before scaling, so render depth = (z + offset)
  // * scale. With offset -5 and scale 200, a view z of 6 becomes 200.
  for (int c = 0; c < 4; ++c) m.m[2][c] = (m.m[2][c] + (c == 3 ? gR.depthOffset : 0)) * gR.depthScale;
  ClassifyMatrix(m);
  gR.renderMatrix = m;
}

void SetRenderViewCS(int16_t cs, bool flag) { SetupRenderView(cs, flag); }
void CopyRenderMatrix(trMatrix& out) { out = gR.renderMatrix; }
TPt3d GetRenderLightDir() { return gR.useCustomLight ? gR.customLight : kPolyLight; }

// Call this before SetupRenderView works out a view: the direction used with vertex normals is
// turned into the CS there and then kept.
void SetRenderLightDir(const TPt3d* dir) {
  if (dir) {
    gR.customLight = *dir;
    gR.useCustomLight = 1;
  } else {
    gR.useCustomLight = 0;
  }
}

void InitRenderRamps() {
  LoadDeskPalette(gR.pixelWriter);
  gR.pixelWriter.redOffset = gR.pixelWriter.greenOffset = gR.pixelWriter.blueOffset = 0;
  const COLORREF colours[5] = {0xFAFAFA, 0xFF0000, 0x0000FF, 0x00FFFF, 0xFF5555};
  // The five ramps start at 256, 512 and so on up to 1280, matching (code + 1) * 256 in
  // GetShadeRamp. Entries below 256 are left for the background and custom ramps.
  for (int i = 0; i < 5; ++i) BuildRamp(gR.pixelWriter, colours[i], 256 * (i + 1), 256, false);
}

void GetShadeRamp(int32_t code, CGrafPtr port, int16_t* first, double* range) {
  if (code == 51) {
    RGBColor back{0, 0, 0};
    GetBackColor(&back);
    const COLORREF c = COLORREF(back.red >> 8) | COLORREF(back.green >> 8) << 8 |
                       COLORREF(back.blue >> 8) << 16;
    // These three entries overlap the ramp of code 255, which is why both are rebuilt at each
    // call.
    BuildRamp(gR.pixelWriter, c, 0, 3, false);
    *first = 1;
    *range = 2;
    return;
  }
  if (code == 255 || code == 256) {
    const bool one = code == 255;
    // The custom colours share the first 256 entries: code 255 shades from 1 to 127, code 256 from
    // 128 to 254.
    BuildRamp(gR.pixelWriter, one ? gR.customColor1 : gR.customColor2, one ? 0 : 128, 128, false);
    *first = one ? 1 : 128;
    *range = 126;
    return;
  }
  RenderPixels px;
  // A port whose pixels cannot be read is treated like a direct-colour one.
  const bool deep = !ReadRenderPixels(port, &px) || px.depth > 8;
  if (deep) {
    *first = int16_t(std::clamp(code + 1, 1, 15) * 256);
    *range = 255;
  } else {
    // An 8-bit port holds palette indices: its ramps are the palette's even when the render
    // port is a direct-colour one.
    const RampDescriptor& r = PaletteRamp(code);
    *first = r.first;
    *range = std::max(0, r.count - 1);
  }
}

// Components run from 0 to 1, so 0.5 becomes 127; the mask keeps the low byte, so larger values
// wrap instead of saturating.
void SetRenderCustomColor(double red, double green, double blue, bool which) {
  const COLORREF c = COLORREF(long(red * 255) & 0xFF) | COLORREF(long(green * 255) & 0xFF) << 8 |
                     COLORREF(long(blue * 255) & 0xFF) << 16;
  (which ? gR.customColor1 : gR.customColor2) = c;
}

void SetRenderAmbient(int32_t v) {
  // All three channels get the same offset, so the average in GetRenderAmbient gives v back.
  // InitRenderRamps resets it to 0.
  gR.pixelWriter.redOffset = gR.pixelWriter.greenOffset = gR.pixelWriter.blueOffset = v;
}
int32_t GetRenderAmbient() {
  return (gR.pixelWriter.redOffset + gR.pixelWriter.greenOffset + gR.pixelWriter.blueOffset) / 3;
}
void SetBackFaceCulling(bool on) { gR.cullBackFaces = on ? 1 : 0; }
bool IsBackFaceCulling() { return gR.cullBackFaces != 0; }
void SetRenderDither(bool on) { gR.ditherOn = on ? 1 : 0; }
bool GetRenderDither() { return gR.ditherOn != 0; }
void SetLineDepthBias(int32_t bias) { gR.lineDepthBias = bias; }
int32_t GetLineDepthBias() { return gR.lineDepthBias; }

void RenderPolyFill(CGrafPtr port, int32_t n, const TPt3d* p, const TPt3d* normals, int32_t colour,
                    bool cull, bool preClipped) {
  if (!gR.depthBuffer || n < 3 || !p) return;
  Target t;
  if (!PrepareTarget(port, false, gR.ditherOn != 0, t)) return;
  TPt3d face{0, 0, 1};
  if (!normals && !FaceNormal(n, p, face)) return;
  if (cull && gR.cullBackFaces) {
    if (normals) {
      bool any = false;
      // One vertex normal towards the eye is enough to keep the polygon, so curved surfaces stay
      // closed at their silhouette.
      for (int32_t i = 0; i < n; ++i) any |= Dot(normals[i], gR.eyeDir) > kFacingEps;
      if (!any) return;
    } else if (face.z <= kFacingEps) {
      return;
    }
  }
  if (!preClipped && AllOutside(n, p, gR.scanTable.bounds)) return;
  int16_t first = 0;
  double range = 0;
  GetShadeRamp(colour, port, &first, &range);
  std::vector<int32_t> shades(size_t(n), first);
  if (colour != 51) {
    if (normals) {
      for (int32_t i = 0; i < n; ++i)
        shades[size_t(i)] = ShadeFrom(Dot(normals[i], gR.lightDir), Dot(normals[i], gR.eyeDir), first, range);
    } else {
      // The face normal is in view directions, not in the CS, so it takes the untransformed light,
      // and its z alone stands for the dot product with the eye.
      const int32_t s = ShadeFrom(Dot(face, GetRenderLightDir()), face.z, first, range);
      std::fill(shades.begin(), shades.end(), s);
    }
  }
  FillPolygon(t, n, p, shades.data(), preClipped);
}

void RenderTriangleFill(CGrafPtr port, const TPt3d* p, const TPt3d* normals, int32_t front,
                        int32_t back, bool backSkip, bool preClipped) {
  if (!gR.depthBuffer || !p) return;
  Target t;
  if (!PrepareTarget(port, false, gR.ditherOn != 0, t)) return;
  // In render space y grows downwards: (0,0), (0,10), (10,0) gives 100 and is a front face,
  // counterclockwise on the screen.
  bool isFront = (p[2].x - p[0].x) * (p[1].y - p[0].y) + (p[0].y - p[2].y) * (p[1].x - p[0].x) > 0;
  // With culling off, both sides count as front, so the back colour and backSkip have no effect.
  if (!gR.cullBackFaces) isFront = true;
  if (!isFront && backSkip) return;
  if (!preClipped && AllOutside(3, p, gR.scanTable.bounds)) return;
  const int32_t code = isFront ? front : back;
  int32_t shades[3];
  if (front == 51 && back == 51) {
    RGBColor bc{0, 0, 0};
    GetBackColor(&bc);
    // The background index without a ramp: the palette entry nearest the back colour.
    const int32_t idx = Color2Index(&bc);
    shades[0] = shades[1] = shades[2] = idx;
  } else {
    int16_t first = 0;
    double range = 0;
    GetShadeRamp(code, port, &first, &range);
    for (int32_t i = 0; i < 3; ++i) {
      if (code == 51 || !normals) shades[i] = first;
      else shades[i] = ShadeFrom(Dot(normals[i], gR.lightDir), Dot(normals[i], gR.eyeDir), first, range);
    }
  }
  ResetScanLimits(gR.scanTable);
  for (int32_t e = 0; e < 3; ++e) {
    const int32_t a = e, b = (e + 1) % 3;
    AddScanEdge(gR.scanTable, WalkablePoint(p[a]), WalkablePoint(p[b]), shades[a], shades[b], false,
                preClipped);
  }
  FillScanRows(t);
}

void RenderMoveTo(const TPt3d& p) {
  TPt3d q = p;
  gR.linePen = TransformPos(q, gR.renderMatrix);
}

namespace {

int32_t ToFixedLine(double v) {
  // The upper bound comes out as 2147483647, the largest int32_t; one step more would overflow the
  // cast.
  return int32_t(std::clamp(v * 4096, -524288.0 * 4096, 524287.999756 * 4096));
}

// Along the major axis (u) from a to b (a.u <= b.u), the minor axis (w) and the depth stepped
// with error terms from their sub-pixel starts.
void DrawLineMajor(const Target& t, TPt3d a, TPt3d b, bool xMajor, int32_t colour) {
  auto U = [&](const TPt3d& p) { return xMajor ? p.x : p.y; };
  auto W = [&](const TPt3d& p) { return xMajor ? p.y : p.x; };
  const int64_t ua = ToFixedLine(U(a)), ub = ToFixedLine(U(b));
  // A segment with no extent on the major axis draws nothing, which also keeps the divisions below
  // from dividing by zero.
  if (ua == ub) return;
  const int32_t first = int32_t(ua >> 12), last = int32_t(ub >> 12);
  const double dw = (W(b) - W(a)) / (U(b) - U(a));
  const double dz = (b.z - a.z) / (U(b) - U(a));
  // Row and depth are evaluated afresh at each pixel centre, so no error builds up: from (0.5,
  // 0.5) to (4.5, 2.5) the slope is 0.5 and columns 0 to 4 get rows 0, 1, 1, 2, 2.
  for (int32_t k = first; k <= last; ++k) {
    const double uc = k + 0.5;
    const double w = W(a) + dw * (uc - U(a));
    const double z = a.z + dz * (uc - U(a));
    const int32_t minor = int32_t(std::floor(w));
    const int32_t depth = Saturate(int32_t(std::floor(std::clamp(z, -1e9, 1e9))));
    const int32_t h = xMajor ? k : minor, v = xMajor ? minor : k;
    int16_t* stored = DepthAt(h, v);
    // Unlike a fill, a line passes at equal depth and even slightly behind: with 1000 stored and a
    // bias of 20, depth 980 is still drawn. This lets edges show on the surface they bound.
    if (!stored || depth < *stored - gR.lineDepthBias || !MaskAllows(h, v)) continue;
    // DepthAt checks only the raster; during an update the clip can be smaller.
    if (h < gR.scanTable.bounds.left || h >= gR.scanTable.bounds.right ||
        v < gR.scanTable.bounds.top || v >= gR.scanTable.bounds.bottom)
      continue;
    *stored = int16_t(depth);
    PutPixel(t, h, v, colour);
  }
}

// Clips the segment to the box (left, top, right, bottom) in x and y; false when outside.
bool ClipToBox(TPt3d& a, TPt3d& b, const double* box) {
  double t0 = 0, t1 = 1;
  const TPt3d d = b - a;
  const double p[4] = {-d.x, d.x, -d.y, d.y};
  const double q[4] = {a.x - box[0], box[2] - a.x, a.y - box[1], box[3] - a.y};
  for (int i = 0; i < 4; ++i) {
    // Parallel to this side, so position alone decides and the division is avoided.
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    const double r = q[i] / p[i];
    // A negative p means the segment enters across this side, so it raises the start: x from -10
    // to 10 against left 0 gives r = 0.5. Depth is cut in the same proportion because d carries z.
    if (p[i] < 0) t0 = std::max(t0, r);
    else t1 = std::min(t1, r);
    if (t0 > t1) return false;
  }
  const TPt3d a0 = a;
  a = a0 + d * t0;
  b = a0 + d * t1;
  return true;
}

}  // namespace

void RenderLineTo(const TPt3d& p, CGrafPtr port, int32_t colour) {
  TPt3d q = p;
  TransformPos(q, gR.renderMatrix);
  TPt3d a = gR.linePen, b = q;
  // The pen moves on before any early return and keeps the unclipped end, so the next segment
  // starts correctly even if this one is not drawn.
  gR.linePen = q;
  if (!gR.depthBuffer) return;
  Target t;
  const uint8_t dither = gR.ditherOn;
  gR.ditherOn = 0;
  // Puts the dither setting back on every way out of the function.
  struct Restore {
    uint8_t d;
    ~Restore() { gR.ditherOn = d; }
  } restore{dither};
  if (!PrepareTarget(port, true, false, t)) return;
  if (!ClipToBox(a, b, gR.clipBox)) return;
  const bool xMajor = std::fabs(b.x - a.x) > std::fabs(b.y - a.y);
  // DrawLineMajor steps upwards only, so the ends are swapped where needed; at equal extents y is
  // the major axis.
  if (xMajor ? a.x > b.x : a.y > b.y) std::swap(a, b);
  DrawLineMajor(t, a, b, xMajor, colour);
}

void RenderLine(CGrafPtr port, const TPt3d& from, const TPt3d& to, int32_t colour) {
  RenderMoveTo(from);
  RenderLineTo(to, port, colour);
}

void BeginPointPick(Point pixel, const CBox3d& box, int16_t hitsWanted) {
  SetPickRegion(Rect{pixel.v, pixel.h, int16_t(pixel.v + 1), int16_t(pixel.h + 1)});
  gR.hitsWanted = hitsWanted;
  gR.hitSlots[0] = gR.hitSlots[1] = ClearedHit();
  bool modeller = false;
  const int16_t saved = GetDisplayCS(&modeller);
  MapSceneBox(box);
  SetDisplayCS(saved, modeller);
  // Forces the next SetupRenderView to rebuild the matrix and eye for the new depth mapping,
  // before any polygon is picked.
  gR.viewCS = 0;
  gR.viewFlag = 1;
}

void PickTriangleIds(const TPt3d* p, const TPt3d* normals, int32_t id, int32_t id2, bool cull) {
  // The depth here is a placeholder that PickFill replaces in its copy; the ids must be set before
  // PickPolygon runs.
  gR.current = PickHit{kNoDepth, 0, nullptr, 0, id, id2};
  PickPolygon(3, p, normals, cull);
}

void PickTriangleCallback(const TPt3d* p, const TPt3d* normals, void* callback, int32_t value,
                          bool cull) {
  gR.current = PickHit{kNoDepth, 1, callback, value, -1, 0};
  PickPolygon(3, p, normals, cull);
}

void PickPolygonCallback(int32_t n, const TPt3d* p, const TPt3d* normals, void* callback,
                         int32_t value, bool cull) {
  gR.current = PickHit{kNoDepth, 1, callback, value, -1, 0};
  PickPolygon(n, p, normals, cull);
}

bool GetPickHitIds(int32_t slot, int32_t* id, int32_t* id2) {
  const PickHit& h = gR.hitSlots[slot == 1 ? 1 : 0];
  // A negative id marks an empty slot. Any slot number other than 1 reads the nearest hit.
  if (h.isCallback || h.id < 0) return false;
  if (id) *id = h.id;
  if (id2) *id2 = h.id2;
  return true;
}

bool GetPickHitCallback(int32_t slot, void** callback, int32_t* value) {
  const PickHit& h = gR.hitSlots[slot == 1 ? 1 : 0];
  if (!h.isCallback) return false;
  if (callback) *callback = h.callback;
  if (value) *value = h.value;
  return true;
}

double GetPickHitDepth(int32_t slot) {
  const PickHit& h = gR.hitSlots[slot == 1 ? 1 : 0];
  // Reverses the depth mapping back to view z: depth 200 with scale 200 and offset -5 gives 6.
  return h.depth / gR.depthScale - gR.depthOffset;
}

bool PickHitExists(int32_t slot, bool* isCallback) {
  const PickHit& h = gR.hitSlots[slot == 1 ? 1 : 0];
  if (h.isCallback) {
    if (isCallback) *isCallback = true;
    return true;
  }
  if (isCallback) *isCallback = false;
  return h.id >= 0;
}

void BeginAreaPick(const Rect& area, const CBox3d& box) {
  gR.areaRect = area;
  const int32_t w = std::max(0, Width(area)), hgt = std::max(0, int32_t(area.bottom) - area.top);
  // One record per pixel, row by row, each keeping its nearest hit across all the triangles that
  // follow.
  gR.areaHits.assign(size_t(w) * size_t(hgt), ClearedHit());
  gR.hitSlots[0] = gR.hitSlots[1] = ClearedHit();
  SetPickRegion(area);
  bool modeller = false;
  const int16_t saved = GetDisplayCS(&modeller);
  MapSceneBox(box);
  SetDisplayCS(saved, modeller);
  gR.viewCS = 0;
  gR.viewFlag = 1;
}

void AreaPickTriangle(const TPt3d* p, const TPt3d* normals, int32_t id, int32_t id2) {
  if (gR.areaHits.empty()) return;
  if (gR.cullBackFaces && normals) {
    bool any = false;
    for (int32_t i = 0; i < 3; ++i) any |= Dot(normals[i], gR.eyeDir) > kFacingEps;
    if (!any) return;
  }
  const Rect& area = gR.areaRect;
  if (AllOutside(3, p, area)) return;
  const int32_t w = Width(area);
  for (int32_t v = area.top; v < area.bottom; ++v) {
    for (int32_t h = area.left; h < area.right; ++h) {
      const Rect one{int16_t(v), int16_t(h), int16_t(v + 1), int16_t(h + 1)};
      if (AllOutside(3, p, one)) continue;
      PickHit& rec = gR.areaHits[size_t((v - area.top) * w + (h - area.left))];
      // The pick region is narrowed to this pixel because PickFill tests only the leftmost pixel
      // of the region.
      SetPickRegion(one);
      // The hit found so far goes into slot 0, so this triangle replaces it only if it is nearer.
      gR.hitSlots[0] = rec;
      gR.hitSlots[1] = ClearedHit();
      gR.current = PickHit{kNoDepth, 0, nullptr, 0, id, id2};
      ScanRow* rows = ScanRows(gR.pickRegion);
      if (!rows) continue;
      FreeRows(rows[0]);
      ResetScanLimits(gR.pickRegion);
      for (int32_t j = 0; j < 3; ++j) {
        const int32_t i = j == 0 ? 2 : j - 1;
        AddScanEdge(gR.pickRegion, WalkablePoint(p[i]), WalkablePoint(p[j]), 0, 0, false, false);
      }
      PickFill();
      rec.depth = gR.hitSlots[0].depth;
      rec.id = gR.hitSlots[0].id;
      rec.id2 = gR.hitSlots[0].id2;
    }
  }
  SetPickRegion(area);
}

bool CollectAreaHits(std::vector<std::pair<int32_t, int32_t>>& list, size_t limit) {
  std::set<std::pair<int32_t, int32_t>> seen;
  bool stopped = false;
  for (const PickHit& h : gR.areaHits) {
    // Skips pixels that nothing covered, and hits whose second id is 0.
    if (h.id2 == 0 || h.id < 0) continue;
    // The set removes duplicates while the list keeps the order in which the pixels are scanned.
    if (!seen.insert({h.id, h.id2}).second) continue;
    list.emplace_back(h.id, h.id2);
    // The limit counts entries the caller's list already held; 0 means no limit.
    if (limit && list.size() >= limit) {
      stopped = true;
      break;
    }
  }
  // The records are used up, so AreaPickTriangle does nothing until the next BeginAreaPick.
  gR.areaHits.clear();
  return stopped || !list.empty();
}
