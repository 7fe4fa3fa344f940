#pragma once
// Picks on the displayed solids: their edges along the facet polylines the modeller gives, the
// wire bodies' edges, and their faces through a pick render of the software polygon renderer.
// Solids are the display's solids (display/opengl/solid_drawing.h) in slot order; deleted,
// hidden and stashed ones are never hit, nor a body that no longer exists.
#include "display/picking/pick_records.h"
#include "platform/quickdraw.h"
#include "platform/vecmat.h"

#include <cstdint>
#include <vector>

struct SolidHit;

// Solid edges (kind 64) of every visible solid: each solid's system becomes the display system,
// the aperture is set to the default, and of a face whose screen box meets the pick rectangle
// each edge (every one while all edges are pickable, else the boundary edges only) is tested
// piece by piece; the first piece that crosses the rectangle gives a hit {solid, 13} with the
// edge's id as sub-id, and the walk moves on to the next edge.
bool ScanSolidEdges(Point local, PickList& list);
// The edges (kind 128) of visible wire bodies (modeller body type 3).
bool ScanType3BodyEdges(Point local, PickList& list);
// Whether every edge of a solid may be picked (the default) or only its boundary edges.
void SetAllSolidEdgesPickable(bool on);
bool AreAllSolidEdgesPickable();

// Faces (kind 32) of the displayed solids while solids are shown (display toolbar items 6 and
// 7): with a total limit of 1 the face under the pick rectangle's centre, nearest first; with a
// larger limit every face that shows inside the rectangle. Unless face selection (toolbar item
// 4) is on, the face hits then become one solid hit (kind 16) per solid.
bool PickFaces(Point local, PickList& list);
// Single-hit forms: the solid slot and the modeller id of the face or edge; false (slot -1)
// when nothing is there.
bool PickFaceAt(Point local, int32_t* solid, int32_t* faceId);
bool PickSolidEdgeAt(Point local, int32_t* solid, int32_t* edgeId);
bool PickType3BodyAt(Point local, int32_t* solid, int32_t* edgeId);

// For the solid vertex and edge tools, while the solid selection holds edges: of the selected
// solids whose screen box meets the pick rectangle, the first edge whose screen box meets it
// gives, with vertices wanted, its first end inside the rectangle (is-vertex set); otherwise its
// point nearest the pick point when that lies within the pick distance. The position is in the
// solid's own coordinate system. False (solid -1) when nothing qualifies.
bool PickSolidEdgeOrVertex(Point local, int32_t* solid, int32_t* entityId, bool vertices, bool* isVertex,
                           TPt3d* position);

// The OpenGL renderer's pick inside the current pick rectangle with cs as the display system:
// the solids and faces drawn there, the faces that show only. True when it found any.
bool PickRegionGL(int16_t cs, std::vector<SolidHit>* hits);
