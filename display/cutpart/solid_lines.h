#pragma once
// Solids drawn in the geometry window without OpenGL as lines on the current port (mirrored into
// the off-screen image when it is in use): the edges of every shown solid and, in line mode, the
// facet meshes of bodies whose edges do not show their shape; and the highlight of listed and
// pre-selected edges. Each region, face and edge is culled by its screen box before its
// tessellation is read.
#include <cstdint>
#include <vector>

#include "platform/vecmat.h"
#include "solids/bi/body_interface.h"

// The solid pass of a full repaint: the shaded solids, then the lines. True.
bool DrawSolids2D();
// The edges and, in line mode, the face meshes of one solid of the display's solid source.
void DrawSolidLines(int32_t solid);
// A facet body, or one with a region of fewer than 4 edges (a sphere, a cylinder): its edges do
// not show its shape.
bool BodyNeedsFaces(CBiId body);
// Points in the display CS as a polyline on the screen: a point outside the 16-bit screen range
// is reached by the segment clipped to the port, never by a line to the clamp border. Fewer than
// 2 points draw nothing.
void DrawDisplayPolyline(const std::vector<TPt3d>& points);

// One edge of solid `solid` in the highlight pen (pen 4), unless the solid is stashed, solids
// are not shown or a full redraw is under way.
void HiliteSolidEdge(int32_t solid, UBiEntity edge, int16_t cs);
// Every edge of the face-and-edge list, of solids not stashed, in pen 4; with beginPass a
// drawing pass of its own is opened and closed.
void DrawListedEdges(bool beginPass);

// What the lines pass counts, for the tests and the benchmark: edges and strips read.
struct SolidLineStats {
  int32_t edgesDrawn = 0;
  int32_t stripsDrawn = 0;
  int32_t segments = 0;
};
SolidLineStats& GetSolidLineStats();
