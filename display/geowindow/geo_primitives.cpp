/*
 * Draws for the geometry window through the current port and repeats colour and pen changes on the
 * mirror port, so that both pictures match. The move, line and shape calls draw on the current
 * port alone and report what they touched to the dirty area. Colours that go by number share one
 * cache key, which lets a run of equal colours skip the port calls. The aperture circles stand
 * apart: they are XORed straight onto the window and taken off by drawing them again.
 */
#include "display/geowindow/geo_primitives.h"

#include "display/geowindow/attr_color_scope.h"
#include <cmath>

#include "display/geowindow/display_options.h"
#include "display/geowindow/geo_pass.h"
#include "display/geowindow/geo_ports.h"
#include "display/geowindow/geo_repaint.h"
#include "display/opengl/opengl_render.h"
#include "display/view/view_matrices.h"
#include "geometry/coord_systems.h"
#include "geometry/machine_cs.h"
#include "platform/toolbox_util.h"

namespace {

int32_t gColourIndex = 0;
RGBColor gCSColour{0xC0C0, 0xC0C0, 0xC0C0};
bool gPendingOn = false;
int32_t gPendingNumber = 0;

struct Aperture {
  bool inner = false;
  bool outer = false;
  double innerFactor = 0;
  double outerFactor = 0;
  bool shown = false;
  Rect innerRect{0, 0, 0, 0};
  Rect outerRect{0, 0, 0, 0};
  bool outerDrawn = false;
  int32_t r1 = 0;
};
Aperture gAperture;

// The pattern list of the direction-aligned dashes: each pattern is stripes across one band
// of directions (8 bands of 22.5 degrees from 12 o'clock), so that a one-pixel line in that
// direction comes out dashed.
Pattern gAnglePatterns[8];
bool gAnglePatternsLoaded = false;

// The patterns of list 10001 when the program file has none: rows of 4 pixels for steep
// lines, columns for flat ones, and the two diagonals (a one-pixel diagonal shows 2 on, 2 off).
constexpr Pattern kRows{{0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}};
constexpr Pattern kColumns{{0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0}};
constexpr Pattern kRising{{0xF0, 0x78, 0x3C, 0x1E, 0x0F, 0x87, 0xC3, 0xE1}};   // up and right
constexpr Pattern kFalling{{0xF0, 0xE1, 0xC3, 0x87, 0x0F, 0x1E, 0x3C, 0x78}};  // down and right

// Runs once. Each entry gets its built-in pattern before GetIndPattern is asked to replace it, so
// it still holds a usable stripe if that call writes nothing.
void LoadAnglePatterns() {
  if (gAnglePatternsLoaded) return;
  gAnglePatternsLoaded = true;
  const Pattern builtIn[8] = {kRows, kRows, kRising, kColumns, kColumns, kColumns, kFalling, kRows};
  for (int i = 0; i < 8; ++i) {
    gAnglePatterns[i] = builtIn[i];
    GetIndPattern(&gAnglePatterns[i], 10001, int16_t(i + 1));
  }
}

}  // namespace

// ---- Mirrored setters ------------------------------------------------------------------------

void SetGeoForeColor(const RGBColor& rgb) {
  OnGeoPorts([&] { RGBForeColor(&rgb); });
  gColourIndex = Color2Index(&rgb);
}

void SetGeoPmForeColor(int16_t index) {
  OnGeoPorts([&] { PmForeColor(index); });
  gColourIndex = index;
}

void SetGeoBackColor(const RGBColor& rgb) {
  OnGeoPorts([&] { RGBBackColor(&rgb); });
}

void SetGeoPenKind(int32_t kind) {
  const int32_t k = kind == 1 ? 0 : kind;
  OnGeoPorts([&] { SetPenKind(k); });
}

void SavePenState(GeoPenStateRec* rec) {
  if (rec == nullptr) return;
  GetPenState(&rec->pen);
  GrafPtr p = GetQDPort();
  rec->textMode = p ? p->txMode : srcOr;
}

void RestorePenState(const GeoPenStateRec* rec) {
  if (rec == nullptr) return;
  SetPenState(&rec->pen);
  TextMode(rec->textMode);
}

void RestoreGeoPenState(const GeoPenStateRec* rec) {
  OnGeoPorts([&] { RestorePenState(rec); });
}

// AnimateEntry names its port, so the mirror is served by a second call instead of OnGeoPorts. The
// cache is dropped last because the foreground is now a palette index; with the old key still in
// place a colour setter could skip its work.
void GeoAnimateEntry(int16_t index, const RGBColor& rgb) {
  AnimateEntry(GetQDPort(), index, &rgb);
  if (GrafPtr mirror = GetGeoMirrorPort()) AnimateEntry(mirror, index, &rgb);
  SetGeoPmForeColor(index);
  InvalidateGeoColorCache();
}

