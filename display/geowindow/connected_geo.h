#pragma once
// The geometry joined to an entity, directly or through points, as the exploded view and the
// free-hand drag gather it: both carry a whole chain when one member of it is taken.
#include <cstdint>
#include <set>

#include "display/geowindow/exploded_layout.h"
#include "geometry/georef.h"

// Inserts `entity` and every entity of workgroup `wg` reachable from it through the joins at
// the start and end of each (ends 1 and 2) into `set`. The walk always starts at `entity`; an
// entity already in the set is not walked again, so a set filled by earlier calls stays whole.
// Invalid and deleted entities are neither inserted nor followed.
void CollectConnectedGeo(const GeoRef& entity, std::set<GeoRef, GeoRefByTypeThenIndex>& set, int16_t wg);
