#include "display/cutpart/solid_port.h"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "display/cutpart/poly_render.h"
#include "display/cutpart/solid_stock.h"
#include "display/geowindow/attr_color_scope.h"
#include "display/geowindow/display_options.h"
#include "display/geowindow/geo_pass.h"
#include "display/geowindow/geo_ports.h"
#include "display/opengl/solid_drawing.h"
#include "display/view/view_control.h"
#include "display/view/view_matrices.h"
#include "geometry/coord_systems.h"
#include "geometry/machine_def_seam.h"
#include "machine/workpieces/wp_table.h"
#include "pathdata/curves/modeller_units.h"
#include "solids/bi/body_interface.h"
#include "solids/profiles/solid_profile_seam.h"

namespace {

// A normal in the display CS, made unit again.
TPt3d TurnToDisplay(const DisplaySolid& s, const TPt3d& n) {
  const TPt3d v = s.VectorToDisplay(n);
  const double len = v.length();
  return len > 0 ? v * (1 / len) : TPt3d{0, 0, 1};
}

CBox3d SceneBox() {
  CBox3d box;
  box.SetEmpty();
  const int16_t world = DefaultDisplayCS(1);
  // A cube of half a screen inch about each work piece's origin keeps its CS marker inside.
  const double scale = ViewScale();
  const double r = scale > 0 ? 0.5 * GetViewScreenRes() / scale : 0;
  for (int pass = 0; pass < 2; ++pass) {
    for (int32_t wp = 1; wp <= 32; ++wp) {
      if (!WPExists(wp) || (pass == 0 && !IsWPShown(wp, true))) continue;
      CBox3d b;
      if (GetWPStockBox(wp, world, b) && !b.IsEmpty()) box.Extend(b);
      CBox3d cube;
      cube.min = {-r, -r, -r};
      cube.max = {r, r, r};
      const int16_t cs = DefaultDisplayCS(wp);
      if (cs != world) {
        if (const trMatrix* m = GetMatrixCSToCS(cs, world, true)) TransformBBox(cube, *m);
      }
      box.Extend(cube);
    }
    if (!box.IsEmpty() && box.max.x > box.min.x && box.max.y > box.min.y) break;
  }
  // The profiler's outlines reach a little beyond what they outline.
  if (IsProfilerActive() && !box.IsEmpty()) {
    const double g = 0.05 * std::max(box.max.x - box.min.x, box.max.y - box.min.y);
    box.min = box.min - TPt3d{g, g, g};
    box.max = box.max + TPt3d{g, g, g};
  }
  const int32_t n = DisplaySolidCount();
  for (int32_t i = 1; i <= n; ++i) {
    DisplaySolid s;
    CBox3d b;
    if (GetDisplaySolid(i, &s) && !s.deleted && SolidBoxInCS(i, world, b)) box.Extend(b);
  }
  // What plug-ins draw in the window.
  double extents[6];
  if (ComputeDrawCallbackExtents(extents)) {
    CBox3d b;
    b.min = {extents[0], extents[1], extents[2]};
    b.max = {extents[3], extents[4], extents[5]};
    box.Extend(b);
  }
  return box;
}

void FillTriangle(const TPt3d* p, const TPt3d* n, int32_t solid, int32_t, void* data) {
  DisplaySolid s;
  GetDisplaySolid(solid, &s);
  const int32_t code = SolidStockColourSlot(s.type);
  RenderTriangleFill(static_cast<CGrafPtr>(data), p, n, code, code, false, false);
}

// The user-attribute colours of one solid's faces, by face number from 1 in the walk order of
// RenderSolidTriangles; a face without one takes its solid's stock colour.
struct AttrFill {
  CGrafPtr port = nullptr;
  std::vector<std::optional<std::array<uint8_t, 3>>> faces;
};

AttrFill AttrFillOf(int32_t solid, CGrafPtr port) {
  AttrFill fill;
  fill.port = port;
  const AttrSolidColourHooks& h = GetAttrSolidColourHooks();
  DisplaySolid s;
  if (!h.faceColour || !GetDisplaySolid(solid, &s)) return fill;
  const CBiBody body(s.body);
  for (CBiTopology t = body.first_topology(); t.is(); t = t.next())
    for (CBiFace f = t.first_face(); f.is(); f = f.next()) {
      std::array<uint8_t, 3> rgb{};
      if (h.faceColour(solid, int64_t(uint64_t(f.id())), rgb.data())) fill.faces.push_back(rgb);
      else fill.faces.push_back(std::nullopt);
    }
  return fill;
}

void FillAttrTriangle(const TPt3d* p, const TPt3d* n, int32_t solid, int32_t face, void* data) {
  const AttrFill& fill = *static_cast<const AttrFill*>(data);
  if (face < 1 || size_t(face) > fill.faces.size() || !fill.faces[size_t(face - 1)]) {
    FillTriangle(p, n, solid, face, fill.port);
    return;
  }
  // The first custom colour's shades: its ramp is made again for each colour.
  const std::array<uint8_t, 3>& rgb = *fill.faces[size_t(face - 1)];
  SetRenderCustomColor(rgb[0] / 255.0, rgb[1] / 255.0, rgb[2] / 255.0, true);
  RenderTriangleFill(fill.port, p, n, 255, 255, false, false);
}

void PickTriangle(const TPt3d* p, const TPt3d* n, int32_t solid, int32_t face, void*) {
  PickTriangleIds(p, n, solid, face, false);
}

bool Shown(const DisplaySolid& s) { return !s.deleted && !s.hidden && !s.stashed; }

// The record draw-callback list 4 gets after the solids: 1, four bytes of padding (zero: a
// plug-in reads the record whole), and the renderer's view rectangle (top, left, bottom, right).
struct SolidsDrawnRecord {
  int32_t one = 1;
  int32_t unset = 0;
  int32_t top, left, bottom, right;
};

void RunSolidsDrawnCallbacks() {
  const Rect& r = GetRasterState().rasterRect;
  SolidsDrawnRecord rec;
  rec.top = r.top;
  rec.left = r.left;
  rec.bottom = r.bottom;
  rec.right = r.right;
  RunDrawCallbacks(4, &rec);
}

}  // namespace