int32_t GetGeoColorIndex() { return gColourIndex; }

// ---- Recording primitives --------------------------------------------------------------------

namespace {
// The pen position is read back after the call, so absolute and relative moves record alike. A
// line adds just its end point: its start must have been recorded by an earlier move or line, or
// the dirty rect misses it.
void RecordPen() {
  Point pt;
  GetPen(&pt);
  AddGeoDirtyPoint(pt.h, pt.v);
}
}  // namespace

void GeoMoveTo(int16_t h, int16_t v) {
  MoveTo(h, v);
  RecordPen();
}
void GeoLineTo(int16_t h, int16_t v) {
  LineTo(h, v);
  RecordPen();
}
void GeoMove(int16_t dh, int16_t dv) {
  Move(dh, dv);
  RecordPen();
}
void GeoLine(int16_t dh, int16_t dv) {
  Line(dh, dv);
  RecordPen();
}
void GeoFrameOval(const Rect& r) {
  FrameOval(&r);
  AddGeoDirtyRect(r);
}
void GeoPaintOval(const Rect& r) {
  PaintOval(&r);
  AddGeoDirtyRect(r);
}
void GeoPaintRect(const Rect& r) {
  PaintRect(&r);
  AddGeoDirtyRect(r);
}

// An unknown kind returns before any port call, so the settings change together or not at all.
void SetPenKind(int32_t kind) {
  const Pattern* pat = nullptr;
  int16_t text = srcOr, mode = patCopy, size = 1;
  switch (kind) {
    case 0: case 12: case 16: case 17: pat = &qd.black; break;
    case 1: case 13: pat = &qd.black; text = srcBic; mode = patBic; break;
    case 2: pat = &qd.ltGray; size = 3; break;
    case 3: pat = &qd.ltGray; text = srcBic; mode = patBic; size = 3; break;
    case 4: case 14: pat = &qd.dkGray; mode = patXor; size = 2; break;
    case 5: case 15: pat = &qd.dkGray; text = srcBic; mode = patXor; size = 2; break;
    case 6: pat = &qd.black; mode = patXor; size = 3; break;
    case 7: pat = &qd.black; text = srcBic; mode = patXor; size = 3; break;
    case 8: case 9: pat = &qd.gray; mode = notPatXor; size = 3; break;
    case 10: pat = &qd.black; size = 2; break;
    case 11: pat = &qd.black; text = srcBic; mode = patBic; size = 2; break;
    case 25: pat = &qd.black; size = int16_t(GetOpenGLRender()->LineWidthSetting()); break;
    default: return;
  }
  PenPat(pat);
  TextMode(text);
  PenMode(mode);
  PenSize(size, size);
}

// The repaint does not happen here: RefreshGeoWindow marks the image invalid and the rectangle for
// update, and a later redraw brings the background back.
void GeoEraseRect(const Rect& r, bool force) {
  if (IsGLActive() || !IsGeoGradientBackground() || force) {
    EraseRect(&r);
    return;
  }
  RefreshGeoWindow(false, &r);
}

// ---- Colours ---------------------------------------------------------------------------------

bool IsCurrentDrawingCS(int16_t cs) {
  const int16_t cur = GetCurCS();
  return cs != 0 && cur != 0 && (cs == cur || SameCoordSystem(cs, cur));
}

RGBColor CustomColorRGB(int32_t number) {
  switch (number) {
    case 1: return {0, 0, 0};
    case 2: return {0xFFFF, 0xFFFF, 0xFFFF};
    case 3: return {0xC0C0, 0xC0C0, 0xC0C0};
    case 4: return {0, 0, 0xFFFF};
    case 5: return {0xFFFF, 0xFFFF, 0};
    case 6: return {0xFFFF, 0, 0xFFFF};
    case 7: return {0xFFFF, 0x6464, 0x0202};
    case 8: return {0x4444, 0x4444, 0x4444};
    case 9: return {0xFFFF, 0, 0};
    case 10: return {0, 0xFFFF, 0};
    case 11: return {0x4600, 0, 0xA500};
    case 12: return {0x0200, 0xAB00, 0xEA00};
    case 13: return {0, 0x6400, 0x1100};
    case 14: return {0x5600, 0x2C00, 0x0500};
    case 15: return {0x9000, 0x7100, 0x3A00};
    case 16: return {0xD6D8, 0xD6D8, 0xD6D8};
    default: return {0, 0, 0};
  }
}

RGBColor PathColorRGB(int32_t number) {
  if (number == 6) return {0xF2F2, 0x0808, 0x8484};
  return number >= 1 && number <= 10 ? CustomColorRGB(number) : RGBColor{0, 0, 0};
}

