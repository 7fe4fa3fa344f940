#pragma once
// Numbers about the tool the post works on: its number as the machine knows it (the tool id of
// an automatic-change tool), turret group, turret position and sub-position, the tools of the
// next tool change and of the flow's turret, the length-offset numbers, and the tool's geometry
// (radius, diameter, lengths, corner radius, lathe widths). Lengths are in output units unless a
// row says part units.
#include <cstdint>

// The number the post writes for a tool: -1 for a tool number of 0 or below, the tool id of a
// tool in an automatic-tool-change position, else the tool number.
int32_t PostToolNumber(int32_t tool);

// The length of a mill tool's point, part units: (r - tip) cos a / sin a with r the cutting
// radius, tip the tip radius and a half the point angle (a centre drill's own angle); 0 when the
// sine or cosine is below 5e-5 or the radii agree within the geometric tolerance. A centre
// drill adds its shoulder cone and its pilot length.
double GetToolPointLength(int32_t tool);

// A lathe tool's width as numbers 350 and 428 give it (full: the groove tool's tip offset
// counted, the thread tool's width given), part units; 0 for a mill tool or no tool.
double LatheToolWidth(int32_t tool, bool full);

// A lathe tool's angles in degrees as the post writes them (0 for tools without edge angles):
// the cutting edge's angle from the tool frame less the tip half angle and its front angle, and
// the same from the stored insert angle.
double LatheEdgeAngle(int32_t tool);
double LatheFrontAngle(int32_t tool);
double LatheInsertAngle(int32_t tool);
double LatheInsertFrontAngle(int32_t tool);

// The direction angle in degrees (atan2 of Y and X, -180 to 180) of a lathe tool's vector of
// that kind, carried into work piece wp's frame when wp is above 0, negated when asked. Kind 2
// is the orientation vector, the direction its orientation code names; the tool has no other
// vector kinds yet, and they give 0, as does a tool that is no lathe tool.
double LatheToolVectorAngle(int32_t tool, int32_t kind, int32_t wp, bool negate = false);

void RegisterToolNumberBuiltins();
