#pragma once
// Tool-swept regions of lathe cuts: the area a lathe tool covers while its reference point
// follows a path. A cut path is first closed into a zero-width loop (out and back along
// itself); that loop, or any region, is offset by the tool's nose radius and swept along the
// two cutting-edge directions of the insert, or, for form tools, swept with the whole tool
// outline. Region elements are stamped with move class 1.
#include <cstdint>

#include "platform/vecmat.h"

class CPath;
class CPathRgn;
struct trOpInfo;

// What the stock model keeps of the operation being computed.
struct LatheOpCutInfo {
  uint16_t tool = 0;
  int32_t workpiece = 0;      // of the current operation coordinate system
  int32_t side = 0;           // 0 and 1 the two sides of the path, 2 the reference point on it
  int32_t idod = 0;           // the operation's ID/OD code
  double sweep_tolerance = 0; // form tools; 0 or less: the part machining tolerance
  uint8_t tool_side_flag = 0; // handed to the lathe direction functions of the tool
  uint8_t keep_rightmost = 0;
};

// The parameters of SweepRgnShapes.
struct FormSweepParams {
  uint8_t same_side = 1;        // 0: sides 0 and 1 exchanged
  uint8_t split_quadrants = 0;
  uint8_t flag = 0;
  int32_t side = 0;
  int32_t code = 0;             // handed to the form-tool sweep (the ID/OD code)
  double distance = 0;
  double tolerance = 0;
};

// The offsetter's angle step at distance d: 1 up to sqrt(2) xAccuracy, else the chord angle
// 2 (a/|d|) sqrt((1 - a/|d|)(1 + a/|d|)) with a = xAccuracy.
double OffsetArcStep(double d);
// 0 or 1: whether the cut runs in its working direction (by the ID/OD code).
int32_t CutPathRunsForward(CPath& path, const LatheOpCutInfo& info);
// Copies the cut path (stamped) into region's current shape and, unless side is 2 or the path
// closes already, back along itself.
void CloseCutPath(CPath& cut, int32_t side, CPathRgn& region);
void BuildCutRgnFromPath(CPath& cut, LatheOpCutInfo info, CPathRgn& out);
void SweepCutRgn(CPathRgn& region, const LatheOpCutInfo& info, CPathRgn& out);
// src offset by distance (sign inverted unless keepSign) on side, then swept along the tool's
// reference direction and its two tip edges. tool 0: offset only.
void OffsetRgnByTool(CPathRgn& src, CPathRgn& out, int32_t tool, bool toolSideFlag, int32_t side,
                     bool keepSign, bool plain, double distance);
void OffsetRgn(CPathRgn& src, CPathRgn& out, int32_t side, double distance);
void SweepRgnWithFormTool(CPathRgn& src, CPathRgn& out, bool sameSide, const LatheOpCutInfo& info,
                          double distance);
void SweepRgnShapes(CPathRgn& src, CPath& toolShape, const FormSweepParams& params, CPathRgn& out);
// The offset of shape through the path offsetter, cleaned; false (shape unchanged) when nothing
// is left.
bool OffsetPathWithCleanup(CPath& shape, double distance, int32_t side, bool closed,
                           double tolerance, int32_t direction);
void SweepRgnByTipDirection(CPathRgn& src, CPathRgn& out, int32_t tool, bool toolSideFlag,
                            bool flip1, bool flip2);
bool GetLatheToolSweepShape(int32_t tool, int32_t cs, bool rotate, bool split, CPath& out);
// The tool outline placed at position and swept along travel, as one closed shape of out.
void BuildToolRgnAt(CPath& toolShape, CPathRgn& out, const TPt3d& position, const TPt3d& travel);

// The outline of the area a closed loop of direction `direction` (1 counter-clockwise) covers
// when moved along the vector, appended to out; an open path is swept the same way.
void SweepPathAlongVector(CPath& source, const TPt3d& vector, int32_t direction, CPath& out);

// Whether tool n is a form tool (or no tool).
bool IsNonCuttingTool(int32_t tool);
