/*
 * Finds the free end points of a selected chain, merges ends that coincide and cuts an entity out
 * of its joins. A free end is recognised by its two connections naming the same edge, and both the
 * search and the merge rely on that test. Cutting keeps this form: a point that loses one of two
 * edges names the remaining one twice.
 */
#include "geometry/chain_ends.h"

#include "geometry/entity_access.h"
#include "geometry/joins.h"
#include "geometry/select_list.h"
#include "geometry/workgroups.h"

namespace {

bool IsEdgeType(int32_t type) { return type == kGeoLine || type == kGeoCircle || type == kGeoCurve; }

// A point that ends one entity names it in both of its connections.
bool IsChainEnd(const GeoRef& p) {
  if (p.type != kGeoPoint || !IsValidGeo(p)) return false;
  const GeoRef a = GetGeoConnect(p, 1), b = GetGeoConnect(p, 2);
  return a == b && IsEdgeType(a.type) && IsValidGeo(a);
}

}  // namespace

void FindSelectedChainEnds(GeoRef* first, GeoRef* second) {
  GeoRef found[2] = {kNoGeoRef, kNoGeoRef};
  int n = 0;
  CSelectList& sel = GetGeoSelectList();
  std::vector<SelectEntry> points;
  sel.CollectEntriesOfKind(kGeoPoint, points);
  for (const SelectEntry& e : points) {
    if (!IsChainEnd(e.ref)) continue;
    found[n++] = e.ref;
    if (n == 2) break;
  }
  if (first) *first = found[0];
  if (second) *second = found[1];
}

void JoinCoincidentChainEnds(GeoRef& a1, GeoRef& a2, GeoRef& b1, GeoRef& b2, bool select) {
  // The pairs hold pointers to the caller's references, so a point cleared by one merge is seen as
  // gone by the pairs after it.
  GeoRef* pairs[4][2] = {{&a1, &b1}, {&a1, &b2}, {&a2, &b1}, {&a2, &b2}};
  for (auto& pr : pairs) {
    GeoRef& keep = *pr[0];
    GeoRef& drop = *pr[1];
    // A point never merges with itself, nor with a point already merged away.
    if (keep == drop || !IsChainEnd(keep) || !IsChainEnd(drop)) continue;
    if (PointsCoincide(keep, drop)) MergePoints(keep, drop, select);
  }
}

void DisconnectGeo(const GeoRef& ref) {
  if (!IsValidGeo(ref) || IsAnnotationRef(ref)) return;
  const int16_t wg = GetCurWG();
  if (IsEdgeType(ref.type)) {
    for (int32_t end = 1; end <= 2; ++end) {
      const GeoRef p = GetGeoConnect(ref, end);
      if (p.type == kGeoNone) continue;
      trPoint rec;
      if (p.type == kGeoPoint && GetPointRecord(p.slot, false, rec)) {
        // The point keeps the other entity it joins, now as that entity's free end.
        if (rec.ref1 == ref) rec.ref1 = rec.ref2;
        if (rec.ref2 == ref) rec.ref2 = rec.ref1;
        // Still equal only if both connections named ref. Connections (A, B) cut from A have
        // become (B, B), a free end of B, whereas (A, A) is unchanged by the two lines above and
        // is now emptied.
        if (rec.ref1 == ref) {
          rec.ref1 = rec.ref2 = kNoGeoRef;
          rec.joined = 0;
        }
        PutPointRecord(p.slot, false, rec);
        MarkWGListChanged(wg, kGeoPoint);
      }
      UnjoinEntity(ref, p, true);
    }
  } else if (ref.type == kGeoPoint && GeoIsConnected(ref)) {
    UnjoinEntity(ref, ref, true);
  }
  MarkWGListChanged(wg, ref.type);
}
