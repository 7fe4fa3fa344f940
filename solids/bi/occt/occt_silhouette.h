#pragma once
// Silhouettes of OpenCASCADE shapes seen along a direction: the boundary loops of the shadow,
// and the silhouette lines on the faces.
#include <vector>

#include <BRepTools_History.hxx>
#include <TopTools_MapOfShape.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Shape.hxx>
#include <gp_Dir.hxx>

namespace bi {

struct OccOutlineEdge {
  TopoDS_Edge edge;  // in model space, on the plane through the origin square to the direction
  TopoDS_Face face;  // the face of the shape the eye meets just inside the shadow; null if none
};

// The shadow's boundary loops along `view` (the direction the eye looks along), each running
// counter-clockwise seen from the eye about the shadow (holes the other way), edges in order,
// every edge oriented along its loop. False when the shape casts no shadow or the projection
// fails.
bool OccShadowOutline(const TopoDS_Shape& shape, const gp_Dir& view,
                      std::vector<std::vector<OccOutlineEdge>>& loops);

// The silhouette lines along `view` on the faces of the shape that are neither planes nor
// surfaces whose every normal is square to the view, as edges of model space (lying on those
// faces, within their domains). None when no face has a silhouette of its own. With a draft
// angle (radians, below a right angle either way) the lines are the isoclines instead: where
// the face's normal leans from square to the view by the angle towards it (normal . view =
// sin angle).
std::vector<TopoDS_Edge> OccSilhouetteLines(const TopoDS_Shape& shape, const gp_Dir& view, double angle = 0);

// The splitter cuts a face into its pieces as they lie in the face's parameter range, so a
// piece that runs across a periodic face's seam comes back as two, one on each side of it.
// Rejoins every two pieces of one face that meet only along images of the face's seam (the
// second piece's curves on the surface moved by the period), and notes in `history` (input to
// result, updated) each piece as the joined face's source and the seam piece as removed. An
// edge of `cuts` (the result's edges along the cutting lines) is never joined across, even
// where a cut runs along the seam.
TopoDS_Shape OccJoinAcrossSeams(const TopoDS_Shape& input, const TopoDS_Shape& split,
                                const Handle(BRepTools_History)& history, const TopTools_MapOfShape& cuts);

}  // namespace bi
