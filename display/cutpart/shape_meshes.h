#pragma once
// Render meshes of profile cells: a profile of revolution turned about its axis into a mesh of
// meridians, or a placed flat cell extruded into a prism, both projected through the current
// view into render space (x, y pixels, z depth units) and shaded from the light direction in
// the ramp of their shape mode.
//
// Revolved layout: point n × i + m is profile point i on meridian m (m × 360 / n degrees from +X
// about the tool axis). A part whose last profile point lies within 10 unit tolerances of the
// axis has that point once, as its last point (tip flag set); the other open parts close with a
// top cap (face 0) and a bottom cap (the last face). Faces 1 to n are the sectors of the first
// profile row, n + 1 to 2n those of the second, and so on.
#include <cstdint>

#include "display/cutpart/render_colors.h"
#include "display/cutpart/shape_records.h"
#include "tools/profiles/profile_cells.h"

// The render setting that shows the non-cutting top and tip of a tool (and its holder parts) in
// colour band 2; off until the render preferences set it.
void SetNonCuttingBandShown(bool on);
bool IsNonCuttingBandShown();

// Revolves every cell into one record of *out (released first by the caller). cs becomes the
// display CS for the projection (the previous one is restored); matrix, when given, places the
// cells first. With centre, *depthOffset becomes minus the middle of the depth range of all
// records; in every case *depthOffset is added to every depth. A list of no cells gives null.
void MakeRevolvedShapes(const CellList& cells, int16_t cs, int32_t mode, int32_t meridians,
                        const trMatrix* matrix, double depthScale, ShapeRecord** out, bool centre,
                        double* depthOffset);
// Extrudes every placed cell into a prism between its face and its placement's top face
// (translated by the depth and scaled about the centre), through the current display CS.
void MakeFlatShapes(const PlacedCellList& cells, int32_t workPiece, int32_t mode,
                    double depthScale, ShapeRecord** out, bool centre, double* depthOffset);
// Turns the mesh, kept in render space, by `turn` given in display CS cs (about the point that
// depth offset and scale put at the view origin): points, boxes, normals, facing and shades.
void TransformShapeMesh(ShapeRecord* mesh, double depthOffset, double depthScale,
                        const trMatrix& turn, int16_t cs);
// Facing from the screen positions of the facet's first, second and middle vertices: 1 when
// (q.y - p0.y)(p1.x - p0.x) - (q.x - p0.x)(p1.y - p0.y) < 0.
void UpdateCellFacing(ShapeFacet& facet, Handle points);
// The shade index of a view-space normal in a ramp: round(|n·L| (count - 1)) when the normal and
// the light agree, 1 otherwise, plus the ramp's first index.
uint16_t ShadeOfNormal(const TPt3d& n, const RampDescriptor& ramp);
