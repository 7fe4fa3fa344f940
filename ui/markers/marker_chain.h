#pragma once
// The chain questions the utility markers ask of part geometry: the parameter of a point on an
// entity, the entity's length, whether an end is joined to the rest of a chain, whether a chain
// closes, the chain test of a shape record, and which selected processes enter at a picked point.
#include <cstdint>

#include "geometry/georef.h"
#include "pathdata/regions/selected_shapes.h"
#include "platform/vecmat.h"

// Parameter of the entity's point nearest p (given in cs); on a closed curve a parameter within
// 5e-5 of 0 or 1 is moved to the other end. 0 for other types.
double NearestParamOnGeo(const GeoRef& ref, const TPt3d& p, int16_t cs, bool reverse);
// The entity point at parameter t in cs, also beyond the ends of a line (t < 0 or t > 1) and
// round a circle's carrier; false for other types or a missing entity.
bool GeoPointAtParam(const GeoRef& ref, double t, int16_t cs, TPt3d& out);
// Line length or arc length (a full circle: its circumference); 0 for other types.
double GeoLength(const GeoRef& ref);
// The point entity at end 1 or 2 of the entity, when that end leads on to another entity.
bool GeoEndJoined(const GeoRef& ref, int32_t end);
// The entity joined at that end (none when the end is free).
GeoRef GeoNeighbourAt(const GeoRef& ref, int32_t end);
// The end (1, 2) of entity through which the point join is reached; 0 when it is neither.
int32_t GeoEndOfJoin(const GeoRef& ref, const GeoRef& join);
// Walking the joins from the entity leads back to it, or a lone entity's ends coincide.
bool IsClosedChain(const GeoRef& ref);
// The chain test of a shape: with checkPoints the start and end points lie on (the carriers
// of) their entities; one entity is a chain; otherwise the walk from the start entity through
// its junction (through its other end when the portion flag is set) must reach the end entity.
bool IsShapeChainValid(const trShapeRec& rec, bool checkPoints);
// Some selected process is a mill contour, or a mill pocket whose pocket kind is not 2, with its
// entry choice 1 (enter at a picked point).
bool SelectedProcessUsesEntryPoint();
// Some listed workgroup holds a live point, line, circle or curve.
bool AnyWorkgroupGeometry();
