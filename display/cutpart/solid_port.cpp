#include "display/cutpart/solid_port.h"

#include <algorithm>
#include <vector>

#include "display/cutpart/poly_render.h"
#include "display/cutpart/solid_lines.h"
#include "display/cutpart/solid_stock.h"
#include "display/geowindow/attr_color_scope.h"
#include "display/geowindow/display_options.h"
#include "display/geowindow/geo_pass.h"
#include "display/geowindow/geo_ports.h"
#include "display/geowindow/geo_primitives.h"
#include "display/opengl/solid_drawing.h"
#include "display/view/view_control.h"
#include "display/view/view_matrices.h"
#include "geometry/coord_systems.h"
#include "geometry/machine_def_seam.h"
#include "machine/workpieces/wp_table.h"
#include "pathdata/curves/modeller_units.h"
#include "platform/toolbox_util.h"
#include "solids/bi/body_interface.h"
#include "solids/profiles/solid_profile_seam.h"
#include "solids/selection/solid_list.h"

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

// Where the entity's box, carried into render space as its facets are, lies against the
// rectangle: 0 outside, 1 across its border, 2 wholly inside.
int BoxOnRect(const CBiBBox& box, const DisplaySolid& s, const trMatrix& m, double k, const Rect& r) {
  if (box.empty()) return 1;  // the modeller cannot tell: the facets decide
  double lo[2] = {1e300, 1e300}, hi[2] = {-1e300, -1e300};
  for (int c = 0; c < 8; ++c) {
    TPt3d p{(c & 1 ? box.maxpnt.x : box.minpnt.x) * k, (c & 2 ? box.maxpnt.y : box.minpnt.y) * k,
            (c & 4 ? box.maxpnt.z : box.minpnt.z) * k};
    p = s.PointToDisplay(p);
    TransformPos(p, m);
    lo[0] = std::min(lo[0], p.x), hi[0] = std::max(hi[0], p.x);
    lo[1] = std::min(lo[1], p.y), hi[1] = std::max(hi[1], p.y);
  }
  if (hi[0] < r.left || lo[0] > r.right || hi[1] < r.top || lo[1] > r.bottom) return 0;
  return lo[0] >= r.left && hi[0] <= r.right && lo[1] >= r.top && hi[1] <= r.bottom ? 2 : 1;
}

bool BoxOnRaster(const CBiBBox& box, const DisplaySolid& s, const trMatrix& m, double k) {
  return BoxOnRect(box, s, m, k, GetRasterState().rasterRect) != 0;
}

// The one walk over a solid's facets, with what its users ask of it: a word on each region and
// face before their facets are read (false passes them over), the strips in the display CS and
// their triangles in render space.
struct FacetWalk {
  bool (*topology)(const CBiTopology& t, void* data) = nullptr;
  bool (*face)(const CBiTopology& t, const CBiFace& f, int32_t faceNo, void* data) = nullptr;
  void (*strip)(const TPt3d* display, int32_t n, void* data) = nullptr;
  FacetSink triangle = nullptr;
  void* data = nullptr;
  // Regions and faces whose boxes miss it are passed over; a region wholly inside lets its faces
  // skip their own tests. Null: no culling.
  const Rect* cull = nullptr;
  // Applied after the render matrix (a picture's fit); null: none.
  const trMatrix* after = nullptr;
};

// The render view of the solid's own CS made the display CS, and the solid read again in it, so
// that its points go through the view once: read in the display CS shown before, they would be
// carried into that CS and then through the view of the solid's CS as well. (The view keeps its
// matrix, without touching the display CS, when it is asked for the CS it already has.)
void ViewInSolidCS(int32_t solid, bool flag, DisplaySolid& s) {
  SetupRenderView(s.cs, flag);
  if (s.cs == 0) return;
  SetDisplayCS(s.cs, flag);
  DisplaySolid again;
  if (GetDisplaySolid(solid, &again)) s = again;
}