void BeginGeoWindowRender() {
  bool modeller = false;
  const int16_t saved = GetDisplayCS(&modeller);
  // An update pass with a clip draws only inside its bounds.
  RgnHandle clip = GetGeoUpdateClip();
  Rect update{0, 0, 0, 0};
  const RenderMask* mask = nullptr;
  if (clip) {
    update = (**clip).rgnBBox;
    OpenRenderMaskPort();
    mask = PaintUpdateMask(clip);
  }
  BeginRenderFrame(SceneBox(), clip ? &update : nullptr, mask);
  SetDisplayCS(saved, modeller);
}

namespace {

// Where one walk over a solid's facets hands its triangles: the corners in render space, the
// normals in the display CS, the solid, the face's number in walk order from 1 and the cull
// flag (set for the faces of a solid region, whose back faces nobody sees).
using FacetSink = void (*)(const TPt3d* points, const TPt3d* normals, int32_t solid, int32_t face, bool cull,
                           void* data);

// True when the entity's box, carried into render space as its facets are, meets the raster.
bool BoxOnRaster(const CBiBBox& box, const DisplaySolid& s, const trMatrix& m, double k) {
  if (box.empty()) return true;  // the modeller cannot tell: the facets decide
  const Rect& r = GetRasterState().rasterRect;
  double lo[2] = {1e300, 1e300}, hi[2] = {-1e300, -1e300};
  for (int c = 0; c < 8; ++c) {
    TPt3d p{(c & 1 ? box.maxpnt.x : box.minpnt.x) * k, (c & 2 ? box.maxpnt.y : box.minpnt.y) * k,
            (c & 4 ? box.maxpnt.z : box.minpnt.z) * k};
    p = s.PointToDisplay(p);
    TransformPos(p, m);
    lo[0] = std::min(lo[0], p.x), hi[0] = std::max(hi[0], p.x);
    lo[1] = std::min(lo[1], p.y), hi[1] = std::max(hi[1], p.y);
  }
  return hi[0] >= r.left && lo[0] <= r.right && hi[1] >= r.top && lo[1] <= r.bottom;
}

// The one walk: each face's strips into render space, strip triangles in the renderer's order
// (every second one reversed). With `clip`, regions and faces whose boxes miss the raster are
// passed over before their facets are asked for.
void WalkSolidFacets(int32_t solid, bool viewFlag, bool clip, FacetSink sink, void* data) {
  DisplaySolid s;
  if (!GetDisplaySolid(solid, &s)) return;
  const CBiBody body(s.body);
  if (!body.is()) return;
  SetupRenderView(s.cs, viewFlag);
  trMatrix m;
  CopyRenderMatrix(m);
  const double k = ModellerFromFactor();
  // Grown to the longest strip, kept for the whole walk.
  std::vector<TPt3d> pts, nrm;
  int32_t faceNo = 0;
  for (CBiTopology t = body.first_topology(); t.is(); t = t.next()) {
    const bool cull = t.topology_type() == 1;
    if (clip && !BoxOnRaster(t.bbox(), s, m, k)) {
      faceNo += t.n_faces();
      continue;
    }
    for (CBiFace f = t.first_face(); f.is(); f = f.next()) {
      ++faceNo;
      if (clip && !BoxOnRaster(f.bbox(), s, m, k)) continue;
      SBiFacetStrip* strips = nullptr;
      const int n = f.polygons(&strips);
      for (int si = 0; si < n && strips; ++si) {
        const SBiFacetStrip& strip = strips[si];
        if (strip.n < 3 || !strip.points) continue;
        if (pts.size() < size_t(strip.n)) pts.resize(size_t(strip.n)), nrm.resize(size_t(strip.n));
        for (int32_t v = 0; v < strip.n; ++v) {
          const SBiFacetPoint& q = strip.points[v];
          TPt3d p = s.PointToDisplay(TPt3d{q.x * k, q.y * k, q.z * k});
          pts[size_t(v)] = TransformPos(p, m);
          nrm[size_t(v)] = TPt3d{0, 0, 1};
          if (strip.normals) {
            const SBiFacetPoint& w = strip.normals[v];
            nrm[size_t(v)] = TurnToDisplay(s, TPt3d{w.x, w.y, w.z});
          }
        }
        for (int32_t i = 0; i + 2 < strip.n; ++i) {
          int32_t c[3];
          StripTriangle(i, c);
          const TPt3d p3[3] = {pts[size_t(c[0])], pts[size_t(c[1])], pts[size_t(c[2])]};
          const TPt3d n3[3] = {nrm[size_t(c[0])], nrm[size_t(c[1])], nrm[size_t(c[2])]};
          sink(p3, n3, solid, faceNo, cull, data);
        }
      }
    }
  }
}

struct PlainSink {
  void (*fn)(const TPt3d*, const TPt3d*, int32_t, int32_t, void*);
  void* data;
};

// The back-face switch on for the faces of a body with surfaces (a facet body's triangles may
// face either way), for the walk only.
class CullScope {
 public:
  explicit CullScope(int32_t solid) : saved_(IsBackFaceCulling()) {
    DisplaySolid s;
    SetBackFaceCulling(GetDisplaySolid(solid, &s) && !CBiBody(s.body).is_facet_body());
  }
  ~CullScope() { SetBackFaceCulling(saved_); }

