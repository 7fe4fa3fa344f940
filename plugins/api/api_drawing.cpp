/*
 * Draws lines, arcs, symbols, texts, dimensions, curves, paths and polygons into the geometry
 * window for plug-ins. A typical call checks its arguments, opens an ApiDrawScope that saves the
 * port's pen and text state, sets a pen made from the colour and width, and draws through
 * OnGeoPorts; the scope's destructor then puts the state back. The 2d calls take points as screen
 * pixels, while the 3d calls enter a coordinate system with DisplayCSScope and project their
 * points first. Most shapes end up in ScreenLine, which keeps segments inside the range that pixel
 * coordinates can hold.
 */
#include "plugins/api/api_drawing.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "display/annotations/annotation_drawing.h"
#include "display/cutpart/poly_render.h"
#include "display/cutpart/render_colors.h"
#include "display/geowindow/geo_curves.h"
#include "display/geowindow/geo_pass.h"
#include "display/pathcache/path_pen.h"
#include "display/geowindow/geo_ports.h"
#include "display/geowindow/geo_primitives.h"
#include "display/opengl/opengl_render.h"
#include "display/view/display_cs_scope.h"
#include "display/view/view_matrices.h"
#include "geometry/clipping.h"
#include "geometry/coord_systems.h"
#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/steppers/feat_stepper.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/store/stored_path.h"
#include "plugins/api/api_codes.h"
#include "plugins/api/api_curve_data.h"
#include "plugins/api/qv_plugin.h"
#include "services/font_resources.h"

namespace {

// The dashed pen of the one-pixel lines: entry 3 of the pattern list, or the same diagonal
// dashes (two on, two off along any direction) when the program file has none.
Pattern DashPattern() {
  Pattern p{{0xF0, 0x78, 0x3C, 0x1E, 0x0F, 0x87, 0xC3, 0xE1}};
  GetIndPattern(&p, 10001, 3);
  return p;
}

// The drawing state a plug-in call may change in a port: pen, foreground colour and the text
// settings. Whatever a new drawing call alters beyond these would stay altered after the scope
// ends.
struct PortState {
  PenState pen{};
  RGBColor fore{};
  int16_t font = 0, size = 0, mode = 0;
};
PortState SavePort(GrafPtr port) {
  PortState s;
  // GetPenState and GetForeColor read the current port, so the port has to be made current before
  // them; the text fields are read from the port itself.
  GeoPortSaver saver(port);
  GetPenState(&s.pen);
  GetForeColor(&s.fore);
  s.font = port->txFont;
  s.size = port->txSize;
  s.mode = port->txMode;
  return s;
}
void RestorePort(GrafPtr port, const PortState& s) {
  // The setters below act on the current port, hence the saver before them.
  GeoPortSaver saver(port);
  SetPenState(&s.pen);
  RGBForeColor(&s.fore);
  TextFont(s.font);
  TextSize(s.size);
  TextMode(s.mode);
}

// The mirror's state as the scope found it (the mirror is only known once it is switched on).
PortState gMirrorState;
// Null means there is no mirror to put back; gMirrorState has meaning only while this is set.
GrafPtr gMirrorSaved = nullptr;

// Tested before a conversion to pixels, because NaN or infinity has no integer value to convert
// to.
bool Finite(const TPt3d& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }
// Reads three consecutive doubles and does not test for null, so callers check the pointer first.
TPt3d Pt(const double* p) { return TPt3d{p[0], p[1], p[2]}; }

// One screen segment in the pen already set: clamped ends are first clipped to the window, and
// nothing is drawn when nothing of it lies in the window.
int32_t ScreenLine(TPt3d a, TPt3d b) {
  // Points that are not finite draw nothing and still count as success.
  if (!Finite(a) || !Finite(b)) return 0;
  Point qa, qb;
  const bool ca = Pt3dToQDPoint(&a, &qa);
  const bool cb = Pt3dToQDPoint(&b, &qb);
  if (ca || cb) {
    const Rect clip = GetGeoPortRect();
    if (!ClipSegmentToRect(a, b, clip)) return 0;
    // The ends are converted again after clipping: qa and qb still hold the clamped pixels, and a
    // line drawn to a clamped end would run at a different angle from the real one.
    Pt3dToQDPoint(&a, &qa);
    Pt3dToQDPoint(&b, &qb);
  }
  OnGeoPorts([&] {
    GeoMoveTo(qa.h, qa.v);
    GeoLineTo(qb.h, qb.v);
  });
  return 0;
}

// A part point of the current display CS on the screen (x, y pixels, z kept).
TPt3d ToScreen(TPt3d p) {
  // Works on its own copy, so the caller keeps the part point. The result depends on the display
  // CS in force, so a DisplayCSScope must already be open.
  WorldToView(&p);
  return p;
}

// The steps of a circle record, each drawn by `line` from its start to its end.
template <class Line>
void StepCircle(const trCircleGeo& circle, Line line) {
  // Without a stepper nothing is drawn. Otherwise the curve becomes a chain of chords, each
  // starting where the last one ended, so there are no gaps between them.
  std::shared_ptr<FeatStepper> stepper = MakeArcStepper(circle, nullptr, 0);
  if (!stepper) return;
  TPt3d prev = stepper->start_pos();
  // The cap of 100000 steps ends the loop even if the stepper never reports its end.
  for (int guard = 0; !stepper->at_end() && guard < 100000; ++guard) {
    const TPt3d next = stepper->end_pos();
    line(prev, next);
    prev = next;
    stepper->next();
  }
}

// Equal start and end points stand for a whole circle, which is how the circle calls use it. The
// radius is taken as given, so callers pass its absolute value.
trCircleGeo CircleRecord(const TPt3d& centre, const TPt3d& start, const TPt3d& end, double radius, bool ccw) {
  trCircleGeo c;
  c.centre = centre;
  c.start = start;
  c.end = end;
  c.radius = radius;
  c.direction = ccw ? 1 : 0;
  return c;
}

}  // namespace

