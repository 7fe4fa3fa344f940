/*
 * Joins loose ends of lines and open curves in the current workgroup by creating a point that both
 * ends share. Unconnected ends are first gathered with their positions in the current CS, then
 * each is paired with the nearest unused end of another entity within the tolerance. Pairing is
 * greedy in collection order, so the order of the entities can change the result.
 */
#include "geometry/auto_connect.h"

#include <vector>

#include "geometry/coord_systems.h"
#include "geometry/curve_data.h"
#include "geometry/entity_access.h"
#include "geometry/entity_creation.h"
#include "geometry/workgroups.h"
#include "platform/vecmat.h"

namespace {

struct FreeEnd {
  GeoRef entity;
  int32_t end;  // 1 start, 2 end
  TPt3d pos;    // in the current CS
};

bool Connectable(const GeoRef& g) {
  if (!IsValidGeo(g)) return false;
  if (g.type == kGeoLine) return true;
  // A closed curve has no ends to join.
  return g.type == kGeoCurve && !IsCurveClosed(GetCurWG(), g.slot);
}

void CollectFreeEnds(const GeoRef& g, int16_t cs, std::vector<FreeEnd>& out) {
  if (!Connectable(g)) return;
  for (int32_t end = 1; end <= 2; ++end) {
    if (GetGeoConnect(g, end).type != kGeoNone) continue;
    double v[3];
    if (!(end == 1 ? GetGeoStartInCS(g, cs, v) : GetGeoEndInCS(g, cs, v))) continue;
    out.push_back({g, end, {v[0], v[1], v[2]}});
  }
}

// The entity's end slot takes the point; an entity with both ends joined is joined.
void Attach(const GeoRef& entity, int32_t end, const GeoRef& point) {
  // The slot is filled before the other one is tested; 3 - end turns 1 into 2 and 2 into 1.
  SetGeoConnect(entity, point, end);
  if (GetGeoConnect(entity, 3 - end).type != kGeoNone) {
    SetGeoConnected(entity, true);
    if (entity.type == kGeoCurve) UpdateCurveParamRange(GetCurWG(), entity.slot);
  }
}

}  // namespace

int32_t AutoConnectGeometry(int32_t lastIndex, const GeoRef* entities, bool /*flag*/, int32_t /*setting*/,
                            int32_t /*option*/, double tolerance) {
  const int16_t wg = GetCurWG();
  // Written as a negation so that a NaN tolerance is rejected too.
  if (wg < 1 || !(tolerance >= 0)) return 0;
  const int16_t cs = GetCurCS();
  std::vector<FreeEnd> ends;
  if (entities) {
    // lastIndex is inclusive: 0 handles one entity, -1 none.
    for (int32_t i = 0; i <= lastIndex; ++i) CollectFreeEnds(entities[i], cs, ends);
  } else {
    for (int32_t type : {kGeoLine, kGeoCurve}) {
      const int32_t slots = GetGeoSlotCount(type);
      for (int32_t slot = 1; slot <= slots; ++slot) CollectFreeEnds(GeoRef{slot, type}, cs, ends);
    }
  }
  std::vector<bool> used(ends.size(), false);
  int32_t joins = 0;
  for (size_t i = 0; i < ends.size(); ++i) {
    if (used[i]) continue;
    size_t best = ends.size();
    double bestDist = tolerance;
    for (size_t j = 0; j < ends.size(); ++j) {
      if (used[j] || j == i || ends[j].entity == ends[i].entity) continue;
      const double d = (ends[j].pos - ends[i].pos).length();
      // Starting from the tolerance with <= accepts a gap equal to it, so tolerance 0 still joins
      // coincident ends. On equal distances the later end wins.
      if (d <= bestDist) {
        bestDist = d;
        best = j;
      }
    }
    if (best == ends.size()) continue;
    const FreeEnd& a = ends[i];
    const FreeEnd& b = ends[best];
    trPoint p{};
    InitPointRec(p, 0, 0, kNoGeoRef, kNoGeoRef);
    // The point takes the first end's position, not the midpoint.
    p.x = a.pos.x;
    p.y = a.pos.y;
    p.z = a.pos.z;
    p.cs = cs;
    const int32_t slot = CreatePoint(wg, p, false, false);
    // On failure both ends stay unused and can still be paired in later passes.
    if (slot < 1) continue;
    const GeoRef point{slot, kGeoPoint};
    trPoint rec;
    GetPointRecord(slot, false, rec);
    rec.ref1 = a.entity;
    rec.ref2 = b.entity;
    rec.joined = 1;
    rec.kind = 0;
    PutPointRecord(slot, false, rec);
    Attach(a.entity, a.end, point);
    Attach(b.entity, b.end, point);
    used[i] = used[best] = true;
    ++joins;
  }
  if (joins > 0) {
    MarkWGListChanged(wg, kGeoPoint);
    MarkWGListChanged(wg, kGeoLine);
    MarkWGListChanged(wg, kGeoCurve);
  }
  return joins;
}
