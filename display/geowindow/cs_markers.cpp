#include "display/geowindow/cs_markers.h"

#include <cmath>

#include "display/geowindow/display_options.h"
#include "display/geowindow/geo_arcs.h"
#include "display/geowindow/geo_markers.h"
#include "display/geowindow/geo_ports.h"
#include "display/geowindow/geo_primitives.h"
#include "display/geowindow/geo_repaint.h"
#include "display/geowindow/exploded_view.h"
#include "display/opengl/opengl_render.h"
#include "display/view/view_matrices.h"
#include "geometry/coord_systems.h"
#include "geometry/machine_cs.h"
#include "geometry/machine_def_seam.h"
#include "machine/workpieces/wp_table.h"
#include "solids/table/modeller_startup.h"
#include "tools/part/box_edges.h"

namespace {

// Colour settings of the renderer's table.
constexpr int kColorWorkPiece = 19;
constexpr int kColorHiddenEdge = 20;
constexpr int kColorMarkedCS = 21;
constexpr int kColorCSMarker = 24;
constexpr int kColorCSLetters = 25;
constexpr int kColorCurrentWorkPiece = 45;

void TableForeColor(int n) { SetGeoForeColor(GetOpenGLRender()->TableColor(n)); }

double PixelUnit() {
  const double zoom = ViewScale();
  return zoom > 0 ? 1.0 / zoom : 0.0;
}

// The screen point of a display-CS point; false when it is out of the port's range.
bool Project(TPt3d p, Point* out) {
  bool clamped = false;
  *out = UnpackPoint(WorldToScreenPt(&p, &clamped));
  return !clamped;
}

void Stroke(int16_t h0, int16_t v0, int16_t h1, int16_t v1) {
  GeoMoveTo(h0, v0);
  GeoLineTo(h1, v1);
}

char AxisLetter(int16_t cs, int32_t axis, char none) {
  switch (GetCSAxisAlignment(cs, axis)) {
    case 0: return 'X';
    case 1: return 'Y';
    case 2: return 'Z';
    default: return none;
  }
}

// The three pieces of one axis of an origin cross: -0.5c to -0.2c, -0.1c to 0.1c, 0.2c to 0.5c.
void DrawCrossAxis(const TPt3d& axis, double c) {
  static constexpr double kPieces[3][2] = {{-0.5, -0.2}, {-0.1, 0.1}, {0.2, 0.5}};
  for (const auto& piece : kPieces) DrawScreenSegment(axis * (piece[0] * c), axis * (piece[1] * c), false, false, 0);
}

void DrawOriginCross(double c) {
  DrawCrossAxis(TPt3d{1, 0, 0}, c);
  DrawCrossAxis(TPt3d{0, 1, 0}, c);
  DrawCrossAxis(TPt3d{0, 0, 1}, c);
}

// The direction toward the viewer in the display CS.
TPt3d ToViewer() {
  TPt3d z{0, 0, 1};
  TransformNorm(z, *CurrentInverseViewMatrix());
  return z;
}

void DrawBoxStock(const CBox3d& box, const RGBColor& colour) {
  BoxEdgeList hidden, visible;
  SortBoxEdges(box, ToViewer(), &hidden, &visible);
  // Hidden edges first, so that the visible ones lie on top where they meet.
  TableForeColor(kColorHiddenEdge);
  for (int32_t i = 0; i < hidden.count; ++i)
    DrawScreenSegment(BoxCorner(box, hidden.edges[i][0]), BoxCorner(box, hidden.edges[i][1]), false, false, 0);
  SetGeoForeColor(colour);
  for (int32_t i = 0; i < visible.count; ++i)
    DrawScreenSegment(BoxCorner(box, visible.edges[i][0]), BoxCorner(box, visible.edges[i][1]), false, false, 0);
}

trCircleGeo Circle(const TPt3d& centre, double radius, const TPt3d& from, const TPt3d& to, bool ccw) {
  trCircleGeo c;
  c.centre = centre;
  c.radius = radius;
  c.start = from;
  c.end = to;
  c.direction = ccw ? 1 : 0;
  return c;
}

// Cylinder about the display CS's z axis (the work piece's base CS).
void DrawCylinderStock(const CBox3d& box, int16_t baseCS, int16_t planeCS, const RGBColor& colour) {
  const double cx = 0.5 * (box.min.x + box.max.x), cy = 0.5 * (box.min.y + box.max.y);
  const double radius = 0.5 * std::max(box.max.x - box.min.x, box.max.y - box.min.y);
  const TPt3d bottom{cx, cy, box.min.z}, top{cx, cy, box.max.z};
  SetGeoForeColor(colour);
  // In an unrotated view of the work piece's own plane the cylinder is its outline rectangle.
  SetDisplayCS(planeCS, false);
  if (IsViewUnrotated()) {
    CBox3d b = box;
    if (planeCS != baseCS) TransformBoxCS(b, baseCS, planeCS);
    const double z = b.max.z;
    const TPt3d c[4] = {{b.min.x, b.min.y, z}, {b.max.x, b.min.y, z}, {b.max.x, b.max.y, z}, {b.min.x, b.max.y, z}};
    for (int i = 0; i < 4; ++i) DrawScreenSegment(c[i], c[(i + 1) % 4], false, false, 0);
    return;
  }
  SetDisplayCS(baseCS, false);
  TPt3d a{0, 0, 1};
  TransformNorm(a, *CurrentViewMatrix());
  const double len = std::hypot(a.x, a.y);
  auto full = [&](const TPt3d& centre) {
    const TPt3d s{centre.x, centre.y + radius, centre.z};
    DrawArcRec(Circle(centre, radius, s, s, true), false, false, false, 0);
  };
  if (len < 5e-5) {
    full(top);
    return;
  }
  // The screen direction square to the projected axis, taken back into the base CS's plane.
  TPt3d side{-a.y / len, a.x / len, 0};
  TransformNorm(side, *CurrentInverseViewMatrix());
  side.z = 0;
  const double sl = std::hypot(side.x, side.y);
  if (sl <= 0) {
    full(top);
    return;
  }
  const TPt3d off{side.x / sl * radius, side.y / sl * radius, 0};
  DrawScreenSegment(bottom + off, top + off, false, false, 0);
  DrawScreenSegment(bottom - off, top - off, false, false, 0);
  // The far end shows its back half in the hidden-edge colour; the near end is a full circle.
  const TPt3d toViewer = ToViewer();
  const bool topNear = toViewer.z > 0;
  const TPt3d& farEnd = topNear ? bottom : top;
  const TPt3d behind{-toViewer.x, -toViewer.y, 0};
  // Counter-clockwise from +off reaches -off through the side the turn of off toward behind shows.
  const bool ccwBehind = off.x * behind.y - off.y * behind.x > 0;
  TableForeColor(kColorHiddenEdge);
  DrawArcRec(Circle(farEnd, radius, farEnd + off, farEnd - off, ccwBehind), true, false, false, 0);
  SetGeoForeColor(colour);
  DrawArcRec(Circle(farEnd, radius, farEnd + off, farEnd - off, !ccwBehind), true, false, false, 0);
  full(topNear ? top : bottom);
}

}  // namespace