ApiDrawScope::ApiDrawScope() {
  // Taken before the early returns, because the destructor sets this port again on every path.
  savedPort_ = GetQDPort();
  WindowPtr window = GetGeoWindow();
  if (!window) return;
  GrafPtr port = GetWindowPort(window);
  if (!port) return;
  SetPort(port);
  // The state must be read before the caller applies its own pen, or the destructor would restore
  // the plug-in's pen instead of the program's.
  PortState s = SavePort(port);
  pen_ = s.pen;
  fore_ = s.fore;
  textFont_ = s.font;
  textSize_ = s.size;
  textMode_ = s.mode;
  mirrorWas_ = IsGeoOffscreenInUse();
  // Under OpenGL the port's procedures draw into the renderer's buffer; on the port path the
  // offscreen image takes the same drawing.
  if (!IsGLActive() && !mirrorWas_) UseGeoOffscreen(true);
  gMirrorSaved = GetGeoMirrorPort();
  // When the mirror is the window's own port, its state is already held in the members and needs
  // no second copy.
  if (gMirrorSaved == port) gMirrorSaved = nullptr;
  if (gMirrorSaved) gMirrorState = SavePort(gMirrorSaved);
  // Set last, so that the destructor restores pens and the offscreen setting only after all of
  // them were saved.
  ok_ = true;
}

ApiDrawScope::~ApiDrawScope() {
  if (ok_) {
    // The mirror is restored while the offscreen image is still in use; it may be switched off a
    // few lines further down.
    if (gMirrorSaved) RestorePort(gMirrorSaved, gMirrorState);
    gMirrorSaved = nullptr;
    PortState s;
    s.pen = pen_;
    s.fore = fore_;
    s.font = textFont_;
    s.size = textSize_;
    s.mode = textMode_;
    // Restores into whichever port is current, so code inside a scope that changes the port must
    // set it back before the scope ends.
    RestorePort(GetQDPort(), s);
    // Switched off only when it was off at the start, so an offscreen image that was already in
    // use stays in use.
    if (!mirrorWas_ && IsGeoOffscreenInUse()) UseGeoOffscreen(false);
  }
  SetPort(savedPort_);
}

