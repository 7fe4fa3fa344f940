#include "display/cutpart/solid_lines.h"

#include <algorithm>
#include <cmath>

#include "display/cutpart/solid_port.h"
#include "display/geowindow/attr_color_scope.h"
#include "display/geowindow/display_options.h"
#include "display/geowindow/geo_pass.h"
#include "display/geowindow/geo_ports.h"
#include "display/geowindow/geo_primitives.h"
#include "display/geowindow/geo_repaint.h"
#include "display/opengl/opengl_render.h"
#include "display/opengl/pre_select.h"
#include "display/opengl/solid_drawing.h"
#include "display/view/view_matrices.h"
#include "geometry/georef.h"
#include "pathdata/curves/modeller_units.h"
#include "platform/quickdraw.h"
#include "solids/dialogs/stitch_dialog.h"
#include "solids/selection/solid_list.h"
#include "solids/table/modeller_startup.h"
#include "solids/table/screen_boxes.h"

namespace {

constexpr int32_t kPenPlain = 0;
constexpr int32_t kPenListedEdge = 4;
constexpr int32_t kPenPreSelected = 25;

SolidLineStats gStats;

// Moves and lines go to the current port and are repeated on the pass's mirror port.
void MoveBoth(int16_t h, int16_t v) {
  GeoMoveTo(h, v);
  GrafPtr here = nullptr;
  GetPort(&here);
  if (GrafPtr m = GetGeoMirrorPort(); m && m != here) {
    SetPort(m);
    MoveTo(h, v);
    SetPort(here);
  }
}
void LineBoth(int16_t h, int16_t v) {
  GeoLineTo(h, v);
  ++gStats.segments;
  GrafPtr here = nullptr;
  GetPort(&here);
  if (GrafPtr m = GetGeoMirrorPort(); m && m != here) {
    SetPort(m);
    LineTo(h, v);
    SetPort(here);
  }
}

// The segment a-b (screen coordinates as reals) clipped to the port, drawn; nothing when it
// misses the port (Liang-Barsky).
void ClippedSegment(const TPt3d& a, const TPt3d& b, const Rect& r) {
  double t0 = 0, t1 = 1;
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {a.x - r.left, r.right - a.x, a.y - r.top, r.bottom - a.y};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0) return;
      continue;
    }
    const double t = q[i] / p[i];
    if (p[i] < 0) t0 = std::max(t0, t);
    else t1 = std::min(t1, t);
    if (t0 > t1) return;
  }
  if (!std::isfinite(t0) || !std::isfinite(t1)) return;
  MoveBoth(int16_t(std::lround(a.x + t0 * dx)), int16_t(std::lround(a.y + t0 * dy)));
  LineBoth(int16_t(std::lround(a.x + t1 * dx)), int16_t(std::lround(a.y + t1 * dy)));
}

Rect PortBounds() {
  GrafPtr port = nullptr;
  GetPort(&port);
  Rect r{0, 0, 0, 0};
  if (port) GetPortBounds(reinterpret_cast<CGrafPtr>(port), &r);
  return r;
}

// Points of the body in modeller units to the display CS.
TPt3d ToDisplay(const DisplaySolid& s, const SBiFacetPoint& q) {
  const double k = ModellerFromFactor();
  return s.PointToDisplay(TPt3d{q.x * k, q.y * k, q.z * k});
}

// A box of the solid's own CS (metres) seen in the port: culled by its screen rectangle when
// the solid's CS is known.
bool Visible(const DisplaySolid& s, const CBiBBox& box, bool* inside) {
  if (s.cs == 0) {
    *inside = true;
    return true;
  }
  Rect port = PortBounds();
  Rect hit;
  return BiBoxToScreenRect(box, s.cs, &port, nullptr, &hit, inside);
}

std::vector<TPt3d>& Buffer() {
  static std::vector<TPt3d> points;  // reused: it only grows
  return points;
}

void DrawEdge(const DisplaySolid& s, const CBiEdge& e) {
  const SBiFacetPoint* pts = nullptr;
  const int n = e.points(&pts);
  if (n < 2 || !pts) return;
  std::vector<TPt3d>& line = Buffer();
  line.resize(size_t(n));
  for (int i = 0; i < n; ++i) line[size_t(i)] = ToDisplay(s, pts[i]);
  DrawDisplayPolyline(line);
  ++gStats.edgesDrawn;
}