int32_t GetCSAxisAlignment(int16_t cs, int32_t axis) {
  if (axis < 0 || axis > 2) return 3;
  if (cs == 0) return axis;
  const trMatrix* m = GetCSMatrix(cs);
  if (m == nullptr) return 3;
  // Column `axis` of the CS-to-part matrix is that axis in part coordinates.
  for (int32_t k = 0; k < 3; ++k) {
    bool match = true;
    for (int32_t r = 0; r < 3 && match; ++r) match = std::fabs(m->m[r][axis] - (r == k ? 1.0 : 0.0)) <= 5e-5;
    if (match) return k;
  }
  return 3;
}

int32_t GetPickTolerance() { return CurrentGraphicsPrefs().values[1]; }

void DrawMarkerLetter(char letter, int16_t h, int16_t v) {
  // Under OpenGL the letter is outline text centred on its position; '_' stands for a minus.
  const char text = letter == '_' ? '-' : letter;
  if (GetOpenGLRender()->DrawLabelText(h, v, 1, &text, 10, 1.0)) return;
  const int16_t l = int16_t(h - 4), r = int16_t(h + 4), t = int16_t(v - 4), b = int16_t(v + 4);
  switch (letter) {
    case 'X': Stroke(l, t, r, b); Stroke(l, b, r, t); break;
    case 'Y': Stroke(l, t, h, v); Stroke(r, t, h, v); Stroke(h, v, h, b); break;
    case 'Z': Stroke(l, t, r, t); Stroke(r, t, l, b); Stroke(l, b, r, b); break;
    case 'V': Stroke(l, t, h, b); Stroke(h, b, r, t); break;
    case 'H': Stroke(l, t, l, b); Stroke(r, t, r, b); Stroke(l, v, r, v); break;
    case '+': Stroke(h, t, h, b); Stroke(l, v, r, v); break;
    case '_': Stroke(l, v, r, v); break;
    default: break;
  }
}

