/*
 * Turns solid bodies into a layered stock image held in a numbered slot. A build joins the solids'
 * boxes, projects them to a screen rectangle inside the render port and lays a tile grid over it.
 * Each body's facet strips are then scan converted into that image and a span region, and the
 * finished pair is handed to the slot. Body coordinates pass through the modeller factor, the
 * solid's own placement and the view matrix of its coordinate system, so the display CS is
 * switched for a while and put back.
 */
#include "display/cutpart/solid_stock.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "display/cutpart/cut_cursor.h"
#include "display/cutpart/depth_images.h"
#include "display/cutpart/render_colors.h"
#include "display/cutpart/scan_table.h"
#include "display/cutpart/shape_records.h"
#include "display/cutpart/span_fills.h"
#include "display/cutpart/stock_build.h"
#include "display/opengl/solid_drawing.h"
#include "display/view/view_matrices.h"
#include "geometry/coord_systems.h"
#include "pathdata/curves/modeller_units.h"
#include "pathdata/spans/span_rgn.h"
#include "platform/resources.h"
#include "platform/toolbox_util.h"
#include "solids/bi/body_interface.h"

namespace {

// The entity's box corners in screen pixels and depth units; false when it has no box.
bool EntityScreenBox(const DisplaySolid& s, const CBiBBox& bb, const trMatrix& toScreen, double* lo,
               double* hi) {
  // Callers take false as "cannot cull": the entity is still drawn, with clipping left on.
  if (bb.empty()) return false;
  const double k = ModellerFromFactor();
  lo[0] = lo[1] = 1e300;
  hi[0] = hi[1] = -1e300;
  // The bits of i choose min or max per axis, so i = 5 is max x, min y, max z. All eight corners
  // are needed because a turned view can make any of them the extreme one.
  for (int i = 0; i < 8; ++i) {
    TPt3d p{(i & 1) ? bb.maxpnt.x : bb.minpnt.x, (i & 2) ? bb.maxpnt.y : bb.minpnt.y,
            (i & 4) ? bb.maxpnt.z : bb.minpnt.z};
    p = s.PointToDisplay(p * k);
    TransformPos(p, toScreen);
    lo[0] = std::min(lo[0], p.x);
    lo[1] = std::min(lo[1], p.y);
    hi[0] = std::max(hi[0], p.x);
    hi[1] = std::max(hi[1], p.y);
  }
  return true;
}

// 0 the box misses the image, 1 it meets its edge, 2 it lies wholly inside.
int32_t BoxAgainst(const Rect& r, const double* lo, const double* hi) {
  // Right and bottom are exclusive. With r spanning 0 to 100 across, a box from 100 to 120 misses,
  // one from 90 to 100 meets the edge, and one from 0 to 99.9 is inside in that direction.
  if (hi[0] < r.left || lo[0] >= r.right || hi[1] < r.top || lo[1] >= r.bottom) return 0;
  if (lo[0] >= r.left && hi[0] < r.right && lo[1] >= r.top && hi[1] < r.bottom) return 2;
  return 1;
}

}  // namespace

int32_t SolidStockColourSlot(int32_t type) { return type == 2 || type == 4 ? 2 : 1; }

// Lighting is two-sided: a normal turned away from both light and viewer shades like its opposite.
// With first 16 and count 32, nl = -0.5 and n.z = -0.8 give trunc(0.5 * 31 + 0.5) = 16, so entry
// 32. If light and viewer are on different sides, or the normal is nearly edge-on, the result is
// entry 17.
uint16_t SolidVertexShade(const TPt3d& n, const TPt3d& light, const RampDescriptor& ramp) {
  const double nl = Dot(n, light);
  const double nv = n.z;  // the view direction is (0, 0, 1)
  const bool sameSide = (nl > 0 && nv >= 0.00005) || (nl <= 0 && nv <= -0.00005);
  if (!sameSide) return uint16_t(ramp.first + 1);
  return uint16_t(ramp.first + int32_t(std::trunc(std::fabs(nl) * (ramp.count - 1) + 0.5)));
}

// Odd triangles are listed backwards, which keeps the winding the same along the strip: triangle 0
// is 0, 1, 2 and triangle 1 is 3, 2, 1. The facing test in RasterizeSolidBody depends on this.
void StripTriangle(int32_t i, int32_t corners[3]) {
  if (i % 2 == 0) {
    corners[0] = i;
    corners[1] = i + 1;
    corners[2] = i + 2;
  } else {
    corners[0] = i + 2;
    corners[1] = i + 1;
    corners[2] = i;
  }
}