// The sign of the width chooses the pen. A positive width keeps the mode from the colour's style,
// with 0 meaning patCopy. A negative width uses its magnitude and forces patXor, so -3 gives a 3
// pixel XOR pen whatever the style. Zero gives a one-pixel dashed pen when zeroDashed is set, and
// otherwise size 0 without dashes.
ApiPen ApiPenFor(int32_t colour, int32_t width, bool zeroDashed) {
  const ApiColour c = UnpackApiColour(uint32_t(colour));
  ApiPen pen;
  pen.rgb = RGBColor{c.red, c.green, c.blue};
  pen.mode = int16_t(c.style == 0 ? patCopy : c.style);
  if (width > 0) {
    pen.size = int16_t(std::min<int32_t>(width, 32767));
  } else if (width < 0) {
    // Negated in 64 bits because the lowest 32-bit value has no positive counterpart: -2147483648
    // becomes 2147483648 and is then cut to 32767.
    pen.size = int16_t(std::min<int64_t>(-int64_t(width), 32767));
    pen.mode = patXor;
  } else {
    pen.size = zeroDashed ? 1 : 0;
    pen.dashed = zeroDashed;
  }
  return pen;
}

void ApplyApiPen(const ApiPen& pen) {
  const Pattern dash = DashPattern();
  OnGeoPorts([&] {
    RGBForeColor(&pen.rgb);
    PenSize(pen.size, pen.size);
    PenMode(pen.mode);
    // The pattern is set in both cases, so dashes left by an earlier pen do not carry over into a
    // solid one.
    PenPat(pen.dashed ? &dash : &qd.black);
  });
}

// Maps a plug-in's font number to a font record: 0 selects record 21, 1 to 30 select themselves,
// and anything else gives -1, which the text calls return as an error.
int16_t ApiFontRecord(int32_t font) {
  if (font < 0 || font > 30) return -1;
  return int16_t(font == 0 ? 21 : font);
}

namespace {
// The texts' fields of the interface's dimension record hold 31 characters and a NUL.
constexpr size_t kDimTextRoom = 31;
std::string DimText(const char* t) {
  if (!t) return {};
  // strnlen stops after 31 characters, so a full field without a terminator is not read past its
  // end, and a text of 40 characters is cut to 31.
  return std::string(t, strnlen(t, kDimTextRoom));
}
}  // namespace

// Each pair is six doubles, two points in a row, and textPoint is three. None of these pointers is
// tested here; qv_DrawDimension checks them before it calls.
void ApiDimensionRecord(int32_t kind, int32_t cs, const double* pair1, const double* pair2, const double* textPoint,
                        const double* pair3, double value, const char* text1, const char* text2, const char* text3,
                        DimensionDrawRec* out) {
  DimensionDrawRec d;
  // Clamped rather than cast: 40000 becomes 32767, where a plain cast to 16 bits would give
  // -25536.
  d.cs = int16_t(std::clamp<int32_t>(cs, -32768, 32767));
  d.type = kind;
  d.A1 = Pt(pair1);
  d.M1 = Pt(pair1 + 3);
  d.A2 = Pt(pair2);
  d.M2 = Pt(pair2 + 3);
  d.C = Pt(textPoint);
  d.D1 = Pt(pair3);
  d.D2 = Pt(pair3 + 3);
  d.textPos = value;
  d.text[0] = DimText(text1);
  d.text[1] = DimText(text2);
  d.text[2] = DimText(text3);
  *out = d;
}

