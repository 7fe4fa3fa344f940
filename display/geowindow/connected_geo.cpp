/*
 * Gathers a chain of joined geometry breadth-first, with the caller's set doubling as the visited
 * marks.
 */
#include "display/geowindow/connected_geo.h"

#include <deque>

#include "geometry/entity_access.h"

void CollectConnectedGeo(const GeoRef& entity, std::set<GeoRef, GeoRefByTypeThenIndex>& set, int16_t wg) {
  if (entity.slot < 1 || entity.type == kGeoNone || !IsValidGeo(entity) || !IsGeoNotDeleted(wg, entity)) return;
  set.insert(entity);
  std::deque<GeoRef> todo{entity};
  while (!todo.empty()) {
    const GeoRef r = todo.front();
    todo.pop_front();
    for (int32_t end : {1, 2}) {
      const GeoRef c = GetGeoConnect(r, end);
      if (c.slot < 1 || c.type == kGeoNone || !IsValidGeo(c) || !IsGeoNotDeleted(wg, c)) continue;
      // Queuing first insertions only ends the walk on closed loops: in A-B-C-A, A is not queued
      // again.
      if (set.insert(c).second) todo.push_back(c);
    }
  }
}
