#pragma once
// The cones at the tip of a drilling tool and the levels they tie together on a drilling tab:
// the diameter the tool cuts at the hole's top, the depth where its full diameter is reached,
// the bottom for an entered tip diameter, and the peck steps over the depth. Part units,
// angles in degrees. A center drill is a pilot tip below a countersink cone: its pilot cone
// runs from its cutting radius to nothing, its countersink from its shank radius down to its
// cutting radius at the draft angle, above the pilot's flute length.
#include <cstdint>

struct trOpInfo;

struct DrillTipTool {
  bool mill = false;      // a mill tool; the rest is 0 for any other class
  int32_t millType = 0;   // 7: center drill
  double cuttingRad = 0;
  double tipRad = 0;
  double tipAngle = 0;    // full point angle
  double shankRad = 0;
  double draftAngle = 0;
  double fluteLen = 0;
};
DrillTipTool DrillTipToolOf(int32_t tool);

// tan(90 - halfAngle) x diameter / 2: the length of a pointed cone of that diameter.
double ConeLength(double halfAngle, double diameter);
// The length from the tool's point to where its cone ends. 0 when the cone's angle is
// degenerate (|sin| or |cos| under 0.00005) or its two radii agree within the unit tolerance;
// a center drill adds its pilot cone and flute length.
double DrillTipLength(const DrillTipTool& tool);
// The diameter the tool cuts at top when its point is at bottom: 0 for a tool that is not a mill
// tool, the full diameter when the cone is degenerate or already left behind, 0 above the point.
double TipDiameterAtTop(const DrillTipTool& tool, double top, double bottom);
// The bottom at which the tool cuts the diameter at top, the diameter clamped to the cone.
double BottomForTipDiameter(const DrillTipTool& tool, double top, double bottom, double diameter);

// The same for a drilling process record and the tool it drills with.
double TipDiameterAtTop(const trOpInfo& info, int32_t tool);
double FullDiameterDepth(const trOpInfo& info, int32_t tool);

// The pecks over the record's depth (top less bottom) by its requested peck: the helix cycle
// (15) takes the requested peck as its step and one peck; the other cycles the fewest pecks no
// deeper than the requested one, at most 32,767 (the count's width; a capped count is logged),
// and step by depth / count. Answers the count.
int32_t UpdatePeckSteps(trOpInfo& info);

// Whether the drilling tab takes the process's bottom from its selection: a mill drilling
// process whose depth mode (the int at 3337) is not 6, the absolute depth.
bool ProcessDepthFromSelection(int16_t process);