extern "C" {

// Takes the path's coordinates as screen pixels, without projection. One scope spans the whole
// path, and a feature that cannot be read is skipped without ending the drawing.
int32_t qv_DrawPath2d(void* path, int32_t colour, int32_t width) {
  if (!path) return -1;
  CPath* p = static_cast<CPath*>(path);
  ApiDrawScope scope;
  if (!scope.ok()) return 0;
  const ApiPen pen = ApiPenFor(colour, width, true);
  const int32_t n = p->count();
  for (int32_t i = 0; i < n; ++i) {
    CFeature f;
    if (!p->get(i, f)) continue;
    switch (f.type) {
      case kFeatPoint: {
        const TPt3d at = f.start();
        const double pt[3] = {at.x, at.y, at.z};
        // A point becomes a filled disc slightly larger than the line: width 1 gives size 3, which
        // qv_DrawSymbol2d paints 5 pixels across.
        qv_DrawSymbol2d(1, pt, colour, width + 2);
        break;
      }
      case kFeatLine:
      case kFeatRapid:
      case kFeatThread:
      case kFeatLineIJK:
      case kFeatRapidIJK:
        ApplyApiPen(pen);
        ScreenLine(f.start(), f.end());
        break;
      case kFeatCircle:
      case kFeatArcThread: {
        trCircleGeo g = FeatureCircleGeo(f);
        // Ends that agree within the part tolerance make a whole circle.
        const double tol = UnitTolerance();
        // Only x and y are compared. Making the ends identical matters because ends that differ by
        // rounding could otherwise be stepped as a sliver of an arc.
        if (std::fabs(g.start.x - g.end.x) <= tol && std::fabs(g.start.y - g.end.y) <= tol) g.end = g.start;
        ApplyApiPen(pen);
        StepCircle(g, [](const TPt3d& a, const TPt3d& b) { ScreenLine(a, b); });
        break;
      }
      default:
        break;  // splines and the rest are not drawn here
    }
  }
  return 0;
}

int32_t qv_DrawRegion2d(void* region, int32_t colour, int32_t width) {
  if (!region) return -1;
  CPathRgn* r = static_cast<CPathRgn*>(region);
  // An empty region is a success with nothing to draw, decided before its path is asked for.
  if (r->shape_count() == 0) return 0;
  return qv_DrawPath2d(r->path(), colour, width);
}

int32_t qv_DrawDimension(int32_t kind, int32_t cs, const double* pair1, const double* pair2, const double* textPoint,
                         const double* pair3, double value, const char* text1, const char* text2, const char* text3) {
  if (!pair1 || !pair2 || !textPoint || !pair3) return -1;
  DimensionDrawRec d;
  ApiDimensionRecord(kind, cs, pair1, pair2, textPoint, pair3, value, text1, text2, text3, &d);
  ApiDrawScope scope;
  if (!scope.ok()) return 0;
  // Declared after the draw scope and therefore undone before it, so the coordinate system is back
  // in place when the port is restored.
  DisplayCSScope inCS(cs);
  DrawDimension(d, 0);
  return 0;
}

int32_t qv_DrawLine2d(const double* start, const double* end, int32_t colour, int32_t width) {
  if (!start || !end) return -1;
  ApiDrawScope scope;
  if (!scope.ok()) return 0;
  ApplyApiPen(ApiPenFor(colour, width, true));
  return ScreenLine(Pt(start), Pt(end));
}

int32_t qv_DrawLine3d(int32_t cs, const double* start, const double* end, int32_t colour, int32_t width) {
  if (!start || !end) return -1;
  ApiDrawScope scope;
  if (!scope.ok()) return 0;
  // Must be open before ToScreen runs in the return statement, since the projection uses the CS it
  // sets.
  DisplayCSScope inCS(cs);
  ApplyApiPen(ApiPenFor(colour, width, true));
  return ScreenLine(ToScreen(Pt(start)), ToScreen(Pt(end)));
}

int32_t qv_DrawPolyLine3d(int32_t cs, int32_t count, const double* points, int32_t colour, int32_t width) {
  // The count is tested before the pointer, so a null array with fewer than two points returns 0
  // and not -1.
  if (count < 2) return 0;
  if (!points) return -1;
  ApiDrawScope scope;
  if (!scope.ok()) return 0;
  DisplayCSScope inCS(cs);
  ApplyApiPen(ApiPenFor(colour, width, true));
  TPt3d prev = ToScreen(Pt(points));
  for (int32_t i = 1; i < count; ++i) {
    // Points lie three doubles apart, so the array must hold 3 * count values. Each is projected
    // once and reused as the start of the next segment.
    const TPt3d next = ToScreen(Pt(points + 3 * i));
    ScreenLine(prev, next);
    prev = next;
  }
  return 0;
}

int32_t qv_DrawArc2d(int32_t direction, double x, double y, double startAngle, double endAngle, double radius,
                     int32_t colour, int32_t width) {
  ApiDrawScope scope;
  if (!scope.ok()) return 0;
  if (!std::isfinite(radius) || !std::isfinite(startAngle) || !std::isfinite(endAngle)) return 0;
  // Angles come in degrees. With the centre at (100, 100), radius 10 and angles 0 and 90, the arc
  // runs from (110, 100) to (100, 110).
  const double a0 = startAngle * M_PI / 180.0, a1 = endAngle * M_PI / 180.0;
  const TPt3d centre{x, y, 0};
  const TPt3d s{x + radius * std::cos(a0), y + radius * std::sin(a0), 0};
  const TPt3d e{x + radius * std::cos(a1), y + radius * std::sin(a1), 0};
  ApplyApiPen(ApiPenFor(colour, width, true));
  // A negative radius has already put both ends on the opposite side of the centre through the
  // cosine and sine, so the record gets its absolute value. A direction other than 1 is drawn as
  // the reverse one.
  StepCircle(CircleRecord(centre, s, e, std::fabs(radius), direction == 1),
             [](const TPt3d& a, const TPt3d& b) { ScreenLine(a, b); });
  return 0;
}

int32_t qv_DrawCircle2d(double x, double y, double radius, int32_t colour, int32_t width) {
  ApiDrawScope scope;
  if (!scope.ok()) return 0;
  if (!std::isfinite(radius)) return 0;
  const TPt3d top{x, y + radius, 0};
  ApplyApiPen(ApiPenFor(colour, width, true));
  StepCircle(CircleRecord(TPt3d{x, y, 0}, top, top, std::fabs(radius), true),
             [](const TPt3d& a, const TPt3d& b) { ScreenLine(a, b); });
  return 0;
}

int32_t qv_DrawArc3d(int32_t cs, int32_t direction, const double* centre, const double* start, const double* end,
                     double radius, int32_t colour, int32_t width) {
  if (!centre || !start || !end) return -1;
  ApiDrawScope scope;
  if (!scope.ok()) return 0;
  DisplayCSScope inCS(cs);
  ApplyApiPen(ApiPenFor(colour, width, true));
  // The arc is stepped in part coordinates and each chord's ends are projected afterwards, so it
  // takes its proper shape in a tilted view. Stepping between projected ends would give a screen
  // circle instead.
  StepCircle(CircleRecord(Pt(centre), Pt(start), Pt(end), std::fabs(radius), direction == 1),
             [](const TPt3d& a, const TPt3d& b) { ScreenLine(ToScreen(a), ToScreen(b)); });
  return 0;
}

int32_t qv_DrawCircle3d(int32_t cs, const double* centre, double radius, int32_t colour, int32_t width) {
  if (!centre) return -1;
  ApiDrawScope scope;
  if (!scope.ok()) return 0;
  DisplayCSScope inCS(cs);
  const TPt3d c = Pt(centre);
  const TPt3d top{c.x, c.y + radius, c.z};
  ApplyApiPen(ApiPenFor(colour, width, true));
  // The same point as start and end asks for the whole circle.
  StepCircle(CircleRecord(c, top, top, std::fabs(radius), true),
             [](const TPt3d& a, const TPt3d& b) { ScreenLine(ToScreen(a), ToScreen(b)); });
  return 0;
}

int32_t qv_DrawSymbol2d(int32_t symbol, const double* point, int32_t colour, int32_t size) {
  if (symbol < 0 || symbol > 3) return -1;
  if (!point) return -1;
  // Symbol 3 is valid but has no picture. It returns after the pointer test, so a null point is an
  // error even here.
  if (symbol == 3) return 0;
  ApiDrawScope scope;
  if (!scope.ok()) return 0;
  Point at;
  TPt3d p = Pt(point);
  if (!Finite(p) || Pt3dToQDPoint(&p, &at)) return 0;  // a point off the screen's range shows nothing
  const int32_t s = std::clamp<int32_t>(size, -16000, 16000);
  // The box is 2 * s - 1 pixels wide and centred on the point: at h = 100 with size 3 it runs from
  // 98 to 103, covering pixels 98 to 102.
  const Rect r{int16_t(at.v - s + 1), int16_t(at.h - s + 1), int16_t(at.v + s), int16_t(at.h + s)};
  // Width 1 gives a solid pen for every symbol; the size argument shapes only the box.
  ApiPen pen = ApiPenFor(colour, 1, false);
  ApplyApiPen(pen);
  OnGeoPorts([&] {
    if (symbol == 0) GeoPaintRect(r);
    else if (symbol == 1) GeoPaintOval(r);
    else GeoFrameOval(r);
  });
  return 0;
}

int32_t qv_DrawSymbol3d(int32_t symbol, int32_t cs, const double* point, int32_t colour, int32_t size) {
  if (symbol < 0 || symbol > 3 || !point) return -1;
  TPt3d p;
  {
    // The CS is needed only for the projection and is left before drawing, because qv_DrawSymbol2d
    // expects pixels and opens its own draw scope.
    DisplayCSScope inCS(cs);
    p = ToScreen(Pt(point));
  }
  const double screen[3] = {p.x, p.y, p.z};
  return qv_DrawSymbol2d(symbol, screen, colour, size);
}

int32_t qv_DrawText2d(const char* text, const double* point, int32_t font, int32_t colour, int32_t size) {
  const int16_t record = ApiFontRecord(font);
  if (record < 0) return -1;
  if (!text || !point) return -1;
  ApiDrawScope scope;
  if (!scope.ok()) return 0;
  Point at;
  TPt3d p = Pt(point);
  if (!Finite(p) || Pt3dToQDPoint(&p, &at)) return 0;
  FontRec rec{0, 10};  // the entity labels' font when the prompt file lacks the record
  GetFontRes(&rec, record);
  // A positive size overrides the font record's size; zero or a negative one keeps it.
  const int16_t pixels = int16_t(size > 0 ? std::min<int32_t>(size, 32767) : rec.size);
  const ApiPen pen = ApiPenFor(colour, 1, false);
  ApplyApiPen(pen);
  // DrawText takes a 16-bit length, so longer texts are cut to 32767 characters.
  const size_t n = std::min<size_t>(std::strlen(text), 32767);
  OnGeoPorts([&] {
    TextFont(rec.font);
    TextSize(pixels);
    TextMode(pen.mode);
    MoveTo(at.h, at.v);
    DrawText(text, 0, int16_t(n));
  });
  // The area is an estimate that counts each character as wide as the text is high. Four
  // characters of size 10 at h = 50, v = 100 mark 90 to 106 down and 50 to 90 across. The product
  // is at most 32767 * 32767, which still fits in 32 bits.
  AddGeoDirtyRect(Rect{int16_t(at.v - pixels), at.h, int16_t(at.v + pixels / 2 + 1),
                       int16_t(std::min<int32_t>(at.h + int32_t(n) * pixels, 32767))});
  return 0;
}

int32_t qv_DrawText3d(const char* text, int32_t cs, const double* point, int32_t font, int32_t colour, int32_t size,
                      int32_t /*unused*/) {
  // Checked here as well as in qv_DrawText2d, so that a bad font number is refused before any
  // projection.
  if (ApiFontRecord(font) < 0) return -1;
  if (!text || !point) return -1;
  TPt3d p;
  {
    DisplayCSScope inCS(cs);
    p = ToScreen(Pt(point));
  }
  const double screen[3] = {p.x, p.y, p.z};
  return qv_DrawText2d(text, screen, font, colour, size);
}

}  // extern "C"