 private:
  bool saved_;
};

}  // namespace

void RenderSolidTriangles(int32_t solid,
                          void (*fn)(const TPt3d*, const TPt3d*, int32_t, int32_t, void*),
                          void* data) {
  PlainSink plain{fn, data};
  WalkSolidFacets(
      solid, false, false,
      [](const TPt3d* p, const TPt3d* n, int32_t s, int32_t f, bool, void* d) {
        const PlainSink& k = *static_cast<const PlainSink*>(d);
        k.fn(p, n, s, f, k.data);
      },
      &plain);
}

// The walk scales the modeller's points to part units itself, so the render view takes part
// units too: a view in modeller units would scale them a second time.
void RenderSolidFacets(int32_t solid) {
  CullScope culling(solid);
  WalkSolidFacets(
      solid, false, true,
      [](const TPt3d* p, const TPt3d* n, int32_t s, int32_t f, bool cull, void*) { PickTriangleIds(p, n, s, f, cull); },
      nullptr);
}

void RenderSolidFacetsFlat(int32_t solid) {
  CullScope culling(solid);
  WalkSolidFacets(
      solid, false, true,
      [](const TPt3d* p, const TPt3d* n, int32_t s, int32_t f, bool, void*) { AreaPickTriangle(p, n, s, f); }, nullptr);
}

