#pragma once
// Shapes and paths behind the plug-in interface's geometry functions: the coincidence test with
// its fixed tolerance, a chain of part geometry described for the shape traversal, a toolpath
// turned back into part geometry, a geometry entity as an analytic element, a tool's section
// profile closed to its spin axis and the circle and hole element setters. The bulge arcs and
// bulge shapes are the path layer's (pathdata/store/plugin_path_calls.h: BulgeToArcCenter,
// MakeBulgeFeature, ShapeFromBulgePoints, ShapeFromBulgePoints3d).
#include <cstdint>
#include <memory>

#include "geometry/georef.h"
#include "pathdata/store/plugin_path_calls.h"
#include "platform/vecmat.h"

class CFeature;
class CPath;
struct trShapeRec;
namespace Geom {
class GeomBase;
}

// The interface's coincidence tolerance, in part units per coordinate whatever the part's units:
// 2.6e-7 x 180 / pi.
inline constexpr double kApiCoincidenceTol = 2.6e-7 * 180.0 / 3.14159265358979323846;
// x, y and z each differ by at most kApiCoincidenceTol.
bool PointsCoincide(const TPt3d& a, const TPt3d& b);

#pragma pack(push, 1)
// The options of the geometry-shape-to-path function, 48 bytes as plug-ins pass them. Entity ids
// are index x 20 + type; parameters run 0 to 1 along their entity.
struct ApiShapeToPathOptions {
  int32_t version;  // 1
  int32_t reserved4;
  int32_t startId;
  int32_t reserved12;
  double startParam;
  int32_t endId;
  int32_t reserved28;
  double endParam;
  int32_t reverse;  // 0 runs from the start entity's start towards its end
  int32_t reserved44;
};
#pragma pack(pop)
static_assert(sizeof(ApiShapeToPathOptions) == 48);

// copy becomes options, or the defaults (version 1, both ids -1, both parameters 0, reverse 0)
// when options is null or not of version 1; returns copy.
ApiShapeToPathOptions& ShapeToPathOptionsOrDefault(const ApiShapeToPathOptions* options,
                                                   ApiShapeToPathOptions& copy);
// t of 0 to 1 along a curve entity mapped onto its parameter range; any other entity keeps t.
double NormalizedToCurveParam(double t, const GeoRef& ref);
// The shape record ShapeToPath (pathdata/regions/shape_traverse.h) walks for the options: the
// ends evaluated on their entities in CS cs (kept in the operation CS, the frame the traversal
// reads them in), the shape inside the start entity when both ids are equal and the parameters
// run more than 1e-7 the way of travel (then no entity follows), else followed by the entity
// joined at the start entity's far end in the way of travel. False, descriptor unchanged, when
// an end cannot be evaluated on its entity.
bool GeoShapeEndsToPathShape(const ApiShapeToPathOptions& options, int16_t cs, trShapeRec& descriptor);

// Part geometry of the current workgroup from the path's motion (its first motion start to its
// last motion end), closed onto the first point when those agree within tolerance in each
// coordinate, drawn as made when connect is set, joined within 2e-4 x the unit tolerance. The id
// (index x 20 + type) of the first new entity, the one the first motion element became (the
// points an edge joins through do not count before it): the slot that was free before in its
// list, else in the first of the line, circle, curve and point lists that changed; 0 when nothing
// was made or the path has no motion.
int32_t PathToGeometry(CPath& path, double tolerance, bool connect);

// A line (Geom::Line), circle (Geom::Arc2D) or curve (Geom::Spline, with its end tangents) of
// the current workgroup as an element in the entity's own CS, the ends of a joined line or arc
// on its joined points. Empty for a missing entity or another type.
std::shared_ptr<Geom::GeomBase> GeoToGeomElement(const GeoRef& ref);

// The section profile of a tool (x the radius, y along the spin axis) closed to the axis into
// out, running from high y to low y. Ends on the axis within the part tolerance are snapped to
// x = 0 and the profile is exchanged into out as it is; otherwise an end further than 2e-4 of the
// tolerance outside the axis gets a LINE to the axis beside it, and an end beyond the axis
// (x < 0) is cut back to x = 0. False, nothing changed, for a profile without motion.
bool MakeToolSectionPath(CPath& profile, CPath& out);

// The geometry of a CIRCLE or ARC THREAD element: start, end (the start when null: a full
// circle), centre, radius and direction (1 counter-clockwise, else 0).
void SetCircleFeature(CFeature& feature, const TPt3d& start, const TPt3d* end, const TPt3d& centre,
                      double radius, bool counterClockwise);
// The element becomes a hole feature (type 6) whose source is the entity of geoId; 0, or -1 for
// a null element.
int32_t SetHoleFeatureRef(CFeature* feature, int32_t geoId);
// An element holding a spline (SPLINE, SPLINE XYZIJK) gets its knots re-spaced by span length
// (the tool-tip curve following the path's knots) and the spline written back; other elements
// and splines that cannot be evaluated are left as they are.
void ArcLengthParamSplineFeature(CFeature& feature);