void Walk(int32_t solid, bool viewFlag, const FacetWalk& w) {
  DisplaySolid s;
  if (!GetDisplaySolid(solid, &s)) return;
  const CBiBody body(s.body);
  if (!body.is()) return;
  ViewInSolidCS(solid, viewFlag, s);
  trMatrix m;
  CopyRenderMatrix(m);
  if (w.after) {
    trMatrix full = *w.after;
    ConcatMatrices(full, m);
    m = full;
  }
  const double k = ModellerFromFactor();
  // Grown to the longest strip, kept for the whole walk.
  static std::vector<TPt3d> disp, pts, nrm;
  int32_t faceNo = 0;
  for (CBiTopology t = body.first_topology(); t.is(); t = t.next()) {
    const bool cull = t.topology_type() == 1;
    int where = 2;
    if (w.cull) where = BoxOnRect(t.bbox(), s, m, k, *w.cull);
    if (where == 0 || (w.topology && !w.topology(t, w.data))) {
      faceNo += t.n_faces();
      continue;
    }
    for (CBiFace f = t.first_face(); f.is(); f = f.next()) {
      ++faceNo;
      if (where != 2 && !BoxOnRect(f.bbox(), s, m, k, *w.cull)) continue;
      if (w.face && !w.face(t, f, faceNo, w.data)) continue;
      SBiFacetStrip* strips = nullptr;
      const int n = f.polygons(&strips);
      for (int si = 0; si < n && strips; ++si) {
        const SBiFacetStrip& strip = strips[si];
        if (strip.n < 3 || !strip.points) continue;
        if (pts.size() < size_t(strip.n))
          disp.resize(size_t(strip.n)), pts.resize(size_t(strip.n)), nrm.resize(size_t(strip.n));
        for (int32_t v = 0; v < strip.n; ++v) {
          const SBiFacetPoint& q = strip.points[v];
          disp[size_t(v)] = s.PointToDisplay(TPt3d{q.x * k, q.y * k, q.z * k});
          TPt3d p = disp[size_t(v)];
          pts[size_t(v)] = TransformPos(p, m);
          nrm[size_t(v)] = TPt3d{0, 0, 1};
          if (strip.normals) {
            const SBiFacetPoint& nq = strip.normals[v];
            nrm[size_t(v)] = TurnToDisplay(s, TPt3d{nq.x, nq.y, nq.z});
          }
        }
        if (w.triangle) {
          for (int32_t i = 0; i + 2 < strip.n; ++i) {
            int32_t c[3];
            StripTriangle(i, c);
            const TPt3d p3[3] = {pts[size_t(c[0])], pts[size_t(c[1])], pts[size_t(c[2])]};
            const TPt3d n3[3] = {nrm[size_t(c[0])], nrm[size_t(c[1])], nrm[size_t(c[2])]};
            w.triangle(p3, n3, solid, faceNo, cull, w.data);
          }
        }
        if (w.strip) w.strip(disp.data(), strip.n, w.data);
      }
    }
  }
}