// Pass unclipped only when the whole body projects inside the image, since it switches off the box
// tests and the triangle rejection. Throws RenderRecovery(0) if the scan table cannot be set up.
void RasterizeSolidBody(int32_t solid, CPRImage& image, SpanRgn* region, bool unclipped,
                        int32_t slot) {
  DisplaySolid s;
  if (!GetDisplaySolid(solid, &s)) return;
  const CBiBody body(s.body);
  if (!body.is()) return;
  bool modeller = false;
  const int16_t saved = GetDisplayCS(&modeller);
  // The view matrices depend on the display CS, so both are fetched before the caller's CS is
  // restored.
  SetDisplayCS(s.cs, false);
  const StockSlotState& st = StockSlot(slot);
  trMatrix toScreen = *CurrentViewMatrix();
  // The loop scales the translation too, so the offset must be added afterwards: view z 10 with
  // scale 4 and offset 100 becomes 140.
  for (int c = 0; c < 4; ++c) toScreen.m[2][c] *= st.depthScale;
  toScreen.m[2][3] += st.depthOffset;
  ClassifyMatrix(toScreen);
  // Normals need a matrix without the depth scaling, which would tilt them and falsify the shades.
  trMatrix unscaled;
  GetUnscaledViewMatrix(unscaled);
  SetDisplayCS(saved, modeller);
  const TPt3d light = LightDirection();
  const int32_t colourSlot = SolidStockColourSlot(s.type);
  image.colorIndex = image.colorIndex2 = colourSlot;
  const RampDescriptor ramp = RenderRamp(colourSlot);
  CPRScanTable table;
  if (!InitScanTable(table, image.bounds)) throw RenderRecovery(0);
  // Declared after the successful set-up, so the table is freed on every later exit, a throw
  // included.
  struct TableGuard {
    CPRScanTable& t;
    ~TableGuard() { FreeScanTable(t); }
  } guard{table};
  const Rect& b = image.bounds;
  const int32_t cols = st.tileSize.h;
  const int32_t stride = cols > 0 ? (int32_t(b.right) - b.left) / cols : 0;
  const double k = ModellerFromFactor();
  std::vector<TPt3d> points;
  std::vector<uint16_t> shades;
  for (CBiTopology t = body.first_topology(); t.is(); t = t.next()) {
    // Once a level lies wholly inside, the levels below it skip their own tests.
    bool inside = unclipped;
    if (!inside) {
      double lo[2], hi[2];
      if (EntityScreenBox(s, t.bbox(), toScreen, lo, hi)) {
        const int32_t hit = BoxAgainst(b, lo, hi);
        if (hit == 0) continue;
        inside = hit == 2;
      }
    }
    for (CBiFace f = t.first_face(); f.is(); f = f.next()) {
      bool faceInside = inside;
      if (!faceInside) {
        double lo[2], hi[2];
        if (EntityScreenBox(s, f.bbox(), toScreen, lo, hi)) {
          const int32_t hit = BoxAgainst(b, lo, hi);
          if (hit == 0) continue;
          faceInside = hit == 2;
        }
      }
      SBiFacetStrip* strips = nullptr;
      const int n = f.polygons(&strips);
      for (int si = 0; si < n && strips; ++si) {
        const SBiFacetStrip& strip = strips[si];
        if (strip.n < 3 || !strip.points) continue;
        SpinCutCursor(-32);
        points.resize(size_t(strip.n));
        shades.resize(size_t(strip.n));
        for (int32_t v = 0; v < strip.n; ++v) {
          const SBiFacetPoint& q = strip.points[v];
          TPt3d p = s.PointToDisplay(TPt3d{q.x * k, q.y * k, q.z * k});
          points[size_t(v)] = TransformPos(p, toScreen);
          // A strip without normals is shaded as if it faced the viewer.
          TPt3d nrm{0, 0, 1};
          if (strip.normals) {
            const SBiFacetPoint& m = strip.normals[v];
            nrm = s.VectorToDisplay(TPt3d{m.x, m.y, m.z});
            TransformNorm(nrm, unscaled);
            const double len = nrm.length();
            if (len > 0) nrm = nrm * (1 / len);
          }
          shades[size_t(v)] = SolidVertexShade(nrm, light, ramp);
        }
        for (int32_t i = 0; i + 2 < strip.n; ++i) {
          int32_t c[3];
          StripTriangle(i, c);
          const TPt3d& pa = points[size_t(c[0])];
          const TPt3d& pb = points[size_t(c[1])];
          const TPt3d& pc = points[size_t(c[2])];
          // Drops a triangle only when all three corners lie beyond the same side; one that merely
          // passes a corner of the image goes on to the scan conversion.
          if (!faceInside && (ClipCode(pa, b) & ClipCode(pb, b) & ClipCode(pc, b)) != 0) continue;
          // The sign of the screen area gives the facing: a (0,0), b (0,10), c (10,0) yields 100,
          // hence top; swapping b and c yields -100.
          const bool top = (pc.x - pa.x) * (pb.y - pa.y) + (pa.y - pc.y) * (pb.x - pa.x) > 0;
          // The table is shared by all triangles, so edges of the previous one must be cleared
          // first.
          ClearHorizontalEdges();
          ResetScanLimits(table);
          for (int e = 0; e < 3; ++e) {
            const int32_t from = c[e], to = c[(e + 1) % 3];
            AddScanEdge(table, points[size_t(from)], points[size_t(to)], shades[size_t(from)],
                        shades[size_t(to)], false, faceInside);
          }
          FillStockSpans(image, table, b.left, b.right, stride, top, region, slot);
        }
      }
    }
  }
}

