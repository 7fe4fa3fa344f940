#pragma once
// The thin drawing layer of the geometry window over the port interface: mirrored colour and
// pen setters (they repeat their effect on the pass's mirror port), recording primitives (they
// extend the pass's dirty rect), the pen table of the draw kinds, the entity, path and CS-edge
// colours, and scope objects that put port, pen and colours back on every way out.
#include "display/geowindow/geo_pass.h"
#include "platform/quickdraw.h"
#include "platform/rgb_color.h"

#include <cstdint>

// ---- Mirrored state setters ------------------------------------------------------------------
void SetGeoForeColor(const RGBColor& rgb);
void SetGeoPmForeColor(int16_t index);
void SetGeoBackColor(const RGBColor& rgb);
void SetGeoPenKind(int32_t kind);  // kind 1 draws as kind 0
struct GeoPenStateRec {
  PenState pen;
  int16_t textMode;
};
void SavePenState(GeoPenStateRec* rec);
void RestorePenState(const GeoPenStateRec* rec);
void RestoreGeoPenState(const GeoPenStateRec* rec);  // on the mirror port too
void GeoAnimateEntry(int16_t index, const RGBColor& rgb);
int32_t GetGeoColorIndex();

// ---- Recording primitives (current port only) ------------------------------------------------
void GeoMoveTo(int16_t h, int16_t v);
void GeoLineTo(int16_t h, int16_t v);
void GeoMove(int16_t dh, int16_t dv);
void GeoLine(int16_t dh, int16_t dv);
void GeoFrameOval(const Rect& r);
void GeoPaintOval(const Rect& r);
void GeoPaintRect(const Rect& r);

// Sets pattern, text mode, pen mode and pen size of the current port from the pen table; other
// kinds leave the pen as it is.
void SetPenKind(int32_t kind);
// EraseRect when it can erase; over a gradient background (and unless forced) the rectangle is
// repainted instead.
void GeoEraseRect(const Rect& r, bool force);

// ---- Colours ---------------------------------------------------------------------------------
constexpr int32_t kColorApplied = 18;
// Sets the foreground from the renderer's colour table and returns 18, or returns the number of
// a custom or pending colour without setting anything. cs 0 is none.
int32_t ChooseEntityColor(int32_t kind, int16_t cs, bool selected, uint8_t flags, uint8_t custom,
                          int32_t pathKind);
void SetEntityColor(int32_t kind, int16_t cs, bool selected, uint8_t flags, uint8_t custom);
void SetPathColor(int32_t kind, int32_t pathKind);
void SetPendingPathColor(bool on, int32_t number);
int32_t GetPendingPathColor();
void SetCSEdgeColor(int16_t cs, bool highlighted);
RGBColor GetCSEdgeColor();
// The colours of the custom colour numbers (1 to 16) and of the path colour table (1 to 10).
RGBColor CustomColorRGB(int32_t number);
RGBColor PathColorRGB(int32_t number);
int32_t CustomColorNumber(uint8_t custom);

// The pen pattern that follows the direction from centre to point (dashes along a line).
void SetPatternByAngle(Point centre, Point point);

// ---- Aperture circles ------------------------------------------------------------------------
void SetApertureCircles(bool inner, bool outer, double innerFactor, double outerFactor);
void DrawApertureCircles(const Point* point);
void RemoveApertureCircles();
bool AreApertureCirclesShown();

// ---- Scope objects ---------------------------------------------------------------------------
class GeoPortSaver {
 public:
  GeoPortSaver() : saved_(GetQDPort()) {}
  explicit GeoPortSaver(GrafPtr port) : saved_(GetQDPort()) {
    if (port) SetPort(port);
  }
  ~GeoPortSaver() { SetPort(saved_); }
  GeoPortSaver(const GeoPortSaver&) = delete;
  GeoPortSaver& operator=(const GeoPortSaver&) = delete;

 private:
  GrafPtr saved_;
};

// Runs `f` on the current port and then, when a mirror port other than the current one is set
// (and `mirrorToo`), once more on the mirror: what the geometry window draws goes to both.
template <class F>
void OnGeoPorts(F f, bool mirrorToo = true) {
  f();
  GrafPtr mirror = GetGeoMirrorPort();
  if (mirrorToo && mirror && mirror != GetQDPort()) {
    GeoPortSaver saver(mirror);
    f();
  }
}

class GeoPenSaver {
 public:
  GeoPenSaver();
  explicit GeoPenSaver(int32_t kind);
  ~GeoPenSaver();
  GeoPenSaver(const GeoPenSaver&) = delete;
  GeoPenSaver& operator=(const GeoPenSaver&) = delete;

 private:
  GeoPenStateRec rec_;
};

class GeoForeColorSaver {
 public:
  GeoForeColorSaver() { GetForeColor(&saved_); }
  ~GeoForeColorSaver() { SetGeoForeColor(saved_); }
  GeoForeColorSaver(const GeoForeColorSaver&) = delete;
  GeoForeColorSaver& operator=(const GeoForeColorSaver&) = delete;

 private:
  RGBColor saved_;
};

class GeoBackColorSaver {
 public:
  GeoBackColorSaver() { GetBackColor(&saved_); }
  ~GeoBackColorSaver() { SetGeoBackColor(saved_); }
  GeoBackColorSaver(const GeoBackColorSaver&) = delete;
  GeoBackColorSaver& operator=(const GeoBackColorSaver&) = delete;

 private:
  RGBColor saved_;
};

class GeoMirrorSaver {
 public:
  GeoMirrorSaver();
  explicit GeoMirrorSaver(bool on);
  ~GeoMirrorSaver();
  GeoMirrorSaver(const GeoMirrorSaver&) = delete;
  GeoMirrorSaver& operator=(const GeoMirrorSaver&) = delete;

 private:
  bool saved_;
};

class DrawingCSSaver {
 public:
  DrawingCSSaver();
  ~DrawingCSSaver();
  DrawingCSSaver(const DrawingCSSaver&) = delete;
  DrawingCSSaver& operator=(const DrawingCSSaver&) = delete;

 private:
  int16_t cs_;
  bool modeller_;
};

// Whether cs is the current CS of the part (machine-side aliases of the same system count).
bool IsCurrentDrawingCS(int16_t cs);