// Maps the stored custom byte to a colour number: 2 gives 7, 16 gives 1. Bytes past 16 fall back
// to 2, white, which keeps the index inside the 17 entries.
int32_t CustomColorNumber(uint8_t custom) {
  static const int32_t kMap[17] = {2, 2, 7, 9, 6, 11, 4, 12, 10, 13, 14, 15, 16, 3, 8, 5, 1};
  return custom <= 16 ? kMap[custom] : 2;
}

// The draw kind decides first; kinds without a case of their own look further. A negative pathKind
// means an entity: a scoped attribute colour wins over a custom colour, and that over the flags.
// With neither colour, kind 0, flags 0x80 and a cs that is not current end at n = 38.
int32_t ChooseEntityColor(int32_t kind, int16_t cs, bool selected, uint8_t flags, uint8_t custom,
                          int32_t pathKind) {
  const COpenGLRender* render = GetOpenGLRender();
  int n = -1;
  RGBColor fixed{0, 0, 0};
  switch (kind) {
    case 6: n = 27; break;
    case 8: n = 28; break;
    case 10: n = 41; break;
    case 16: n = 29; break;
    case 18: n = IsCurrentDrawingCS(cs) ? 30 : 31; break;
    case 19: n = 32; break;
    case 21: n = 33; break;
    case 22: n = 34; break;
    case 23: n = 35; break;
    case 25: n = 52; break;
    case 26: n = 3; break;
    default:
      if (pathKind < 0) {
        RGBColor attr{0, 0, 0};
        if (const auto scoped = GetAttrColorScopeHooks().scopedColor; scoped && scoped(&attr.red, &attr.green, &attr.blue)) {
          SetGeoForeColor(attr);
          return kColorApplied;
        }
        if (custom != 0 && GetCustomDisplayMode() != 0) return CustomColorNumber(custom);
        if ((flags & 0x80) == 0) {
          fixed = render->FirstFixedColor();
        } else if ((flags & 0x20) != 0) {
          fixed = render->SecondFixedColor();
        } else if (!IsCurrentDrawingCS(cs)) {
          n = 38;
        } else {
          n = selected ? 39 : 40;
        }
      } else {
        switch (pathKind) {
          case 1: n = 43; break;
          case 2: n = 42; break;
          case 3: n = 44; break;
          case 4: n = 45; break;
          case 5: n = 46; break;
          case 6: n = 47; break;
          case 7: n = 48; break;
          case 8:
            // A pending 18 must not be returned, because callers would read it as kColorApplied
            // and set no colour.
            if (gPendingOn && gPendingNumber != 18) return gPendingNumber;
            // No profiler markers: the plain profile colour (50 when the pending number is 18).
            n = gPendingOn ? 50 : 49;
            break;
          default: fixed = render->ThirdFixedColor(); break;
        }
      }
      break;
  }
  SetGeoForeColor(n >= 0 ? render->TableColor(n) : fixed);
  return kColorApplied;
}

void SetEntityColor(int32_t kind, int16_t cs, bool selected, uint8_t flags, uint8_t custom) {
  const int32_t r = ChooseEntityColor(kind, cs, selected, flags, custom, -1);
  if (r == kColorApplied) return;
  const int32_t number = IsGeoWhiteBackground() ? 1 : r;
  if (number == GetGeoColorCacheKey()) return;
  SetGeoColorCacheKey(number);
  SetGeoForeColor(CustomColorRGB(number));
}

// With custom passed as 0, a number comes back only for pathKind 8 with a pending colour. Kinds 1
// and 11 and a white background replace it by black before the cache check, so that the key names
// the colour really set.
void SetPathColor(int32_t kind, int32_t pathKind) {
  int32_t r = ChooseEntityColor(kind, 0, false, 0, 0, pathKind);
  if (r == kColorApplied) return;
  if (kind == 1 || kind == 11) {
    r = 1;
  } else if (kind == 10) {
    r = 4;
  } else if (IsGeoWhiteBackground()) {
    r = 1;
  }
  if (r == GetGeoColorCacheKey()) return;
  SetGeoColorCacheKey(r);
  SetGeoForeColor(PathColorRGB(r));
}

void SetPendingPathColor(bool on, int32_t number) {
  gPendingOn = on;
  gPendingNumber = number;
}
int32_t GetPendingPathColor() { return gPendingOn ? gPendingNumber : 0; }

void SetCSEdgeColor(int16_t cs, bool highlighted) {
  const int32_t number = highlighted ? 5 : IsCurrentDrawingCS(cs) ? 3 : 6;
  if (number == GetGeoColorCacheKey()) return;
  SetGeoColorCacheKey(number);
  gCSColour = number == 3 ? RGBColor{0xC0C0, 0xC0C0, 0xC0C0}
              : number == 5 ? RGBColor{0xFFFF, 0xFFFF, 0}
                            : RGBColor{0xF2F2, 0x0808, 0x8484};
  SetGeoForeColor(gCSColour);
}
RGBColor GetCSEdgeColor() { return gCSColour; }

