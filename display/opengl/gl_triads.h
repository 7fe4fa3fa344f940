#pragma once
// The corner triad that turns with the view (red X, green Y, blue Z) and the manipulator triad
// at a 3-D point, both at a fixed size in pixels, lit by a light of their own (GL_LIGHT4), and
// leaving the GL state as they found it.
#include <cstdint>

#include "display/opengl/opengl_render_device.h"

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

// At window point (x, y) (from the viewport's lower left), size pixels long. solid: shafts and
// heads as cylinders and cones (an accelerated format), else lines only.
void DrawOrientationTriad(GLDrawTarget target, int32_t x, int32_t y, int32_t size, uint32_t listBase, bool solid);
void DrawManipulatorTriad(const Point3* at, int32_t size, uint32_t flags);
void DrawAxisLines(double length, double headLength, double headHalfWidth, bool highlighted);
// 270 degrees of a torus about z, clockwise from +x.
void DrawTorusArc(double tube, double ring, int32_t sides, int32_t rings);