bool SizeRasterToGeoWindow() {
  Rect bounds{0, 0, 0, 0};
  RenderPixels px;
  if (CGrafPtr port = GetGeoOffscreenPort(); port && ReadRenderPixels(port, &px))
    bounds = px.bounds;
  else if (GetGeoWindow())
    bounds = GetGeoPortRect();
  else
    return false;
  const RasterState& st = GetRasterState();
  const Rect& r = st.rasterRect;
  if (st.depthBuffer && r.top == bounds.top && r.left == bounds.left && r.bottom == bounds.bottom &&
      r.right == bounds.right)
    return true;
  if (!AllocRasterBuffers(bounds)) return false;
  InitRenderRamps();
  return true;
}

void DrawSolidsPort() {
  CGrafPtr port = GetGeoOffscreenPort();
  RenderPixels px;
  if (!port || !ReadRenderPixels(port, &px) || !SizeRasterToGeoWindow()) return;
  bool modeller = false;
  const int16_t saved = GetDisplayCS(&modeller);
  BeginGeoWindowRender();
  const int32_t n = DisplaySolidCount();
  const AttrSolidColourHooks& attr = GetAttrSolidColourHooks();
  const bool attrColours = attr.active && attr.active();
  for (int32_t i = 1; i <= n; ++i) {
    DisplaySolid s;
    if (!GetDisplaySolid(i, &s) || !Shown(s)) continue;
    if (attrColours) {
      AttrFill fill = AttrFillOf(i, port);
      RenderSolidTriangles(i, FillAttrTriangle, &fill);
    } else {
      RenderSolidTriangles(i, FillTriangle, port);
    }
  }
  // Plug-ins draw their own objects into the same frame.
  RunSolidsDrawnCallbacks();
  SetDisplayCS(saved, modeller);
}

void BeginPixelDepthRender(Point pixel, const CBox3d& box, int16_t layers) {
  BeginPointPick(pixel, box, layers);
}

bool HasPixelDepth(int32_t layer) { return PickHitExists(layer, nullptr); }
double GetPixelDepth(int32_t layer) { return GetPickHitDepth(layer); }

void RenderSolidForPixelDepth(int32_t solid) { RenderSolidTriangles(solid, PickTriangle, nullptr); }

bool PickRenderedDepth(uint32_t packedPt, TPt3d* out) {
  if (!out || !IsDisplayBarItem6And7On()) return false;
  const int16_t world = DefaultDisplayCS(1);
  CBox3d box;
  box.SetEmpty();
  const int32_t n = DisplaySolidCount();
  for (int32_t i = 1; i <= n; ++i) {
    CBox3d b;
    if (SolidBoxInCS(i, world, b)) box.Extend(b);
  }
  // The objects plug-ins draw take part in the pick: their extents widen the box.
  double extents[6];
  if (ComputeDrawCallbackExtents(extents)) {
    CBox3d b;
    b.min = {extents[0], extents[1], extents[2]};
    b.max = {extents[3], extents[4], extents[5]};
    box.Extend(b);
  }
  if (box.IsEmpty()) return false;
  bool modeller = false;
  const int16_t saved = GetDisplayCS(&modeller);
  const Point pt = UnpackPoint(packedPt);
  BeginPixelDepthRender(pt, box, 2);
  for (int32_t i = 1; i <= n; ++i) {
    DisplaySolid s;
    if (GetDisplaySolid(i, &s) && !s.deleted && !s.stashed) RenderSolidForPixelDepth(i);
  }
  RunSolidsDrawnCallbacks();
  if (!HasPixelDepth(0)) {
    SetDisplayCS(saved, modeller);
    return false;
  }
  double depth = GetPixelDepth(0);
  if (HasPixelDepth(1)) depth = (depth + GetPixelDepth(1)) / 2;
  SetDisplayCS(world, false);
  TPt3d p{double(pt.h), double(pt.v), depth};
  TransformPos(p, *CurrentInverseViewMatrix());
  *out = p;
  SetDisplayCS(saved, modeller);
  return true;
}
