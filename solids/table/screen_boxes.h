#pragma once
// Modeller boxes of bodies, faces and edges on the screen: the rectangle a changed solid covers
// (so that only it is repainted), whether a box shows in a clip rectangle or region, and whether
// a solid's shaded facets touch a rectangle the user drew or picked.
//
// The view transform, the geometry window's repaint and the display-options toolbar belong to
// the display. They are reached through one small view interface that the display fills; an
// empty interface is no display: nothing projects, nothing is invalidated, nothing is hit.
#include <cstdint>

#include "platform/quickdraw.h"
#include "solids/bi/body_interface.h"
#include "solids/table/solid_records.h"

struct SolidViewHooks {
  // Makes a CS current for drawing; with the modeller flag 1 the view takes metres.
  void (*setDisplayCS)(int16_t cs, int modellerFlag) = nullptr;
  // The current world-to-screen transform in the screen plane: pixels, y growing downwards.
  // False when no view is set up.
  bool (*worldToView)(const TPt3d& p, double* x, double* y) = nullptr;
  // The current port's rectangle.
  bool (*portRect)(Rect* out) = nullptr;
  // Marks a rectangle of the geometry window for repaint (null: the whole window); with
  // rebuild false only the window is redrawn from its off-screen image.
  void (*refreshGeoWindow)(bool rebuild, const Rect* area) = nullptr;
  bool (*isFullRedrawPending)() = nullptr;
  // Items 6, 7 and 11 of the display-options toolbar (false / 0 when it is not in use).
  bool (*displayBarItem6On)() = nullptr;
  int32_t (*displayBarItem7)() = nullptr;
  bool (*displayBarItem11On)() = nullptr;
  // Item 4 of the toolbar, and turning its item 5 on when it is off (made geometry shows).
  bool (*displayBarItem4On)() = nullptr;
  void (*showDisplayBarItem5)() = nullptr;
  // The face-and-edge list's display: the OpenGL renderer's stale mark of a solid, the edge
  // highlight, the listed edges of the current selection and the whole-solid drawing of a
  // stashed solid.
  void (*invalidateSolidDisplay)(int32_t solid, UBiEntity entity) = nullptr;
  void (*hiliteSolidEdge)(int32_t solid, UBiEntity edge, int16_t cs) = nullptr;
  void (*drawListedEdges)() = nullptr;
  void (*drawSolidEntity)(int32_t solid) = nullptr;
  // The OpenGL renderer's stale mark of a body whose facet tolerance changed.
  void (*invalidateBodyDisplay)(CBiId body) = nullptr;
};
void SetSolidViewHooks(const SolidViewHooks& hooks);
const SolidViewHooks& GetSolidViewHooks();

bool SolidDisplayBarItems6And7On();
bool SolidDisplayBarItem11On();
bool SolidDisplayBarItem4On();

// Outcode bits of a projected point against a rectangle.
enum : int { kOutLeft = 1, kOutAbove = 2, kOutRight = 4, kOutBelow = 8 };

// A screen rectangle as a box of reals: x from left to right, y from top to bottom.
struct ScreenBox {
  double left = 0, top = 0, right = 0, bottom = 0;
  static ScreenBox Of(const Rect& r) { return {double(r.left), double(r.top), double(r.right), double(r.bottom)}; }
};

int ScreenOutcode(double x, double y, const ScreenBox& box);
// True when the rectangle lies wholly on the outer side of one edge of the triangle.
bool TriangleMissesRect(const ScreenBox& box, const double p0[2], const double p1[2], const double p2[2]);

// The screen rectangle of a 3-D box (the box's own units: metres with the modeller flag),
// widened to whole pixels and clamped to the port grown by one pixel. False (out empty) when no
// view is set up, the box is empty or it lies wholly outside the grown port.
bool ScreenRectOfBox(const CBox3d& box, int16_t cs, int modellerFlag, Rect* out);

// Projects the box, grows the rectangle by `growth` on every side and marks it for repaint.
void InvalBiBoxInCS(const CBiBBox& box, int16_t cs, int modellerFlag, int16_t growth);
// The entry points of every change of a solid. Nothing while the 2-D solid display is off;
// nothing (and 1) while a full redraw is pending; otherwise the box grown by one pixel, and 0.
int32_t InvalSolidBox(int32_t solid);
int32_t InvalBodyBox(CBiId body, int16_t cs);
int32_t InvalFaceBox(UBiEntity face, int16_t cs);
int32_t InvalEntityBox(UBiEntity entity, int16_t cs);

void BiBoxScreenRect(const CBiBBox& box, Rect* out, int16_t cs, int modellerFlag);
// True when the box's screen rectangle (modeller flag 1) meets the clip: the given rectangle,
// else the bounds of the given region, else the port. `inside` tells whether it lies wholly in.
bool BiBoxToScreenRect(const CBiBBox& box, int16_t cs, const Rect* clip, RgnHandle region,
                       Rect* intersection, bool* inside);

// Rubber-band and aperture picking: true when the solid's shaded facets touch the rectangle.
bool SolidTouchesRect(const SolidRec& solid, const Rect& rect);
// The same test with the box rejection of regions and faces left out: every triangle of every
// face is tried (the reference the benchmark compares with).
bool SolidTouchesRectEveryTriangle(const SolidRec& solid, const Rect& rect);