// The edges in the current pen; with the attribute colour display on, an edge of a colour of
// its own is drawn in it and the pen is set back to the solid's (restorePen).
void DrawBodyEdges(const DisplaySolid& s, bool allEdges, int32_t solid, void (*restorePen)(const DisplaySolid&)) {
  const CBiBody body(s.body);
  const AttrSolidColourHooks& attr = GetAttrSolidColourHooks();
  const bool attrColours = solid > 0 && attr.edgeColour && attr.active && attr.active();
  for (CBiTopology t = body.first_topology(); t.is(); t = t.next()) {
    bool inside = false;
    if (!Visible(s, t.bbox(), &inside)) continue;
    for (CBiEdge e = t.first_edge(); e.is(); e = e.next()) {
      if (!allEdges && !e.is_boundary()) continue;
      bool edgeInside = false;
      if (!inside && !Visible(s, e.bbox(), &edgeInside)) continue;
      uint8_t rgb[3];
      if (attrColours && attr.edgeColour(solid, int64_t(uint64_t(e.id())), rgb)) {
        SetGeoForeColor(RGBColor{uint16_t(rgb[0] * 257), uint16_t(rgb[1] * 257), uint16_t(rgb[2] * 257)});
        DrawEdge(s, e);
        restorePen(s);
        continue;
      }
      DrawEdge(s, e);
    }
  }
}

void SolidPen(const DisplaySolid& s) { SetEntityColor(kGeoSolid, s.cs, false, 0x80, 0); }

// Every triangle side of the strip: p0-p1-...-p(n-1), then p0-p2-p4-... and p1-p3-p5-...
void DrawStrip(const DisplaySolid& s, const SBiFacetStrip& strip) {
  if (strip.n < 3 || !strip.points) return;
  std::vector<TPt3d>& all = Buffer();
  all.resize(size_t(strip.n));
  for (int32_t i = 0; i < strip.n; ++i) all[size_t(i)] = ToDisplay(s, strip.points[i]);
  static std::vector<TPt3d> every;
  every.assign(all.begin(), all.end());
  DrawDisplayPolyline(every);
  for (int start = 0; start < 2; ++start) {
    every.clear();
    for (size_t i = size_t(start); i < all.size(); i += 2) every.push_back(all[i]);
    DrawDisplayPolyline(every);
  }
  ++gStats.stripsDrawn;
}

void DrawFaceMeshes(const DisplaySolid& s) {
  const CBiBody body(s.body);
  for (CBiTopology t = body.first_topology(); t.is(); t = t.next()) {
    bool inside = false;
    if (!Visible(s, t.bbox(), &inside)) continue;
    for (CBiFace f = t.first_face(); f.is(); f = f.next()) {
      bool faceInside = false;
      if (!inside && !Visible(s, f.bbox(), &faceInside)) continue;
      SBiFacetStrip* strips = nullptr;
      const int n = f.polygons(&strips);
      for (int i = 0; i < n && strips; ++i) DrawStrip(s, strips[i]);
    }
  }
}

bool Shown(const DisplaySolid& s) { return !s.deleted && !s.hidden && !s.stashed; }

// The edge under the cursor while edges are pre-selected: drawn in the pre-selection pen, then
// again in the plain pen over it, as the highlight's own pass leaves it.
void DrawPreSelectedEdge() {
  PreSelectEvent e;
  GetPreSelectEvent(&e);
  if (e.kind != 4) return;
  DisplaySolid s;
  if (!GetDisplaySolid(e.solid, &s) || s.stashed || s.deleted) return;
  const CBiEntity entity(s.body, CBiId(e.id));
  const CBiEdge edge(entity.entity());
  if (!edge.is() || edge.body_id() != s.body) return;
  bool inside = false;
  if (!Visible(s, edge.bbox(), &inside)) return;
  {
    GeoPenSaver pen(kPenPreSelected);
    DrawEdge(s, edge);
  }
  GeoPenSaver pen(kPenPlain);
  DrawEdge(s, edge);
}

}  // namespace

SolidLineStats& GetSolidLineStats() { return gStats; }