bool ShouldDrawCSMarkers() { return !IsGeoWindowRendering() && GetDisplayBarItem(9) != 0; }

void DrawCSMarker() {
  WindowPtr window = GetGeoWindow();
  if (window == nullptr) return;
  DrawingCSSaver csSaver;
  const int16_t cs = GetCurCS();
  SetDisplayCS(cs, false);
  Point origin;
  if (!Project(TPt3d{0, 0, 0}, &origin)) return;
  GeoPortSaver port(window);
  GeoMirrorSaver mirror(false);
  GeoPenSaver pen(0);
  GeoForeColorSaver fore;
  TableForeColor(kColorCSMarker);
  const double u = PixelUnit();
  static constexpr int16_t kOutline[12][2] = {{-7, -7}, {-7, 27}, {-14, 27}, {0, 41}, {14, 27}, {7, 27},
                                              {7, 7},   {27, 7},  {27, 14},  {41, 0}, {27, -14}, {27, -7}};
  Point pts[12];
  for (int i = 0; i < 12; ++i) {
    // A point out of range breaks the outline there; the segments through it are clipped.
    if (!Project(TPt3d{kOutline[i][0] * u, kOutline[i][1] * u, 0}, &pts[i])) {
      for (int k = 0; k < 12; ++k) {
        const int n = (k + 1) % 12;
        DrawScreenSegment(TPt3d{kOutline[k][0] * u, kOutline[k][1] * u, 0},
                          TPt3d{kOutline[n][0] * u, kOutline[n][1] * u, 0}, false, false, 0);
      }
      break;
    }
    if (i == 11) {
      GeoMoveTo(pts[0].h, pts[0].v);
      for (int k = 1; k <= 12; ++k) GeoLineTo(pts[k % 12].h, pts[k % 12].v);
    }
  }
  TableForeColor(kColorCSLetters);
  PenSize(3, 3);
  Point at;
  if (Project(TPt3d{27 * u, 0, 0}, &at)) DrawMarkerLetter(AxisLetter(cs, 0, 'H'), at.h, at.v);
  if (Project(TPt3d{0, 27 * u, 0}, &at)) DrawMarkerLetter(AxisLetter(cs, 1, 'V'), at.h, at.v);
  TPt3d z{0, 0, 1};
  TransformNorm(z, *CurrentViewMatrix());
  DrawMarkerLetter(z.z > 0 ? '+' : '_', origin.h, origin.v);
}

void DrawMarkedCSCross(int16_t cs) {
  // An exploded group's temporary system shows as the group's own.
  cs = MapExplodedCS(cs);
  const CSRec* rec = GetCSRec(cs);
  if (rec == nullptr || !rec->inUse || rec->displayState != 2) return;
  DrawingCSSaver csSaver;
  SetDisplayCS(cs, false);
  GeoForeColorSaver fore;
  GeoPenSaver pen(0);
  PenSize(1, 1);
  TableForeColor(kColorMarkedCS);
  const double len = 0.5 * GetPickTolerance() * PixelUnit();
  const TPt3d o{0, 0, 0};
  DrawScreenSegment(o, TPt3d{len, 0, 0}, false, false, 0);
  DrawScreenSegment(o, TPt3d{0, len, 0}, false, false, 0);
  DrawScreenSegment(o, TPt3d{0, 0, len}, false, false, 0);
}

void DrawWorkPieces() {
  if (!AreWorkpieceOutlinesShown()) return;
  DrawingCSSaver csSaver;
  GeoPenSaver pen(0);
  const int32_t current = GetCurOpCSWP();
  const double c = GetPickTolerance() * PixelUnit();
  for (int32_t wp = 1; wp <= GetWPCount(); ++wp) {
    if (!WPExists(wp)) continue;
    if (wp != current && !IsWPShown(wp, false)) continue;
    GeoForeColorSaver fore;
    const RGBColor colour = GetOpenGLRender()->TableColor(wp == current ? kColorCurrentWorkPiece : kColorWorkPiece);
    SetGeoForeColor(colour);
    const int16_t baseCS = WPStdCS(wp, kStdXY);
    const int16_t planeCS = DefaultDisplayCS(wp);
    SetDisplayCS(planeCS, false);
    DrawOriginCross(c);
    CBox3d box;
    if (!GetWPStockBox(wp, 0, box)) continue;
    if (WPIsStockType1(wp)) {
      DrawCylinderStock(box, baseCS, planeCS, colour);
    } else {
      SetDisplayCS(baseCS, false);
      DrawBoxStock(box, colour);
    }
  }
}
