#pragma once
// New entities of the curve tools: point entities that join the segments of a chain, and line and
// arc entities made from path elements. Every entity is created in the current workgroup with the
// coordinate system it is given; none carries construction references.
#include <cstdint>

#include "geometry/georef.h"
#include "platform/vecmat.h"

struct trCircleGeo;

inline constexpr int32_t kGeoEditUndo = 10;  // the undo state of a geometry edit

// A joined point entity at pos (in cs) whose first reference names ref1 and second ref2.
// Not selected; kNoGeoRef when no slot could be had.
GeoRef NewJoinPoint(const TPt3d& pos, int16_t cs, const GeoRef& ref1, const GeoRef& ref2);

// A line from a to b (in cs) with its direction angle, feed status 1 and construction kind 16;
// not joined. kNoGeoRef when no slot could be had.
GeoRef NewLineEntity(const TPt3d& a, const TPt3d& b, int16_t cs);
// An arc with the record's ends, centre, radius and direction, construction kind 20.
GeoRef NewArcEntity(const trCircleGeo& arc, int16_t cs);

// Sets one link (1 or 2) of an entity.
void SetLink(const GeoRef& entity, int32_t which, const GeoRef& value);