bool SolidBoxInCS(int32_t solid, int16_t cs, CBox3d& box) {
  box.SetEmpty();
  DisplaySolid s;
  if (!GetDisplaySolid(solid, &s)) return false;
  const CBiBody body(s.body);
  if (!body.is()) return false;
  const CBiBBox bb = body.bbox();
  if (bb.empty()) return false;
  const double k = ModellerFromFactor();
  for (int i = 0; i < 8; ++i) {
    TPt3d p{(i & 1) ? bb.maxpnt.x : bb.minpnt.x, (i & 2) ? bb.maxpnt.y : bb.minpnt.y,
            (i & 4) ? bb.maxpnt.z : bb.minpnt.z};
    p = s.PointToDisplay(p * k);
    // CS 0 on either side means the point is taken as it stands.
    if (s.cs != cs && s.cs != 0 && cs != 0) TransformPosCS(p, s.cs, cs, true);
    box.AddPoint(p);
  }
  return true;
}

// The first type 1 solid wins, and a type 3 serves only when there is none. Types 3, 1, 2, 1 at
// indices 1 to 4 give stock 2 and others 1 and 3; the second type 1 is in neither.
WPStockSolids FindWPStockSolids(int32_t wp) {
  WPStockSolids out;
  int32_t firstOf3 = 0;
  const int32_t n = DisplaySolidCount();
  std::vector<std::pair<int32_t, int32_t>> mine;  // index, type
  for (int32_t i = 1; i <= n; ++i) {
    DisplaySolid s;
    if (!GetDisplaySolid(i, &s) || s.deleted) continue;
    const CSRec* rec = s.cs > 0 ? GetCSRec(s.cs) : nullptr;
    // Solids without a CS record count as belonging to work piece 1.
    const int32_t owner = rec ? rec->workPiece : 1;
    if (owner != wp) continue;
    mine.emplace_back(i, s.type);
    if (s.type == 1 && out.stock == 0) out.stock = i;
    if (s.type == 3 && firstOf3 == 0) firstOf3 = i;
  }
  if (out.stock == 0) out.stock = firstOf3;
  for (const auto& [i, type] : mine)
    if ((type == 2 || type == 4 || type == 3) && i != out.stock) out.others.push_back(i);
  return out;
}

