#pragma once
// Toolpaths into part geometry: every motion element read becomes a point, line, circle or curve
// entity of the current workgroup, in the current CS (element coordinates are taken as they are).
// Consecutive entities share a point entity where one ends within the joint tolerance of where
// the next starts, and are joined through it; the chain can be closed onto its first point. For
// five-axis elements a line along the tool axis can be added at each end ("ToolAxisGeom" marker
// file in the program folder).
#include <cstdint>

#include "geometry/georef.h"
#include "pathdata/readers/readers_algo.h"
#include "platform/vecmat.h"

class CFeature;
class CLoopReader;
class CPath;

// The caller's options, fields in the order callers fill them.
struct MakeGeoOptions {
  uint8_t closeChain = 0;  // join the last entity to the first point, drop the last end point
  uint8_t draw = 0;        // draw each new entity at once
  uint8_t select = 0;      // add each new entity to the geometry selection
  double jointTol = 0;     // largest per-axis gap between an end and the next start to share a point
};

// What the conversion asks of the layers above the path layer: the geometry window (drawing, the
// point display switch) and the tools of the part (current tool, its status and length). Empty
// members give the neutral answer noted.
struct PathGeometryHooks {
  void (*drawGeoEntity)(const GeoRef& ref) = nullptr;  // nothing drawn
  bool (*arePointsShown)() = nullptr;                  // false
  int32_t (*curTool)() = nullptr;                      // 0: no tool
  int32_t (*getToolStatus)(int32_t tool) = nullptr;    // 0
  double (*getMTlLen)(int32_t tool) = nullptr;         // 0
};
void SetPathGeometryHooks(const PathGeometryHooks& hooks);
const PathGeometryHooks& GetPathGeometryHooks();

// The conversion of the reader's elements from its first (the reader is reset). noMarks: no move
// class is copied onto the entities (paths whose type is not 0). Returns the last entity made,
// {-1, 11} when none.
GeoRef MakeGeometryFromPath(CLoopReader& reader, bool noMarks, const MakeGeoOptions& options);

// One element as geometry of the current workgroup, as MakeGeometryFromPath makes it (a point, a
// line between its two end points, a circle, a curve), its move class marking the entities;
// nothing drawn, selected or joined to what was there. Returns the last entity made.
GeoRef AddFeatureGeometry(const CFeature& feature);

// A point entity at p (current CS, no joins yet) with the marks of the move class applied unless
// noMarks; drawn when asked and points are shown, selected when asked.
GeoRef MakePointEntity(const TPt3d& p, int32_t moveClass, bool noMarks,
                       const MakeGeoOptions& options);
// A line from `from` to `to` between two new point entities (without marks), joined to both.
// The points are drawn and selected as the options say; the line is neither.
GeoRef MakeAxisLine(const TPt3d& from, const TPt3d& to, const MakeGeoOptions& options);
// The entity's attribute byte after the element's move class (field 0): bit 0 set: bits 7 and 5
// cleared; else bit 2 set: bit 5 set; else (also without a class, -1): bit 7 set, bit 5 cleared.
void MarkGeoByMoveClass(int32_t moveClass, const GeoRef& ref);

// Whether tool-axis lines are made: a file "ToolAxisGeom" readable in the program folder. Looked
// for once per run (once per program folder).
bool ToolAxisGeomOn();
// Length of the tool-axis lines: the current tool's length when it is a ready mill tool, else 1.
double ToolAxisLineLength();

// The action form for ForEachFeature: for every element of the given type read, the pattern path
// moved by the element's start is turned into geometry.
FeatureAction MakeGeometryAtElements(CPath& pattern, int32_t type, const MakeGeoOptions& options);
// For every POINT element of points, the pattern moved to that point is turned into geometry.
void MakeGeometryAtPoints(CPath& pattern, CPath& points, const MakeGeoOptions& options);

// The toolpath (0, slot) of an operation 1 .. 16000 as geometry: drawn, not selected, not closed,
// joint tolerance 0.0002 x the unit tolerance. Nothing for an operation without a stored path.
void MakeOpToolpathGeometry(int16_t op);

// One element as geometry the way the exchange area's FeatureToGeo makes it (toolpath readers
// and machining engines showing intermediate results); the area installs it at start-up. Unset:
// nothing is made.
using FeatureGeometrySink = void (*)(const CFeature& feature);
void SetFeatureGeometrySink(FeatureGeometrySink sink);
void ShowFeatureAsGeometry(const CFeature& feature);