namespace {

// A part CS that plug-ins name must be one the part uses; machine-side (negative) numbers are
// not looked up.
bool UnusedPartCS(int32_t cs, int32_t from) {
  // The first number looked up is `from`: curves pass 0, while paths and regions pass 1 and so
  // accept CS 0 without a lookup. Numbers above the 16-bit range are refused before the cast,
  // which would otherwise turn 65537 into CS 1.
  return cs >= from && (cs > INT16_MAX || !IsValidCS(int16_t(cs)));
}

// The spline of the interface's arrays, or false when they do not describe one.
bool ApiSpline(int32_t degree, int32_t knotCount, int32_t pointCount, const int32_t* multiplicities,
               const double* knots, const double* points, Geom::Spline& spline) {
  SplineFromCurveData(degree, knotCount, pointCount, multiplicities, knots, points, false, spline);
  // The conversion's outcome is judged by the knots it produced; with fewer than two there is no
  // span to draw, and the callers return 0.
  return spline.k_count() >= 2;
}

}  // namespace

extern "C" {

int32_t qv_DrawCurve2d(int32_t degree, int32_t knotCount, int32_t pointCount, const int32_t* multiplicities,
                       const double* knots, const double* points, int32_t colour, int32_t width) {
  if (!multiplicities) return -1;
  Geom::Spline spline;
  if (!ApiSpline(degree, knotCount, pointCount, multiplicities, knots, points, spline)) return 0;
  ApiDrawScope scope;
  if (!scope.ok()) return 0;
  ApplyApiPen(ApiPenFor(colour, width, false));
  DrawBSplineRange(spline, CurveStepCount() + 1, 0, 1);
  return 0;
}

int32_t qv_DrawCurve3d(int32_t cs, int32_t degree, int32_t knotCount, int32_t pointCount,
                       const int32_t* multiplicities, const double* knots, const double* points, int32_t colour,
                       int32_t width) {
  if (!multiplicities || UnusedPartCS(cs, 0)) return -1;
  Geom::Spline spline;
  if (!ApiSpline(degree, knotCount, pointCount, multiplicities, knots, points, spline)) return 0;
  ApiDrawScope scope;
  if (!scope.ok()) return 0;
  DisplayCSScope inCS(cs);
  ApplyApiPen(ApiPenFor(colour, width, false));
  DrawOrHitSpline(spline, true, nullptr, false, 0);
  return 0;
}

int32_t qv_DrawPath3d(int32_t cs, void* path, int32_t colour, int32_t width) {
  if (!path || UnusedPartCS(cs, 1)) return -1;
  CPath* p = static_cast<CPath*>(path);
  ApiDrawScope scope;
  if (!scope.ok()) return 0;
  DisplayCSScope inCS(cs);
  // One pen for the whole path; rapids keep their dashes.
  ApplyApiPen(ApiPenFor(colour, width, false));
  const int32_t n = p->count();
  for (int32_t i = 0; i < n; ++i) {
    CFeature f;
    if (p->get(i, f)) DrawFeature(f, true, false, 0);
  }
  return 0;
}

int32_t qv_DrawRegion3d(int32_t cs, void* region, int32_t colour, int32_t width) {
  if (!region) return -1;
  CPathRgn* r = static_cast<CPathRgn*>(region);
  // Tested ahead of the empty case, so an empty region named with an unused CS still returns -1.
  if (UnusedPartCS(cs, 1)) return -1;
  if (r->shape_count() == 0) return 0;
  return qv_DrawPath3d(cs, r->path(), colour, width);
}

int32_t qv_DrawDimArrow(const double* tip, const double* tail, double size, int32_t colour, int32_t width) {
  if (!tip || !tail) return -1;
  const TPt3d t = Pt(tip), b = Pt(tail);
  if (!Finite(t) || !Finite(b) || !std::isfinite(size)) return 0;
  const double dx = t.x - b.x, dy = t.y - b.y, len = std::hypot(dx, dy);
  // The length is a divisor below, so a tip and tail at the same place must stop here. The tail
  // gives only the direction; no shaft is drawn to it.
  if (len < 1e-9 || size <= 0) return 0;
  ApiDrawScope scope;
  if (!scope.ok()) return 0;
  // The dimension arrows' shape: a head `size` long and a fifth of that either side of the
  // shaft, filled, then framed with the pen.
  const double ux = dx / len, uy = dy / len;
  // With the tip at (100, 50), the tail at (0, 50) and size 20, the base centre is (80, 50) and
  // half is 4, which puts the other corners at (80, 54) and (80, 46).
  const double bx = t.x - ux * size, by = t.y - uy * size, half = size / 5;
  const TPt3d corners[3] = {t, TPt3d{bx - uy * half, by + ux * half, 0}, TPt3d{bx + uy * half, by - ux * half, 0}};
  Point q[3];
  for (int i = 0; i < 3; ++i) {
    TPt3d c = corners[i];
    if (Pt3dToQDPoint(&c, &q[i])) return 0;  // an arrow beyond the screen's range shows nothing
  }
  const ApiPen pen = ApiPenFor(colour, width, true);
  OnGeoPorts([&] {
    RGBForeColor(&pen.rgb);
    PenMode(pen.mode);
    PenSize(1, 1);
    PenPat(&qd.black);
    PolyHandle poly = OpenPoly();
    MoveTo(q[0].h, q[0].v);
    LineTo(q[1].h, q[1].v);
    LineTo(q[2].h, q[2].v);
    LineTo(q[0].h, q[0].v);
    ClosePoly();
    // In XOR mode the fill is left out, because framing the triangle afterwards would invert its
    // edge pixels a second time and erase them.
    if (pen.mode != patXor) PaintPoly(poly);
    // The polygon is opened anew on each run of this block, so it has to be released here as well.
    KillPoly(poly);
  });
  ApplyApiPen(pen);
  // The modulo brings the last side back to the first corner and closes the triangle.
  for (int i = 0; i < 3; ++i) ScreenLine(corners[i], corners[(i + 1) % 3]);
  return 0;
}

}  // extern "C"