// PtToAngle counts degrees clockwise from 12 o'clock, and the square rect keeps them undistorted.
// A line looks the same from both ends, so angle % 180 is enough. Example: 45 gives (180 + 45) /
// 90 = 2, the rising pattern; 170 gives 725 / 90 = 8, which wraps to 0, the rows.
void SetPatternByAngle(Point centre, Point point) {
  LoadAnglePatterns();
  Rect r;
  SetRect(&r, int16_t(centre.h - 100), int16_t(centre.v - 100), int16_t(centre.h + 100),
          int16_t(centre.v + 100));
  int16_t angle = 0;
  PtToAngle(&r, point, &angle);
  const int32_t index = (((angle % 180) * 4 + 45) / 90) % 8;
  PenPat(&gAnglePatterns[index]);
}

// ---- Aperture circles ------------------------------------------------------------------------

void SetApertureCircles(bool inner, bool outer, double innerFactor, double outerFactor) {
  gAperture.inner = inner;
  gAperture.outer = outer;
  gAperture.innerFactor = innerFactor;
  gAperture.outerFactor = outerFactor;
}

bool AreApertureCirclesShown() { return gAperture.shown; }

namespace {
// Draws on the window alone, whatever port is current, and in XOR, so a second call with the same
// rects takes the circles off. Pen and foreground are put back without the mirrored setters,
// because the offscreen port was not touched.
void FrameApertures() {
  WindowPtr w = GetGeoWindow();
  if (w == nullptr) return;
  GeoPortSaver port(w);
  PenState saved;
  GetPenState(&saved);
  RGBColor fg;
  GetForeColor(&fg);
  PenSize(1, 1);
  PenPat(&qd.black);
  PenMode(patXor);
  const RGBColor white{0xFFFF, 0xFFFF, 0xFFFF};
  RGBForeColor(&white);
  if (gAperture.inner) FrameOval(&gAperture.innerRect);
  if (gAperture.outer && gAperture.outerDrawn) FrameOval(&gAperture.outerRect);
  RGBForeColor(&fg);
  SetPenState(&saved);
}
}  // namespace

// A point recomputes the rects, so circles already shown must be removed first or their pixels
// stay behind; null frames the last rects again. In a rotated view nothing is drawn and the shown
// flag keeps its value.
void DrawApertureCircles(const Point* point) {
  DrawingCSSaver cs;
  SetDisplayCS(GetCurCS(), false);
  if (!IsViewUnrotated()) return;
  const double scale = ViewScale();
  if (point) {
    const int32_t r1 = int32_t(scale * gAperture.innerFactor);
    const int32_t r2 = int32_t(gAperture.outerFactor * scale);
    // The inner rect is widened by one pixel at left and top and two at right and bottom: r1 = 10
    // around h = 100 gives 89 to 112, while an outer radius of 20 gives 80 to 120.
    SetRect(&gAperture.innerRect, int16_t(point->h - r1 - 1), int16_t(point->v - r1 - 1),
            int16_t(point->h + r1 + 2), int16_t(point->v + r1 + 2));
    gAperture.outerDrawn = r2 != r1;
    SetRect(&gAperture.outerRect, int16_t(point->h - r2), int16_t(point->v - r2),
            int16_t(point->h + r2), int16_t(point->v + r2));
    gAperture.r1 = r1;
  }
  gAperture.shown = true;
  FrameApertures();
}

void RemoveApertureCircles() {
  if (!gAperture.shown) return;
  FrameApertures();
  gAperture.shown = false;
}

// ---- Scopes ----------------------------------------------------------------------------------

GeoPenSaver::GeoPenSaver() { SavePenState(&rec_); }
// The state is read from the current port before the kind changes both ports. The destructor
// writes it to both, so the mirror ends with the current port's former pen.
GeoPenSaver::GeoPenSaver(int32_t kind) {
  SavePenState(&rec_);
  SetGeoPenKind(kind);
}
GeoPenSaver::~GeoPenSaver() { RestoreGeoPenState(&rec_); }

GeoMirrorSaver::GeoMirrorSaver() : saved_(IsGeoOffscreenInUse()) {}
GeoMirrorSaver::GeoMirrorSaver(bool on) : saved_(IsGeoOffscreenInUse()) { UseGeoOffscreen(on); }
GeoMirrorSaver::~GeoMirrorSaver() { UseGeoOffscreen(saved_); }

// modeller_ must stay without an initializer: it is declared after cs_, so one would run after
// GetDisplayCS had filled it and wipe the saved value.
DrawingCSSaver::DrawingCSSaver() : cs_(GetDisplayCS(&modeller_)) {}
DrawingCSSaver::~DrawingCSSaver() { SetDisplayCS(cs_, modeller_); }