namespace {

// The box's screen rectangle within port through the current view; inside when it lies wholly
// within the port. False when the rectangle is empty.
bool BoxRectInPort(const CBox3d& box, const Rect& port, Rect* out, bool* inside) {
  double lo[2] = {1e300, 1e300}, hi[2] = {-1e300, -1e300};
  for (int i = 0; i < 8; ++i) {
    TPt3d p{(i & 1) ? box.max.x : box.min.x, (i & 2) ? box.max.y : box.min.y,
            (i & 4) ? box.max.z : box.min.z};
    WorldToView3d(&p);
    lo[0] = std::min(lo[0], p.x);
    lo[1] = std::min(lo[1], p.y);
    hi[0] = std::max(hi[0], p.x);
    hi[1] = std::max(hi[1], p.y);
  }
  auto side = [](double v) { return int16_t(std::clamp(v, -32767.0, 32767.0)); };
  Rect r = port;
  bool in = true;
  // A side beyond the port keeps the port's edge. In a port 0 to 100 wide, a box from 20.7 to 60.2
  // gives left 20 and right 61, the added 1 making the exclusive edge cover pixel 60.
  if (lo[0] <= r.left) in = false; else r.left = side(lo[0]);
  if (hi[0] + 1 >= r.right) in = false; else r.right = side(hi[0] + 1);
  if (lo[1] <= r.top) in = false; else r.top = side(lo[1]);
  if (hi[1] + 1 >= r.bottom) in = false; else r.bottom = side(hi[1] + 1);
  if (out) *out = r;
  if (inside) *inside = in;
  return r.top < r.bottom && r.left < r.right;
}

}  // namespace

bool SolidsScreenRect(const std::vector<int32_t>& solids, const Rect& port, Rect* out,
                      bool* inside) {
  // One common CS lets the boxes be joined; solids without a box add nothing.
  const int16_t cs = DefaultDisplayCS(1);
  CBox3d box;
  box.SetEmpty();
  for (int32_t s : solids) {
    CBox3d b;
    if (SolidBoxInCS(s, cs, b)) box.Extend(b);
  }
  if (box.IsEmpty()) return false;
  bool modeller = false;
  const int16_t saved = GetDisplayCS(&modeller);
  SetDisplayCS(cs, false);
  const bool any = BoxRectInPort(box, port, out, inside);
  SetDisplayCS(saved, modeller);
  return any;
}

void BuildStockImageFromSolids(int32_t mainSolid, const std::vector<int32_t>& extra, int32_t slot) {
  DisplaySolid a;
  if (!GetDisplaySolid(mainSolid, &a)) return;
  StockSlotState& st = StockSlot(slot);
  // The old image and region go first, so any later early return leaves the slot without an image.
  DisposeStockImage(slot);
  FreeSpanRgns(&st.spans);
  CBox3d box;
  if (!SolidBoxInCS(mainSolid, a.cs, box)) return;
  for (int32_t e : extra) {
    CBox3d b;
    if (SolidBoxInCS(e, a.cs, b)) box.Extend(b);
  }
  bool modeller = false;
  const int16_t saved = GetDisplayCS(&modeller);
  SetDisplayCS(a.cs, false);
  RenderPixels px;
  // An unreadable port gives an empty rectangle, for which BoxRectInPort answers false and the
  // build stops.
  const Rect port = ReadRenderPixels(RenderPort(), &px) ? px.bounds : Rect{0, 0, 0, 0};
  Rect r;
  bool inside = true;
  const bool any = BoxRectInPort(box, port, &r, &inside);
  SetDisplayCS(saved, modeller);
  if (!any) return;
  SpanRgn* region = nullptr;
  CPRImage* image = LayStockGrid(slot, &r, 181, &region);
  if (!image) return;
  // Holds references, so it frees both if rasterizing throws, and sees the nulls set at the end.
  struct Owner {
    CPRImage*& image;
    SpanRgn*& region;
    ~Owner() {
      DisposeImages(&image);
      FreeSpanRgns(&region);
    }
  } owner{image, region};
  // The inside flag was found for the joined box, so it holds for each solid drawn here.
  RasterizeSolidBody(mainSolid, *image, region, inside, slot);
  for (int32_t e : extra) RasterizeSolidBody(e, *image, region, inside, slot);
  if (!extra.empty()) MergeTouchingLayers(*image, slot);
  FillImageGaps(*image, (int32_t(r.right) - r.left) / st.tileSize.h, slot);
  if (!OffsetClipSpanRgn(region, 0, 0, port)) FreeSpanRgns(&region);
  ComputeRowLimits(*image, slot);
  SetStockImage(slot, image);
  st.spans = region;
  // The slot owns both now; nulling them keeps the guard from freeing them.
  image = nullptr;
  region = nullptr;
}