extern "C" {

// The order of the tests decides the answer: shading outside 0 to 4 gives -1 before enable is
// looked at, and fewer than three points returns 0 even when points is null. It draws into
// RenderPort without an ApiDrawScope.
int32_t qv_DisplayRenderPoly(int32_t /*unused1*/, int32_t /*unused2*/, int32_t count, const double* points,
                             const double* normals, int32_t shading, int32_t cull, int32_t enable,
                             int32_t preClipped) {
  if (shading < 0 || shading > 4) return -1;
  if (enable == 0) return -2;
  if (count < 3) return 0;  // no polygon to fill
  if (!points) return -1;
  std::vector<TPt3d> p(static_cast<size_t>(count)), n;
  for (int32_t i = 0; i < count; ++i) p[size_t(i)] = Pt(points + 3 * i);
  if (normals) {
    n.resize(size_t(count));
    for (int32_t i = 0; i < count; ++i) n[size_t(i)] = Pt(normals + 3 * i);
  }
  CGrafPtr port = RenderPort();
  if (!port) return 0;
  // Normals are optional; a null pointer is passed on, not an empty array.
  RenderPolyFill(port, count, p.data(), normals ? n.data() : nullptr, shading, cull != 0, preClipped != 0);
  return 0;
}

}  // extern "C"
