#pragma once
// Stock bodies of work pieces whose stock is not a solid: meshes of closed convex pieces made
// from the stored stock profile (extruded or revolved), the stored stock regions (slabs), a
// lathe bar (cylinder) or the stock box, for slicing, STL export and the plug-in outline.
#include <cstdint>

#include "platform/vecmat.h"
#include "solids/profiles/convex_mesh.h"

class CPath;
struct CRgnContainer;

// The work piece's stored stock profile as one closed loop, counter-clockwise: the stored path
// itself, or the first shape of the first region of a stored region table. False when none.
bool ReadStockProfile(int32_t w, CPath& out);
// The tolerance the stock display draws curves with: 0.003 x the larger view extent over the
// zoom scale; 0 while the geometry window gives no view extents.
double StockDisplayTolerance();

// The stored profile (in shapeCS) extruded over [start, start + height] along the plane CS's Z,
// into targetCS.
void ExtrudedStockMesh(int16_t shapeCS, int16_t planeCS, int16_t targetCS, int32_t w, double start,
                       double height, double tolerance, StockMesh& mesh);
// The stored profile turned about the X axis of its CS (a lathe stock profile), into targetCS.
void LatheRevolvedMesh(int16_t shapeCS, int16_t targetCS, int32_t w, double tolerance, StockMesh& mesh);
// The stored profile turned about the plane CS's Z axis when that lies in the profile's plane,
// else about the profile CS's Y axis; into targetCS.
void RevolvedMesh(int16_t shapeCS, int16_t planeCS, int16_t targetCS, int32_t w, double tolerance,
                  StockMesh& mesh);
// A bar of the radius about the base CS's Z through the centre, from the centre's z over the
// height (negative: downwards), into targetCS.
void CylinderStockMesh(int16_t baseCS, int16_t targetCS, const TPt3d& centre, double radius, double height,
                       double tolerance, StockMesh& mesh);
// One prism filling the box of the work piece's base CS, into targetCS.
void BoxStockMesh(int32_t w, const CBox3d& box, int16_t targetCS, StockMesh& mesh);
// Slabs of the stored regions, highest first: each reaches from its own z up to the z of the
// region above it (the first up to the stock top). Outer loops only: a slab has no holes.
void StoredRegionMesh(CRgnContainer& stored, int16_t targetCS, int32_t w, double tolerance, StockMesh& mesh);
// The stock body of a work piece by whatever describes it, in targetCS.
void BuildStockMesh(int32_t w, int16_t targetCS, StockMesh& mesh);
// What BuildStockMesh falls back on without a stored profile or regions: a bar for cylindrical
// stock, else the prism of the stock box of the current CS's work piece; empty without a box.
void BuildStockBoxMesh(int32_t w, int16_t targetCS, StockMesh& mesh);
// The stock outline at the middle height of work piece 1's stock box in cs, appended to path;
// false for a closed part, a work piece outside 1 to the highest id, or no section.
bool GetWPStockPath(int32_t w, int16_t cs, CPath& path);

// The body behind the plug-in outline call: 0 with the outline of GetWPStockPath appended, -1
// when there is none.
int32_t WPStockPathForPlugin(int32_t w, int16_t cs, CPath& path);