void DrawDisplayPolyline(const std::vector<TPt3d>& points) {
  if (points.size() < 2) return;
  const Rect port = PortBounds();
  TPt3d prev = points[0];
  bool prevClamped = false;
  TPt3d prevScreen = prev;
  const Point first = UnpackPoint(WorldToScreenPt(&prevScreen, &prevClamped));
  if (!prevClamped) MoveBoth(first.h, first.v);
  for (size_t i = 1; i < points.size(); ++i) {
    TPt3d screen = points[i];
    bool clamped = false;
    const Point pt = UnpackPoint(WorldToScreenPt(&screen, &clamped));
    if (clamped || prevClamped) {
      // The unclamped screen positions, clipped to the port: no line runs to the clamp border.
      TPt3d a = points[i - 1], b = points[i];
      WorldToView(&a);
      WorldToView(&b);
      ClippedSegment(a, b, port);
      if (!clamped) MoveBoth(pt.h, pt.v);
    } else {
      LineBoth(pt.h, pt.v);
    }
    prevClamped = clamped;
  }
}

bool BodyNeedsFaces(CBiId body) {
  const CBiBody b(body);
  if (!b.is()) return false;
  if (b.is_facet_body()) return true;
  for (CBiTopology t = b.first_topology(); t.is(); t = t.next())
    if (t.n_edges() < 4) return true;
  return false;
}

void DrawSolidLines(int32_t solid) {
  DisplaySolid s;
  if (!GetDisplaySolid(solid, &s) || !CBiBody(s.body).is()) return;
  const bool shaded = IsDisplayBarItem6And7On();
  // The solid's pen colour follows whether its CS is the drawing CS, as other entities do.
  SolidPen(s);
  // In the shaded display only the boundary edges, unless the stitch dialog's switch asks for
  // all of them.
  DrawBodyEdges(s, !shaded || IsStitchShowAll(), solid, SolidPen);
  if (shaded) return;
  if (!SolidFacesOnlyWhereEdgesFail() || BodyNeedsFaces(s.body)) DrawFaceMeshes(s);
}

bool DrawSolids2D() {
  if (IsDisplayBarItem6And7On()) DrawSolidsPort();  // RenderSolidsShaded and the plug-ins' list 4
  if (CGrafPtr off = GetGeoOffscreenPort()) SetPort(off);
  GeoPenSaver pen(kPenPlain);
  GeoForeColorSaver colour;
  if (GetDisplayBarItem(6) != 0 && (!IsDisplayBarItem6And7On() || IsDisplayBarItem11On())) {
    const int32_t n = DisplaySolidCount();
    for (int32_t i = 1; i <= n; ++i) {
      DisplaySolid s;
      if (GetDisplaySolid(i, &s) && Shown(s)) DrawSolidLines(i);
    }
  }
  return true;
}

void HiliteSolidEdge(int32_t solid, UBiEntity edge, int16_t) {
  DisplaySolid s;
  if (!GetDisplaySolid(solid, &s) || s.stashed || s.deleted) return;
  // A full redraw to come draws the highlight itself.
  // Under OpenGL the renderer draws the highlight.
  if (GetDisplayBarItem(6) == 0 || IsGLActive() || IsGeoFullPass() || IsWholeGeoWindowInvalid()) return;
  const CBiEdge e(edge);
  if (!e.is()) return;
  BeginGeoUpdate(false);
  {
    GeoPenSaver pen(kPenListedEdge);
    DrawEdge(s, e);
  }
  EndGeoUpdate();
}

void DrawListedEdges(bool beginPass) {
  if (IsGLActive()) return;
  if (beginPass) BeginGeoUpdate(false);
  DrawPreSelectedEdge();
  {
    GeoPenSaver pen(kPenListedEdge);
    CSolidList& list = GetSolidSelectList();
    for (int i = 0;; ++i) {
      CSolidListBody* b = list.NthBody(i);
      if (!b) break;
      DisplaySolid s;
      if (!GetDisplaySolid(b->Solid(), &s) || s.stashed || s.deleted) continue;
      bool inside = false;
      if (!Visible(s, CBiBody(s.body).bbox(), &inside)) continue;
      for (int k = 0; k < b->Size(); ++k) {
        if (b->At(k).kind != kSolidListEdge) continue;
        // A listed edge is the user's choice: it is drawn whatever kind of edge it is.
        const CBiEdge e{UBiEntity(b->At(k).tag)};
        if (!e.is() || e.body_id() != s.body) continue;
        bool edgeInside = false;
        if (!inside && !Visible(s, e.bbox(), &edgeInside)) continue;
        DrawEdge(s, e);
      }
    }
  }
  if (beginPass) EndGeoUpdate();
}
