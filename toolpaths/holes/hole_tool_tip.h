#pragma once
// The tip of the tool that drills a hole: its reference radius and half point angle, and the
// length the pointed tip adds below a hole's cylindrical depth.
#include <cstdint>

// The values of a mill tool the tip is worked out from (part units, degrees).
struct HoleToolValues {
  int32_t millKind = 0;  // 7: centre drill
  double radius = 0;     // cutting radius
  double tipRadius = 0;
  double tipAngle = 0;   // full point angle
  double shankRadius = 0;
  double draftAngle = 0;
};

// radius: the radius the tip starts from (the cutting radius; a centre drill's shank radius);
// halfAngle: 90 when the angle lies outside 0.001 to 179.999 degrees, else half of it (a centre
// drill's taper angle in place of the point angle). Both are always written. False when the tool
// has no tip: its radius and its reference radius (the tip radius; a centre drill's cutting
// radius) agree within 5e-5.
bool HoleToolTipFromValues(const HoleToolValues& v, double* radius, double* halfAngle);

// The same for the tool at a tool number; false (outputs 0 and 90) for a number of 0 or below
// or a tool that is not a mill tool.
bool HoleToolTipRadiusAngle(int32_t tool, double* radius, double* halfAngle);

// min(tool radius, hole diameter / 2) / tan(half angle): the depth of the tip's cone inside the
// hole.
double ToolTipLength(double holeDiameter, double toolRadius, double halfAngleDeg);
