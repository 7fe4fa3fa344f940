#pragma once
// Joining the end points of imported entities: coincident ends become one point shared by both
// entities, ends apart but within the join tolerance are bridged by a short new line. Lines
// adapt to arcs and curves, arcs adapt to curves, and curves are never moved.
#include <cstdint>

#include "geometry/georef.h"

// After reading: every workgroup the import made, with the filter's join settings.
void JoinImportedEnds();
// The end points of the current workgroup (points null: all of them) or of points[0..last-1].
// Searches every grid cell within the tolerance of a point, so ends on both sides of a cell
// border are compared too.
void JoinEnds(int32_t last, const int32_t* points, bool sameZ, int16_t planeCS, bool secondPass,
              double tolerance);
bool EntityFlatInPlane(const GeoRef& entity, int16_t cs);
// False, with nothing made, when the two points coincide.
bool BridgeEndPoints(const GeoRef& a, const GeoRef& b);
void MergeEndPoints(const GeoRef& a, const GeoRef& b);
void MoveLineEndToPoint(const GeoRef& entity, const GeoRef& oldPoint, const GeoRef& newPoint);
void MoveArcEndToPoint(const GeoRef& entity, const GeoRef& oldPoint, const GeoRef& newPoint);
void RelinkCurveEnd(const GeoRef& entity, const GeoRef& oldPoint, const GeoRef& newPoint);