// The walk of the picks and the plain fills: with `clip`, regions and faces whose boxes miss
// the raster are passed over before their facets are asked for.
void WalkSolidFacets(int32_t solid, bool viewFlag, bool clip, FacetSink sink, void* data) {
  FacetWalk w;
  w.triangle = sink;
  w.data = data;
  if (clip) w.cull = &GetRasterState().rasterRect;
  Walk(solid, viewFlag, w);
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

namespace {

SolidShadeStats gShadeStats;
bool (*gFaceMarkColour)(int32_t, uint8_t[3]) = nullptr;

// The back-face switch off for a facet body (its triangles may face either way), for the
// body's rendering only; the other facet-body settings are the renderer's as they stand.
class FacetBodyScope {
 public:
  explicit FacetBodyScope(bool facet) : saved_(IsBackFaceCulling()) {
    if (facet) SetBackFaceCulling(false);
  }
  ~FacetBodyScope() { SetBackFaceCulling(saved_); }

 private:
  bool saved_;
};

// The renderer's lines sit this far in front of the faces they lie on in the flat and hidden
// modes, so that a face's own edges are not lost in its fill.
constexpr int32_t kShadedLineDepthOffset = 80;

class LineDepthScope {
 public:
  explicit LineDepthScope(bool on) : saved_(GetLineDepthBias()) {
    if (on) SetLineDepthBias(kShadedLineDepthOffset);
  }
  ~LineDepthScope() { SetLineDepthBias(saved_); }

 private:
  int32_t saved_;
};

// The current fore colour as the renderer's line colour (an index of the fixed palette).
int32_t ForeLineColour() {
  RGBColor c{0, 0, 0};
  GetForeColor(&c);
  return Color2Index(&c);
}

struct ShadeRun {
  CGrafPtr port = nullptr;
  int32_t solid = 0;
  bool window = false;  // target 1
  bool flat = false;
  bool facet = false;
  bool outline = false;  // flat mode: the strips are outlined too
  int32_t kind = 0;
  int32_t topFront = 0, topBack = 0;  // the region's kinds
  bool sheet = false;
  int32_t front = 0, back = 0;  // the face's colour codes
  bool camShown = false;
  CSolidListBody* entry = nullptr;
  bool allListed = false;
  const AttrSolidColourHooks* attr = nullptr;
  int32_t lineColour = 0;
};

bool ShadeTopology(const CBiTopology& t, void* data) {
  ShadeRun& r = *static_cast<ShadeRun*>(data);
  r.sheet = t.topology_type() == 4;
  r.topFront = r.topBack = r.kind;
  if (r.window && r.kind == 0 && !r.sheet) {
    if (GetDisplayBarItem(12) != 0) r.topFront = 1, r.topBack = 2;
    else r.topFront = r.topBack = 4;
  }
  return true;
}

// The kind of a listed face by its mark while the CAM palette shows: 0 the selection colour,
// 1 fixture, 2 stock, others the colour their custom mode holds (loaded into both custom
// slots: -1 answers it), else the selection colour.
int32_t MarkKind(int32_t mark, uint8_t rgb[3]) {
  if (mark == 0) return 3;
  if (mark == 1) return 2;
  if (mark == 2) return 1;
  return FaceMarkColour(mark, rgb) ? -1 : 3;
}

bool ShadeFace(const CBiTopology&, const CBiFace& f, int32_t, void* data) {
  ShadeRun& r = *static_cast<ShadeRun*>(data);
  ++gShadeStats.facesRendered;
  int32_t front = r.topFront, back = r.topBack;
  uint8_t rgb[3] = {0, 0, 0};
  bool own = false;
  int index = -1;
  const bool listed = r.window && r.entry && (r.allListed || r.entry->Find(int32_t(f.entity()), &index));
  if (listed) {
    front = back = 3;
    if (r.camShown && index >= 0) {
      const int32_t k = MarkKind(r.entry->GetValue(index), rgb);
      if (k < 0) own = true;
      else front = back = k;
    }
  } else if (r.window && r.attr && r.attr->active && r.attr->faceColour && r.attr->active() &&
             r.attr->faceColour(r.solid, int64_t(uint64_t(f.id())), rgb)) {
    own = true;
  }
  if (!r.window) {
    // A picture is kept in the palette's base ramp; its tint is chosen when it is drawn.
    r.front = r.back = 0;
  } else if (r.flat) {
    r.front = r.back = 51;
  } else if (own) {
    SetRenderCustomColor(rgb[0] / 255.0, rgb[1] / 255.0, rgb[2] / 255.0, true);
    SetRenderCustomColor(rgb[0] / 255.0, rgb[1] / 255.0, rgb[2] / 255.0, false);
    r.front = 255, r.back = 256;
  } else {
    r.front = SolidColourSlot(front, 255);
    r.back = SolidColourSlot(back, 256);
  }
  return true;
}

void ShadeTriangle(const TPt3d* p, const TPt3d* n, int32_t, int32_t, bool, void* data) {
  ShadeRun& r = *static_cast<ShadeRun*>(data);
  ++gShadeStats.triangles;
  RenderTriangleFill(r.port, p, n, r.front, r.back, !r.sheet, false);
}

// The flat mode's outline of a strip: every side of its triangles.
void OutlineStrip(const TPt3d* d, int32_t n, void* data) {
  ShadeRun& r = *static_cast<ShadeRun*>(data);
  if (!r.outline) return;
  ++gShadeStats.stripOutlines;
  for (int start = 0; start < 3; ++start) {
    const int step = start == 0 ? 1 : 2;
    const int from = start == 0 ? 0 : start - 1;
    if (from + step >= n) continue;
    RenderMoveTo(d[from]);
    for (int i = from + step; i < n; i += step) RenderLineTo(d[i], r.port, r.lineColour);
  }
}

// The screen rectangle the window's pass draws in: the raster, within the clip's box.
Rect CullRect(RgnHandle clip) {
  Rect r = GetRasterState().rasterRect;
  if (clip && *clip) {
    Rect s;
    if (!SectRect(&r, &(**clip).rgnBBox, &s)) s = Rect{0, 0, 0, 0};
    r = s;
  }
  return r;
}

// The edges of the body as renderer lines through their tessellation points.
void RenderBodyEdges(const DisplaySolid& s, CGrafPtr port, const Rect* cull, int32_t colour) {
  const CBiBody body(s.body);
  trMatrix m;
  CopyRenderMatrix(m);
  const double k = ModellerFromFactor();
  for (CBiTopology t = body.first_topology(); t.is(); t = t.next()) {
    const int where = cull ? BoxOnRect(t.bbox(), s, m, k, *cull) : 2;
    if (where == 0) continue;
    for (CBiEdge e = t.first_edge(); e.is(); e = e.next()) {
      if (where != 2 && !BoxOnRect(e.bbox(), s, m, k, *cull)) continue;
      const SBiFacetPoint* pts = nullptr;
      const int n = e.points(&pts);
      if (n < 2 || !pts) continue;
      ++gShadeStats.edgeLines;
      RenderMoveTo(s.PointToDisplay(TPt3d{pts[0].x * k, pts[0].y * k, pts[0].z * k}));
      for (int i = 1; i < n; ++i)
        RenderLineTo(s.PointToDisplay(TPt3d{pts[i].x * k, pts[i].y * k, pts[i].z * k}), port, colour);
    }
  }
}

bool CamPaletteShown() { return IsCamPaletteOpenForSolids(); }

// Raster buffers over the rectangle (kept while they fit it) and the ramps.
bool RasterOverRect(const Rect& bounds) {
  const RasterState& st = GetRasterState();
  const Rect& r = st.rasterRect;
  if (st.depthBuffer && r.top == bounds.top && r.left == bounds.left && r.bottom == bounds.bottom &&
      r.right == bounds.right)
    return true;
  if (!AllocRasterBuffers(bounds)) return false;
  InitRenderRamps();
  return true;
}

// Raster buffers over the port.
bool RasterOver(CGrafPtr port) {
  RenderPixels px;
  return port && ReadRenderPixels(port, &px) && RasterOverRect(px.bounds);
}

void RenderShaded(int32_t solid, int32_t target, RgnHandle clip, const trMatrix* fit) {
  DisplaySolid s;
  if (!GetDisplaySolid(solid, &s)) return;
  const CBiBody body(s.body);
  if (!body.is()) return;
  ShadeRun r;
  r.solid = solid;
  r.window = target == 1;
  if (r.window) {
    r.port = GetGeoOffscreenPort();
  } else {
    GrafPtr here = nullptr;
    GetPort(&here);
    r.port = reinterpret_cast<CGrafPtr>(here);
  }
  if (!r.port) return;
  const int32_t mode = GetDisplayBarItem7();
  r.flat = r.window && mode == 3;
  const bool hidden = mode == 2;
  r.kind = SolidColourKind(s.type);
  r.facet = body.is_facet_body() != 0;
  if (r.window) {
    r.camShown = CamPaletteShown();
    if (GetSolidSelectList().FindBody(solid, &r.entry) && r.entry) r.allListed = r.entry->AllFaces();
    r.attr = &GetAttrSolidColourHooks();
  }
  FacetBodyScope facetSettings(r.facet);
  InitRenderRamps();
  LineDepthScope offset(r.flat || hidden);
  ViewInSolidCS(solid, false, s);
  GeoForeColorSaver colour;
  if (r.flat) SetEntityColor(kGeoSolid, s.cs, false, 0x80, 0);
  r.lineColour = ForeLineColour();
  r.outline = r.flat && (r.facet || BodyNeedsFaces(s.body));
  const Rect cull = CullRect(clip);
  FacetWalk w;
  w.topology = ShadeTopology;
  w.face = ShadeFace;
  w.triangle = ShadeTriangle;
  w.strip = OutlineStrip;
  w.data = &r;
  w.cull = r.window ? &cull : nullptr;
  w.after = fit;
  Walk(solid, false, w);
  // The edges over the faces: the hidden mode's edge pen, the flat mode's solid pen; otherwise
  // only a wire body shows its edges here.
  if (r.facet || !r.window) return;
  if (hidden) {
    GeoPenSaver pen(26);
    r.lineColour = ForeLineColour();
  } else if (!r.flat && body.type() != 3) {
    return;
  }
  RenderBodyEdges(s, r.port, &cull, r.lineColour);
}

}  // namespace

int32_t SolidColourKind(int32_t type) { return SolidTypeClass(type); }

int32_t SolidColourSlot(int32_t kind, int32_t slot) {
  if (kind != 0 && kind != 1 && kind != 2 && kind != 4) return kind;
  uint8_t rgb[3] = {0, 0, 0};
  ColourClassRGB(kind, rgb);
  SetRenderCustomColor(rgb[0] / 255.0, rgb[1] / 255.0, rgb[2] / 255.0, slot != 256);
  return slot == 256 ? 256 : 255;
}

void SetFaceMarkColourHook(bool (*hook)(int32_t, uint8_t[3])) { gFaceMarkColour = hook; }
bool FaceMarkColour(int32_t mark, uint8_t rgb[3]) { return gFaceMarkColour && gFaceMarkColour(mark, rgb); }

SolidShadeStats& GetSolidShadeStats() { return gShadeStats; }

void RenderSolidShaded(int32_t solid, int32_t target, RgnHandle clip) { RenderShaded(solid, target, clip, nullptr); }

bool RenderSolidsShaded() {
  if (!IsDisplayBarItem6And7On()) return true;
  RgnHandle clip = GetGeoUpdateClip();
  const int32_t n = DisplaySolidCount();
  // Bodies with surfaces first, then facet bodies.
  for (int pass = 0; pass < 2; ++pass) {
    for (int32_t i = 1; i <= n; ++i) {
      DisplaySolid s;
      if (!GetDisplaySolid(i, &s) || !Shown(s)) continue;
      const bool facet = CBiBody(s.body).is_facet_body() != 0;
      if (facet != (pass == 1)) continue;
      RenderSolidShaded(i, 1, clip);
    }
  }
  return true;
}

bool SizeRasterToGeoWindow() {
  RenderPixels px;
  if (CGrafPtr port = GetGeoOffscreenPort(); port && ReadRenderPixels(port, &px)) return RasterOverRect(px.bounds);
  return GetGeoWindow() && RasterOverRect(GetGeoPortRect());
}

void DrawSolidsPort() {
  CGrafPtr port = GetGeoOffscreenPort();
  if (!RasterOver(port)) return;
  bool modeller = false;
  const int16_t saved = GetDisplayCS(&modeller);
  BeginGeoWindowRender();
  RenderSolidsShaded();
  // Plug-ins draw their own objects into the same frame.
  RunSolidsDrawnCallbacks();
  SetDisplayCS(saved, modeller);
}

bool RenderSolidPicture(int32_t solid, CGrafPtr port) {
  DisplaySolid s;
  if (!GetDisplaySolid(solid, &s) || !CBiBody(s.body).is() || !port) return false;
  RenderPixels px;
  if (!ReadRenderPixels(port, &px) || px.depth != 8 || !px.base) return false;
  CBox3d box;
  if (!SolidBoxInCS(solid, DefaultDisplayCS(1), box) || box.IsEmpty()) return false;
  bool modeller = false;
  const int16_t savedCS = GetDisplayCS(&modeller);
  GrafPtr savedPort = nullptr;
  GetPort(&savedPort);
  SaveRasterBuffers();
  bool done = false;
  if (AllocRasterBuffers(px.bounds)) {
    InitRenderRamps();
    SetPort(reinterpret_cast<GrafPtr>(port));
    const RGBColor black{0, 0, 0};
    const uint8_t erase = uint8_t(Color2Index(&black));
    for (int32_t v = 0; v < px.bounds.bottom - px.bounds.top; ++v)
      std::fill(px.base + v * px.stride, px.base + v * px.stride + (px.bounds.right - px.bounds.left), erase);
    BeginRenderFrame(box, nullptr);
    // The solid's corners through the window's render matrix give its picture's extent: scaled
    // and moved so that it fills the port but for a margin of an eighth on each side.
    ViewInSolidCS(solid, false, s);
    trMatrix m;
    CopyRenderMatrix(m);
    const double k = ModellerFromFactor();
    const CBiBBox b = CBiBody(s.body).bbox();
    double lo[2] = {1e300, 1e300}, hi[2] = {-1e300, -1e300};
    for (int c = 0; c < 8; ++c) {
      TPt3d p{(c & 1 ? b.maxpnt.x : b.minpnt.x) * k, (c & 2 ? b.maxpnt.y : b.minpnt.y) * k,
              (c & 4 ? b.maxpnt.z : b.minpnt.z) * k};
      p = s.PointToDisplay(p);
      TransformPos(p, m);
      lo[0] = std::min(lo[0], p.x), hi[0] = std::max(hi[0], p.x);
      lo[1] = std::min(lo[1], p.y), hi[1] = std::max(hi[1], p.y);
    }
    const double w = px.bounds.right - px.bounds.left, h = px.bounds.bottom - px.bounds.top;
    const double span = std::max(hi[0] - lo[0], hi[1] - lo[1]);
    if (span > 0 && !b.empty()) {
      const double f = 0.75 * std::min(w, h) / span;
      trMatrix fit;
      fit.m[0][0] = f;
      fit.m[1][1] = f;
      fit.m[0][3] = px.bounds.left + w / 2 - f * (lo[0] + hi[0]) / 2;
      fit.m[1][3] = px.bounds.top + h / 2 - f * (lo[1] + hi[1]) / 2;
      ClassifyMatrix(fit);
      RenderShaded(solid, 0, nullptr, &fit);
      done = true;
    }
  }
  RestoreRasterBuffers();
  SetPort(savedPort);
  SetDisplayCS(savedCS, modeller);
  return done;
}

void RenderSliceRegions(BodySlice& slice, int32_t target, int32_t kind, int16_t cs) {
  CGrafPtr port = nullptr;
  if (target == 1) {
    port = GetGeoOffscreenPort();
  } else {
    GrafPtr here = nullptr;
    GetPort(&here);
    port = reinterpret_cast<CGrafPtr>(here);
  }
  if (port) {
    SetupRenderView(cs, false);
    trMatrix m;
    CopyRenderMatrix(m);
    const int32_t code = SolidColourSlot(std::clamp(kind, 0, 3), 255);
    std::vector<TPt3d> pts;
    for (const std::vector<BodySliceVertex>& loop : slice.loops) {
      if (loop.size() <= 2) continue;
      pts.clear();
      bool sound = true;
      for (const BodySliceVertex& v : loop) {
        if (v.edge < 0 || size_t(v.edge) >= slice.edges.size()) {
          sound = false;
          break;
        }
        const BodySliceEdge& e = slice.edges[size_t(v.edge)];
        const int32_t at = v.reversed ? e.to : e.from;
        if (at < 0 || size_t(at) >= slice.points.size()) {
          sound = false;
          break;
        }
        TPt3d p = slice.points[size_t(at)];
        pts.push_back(TransformPos(p, m));
      }
      if (sound) RenderPolyFill(port, int32_t(pts.size()), pts.data(), nullptr, code, false, false);
    }
  }
  slice.loops.clear();
  slice.edges.clear();
  slice.points.clear();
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
