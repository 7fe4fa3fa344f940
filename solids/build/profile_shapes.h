#pragma once
// Profiles of toolpath elements turned into the modeller's shape lists: every element becomes an
// edge (line, ellipse or spline) in the target coordinate system, in modeller units.
#include <cstdint>
#include <vector>

#include "pathdata/elements/feature.h"
#include "pathdata/elements/geom_spline.h"
#include "pathdata/regions/selected_shapes.h"
#include "pathdata/store/path_reader.h"
#include "pathdata/store/stored_path.h"
#include "platform/types.h"
#include "solids/bi/body_interface.h"

// One edge for one element, moved from CS `fromCS` into CS `toCS`: lines and rapids as line
// edges, arcs as ellipse edges of ratio 1, any other element through its spline form. An element
// without a usable spline form (or whose control points all coincide) adds nothing.
void AddFeatureEdge(const CFeature& f, int16_t fromCS, int16_t toCS);
// One shape (BiShapeBegin ... BiShapeEnd) of the edges of every element of the reader's range.
void AddShapeEdges(CPathReader& r, int16_t fromCS, int16_t toCS);
// One shape list of count profiles, profile i in CS cs[i], each element an edge.
void AddProfileShapes(int16_t count, const std::vector<int16_t>& cs, int16_t targetCS,
                      std::vector<CPath>& paths);
// The same with each profile joined into a single spline edge; a profile without a usable
// spline adds no shape.
void AddProfileSplineShapes(int16_t count, const std::vector<int16_t>& cs, int16_t targetCS,
                            std::vector<CPath>& paths);
// Every element of the reader's range converted to a spline, moved into CS `toCS` and joined.
Geom::Spline& ToSpline(CPathReader& r, int16_t fromCS, int16_t toCS, Geom::Spline& s);
// Centre (average of the element ends) and unit plane normal (z not negative; (0, 0, 1) when no
// plane was found) of a profile path.
void ProfilePlane(CPath& path, TPt3d& centre, TPt3d& normal);
// The loop of one spline curve per element of the reader's range. With chain set every curve
// starts exactly where the one before ended (with close also set, the first at the range's last
// motion point, so the loop is closed); knots removed within the tolerance when asked, moved
// from CS `fromCS` into `toCS`, scaled into modeller units with scale set.
SBiSplineLoop2& MakeSplineLoop(CPathReader& r, bool chain, bool close, bool scale, int16_t fromCS,
                               int16_t toCS, bool removeKnots, SBiSplineLoop2& loop);

// ---- Profiles from the selection ------------------------------------------------------------

// The reference entity of a selected profile for the history: a point at the start of an open
// chain (else the first entity), or for a closed chain the end point of its first entity that
// stands earlier in the selection (else the first entity).
void GetProfileRefEntity(const trShapeRec& shape, GeoRef& out);
// The selected chains as temporary paths, one per profile, in the profile's own CS, moved by
// offset (in the current CS) when given. Open chains only: a selected point at the far end
// reverses the chain. Closed chains only: every profile runs counter-clockwise (loft profiles
// all turn the same way relative to the direction from one to the next), and a selected point
// on a corner becomes its seam. Both kinds: as traced. refs, when given, receives a new handle
// of one GeoRef per profile. Returns the count; the operation CS is restored on every exit.
int16_t CollectProfilePaths(bool openWanted, bool closedWanted, const TPt3d* offset, bool loft,
                            Handle* refs, std::vector<int16_t>& cs, std::vector<CPath>& paths);
// One modeller shape list of the selected profiles in the current CS (a single spline edge per
// profile with loft set). The count of profiles; 0 leaves an empty list.
int16_t BuildProfileShapes(bool openWanted, bool closedWanted, bool loft, Handle* refs,
                           const TPt3d* offset);
