#pragma once
// The corner triad that turns with the view (red X, green Y, blue Z) and the manipulator triad
// at a 3-D point, both at a fixed size in pixels, lit by a light of their own (GL_LIGHT4), and
// leaving the GL state as they found it.
#include <cstdint>

#include "display/opengl/opengl_render_device.h"
#include "platform/quickdraw.h"

constexpr size_t kPrefsOrientationTriad = 3128;  // int32: the corner triad is shown

// Manipulator parts.
enum : uint32_t {
  kTriadArrowX = 1,
  kTriadArrowY = 2,
  kTriadArrowZ = 4,
  kTriadCentre = 8,
  kTriadTurnX = 0x100,
  kTriadTurnY = 0x200,
  kTriadTurnZ = 0x400,
};

// What the corner triad asks of the windows about it. The shell answers the window table's part
// (the process list, slot 5, lies over the geometry window's left edge); the viewports manager
// its layout, viewports and highlight. Unset, the geometry window is the one viewport (viewport 1,
// the current one) of layout 0, its highlight the first border colour (green), and no window
// table is asked.
struct CornerTriadQueries {
  uint8_t (*windowSlotFlag)(int16_t slot) = nullptr;          // the flag byte of the slot's window
  bool (*windowSlotRect)(int16_t slot, Rect* out) = nullptr;  // the rectangle in its record
  int32_t (*viewportLayout)() = nullptr;                      // 0 to 7
  GrafPtr (*viewportPort)(int32_t index) = nullptr;           // index 0 is viewport 1
  GrafPtr (*currentViewportPort)() = nullptr;
  void (*highlightColour)(float rgb[3]) = nullptr;
};
void SetCornerTriadQueries(const CornerTriadQueries& queries);
const CornerTriadQueries& GetCornerTriadQueries();

// How far right the corner triad of a drawable moves: the width of the window in slot 5 when it
// is shown and the drawable is one of the viewports the layout puts along that edge (layouts 1,
// 4 and 6: viewports 1 and 2; 5 and 7: viewports 1 and 3; the others viewport 1); else 0.
int32_t CornerTriadOffset(GLDrawTarget target);

// The axis letters X, Y and Z of the corner triad in its own display list (base + 1), made once
// per list base: screen-aligned bitmaps in the axis colours just past each axis' tip.
void MakeTriadLabelList(uint32_t listBase);

// At window point (x, y) (from the viewport's lower left), size pixels long. solid: shafts and
// heads as cylinders and cones (an accelerated format), else lines only; with solid the current
// viewport's triad is underlaid by its highlight. The letters come from list base + 1 when it
// exists, unless flag 0x8 of the display preferences' flag word is set.
void DrawOrientationTriad(GLDrawTarget target, int32_t x, int32_t y, int32_t size, uint32_t listBase, bool solid);
void DrawManipulatorTriad(const Point3* at, int32_t size, uint32_t flags);

// The axis block a module draws over the geometry window: the three axes of a CS as the current
// view shows them (red X, green Y, blue Z), from window pixel (h, v) counted from the top left,
// as world-to-screen points are, each shaft size pixels long (1 to 4096) with its head reaching
// up to a fifth past it. cs: the CS whose axes are shown (a part CS or a machine CS), 0 the
// current CS. options: kAxisBlockSolid draws shafts and heads as cylinders and cones, else
// lines. dc: the geometry window's native drawable (what the GL device-context query answers) or
// null for it. The block is lit by a light of its own and drawn over the scene (the depth under
// its square is cleared); lighting, culling, material, depth, line, colour and enable state are
// as they were. 0 drawn; -1 OpenGL does not draw the geometry window or dc is another drawable;
// -2 a size out of range or a CS that does not exist; nothing is drawn then.
constexpr int32_t kAxisBlockSolid = 1;
constexpr int32_t kMaxAxisBlockSize = 4096;
int32_t DrawAxisBlock(const void* dc, int32_t h, int32_t v, int32_t size, int32_t cs, int32_t options);
void DrawAxisLines(double length, double headLength, double headHalfWidth, bool highlighted);
// 270 degrees of a torus about z, clockwise from +x.
void DrawTorusArc(double tube, double ring, int32_t sides, int32_t rings);
