#pragma once
// Part geometry from solid edges: straight edges become lines, round edges circles (in a CS of
// their plane when they are closed), elliptic edges curves, spline edges one curve or a chain
// of lines, arcs and curve pieces within a tolerance. Every entity gets connected end points at
// the edge's vertices, and the end points of a run are joined at the end. Tolerances are part
// units.
#include <cstdint>
#include <vector>

#include "geometry/entity_records.h"
#include "geometry/georef.h"
#include "geometry/georef_array.h"
#include "platform/vecmat.h"

class CBiEdge;
class CBiFace;
class CSolidList;
namespace Geom {
class Spline;
}

// One edge of a solid placed in CS solidCS into the current workgroup and CS; the made lines,
// circles and curves (not the points) are appended to created. True when something was made.
bool EdgeToGeometry(const CBiEdge& edge, int16_t solidCS, double tolerance, std::vector<GeoRef>& created);
// A spline edge: one curve below the geometric tolerance, else lines, arcs and curve pieces.
bool EdgeSplineToGeometry(const CBiEdge& edge, int16_t solidCS, double tolerance, std::vector<GeoRef>& created);
// A curve of the current CS with end points at the spline's points for t0 and t1 (0 and 1 when
// not given); a closed spline without parameters gets none. With a parameter the curve's range
// is [t0, t1].
GeoRef AddSplineCurveEntity(const Geom::Spline& s, const double* t0, const double* t1);
// A circle record fitted in its CS (rec.cs, the current CS when 0) whose plane has normal n in
// that CS, put into a CS of its plane: with n along Z only the direction flag follows n; otherwise
// a CS of the work piece in that plane is used (the flag flipped when it faces the other way) or
// one is made, and the centre and both ends are carried into it.
void FitCircleCS(trCircle& rec, const TPt3d& normal);
// Points at the entity's start and end, connected both ways.
void AddEndPoints(const GeoRef& entity);
// A border edge of a listed face: a boundary edge, or one whose other face is not listed.
bool IsBorderEdge(const CBiEdge& edge, int32_t solid, const CBiFace& face, const CSolidList& list);

// The plane CS of a circular edge of a solid in CS solidCS (one of its work piece in that plane,
// made when none is; created tells which), 0 for any other edge.
int16_t CircleEdgeCS(const CBiEdge& edge, int16_t solidCS, bool* created);
// The CS a run over the current selection converts in: the plane CS of its circular edges (the
// border edges of the listed faces, then the listed edges) when they all share one, else the
// current CS; the CSs this search made are deleted again when the circles do not share one.
int16_t ChooseConversionCS();
// The border edges of the listed faces, then the listed edges, of the current selection, in the
// CS ChooseConversionCS gives (current for the run, the former one current again at the end).
// out, when given, is emptied and receives the made lines, circles and curves (not the points)
// in the order they were made.
void ConvertListedEdgesToGeometry(double tolerance, GeoRefArray* out);
// The listed edges only, their points joined once at the end.
void ConvertEdgeListToGeometry(double tolerance, GeoRefArray* out);
// Both show what they made: the display toolbar's item 5 goes on and the geometry window is
// repainted whole, even when nothing was made.

// The undo kind of the edges-to-geometry command: the workgroup and the CS list, since a run
// may make CSs for its circles.
inline constexpr int32_t kEdgesToGeometryUndoKind = 17;
// Whether the command has something to convert: the display shows the solids' faces or edges
// for selection (toolbar items 6 and 7, and 11 or 4) and the face and edge list holds faces or
// edges.
bool CanConvertListedEdges();
// The command: one undo step of kEdgesToGeometryUndoKind, then ConvertListedEdgesToGeometry
// with the tolerance. False, nothing recorded or made, when it has nothing to convert.
bool ConvertListedEdgesCommand(double tolerance);
// Every edge of every live wire body of the current solid group, with the edges' colours; with
// freeSlots the wire solids' slots are freed afterwards.
void WireBodiesToGeometry(double tolerance, bool freeSlots);
